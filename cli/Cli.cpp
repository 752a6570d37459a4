/*
 * Parses vantle-cli's arguments, finds the named command in a static table, builds a CliContext
 * over the host file systems, the drive map and the USB source, and hands the remaining words to
 * that command's handler. runCli first strips every --json, then reads leading options up to the
 * first word that is not one, and that word names the command. A QCoreApplication is made when
 * none exists, and the USB source maps its volumes into the DriveMap before the program folder's
 * path is formed. A handler's kUsageError becomes a message plus the usage text; every other code
 * passes through outputWritten, so a failed write to standard output still shows in the exit code.
 */
#include "cli/Cli.h"

#include "cli/CliJson.h"
#include "cli/CliRun.h"

#include "app/ProgramFolder.h"
#include "app/TaskDetails.h"
#include "app/TaskFiles.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/UsbSource.h"

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

namespace vantle {

namespace {

// Prints the names in the order listTaskNames returns them, either as one JSON object holding a
// "tasks" array or as one name per line; any argument at all is a usage error.
int listTasks(CliContext& context, const std::vector<std::string>& arguments)
{
    if (!arguments.empty())
        return kUsageError;
    const std::vector<std::string> names = listTaskNames(context.fs, context.programFolder);
    if (context.json) {
        QJsonArray tasks;
        for (const auto& name : names)
            tasks.append(jsonText(name));
        printJson(context.out, QJsonObject{{"tasks", tasks}});
        return 0;
    }
    for (const auto& name : names)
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
    const std::vector<DetailRow> rows = taskDetailRows(context.fs, context.programFolder, name);
    if (context.json) {
        QJsonArray details;
        for (const auto& row : rows)
            details.append(QJsonObject{{"caption", jsonText(row.caption)}, {"value", jsonTextOrNull(row.value)}});
        printJson(context.out, QJsonObject{{"task", jsonText(name)}, {"details", details}});
        return 0;
    }
    // A row without a value prints as empty text after the tab, the same way it shows as null in
    // the JSON form.
    for (const auto& row : rows)
        context.out << row.caption << '\t' << row.value.value_or(std::string()) << '\n';
    return 0;
}

const char* driveTypeName(DriveType type)
{
    switch (type) {
        case DriveType::Unknown:
            return "unknown";
        case DriveType::NoRootDir:
            return "no root dir";
        case DriveType::Removable:
            return "removable";
        case DriveType::Fixed:
            return "fixed";
        case DriveType::Remote:
            return "remote";
        case DriveType::CdRom:
            return "cdrom";
        case DriveType::RamDisk:
            return "ramdisk";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

int listUsb(CliContext& context, const std::vector<std::string>& arguments)
{
    if (!arguments.empty())
        return kUsageError;
    // The mask holds one bit per letter, bit 0 for A: up to bit 25 for Z:; for example, a mask of
    // 4 has only bit 2 set and yields the single drive C:.
    const std::uint32_t drives = context.drives.logicalDrives();
    QJsonArray driveList;
    for (int bit = 0; bit < 26; ++bit) {
        if ((drives & (1u << bit)) == 0)
            continue;
        const char letter = static_cast<char>('A' + bit);
        const std::optional<std::string> folder = context.drives.mountPoint(letter);
        const char* type = driveTypeName(context.drives.driveType(letter));
        // In text mode each drive line is printed as soon as it is found; in JSON mode the drives
        // collect in driveList, which is printed once at the end together with the storage list.
        if (context.json)
            driveList.append(QJsonObject{{"letter", QString(QChar(letter))},
                                         {"folder", jsonTextOrNull(folder)},
                                         {"type", type}});
        else
            context.out << letter << ":\t" << folder.value_or(std::string()) << '\t' << type << '\n';
    }
    // The device list as the program reads it: the two counters carry a number, every other
    // value a device's instance text.
    std::vector<UsbStorValue> values;
    QJsonArray storage;
    // When storageList fails, the storage part stays empty: text mode prints no storage lines,
    // JSON mode prints an empty array, and the exit code is still 0.
    if (context.usbSource.storageList(values)) {
        for (const auto& value : values) {
            const bool counter = value.name == "Count" || value.name == "NextInstance";
            if (context.json)
                storage.append(QJsonObject{{"name", jsonText(value.name)},
                                           {"value", counter ? QJsonValue(static_cast<qint64>(value.number))
                                                             : jsonText(value.text)}});
            else
                context.out << value.name << '\t' << (counter ? std::to_string(value.number) : value.text)
                            << '\n';
        }
    }
    if (context.json)
        printJson(context.out, QJsonObject{{"drives", driveList}, {"storage", storage}});
    return 0;
}

/// `C:\opt\vantle\` as `C:\opt\vantle`; a drive's root keeps its backslash.
std::string folderWithoutBackslash(const std::string& folder)
{
    // Drops the last character whatever it is, so the input is expected to end in a backslash, as
    // programFolder does. "C:\opt\vantle\" has 14 characters and loses one; "C:\" has only 3 and
    // stays whole.
    return folder.size() > 3 ? folder.substr(0, folder.size() - 1) : folder;
}

// A linear search in table order; an unknown name yields nullptr.
const CliCommand* findCommand(const std::string& name)
{
    for (const auto& command : cliCommands()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

/// The exit code once standard output has been flushed: a write that failed (a full disk, a
/// reader that went away) is an error of its own unless the command already failed.
int outputWritten(std::ostream& out, std::ostream& err, int code)
{
    // The flush comes before good() so that a failure in still-buffered output is seen here rather
    // than lost.
    out.flush();
    if (out.good())
        return code;
    err << "vantle-cli: cannot write to standard output\n";
    // For example, a command that returned 0 on a stream that failed exits with 4, while one that
    // returned 3 keeps 3.
    return code == kExitOk ? kExitOutputFailed : code;
}

int usageError(std::ostream& err, const std::string& problem)
{
    // The problem line comes first, then the whole usage text, all on the error stream.
    err << "vantle-cli: " << problem << "\n" << cliUsage();
    return kUsageError;
}

}  // namespace

const std::vector<CliCommand>& cliCommands()
{
    // Built once, on the first call. The help texts continue their lines with 16 spaces, the same
    // indent cliUsage gives to help printed under a long call.
    static const std::vector<CliCommand> commands = {
        {"list", "", "print the task names, one a line, in the main window's order", &listTasks},
        {"show", "NAME", "print the details rows of a task: caption, a tab, value", &showTask},
        {"run", "NAME [--drive LETTER] [--dry-run]",
         "run a task silently, as a scheduled run does; a USB task runs on its USB storage,\n"
         "                or on drive LETTER when one is given. With --dry-run: print the folders it\n"
         "                would make and the files it would copy or pack, in its order, and write\n"
         "                nothing anywhere",
         &runCommand},
        {"verify", "NAME [--drive LETTER]",
         "check the task's newest result against its source as it is now: a Zip Backup's\n"
         "                archive read back entry by entry, a Backup's dated folder or a Sync's\n"
         "                target file by file; one line per difference, then a summary",
         &verifyCommand},
        {"due", "[--at \"YYYY-MM-DD HH:MM:SS\"]",
         "print the runs a rebuild of the pending-run list then makes", &dueCommand},
        {"usb", "",
         "print the drive letters (letter, host folder, drive type) and then the USB\n"
         "                storage list (name and value), tab-separated, one a line",
         &listUsb},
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
        // The name, plus a space and the arguments when there are any: "list" stays "list", and
        // "show" becomes "show NAME".
        std::string call = std::string(command.name) + (*command.arguments ? " " : "") + command.arguments;
        // "show NAME" has 9 characters, so it is padded to 12 and its help follows on the same
        // line. "run NAME [--drive LETTER] [--dry-run]" is longer than 12, so its help goes to the
        // next line after 16 spaces, which is the 2 + 12 + 2 columns of the short form.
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
         << "  --json                print one JSON document instead of lines (every command)\n"
         << "  --help                print this text\n"
         << "\n"
         << "Exit status:\n"
         << "  0  done: for run, the run did all it set out to do\n"
         << "  1  failed: no such task or program folder, or a run that could not start (a task\n"
         << "     file that cannot be loaded, a USB task whose storage or bind file is missing)\n"
         << "  2  wrong arguments\n"
         << "  3  a run took place but not all of it succeeded: a copy, a folder, the archive,\n"
         << "     the log record or the log header's stamp failed (the log says which)\n"
         << "  4  the work was done but standard output could not be written\n"
         << "  verify uses 0, 1 and 2 alone: 0 the result is whole and matches its source,\n"
         << "     1 it differs, is damaged or missing (or the task cannot be loaded)\n";
    return text.str();
}

int runCli(const std::vector<std::string>& arguments, const std::string& defaultFolder,
           std::ostream& out, std::ostream& err)
{
    std::string hostFolder = defaultFolder;
    // --json may stand before the command or among its arguments.
    std::vector<std::string> words;
    bool json = false;
    // Every "--json" is taken out wherever it stands, so neither the option loop nor any handler
    // ever sees it.
    for (const std::string& argument : arguments) {
        if (argument == "--json")
            json = true;
        else
            words.push_back(argument);
    }
    std::size_t next = 0;
    // Reads options until the first word that is not one; `next` is then the index of the
    // command's name.
    for (; next < words.size(); ++next) {
        const std::string& argument = words[next];
        // --help answers before any program folder is checked, so it works even where no folder
        // exists.
        if (argument == "--help" || argument == "-h") {
            out << cliUsage();
            return outputWritten(out, err, kExitOk);
        }
        if (argument == "--program-folder") {
            if (next + 1 >= words.size())
                return usageError(err, "--program-folder needs a folder");
            // A later --program-folder replaces an earlier one.
            hostFolder = words[++next];
            continue;
        }
        // A lone "-" has size 1, so it is not treated as an option: it is taken as a command name
        // and then rejected as unknown.
        if (argument.size() > 1 && argument[0] == '-')
            return usageError(err, "unknown option \"" + argument + "\"");
        break;
    }
    if (next >= words.size())
        return usageError(err, "no command given");
    const CliCommand* command = findCommand(words[next]);
    if (!command)
        return usageError(err, "unknown command \"" + words[next] + "\"");

    // The USB source watches through the event loop, and the runner hands its runs to it.
    int argc = 1;
    char program[] = "vantle-cli";
    char* argv[] = {program, nullptr};
    std::unique_ptr<QCoreApplication> application;
    // An application that already exists is kept; the one made here lives in the unique_ptr and is
    // destroyed when runCli returns.
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);

    std::error_code error;
    // With the error_code overload, a path that cannot be made absolute leaves programFolder
    // empty, and this ends in the "does not exist" message instead of an exception.
    const std::filesystem::path absolute = std::filesystem::absolute(hostFolder, error);
    // The mounted USB volumes get their letters before any path is formed.
    DriveMap drives;
    const auto usbSource = makeHostUsbSource(drives);
    // An empty result, as for a host path that programFolderFromHost cannot turn into a program
    // folder, is reported the same way as a missing folder.
    const auto programFolder =
        error ? std::nullopt : programFolderFromHost(drives, absolute.lexically_normal().string());
    const auto fs = makeHostFileSystem(drives);
    const auto readOnlyFs = makeHostFileSystem(drives, HostAccess::ReadOnly);
    // The folder is checked in its form without the trailing backslash; a drive root keeps its
    // own.
    if (!programFolder || !fs->directoryExists(folderWithoutBackslash(*programFolder))) {
        err << "vantle-cli: the program folder \"" << hostFolder << "\" does not exist\n";
        return 1;
    }

    CliContext context{*fs, *readOnlyFs, *programFolder, out, err, drives, *usbSource, json};
    // The words after the command's name. For example, ["--program-folder", "/x", "show", "Daily"]
    // gives next = 2 and rest = ["Daily"].
    const std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(next) + 1, words.end());
    const int code = command->run(context, rest);
    if (code == kUsageError)
        return usageError(err, std::string("wrong arguments for \"") + command->name + "\"");
    return outputWritten(out, err, code);
}

}  // namespace vantle
