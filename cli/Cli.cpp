#include "cli/Cli.h"

#include "cli/CliRun.h"

#include "app/ProgramFolder.h"
#include "app/TaskDetails.h"
#include "app/TaskFiles.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>

namespace vantle {

namespace {

int listTasks(CliContext& context, const std::vector<std::string>& arguments)
{
    if (!arguments.empty())
        return kUsageError;
    for (const auto& name : listTaskNames(context.fs, context.programFolder))
        context.out << name << '\n';
    return 0;
}

int showTask(CliContext& context, const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return kUsageError;
    const std::string& name = arguments.front();
    // Only a listed task can be chosen in the window.
    if (!context.fs.fileExists(taskFilePath(context.programFolder, name))) {
        context.err << "vantle-cli: there is no task named \"" << name << "\"\n";
        return 1;
    }
    for (const auto& row : taskDetailRows(context.fs, context.programFolder, name))
        context.out << row.caption << '\t' << row.value.value_or(std::string()) << '\n';
    return 0;
}

/// `C:\opt\vantle\` as `C:\opt\vantle`; a drive's root keeps its backslash.
std::string folderWithoutBackslash(const std::string& folder)
{
    return folder.size() > 3 ? folder.substr(0, folder.size() - 1) : folder;
}

const CliCommand* findCommand(const std::string& name)
{
    for (const auto& command : cliCommands()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

int usageError(std::ostream& err, const std::string& problem)
{
    err << "vantle-cli: " << problem << "\n" << cliUsage();
    return kUsageError;
}

}  // namespace

const std::vector<CliCommand>& cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {"list", "", "print the task names, one a line, in the main window's order", &listTasks},
        {"show", "NAME", "print the details rows of a task: caption, a tab, value", &showTask},
        {"run", "NAME [--drive LETTER]",
         "run a task silently, as a scheduled run does (LETTER: a USB task's drive)", &runCommand},
        {"due", "[--at \"YYYY-MM-DD HH:MM:SS\"]",
         "print the runs a rebuild of the pending-run list then makes", &dueCommand},
    };
    return commands;
}

std::string cliUsage()
{
    std::ostringstream text;
    text << "Usage: vantle-cli [--program-folder DIR] COMMAND [ARGUMENTS]\n"
         << "\n"
         << "Commands:\n";
    for (const auto& command : cliCommands()) {
        std::string call = std::string(command.name) + (*command.arguments ? " " : "") + command.arguments;
        if (call.size() > 12) {
            // A long call gets a line of its own, its help below it.
            text << "  " << call << "\n" << std::string(16, ' ') << command.help << "\n";
            continue;
        }
        call.resize(12, ' ');
        text << "  " << call << "  " << command.help << "\n";
    }
    text << "\n"
         << "Options:\n"
         << "  --program-folder DIR  the program folder to work on (default: the folder of\n"
         << "                        this executable)\n"
         << "  --help                print this text\n";
    return text.str();
}

int runCli(const std::vector<std::string>& arguments, const std::string& defaultFolder,
           std::ostream& out, std::ostream& err)
{
    std::string hostFolder = defaultFolder;
    std::size_t next = 0;
    for (; next < arguments.size(); ++next) {
        const std::string& argument = arguments[next];
        if (argument == "--help" || argument == "-h") {
            out << cliUsage();
            return 0;
        }
        if (argument == "--program-folder") {
            if (next + 1 >= arguments.size())
                return usageError(err, "--program-folder needs a folder");
            hostFolder = arguments[++next];
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-')
            return usageError(err, "unknown option \"" + argument + "\"");
        break;
    }
    if (next >= arguments.size())
        return usageError(err, "no command given");
    const CliCommand* command = findCommand(arguments[next]);
    if (!command)
        return usageError(err, "unknown command \"" + arguments[next] + "\"");

    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(hostFolder, error);
    DriveMap drives;
    const auto programFolder =
        error ? std::nullopt : programFolderFromHost(drives, absolute.lexically_normal().string());
    const auto fs = makeHostFileSystem(drives);
    if (!programFolder || !fs->directoryExists(folderWithoutBackslash(*programFolder))) {
        err << "vantle-cli: the program folder \"" << hostFolder << "\" does not exist\n";
        return 1;
    }

    CliContext context{*fs, *programFolder, out, err};
    const std::vector<std::string> rest(arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1,
                                        arguments.end());
    const int code = command->run(context, rest);
    if (code == kUsageError)
        return usageError(err, std::string("wrong arguments for \"") + command->name + "\"");
    return code;
}

}  // namespace vantle
