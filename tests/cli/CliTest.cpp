// vantle-cli run as a program on temporary program folders.

#include "app/TaskFiles.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <filesystem>

namespace vantle {
namespace {

using test::CliOutcome;
using test::runCli;
using test::runProgram;
using test::TempProgramFolder;

// One Local Sync task text, shared by several tests. show prints it as Local Task and Sync Task
// from C:\Docs to C:\Backup with schedule Disabled.
const std::string kLocalTask = "00 3/5/2010 14:07:09\r\nC:\\Docs\r\nC:\\Backup\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n";
// The value after "Last operate time : " is what show prints as its Last run row. The other header
// lines do not appear in show's output.
const std::string kLog = "C:\\x\\Log\\T.log\r\nbuild time : 3/1/2010\r\nLast operate time : 3/5/2010 14:07:09\r\n"
                         "Last automatic operate time : 3/1/2010\r\n0\r\n";

TEST(CliList, PrintsTheTaskNamesInTheWindowsOrder)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    for (const char* name : {"Docs", "my.data", "Photos", "Zeta"})
        folder.write(std::string("Task/") + name + ".tsk", kLocalTask);
    // A directory named like a task file and a file that does not end in .tsk must both be left
    // out of the list.
    folder.makeFolder("Task/folder.tsk");
    folder.write("Task/save.dat", "File Properties:\r\n");

    const CliOutcome result = runCli(folder, {QStringLiteral("list")});
    ASSERT_EQ(result.code, 0) << result.err;
    std::string expected;
    // The expected text comes from listTaskNames, so the test checks the CLI against the library's
    // ordering and not against a fixed order.
    for (const auto& name : listTaskNames(folder.fs(), folder.windows()))
        expected += name + "\n";
    EXPECT_EQ(result.out, expected);
    // "Docs\nmy.data\nPhotos\nZeta\n" is 25 bytes. Matching this size whatever the order shows
    // that only the four names are printed, my.data keeps its inner dot, and folder or save does
    // not slip in.
    EXPECT_EQ(result.out.size(), std::string("Docs\nmy.data\nPhotos\nZeta\n").size());
    EXPECT_EQ(result.err, "");
}

TEST(CliList, EmptyFolderPrintsNothing)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    const CliOutcome result = runCli(folder, {QStringLiteral("list")});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "");
}

TEST(CliList, DefaultProgramFolderIsTheExecutablesOwn)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    folder.write("Task/Portable.tsk", kLocalTask);
    const std::string copy = folder.host("vantle-cli");
    // The executable is copied into the temporary folder and started without --program-folder, so
    // it must find the Task folder beside itself.
    std::filesystem::copy_file(VANTLE_CLI_PATH, copy);
    const CliOutcome result = runProgram({QStringLiteral("list")}, QString::fromStdString(copy));
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Portable\n");
}

