#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vantle {

class DriveMap;
class IFileSystem;
class IUsbSource;

/// What every command of vantle-cli works with.
struct CliContext {
    IFileSystem& fs;
    /// The same file system as a view that changes nothing on the host (no write, no probe
    /// file): what a dry run and a check work on.
    const IFileSystem& readOnlyFs;
    std::string programFolder;  ///< Windows path, with its trailing backslash
    std::ostream& out;
    std::ostream& err;
    /// The drive letters, with the USB volumes mapped by `usbSource`.
    const DriveMap& drives;
    /// The USB storage devices present.
    const IUsbSource& usbSource;
    /// --json: the command prints one JSON document on `out` instead of its lines.
    bool json = false;
};

/// One command: its name, its arguments for the usage text, a line of help, and the handler,
/// which gets the arguments after the command's name. A handler returns the exit code; it
/// returns kUsageError when its arguments do not fit, and the usage text follows.
struct CliCommand {
    const char* name;
    const char* arguments;
    const char* help;
    int (*run)(CliContext& context, const std::vector<std::string>& arguments);
};

/// Exit codes. A command that did all it was asked exits with 0.
inline constexpr int kExitOk = 0;
/// The command failed, or a run could not start: no such task, a task file that cannot be
/// loaded, a USB task whose storage or bind file is missing, no program folder.
inline constexpr int kExitFailed = 1;
/// The arguments do not fit; the usage text follows. (`verify` uses 0, 1 and 2 alone: 0 the
/// result is whole and matches its source, 1 it differs, is damaged or missing, 2 as here.)
inline constexpr int kUsageError = 2;
/// A run took place but did not do all it set out to do: a copy, a folder, the archive, the
/// log record or the log header's stamp failed.
inline constexpr int kExitIncomplete = 3;
/// The command did its work but could not write what it had to say to standard output.
inline constexpr int kExitOutputFailed = 4;

/// The commands, in the order the usage text lists them.
const std::vector<CliCommand>& cliCommands();

/// The usage text.
std::string cliUsage();

/// Runs vantle-cli with its arguments (without the program's name). `defaultFolder` is the host
/// folder used when no --program-folder is given.
int runCli(const std::vector<std::string>& arguments, const std::string& defaultFolder,
           std::ostream& out, std::ostream& err);

}  // namespace vantle
