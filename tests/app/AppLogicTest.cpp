// The application shell's logic: command line, window state file, task list, details rows.

#include "app/ArgumentText.h"
#include "app/ProgramFolder.h"
#include "app/SaveDat.h"
#include "app/TaskDetails.h"
#include "app/TaskFiles.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace vantle {
namespace {

using test::TempProgramFolder;

// Only text whose first two characters are exactly a slash and a lowercase m starts hidden, and
// whatever follows them does not matter: "/min" and "/m other" are hidden, while "/M", " /m", "-m"
// and "x/m" are not.
TEST(ArgumentText, OnlyTheFirstTwoCharactersExactlySlashLowerMStartHidden)
{
    struct Case {
        std::string text;
        bool hidden;
    };
    // The empty string, "/" and "m" cover texts shorter than two characters, which must give false
    // rather than read past the end.
    const Case cases[] = {
        {"/m", true},  {"/min", true}, {"/mx", true},  {"/m other", true},
        {"/M", false}, {" /m", false}, {"-m", false},  {"", false},
        {"/", false},  {"/c", false},  {"m", false},   {"x/m", false},
    };
    // The streamed text names the failing row, because the expression alone would not show which
    // case broke.
    for (const auto& c : cases)
        EXPECT_EQ(startsHidden(c.text), c.hidden) << "argument text '" << c.text << "'";
}

TEST(ArgumentText, JoinsTheArgumentsWithSingleBlanks)
{
    // No arguments join to an empty string, and one argument comes back unchanged, with no blank
    // before or after it.
    EXPECT_EQ(argumentText({}), "");
    EXPECT_EQ(argumentText({"/m"}), "/m");
    // An argument that holds a blank ("y z") is joined as it stands, without quoting.
    EXPECT_EQ(argumentText({"/m", "x", "y z"}), "/m x y z");
    // The first argument alone decides: an empty first argument leaves " /m", which is shown.
    EXPECT_FALSE(startsHidden(argumentText({"", "/m"})));
}

TEST(ProgramFolder, HostFolderBecomesAWindowsPathWithTrailingBackslash)
{
    // A default DriveMap is used, and the expectations show host paths then landing on drive C:.
    DriveMap drives;
    // With or without a trailing slash, the result ends in exactly one backslash; the root "/"
    // gives "C:\" rather than a doubled separator.
    EXPECT_EQ(programFolderFromHost(drives, "/opt/vantle/"), std::optional<std::string>("C:\\opt\\vantle\\"));
    EXPECT_EQ(programFolderFromHost(drives, "/opt/vantle"), std::optional<std::string>("C:\\opt\\vantle\\"));
    EXPECT_EQ(programFolderFromHost(drives, "/"), std::optional<std::string>("C:\\"));
}

// --- save.dat -------------------------------------------------------------------------------

TEST(SaveDat, ReadsLinesOneToSixUpToTheFirstBadLine)
{
    // The fields are the case's name for failure messages, the file content, the values expected
    // in file order, and whether all six lines were read.
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file
        std::vector<int> values;
        bool complete;
    };
    const Case cases[] = {
        {"design file", "File Properties:\r\n115\r\n245\r\n539\r\n405\r\n100\r\n300\r\n",
         {115, 245, 539, 405, 100, 300}, true},
        {"extra lines are not read",
         "File Properties:\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nnot a number\r\n\r\n",
         {1, 2, 3, 4, 5, 6}, true},
        {"negative top and left", "File Properties:\r\n-8\r\n-1200\r\n539\r\n405\r\n100\r\n300\r\n",
         {-8, -1200, 539, 405, 100, 300}, true},
        {"line 0 is not interpreted", "anything at all\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n",
         {1, 2, 3, 4, 5, 6}, true},
        {"LF and lone CR breaks", "File Properties:\n1\r2\n3\r\n4\n5\n6", {1, 2, 3, 4, 5, 6}, true},
        {"short file", "File Properties:\r\n115\r\n245\r\n539\r\n", {115, 245, 539}, false},
        {"six lines", "File Properties:\r\n1\r\n2\r\n3\r\n4\r\n5\r\n", {1, 2, 3, 4, 5}, false},
        {"not numeric in line 3", "File Properties:\r\n115\r\n245\r\nwide\r\n405\r\n100\r\n300\r\n",
         {115, 245}, false},
        {"blank line 1", "File Properties:\r\n\r\n245\r\n539\r\n405\r\n100\r\n300\r\n", {}, false},
        {"decimal point", "File Properties:\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6.5\r\n", {1, 2, 3, 4, 5}, false},
        {"empty file", "", {}, false},
        {"missing file", std::nullopt, {}, false},
    };
    // Each case gets a fresh temporary program folder with a Task subfolder, so no file carries
    // over between cases; the missing-file case writes nothing.
    for (const auto& c : cases) {
        TempProgramFolder folder;
        ASSERT_TRUE(folder.valid());
        folder.makeFolder("Task");
        if (c.content)
            folder.write("Task/save.dat", *c.content);
        // The path is built from the folder's Windows form, while the reading goes through the
        // folder's own file system object.
        const SaveDatValues read = readSaveDat(folder.fs(), saveDatPath(folder.windows()));
        EXPECT_EQ(read.values, c.values) << c.name;
        EXPECT_EQ(read.complete, c.complete) << c.name;
    }
}