TEST(CliShow, PrintsTheDetailsRowsAsCaptionTabValue)
{
    struct Case {
        const char* name;
        std::string task;
        std::string expected;
    };
    // A type digit with no wording leaves Task Type empty. A letter in front ends the task rows
    // after Task Type. A task cut off after the source leaves Target folder empty and has no
    // Schedule work row. The Last run row always comes from kLog.
    const Case cases[] = {
        {"whole task", kLocalTask,
         "Task Type\tLocal Task\nTask Mode\tSync Task\nSource folder\tC:\\Docs\nTarget folder\tC:\\Backup\n"
         "Schedule work\tDisabled\nLast run\t3/5/2010 14:07:09\n"},
        {"type digit without wording", "21\r\nC:\\a\r\nUSB:\\b\r\n0\r\n0\r\n",
         "Task Type\t\nTask Mode\tBackup Task\nSource folder\tC:\\a\nTarget folder\tUSB:\\b\n"
         "Schedule work\tEnabled\nLast run\t3/5/2010 14:07:09\n"},
        {"letter ends the task rows", "x0\r\nC:\\a\r\nC:\\b\r\n0\r\n0\r\n",
         "Task Type\t\nLast run\t3/5/2010 14:07:09\n"},
        {"missing line", "12\r\nC:\\a\r\n",
         "Task Type\tUSB Task\nTask Mode\tCompress Backup Task\nSource folder\tC:\\a\nTarget folder\t\n"
         "Last run\t3/5/2010 14:07:09\n"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps every task file alone with its log.
        TempProgramFolder folder;
        ASSERT_TRUE(folder.valid());
        folder.write("Task/my task.tsk", c.task);
        folder.write("Log/my task.log", kLog);
        // The name with a space reaches the CLI as one argument.
        const CliOutcome result = runCli(folder, {QStringLiteral("show"), QStringLiteral("my task")});
        EXPECT_EQ(result.code, 0) << c.name << ": " << result.err;
        EXPECT_EQ(result.out, c.expected) << c.name;
    }
}

TEST(CliShow, WithoutLogThereIsNoLastRunRow)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    // No log is written here, so the output ends with the Schedule work row.
    folder.write("Task/my.data.tsk", "10\r\nC:\\a\r\nUSB:\\b\r\n0\r\n0\r\n");
    const CliOutcome result = runCli(folder, {QStringLiteral("show"), QStringLiteral("my.data")});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "Task Type\tUSB Task\nTask Mode\tSync Task\nSource folder\tC:\\a\n"
                          "Target folder\tUSB:\\b\nSchedule work\tEnabled\n");
}

TEST(CliShow, UnknownTaskFails)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    // Only the log exists. Without Task/Gone.tsk, show must exit with 1 and name the task on
    // standard error.
    folder.write("Log/Gone.log", kLog);
    const CliOutcome result = runCli(folder, {QStringLiteral("show"), QStringLiteral("Gone")});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Gone"), std::string::npos);
}

TEST(CliUsage, BadCommandLinesPrintTheUsageAndExitWithTwo)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    const QString dir = QString::fromStdString(folder.host());
    // The cases are: no arguments, an unknown command, an unknown option, a folder without a
    // command, the option without its value, show without a name, show with two names, list with
    // an extra word, and "List" in the wrong case.
    const QStringList cases[] = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("--bogus"), QStringLiteral("list")},
        {QStringLiteral("--program-folder"), dir},
        {QStringLiteral("--program-folder")},
        {QStringLiteral("--program-folder"), dir, QStringLiteral("show")},
        {QStringLiteral("--program-folder"), dir, QStringLiteral("show"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("--program-folder"), dir, QStringLiteral("list"), QStringLiteral("extra")},
        {QStringLiteral("--program-folder"), dir, QStringLiteral("List")},
    };
    for (const auto& arguments : cases) {
        const CliOutcome result = runProgram(arguments);
        const std::string shown = arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(result.code, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_EQ(result.err.rfind("vantle-cli: ", 0), 0u) << shown << "\n" << result.err;
        EXPECT_NE(result.err.find("Usage: vantle-cli [--program-folder DIR] COMMAND"), std::string::npos) << shown;
    }
}

TEST(CliUsage, HelpGoesToStandardOutput)
{
    // No program folder is given: --help alone prints the usage on standard output and exits with
    // 0.
    const CliOutcome result = runProgram({QStringLiteral("--help")});
    EXPECT_EQ(result.code, 0);
    EXPECT_NE(result.out.find("list"), std::string::npos);
    EXPECT_NE(result.out.find("show NAME"), std::string::npos);
    EXPECT_EQ(result.err, "");
}

TEST(CliUsage, MissingProgramFolderIsAnError)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    // The folder named here was never made. This must exit with 1, not with the 2 used for usage
    // errors.
    const CliOutcome result = runProgram({QStringLiteral("--program-folder"),
                                          QString::fromStdString(folder.host("nowhere")),
                                          QStringLiteral("list")});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("does not exist"), std::string::npos);
}

}  // namespace
}  // namespace vantle
