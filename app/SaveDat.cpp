/*
 * Reads and writes the window state file: a caption line, then six decimal integers in the order
 * of WindowState's fields. Reading keeps the values up to the first bad line, and applySaveDat
 * writes them over the defaults in that same order.
 */
#include "app/SaveDat.h"

#include "platform/LineFile.h"
#include "platform/Values.h"

namespace vantle {

namespace {
constexpr std::size_t kValueLines = 6;
}

std::string saveDatPath(const std::string& programFolder)
{
    return programFolder + "Task\\save.dat";
}

SaveDatValues readSaveDat(const IFileSystem& fs, const std::string& path)
{
    SaveDatValues result;
    std::vector<std::string> lines;
    if (!readLineFile(fs, path, lines))
        return result;
    for (std::size_t index = 1; index <= kValueLines; ++index) {
        if (index >= lines.size())
            return result;
        const auto value = parseInt(lines[index]);
        if (!value)
            return result;
        result.values.push_back(*value);
    }
    result.complete = true;
    return result;
}

std::size_t applySaveDat(const SaveDatValues& read, WindowState& state)
{
    int* const fields[kValueLines] = {&state.top,    &state.left,       &state.width,
                                      &state.height, &state.itemsWidth, &state.valueWidth};
    std::size_t applied = 0;
    for (; applied < read.values.size() && applied < kValueLines; ++applied)
        *fields[applied] = read.values[applied];
    return applied;
}

std::vector<std::string> saveDatLines(const WindowState& state)
{
    return {"File Properties:",
            std::to_string(state.top),
            std::to_string(state.left),
            std::to_string(state.width),
            std::to_string(state.height),
            std::to_string(state.itemsWidth),
            std::to_string(state.valueWidth)};
}

bool writeSaveDat(IFileSystem& fs, const std::string& path, const WindowState& state)
{
    return writeLineFile(fs, path, saveDatLines(state));
}

}  // namespace vantle