TEST(SaveDat, AppliesTheValuesReadInFileOrder)
{
    WindowState state;
    SaveDatValues read;
    read.values = {-5, -7, 640};
    EXPECT_EQ(applySaveDat(read, state), 3u);
    EXPECT_EQ(state.top, -5);
    EXPECT_EQ(state.left, -7);
    EXPECT_EQ(state.width, 640);
    // What follows the failing line keeps the design values.
    EXPECT_EQ(state.height, 405);
    // These expected numbers are the design values that a default WindowState carries.
    EXPECT_EQ(state.itemsWidth, 100);
    EXPECT_EQ(state.valueWidth, 300);
}

TEST(SaveDat, WritesExactlySevenLinesReplacingTheFile)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    folder.write("Task/save.dat", "File Properties:\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nextra\r\nmore\r\n");
    const WindowState state{-4, -12, 800, 600, 120, 280};
    ASSERT_TRUE(writeSaveDat(folder.fs(), saveDatPath(folder.windows()), state));
    EXPECT_EQ(folder.read("Task/save.dat"),
              "File Properties:\r\n-4\r\n-12\r\n800\r\n600\r\n120\r\n280\r\n");

    // Reading the written file back checks that the write and the read agree, with all six values
    // and complete set.
    const SaveDatValues back = readSaveDat(folder.fs(), saveDatPath(folder.windows()));
    EXPECT_TRUE(back.complete);
    EXPECT_EQ(back.values, (std::vector<int>{-4, -12, 800, 600, 120, 280}));
}

TEST(SaveDat, WriteFailsWithoutTheTaskFolder)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    // Only the program folder exists, with no Task subfolder: the write must fail rather than
    // create the folder, and it must leave no file behind.
    EXPECT_FALSE(writeSaveDat(folder.fs(), saveDatPath(folder.windows()), WindowState{}));
    EXPECT_FALSE(folder.exists("Task/save.dat"));
}

// --- program folders and the task list --------------------------------------------------------

TEST(ProgramFolders, CreatesMissingTaskAndLogFoldersAndKeepsExistingOnes)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    // This task file proves that an existing Task folder and its contents are kept byte for byte.
    folder.write("Task/Docs.tsk", "00\r\n");
    createProgramFolders(folder.fs(), folder.windows());
    // The check goes through the host path, because the file system object takes Windows paths.
    EXPECT_TRUE(std::filesystem::is_directory(folder.host("Task")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.host("Log")));
    EXPECT_EQ(folder.read("Task/Docs.tsk"), "00\r\n");
}

