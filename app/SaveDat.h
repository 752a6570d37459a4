#pragma once

#include <string>
#include <vector>

namespace vantle {

class IFileSystem;

/// The main window's state as `Task\save.dat` keeps it.
struct WindowState {
    int top = 115;
    int left = 245;
    int width = 539;
    int height = 405;
    int itemsWidth = 100;  ///< the "Items" column of the details list
    int valueWidth = 300;  ///< the "Value" column
};

/// What reading `save.dat` gave: the values of lines 1 to 6 that were read, in file order
/// (top, left, width, height, Items width, Value width), up to the first line that is missing
/// or not a decimal integer. `complete` is false when the file could not be read or stopped
/// short; the values before the failure are still to be applied, in order.
struct SaveDatValues {
    std::vector<int> values;
    bool complete = false;
};

/// The state file's path in a program folder (with its trailing backslash).
std::string saveDatPath(const std::string& programFolder);

/// Reads the state file. Line 0 is not interpreted; lines beyond the seventh are not read.
SaveDatValues readSaveDat(const IFileSystem& fs, const std::string& path);

/// Applies read values in file order to a state; returns the number applied.
std::size_t applySaveDat(const SaveDatValues& read, WindowState& state);

/// The seven lines of the state file.
std::vector<std::string> saveDatLines(const WindowState& state);

/// Replaces the state file whole with its seven lines. False when it could not be written.
bool writeSaveDat(IFileSystem& fs, const std::string& path, const WindowState& state);

}  // namespace vantle