// Each regular file matching *.tsk in Task is listed with its last four characters cut off, so
// "my.data.tsk" keeps its inner dot and ".hidden.tsk" is listed. The files "Docs.tsk.bak" and
// save.dat do not match, and the folder "x.tsk" is skipped.
TEST(TaskList, NamesAreFileNamesWithoutTskFoldersSkippedInSearchOrder)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    for (const char* name : {"Docs.tsk", "my.data.tsk", "Photos.tsk", ".hidden.tsk"})
        folder.write(std::string("Task/") + name, "00\r\n");
    folder.write("Task/save.dat", "File Properties:\r\n");
    folder.write("Task/notes.txt", "");
    folder.write("Task/Docs.tsk.bak", "");
    folder.makeFolder("Task/x.tsk");

    const auto names = listTaskNames(folder.fs(), folder.windows());

    // The order is the directory search's own.
    std::vector<SearchRec> found;
    // The expected list is rebuilt from the file system's own search, so the test pins the order
    // to that search and not to any sorting.
    ASSERT_TRUE(folder.fs().findFiles(folder.windows() + "Task\\*.tsk", found));
    std::vector<std::string> expected;
    for (const auto& entry : found)
        if (!(entry.attr & faDirectory))
            expected.push_back(entry.name.substr(0, entry.name.size() - 4));
    EXPECT_EQ(names, expected);

    // The sort checks the set of names apart from their order; byte order puts "." and capitals
    // before "my.data".
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{".hidden", "Docs", "Photos", "my.data"}));
}

TEST(TaskList, EmptyWithoutTaskFolder)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    // Without a Task folder the list is simply empty and nothing fails.
    EXPECT_TRUE(listTaskNames(folder.fs(), folder.windows()).empty());
}

TEST(TaskList, PathsOfATask)
{
    // A task name maps to Task\<name>.tsk and Log\<name>.log under the program folder, with the
    // dots in the name kept as they are.
    EXPECT_EQ(taskFilePath("C:\\opt\\vantle\\", "my.data"), "C:\\opt\\vantle\\Task\\my.data.tsk");
    EXPECT_EQ(logFilePath("C:\\opt\\vantle\\", "my.data"), "C:\\opt\\vantle\\Log\\my.data.log");
}

// --- details rows ------------------------------------------------------------------------------

DetailRow row(const char* caption)
{
    // A row without a value holds nullopt, which differs from a row holding an empty string.
    return {caption, std::nullopt};
}
DetailRow row(const char* caption, const char* value)
{
    return {caption, std::string(value)};
}

TEST(TaskDetails, EmptyRowsHaveCapitalisedCaptionsAndNoValues)
{
    // The empty rows capitalise every caption word ("Source Folder"), while rows read from files
    // do not ("Source folder", "Last run"). Comparison is exact, so the two sets never match.
    EXPECT_EQ(emptyDetailRows(),
              (std::vector<DetailRow>{row("Task Type"), row("Task Mode"), row("Source Folder"),
                                      row("Target Folder"), row("Schedule Work"), row("Last Run")}));
}

TEST(TaskDetails, RowsStopWhereTheTaskFileStops)
{
    const std::string log =
        "C:\\opt\\vantle\\Log\\T.log\r\nbuild time : 3/1/2010 09:00:00\r\n"
        "Last operate time : 3/5/2010 14:07:09\r\nLast automatic operate time : 3/1/2010\r\n2\r\n";
    const DetailRow lastRun = row("Last run", "3/5/2010 14:07:09");

    struct Case {
        const char* name;
        std::optional<std::string> task;  // nullopt: no task file
        std::optional<std::string> log;   // nullopt: no log file
        std::vector<DetailRow> rows;
    };
    const Case cases[] = {
        {"manual local sync task",
         "00 3/5/2010 14:07:09\r\nC:\\Docs\r\nD:\\Backup\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n", log,
         {row("Task Type", "Local Task"), row("Task Mode", "Sync Task"), row("Source folder", "C:\\Docs"),
          row("Target folder", "D:\\Backup"), row("Schedule work", "Disabled"), lastRun}},
        {"scheduled USB zip backup task, target in USB form",
         "12 3/5/2010\r\nC:\\Docs\r\nUSB:\\Backup\r\n0\r\n0\r\n15\r\n0\r\n19\r\n", log,
         {row("Task Type", "USB Task"), row("Task Mode", "Compress Backup Task"),
          row("Source folder", "C:\\Docs"), row("Target folder", "USB:\\Backup"),
          row("Schedule work", "Enabled"), lastRun}},
        {"backup task, flag words", "01\r\nC:\\a\r\nC:\\b\r\nTrue\r\nTRUE\r\n", log,
         {row("Task Type", "Local Task"), row("Task Mode", "Backup Task"), row("Source folder", "C:\\a"),
          row("Target folder", "C:\\b"), row("Schedule work", "Disabled"), lastRun}},
        {"type digit without wording", "20\r\nC:\\a\r\nC:\\b\r\n0\r\nfalse\r\n", log,
         {row("Task Type"), row("Task Mode", "Sync Task"), row("Source folder", "C:\\a"),
          row("Target folder", "C:\\b"), row("Schedule work", "Enabled"), lastRun}},
        {"mode digit without wording", "09\r\nC:\\a\r\nC:\\b\r\n0\r\n0\r\n", log,
         {row("Task Type", "Local Task"), row("Task Mode"), row("Source folder", "C:\\a"),
          row("Target folder", "C:\\b"), row("Schedule work", "Enabled"), lastRun}},
        {"type letter ends the task rows", "x0\r\nC:\\a\r\nC:\\b\r\n0\r\n0\r\n", log,
         {row("Task Type"), lastRun}},
        {"mode letter ends the task rows", "1b\r\nC:\\a\r\nC:\\b\r\n0\r\n0\r\n", log,
         {row("Task Type", "USB Task"), row("Task Mode"), lastRun}},
        {"line 0 one character long", "0\r\nC:\\a\r\n", log,
         {row("Task Type", "Local Task"), row("Task Mode"), lastRun}},
        {"only line 0", "00\r\n", log,
         {row("Task Type", "Local Task"), row("Task Mode", "Sync Task"), row("Source folder"), lastRun}},
        {"no line 2", "00\r\nC:\\a\r\n", log,
         {row("Task Type", "Local Task"), row("Task Mode", "Sync Task"), row("Source folder", "C:\\a"),
          row("Target folder"), lastRun}},
        {"no line 4", "00\r\nC:\\a\r\nC:\\b\r\n-1\r\n", log,
         {row("Task Type", "Local Task"), row("Task Mode", "Sync Task"), row("Source folder", "C:\\a"),
          row("Target folder", "C:\\b"), row("Schedule work"), lastRun}},
        {"manual flag that does not read", "00\r\nC:\\a\r\nC:\\b\r\n-1\r\nyes\r\n", log,
         {row("Task Type", "Local Task"), row("Task Mode", "Sync Task"), row("Source folder", "C:\\a"),
          row("Target folder", "C:\\b"), row("Schedule work"), lastRun}},
        {"empty lines are values", "00\r\n\r\n\r\n0\r\n0\r\n", log,
         {row("Task Type", "Local Task"), row("Task Mode", "Sync Task"), row("Source folder", ""),
          row("Target folder", ""), row("Schedule work", "Enabled"), lastRun}},
        {"empty task file", "", log, {row("Task Type"), lastRun}},
        {"no task file", std::nullopt, log, {lastRun}},
        {"no log file", "00\r\nC:\\a\r\nC:\\b\r\n0\r\n-1\r\n", std::nullopt,
         {row("Task Type", "Local Task"), row("Task Mode", "Sync Task"), row("Source folder", "C:\\a"),
          row("Target folder", "C:\\b"), row("Schedule work", "Disabled")}},
        {"log without line 2", "x\r\n", "C:\\x.log\r\nbuild time : 3/1/2010\r\n", {row("Task Type")}},
        {"last run is characters 21 to 50 of log line 2", std::nullopt,
         "a\r\nb\r\nLast operate time : 0123456789abcdefghijklmnopqrstuvwxyz\r\n",
         {row("Last run", "0123456789abcdefghijklmnopqrst")}},
        {"log line 2 too short for a time", std::nullopt, "a\r\nb\r\nLast operate\r\n",
         {row("Last run", "")}},
        {"log line 2 of exactly 21 characters", std::nullopt, "a\r\nb\r\nLast operate time : 7\r\n",
         {row("Last run", "7")}},
    };
    for (const auto& c : cases) {
        TempProgramFolder folder;
        ASSERT_TRUE(folder.valid());
        folder.makeFolder("Task");
        folder.makeFolder("Log");
        if (c.task)
            folder.write("Task/T.tsk", *c.task);
        if (c.log)
            folder.write("Log/T.log", *c.log);
        // "Last operate time : " is 20 characters long, so the time is taken as up to 30
        // characters from the 21st on: a 12-character line gives "", and a 21-character line gives
        // "7".
        EXPECT_EQ(taskDetailRows(folder.fs(), folder.windows(), "T"), c.rows) << c.name;
    }
}

TEST(TaskDetails, ATaskNameWithDotsReadsItsOwnFiles)
{
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    folder.write("Task/my.data.tsk", "10\r\nC:\\a\r\nUSB:\\b\r\n0\r\n0\r\n");
    folder.write("Log/my.data.log", "a\r\nb\r\nLast operate time : 1/2/2011\r\n");
    // A name with dots must read my.data.tsk and my.data.log whole, not be cut at its first dot.
    const auto rows = taskDetailRows(folder.fs(), folder.windows(), "my.data");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], row("Task Type", "USB Task"));
    EXPECT_EQ(rows[5], row("Last run", "1/2/2011"));
}

// --- deleting a task -----------------------------------------------------------------------------

TEST(DeleteTask, UsbIdentityIsAppendedToAnExistingDeleteList)
{
    struct Case {
        const char* name;
        std::string task;
        std::optional<std::string> listBefore;  // nullopt: no delete.lst
        std::optional<std::string> listAfter;
    };
    const std::string usbTask =
        "10 3/5/2010\r\nC:\\a\r\nUSB:\\b\r\n0\r\n-1\r\n8\r\n0\r\n0\r\n3\r\nusb\r\n0\r\n0\r\n";
    // An empty list just gets "usb\r\n", while an unterminated last line ("second") gets a line
    // break before the identity. A local task never touches the list.
    const Case cases[] = {
        {"USB task, empty list", usbTask, "", "usb\r\n"},
        {"USB task, list with entries", usbTask, "first\r\nsecond", "first\r\nsecond\r\nusb\r\n"},
        {"USB task, no list is not created", usbTask, std::nullopt, std::nullopt},
        {"local task leaves the list", "00\r\nC:\\a\r\nC:\\b\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n", "old\r\n", "old\r\n"},
        {"USB pointer past the end", "10\r\nC:\\a\r\nUSB:\\b\r\n0\r\n-1\r\n8\r\n0\r\n0\r\n3\r\n", "", ""},
        {"USB pointer not a number", "10\r\nC:\\a\r\nUSB:\\b\r\n0\r\n-1\r\nx\r\n0\r\n0\r\n3\r\nusb\r\n", "", ""},
    };
    for (const auto& c : cases) {
        TempProgramFolder folder;
        ASSERT_TRUE(folder.valid());
        folder.write("Task/T.tsk", c.task);
        folder.write("Log/T.log", "log\r\n");
        folder.write("Task/Other.tsk", "00\r\n");
        if (c.listBefore)
            folder.write("delete.lst", *c.listBefore);

        deleteTask(folder.fs(), folder.windows(), "T");

        EXPECT_FALSE(folder.exists("Task/T.tsk")) << c.name;
        EXPECT_FALSE(folder.exists("Log/T.log")) << c.name;
        EXPECT_TRUE(folder.exists("Task/Other.tsk")) << c.name;
        // The delete list exists afterwards exactly when it existed before, so deleteTask never
        // creates it.
        EXPECT_EQ(folder.exists("delete.lst"), c.listAfter.has_value()) << c.name;
        if (c.listAfter) {
            EXPECT_EQ(folder.read("delete.lst"), *c.listAfter) << c.name;
        }
    }
}

TEST(DeleteTask, MissingLogFileStillDeletesTheTaskFile)
{
    // With the Log folder present but T.log missing, the task file must still be removed.
    TempProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    folder.write("Task/T.tsk", "00\r\n");
    folder.makeFolder("Log");
    deleteTask(folder.fs(), folder.windows(), "T");
    EXPECT_FALSE(folder.exists("Task/T.tsk"));
}

}  // namespace
}  // namespace vantle
