// Runs of the two engines on real folders: Sync, Backup and Zip Backup, their log entries,
// counters, folders and result reports.

#include "engine/TInteractiveEngine.h"
#include "engine/TSync.h"
#include "engine/TaskLog.h"

#include "EngineTestSupport.h"

#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/wait.h>

namespace vantle {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

// Date, time and a third setting for the log stamps; with these formats the fake clock's start
// shows as "3/5/2010 14:07:09" in every expected entry below.
const RegionalFormats kFormats{"M/d/yyyy", "HH:mm:ss", "C"};
constexpr long long kOld = 1'000'000'000;  // 2001-09-09, a last-write time well in the past
// One hour after kOld, so a kNew file counts as newer than a kOld one in the Sync and Backup
// tests.
constexpr long long kNew = kOld + 3600;

// The fake clock's starting moment: "3/5/2010 14:07:09" in log stamps and "~ 3- 5-2010~14- 7" in
// dated names, since seconds are dropped there.
TDateTime sampleNow() { return encodeDate(2010, 3, 5) + encodeTime(14, 7, 9); }

/// What a task file says, as the task editors write it.
struct TaskSpec {
    char mode = '0';  ///< '0' Sync, '1' Backup, '2' Zip Backup
    std::string source;
    std::string target;
    bool subfolders = true;
    bool filter = false;
    Strings folderInclusion, folderExclusion, extensionInclusion, extensionExclusion;
    // Naming format for the dated folder or archive, written only when the mode is not '0'; "3"
    // puts the task name last, "1" swaps day and month, and an unknown value such as "9" gives the
    // format-0 name.
    std::string pattern = "0";
    // The line after the pattern; LoadTask hands it out as zipPassword().
    std::string password;
};

Strings taskLines(const TaskSpec& t)
{
    Strings lines = {std::string("0") + t.mode + " 3/1/2010 10:00:00", t.source, t.target, t.subfolders ? "-1" : "0",
                     "-1", "0", "0", "0"};
    if (t.filter) {
        // The size before appending is the index the first count will take, eight when nothing
        // precedes it.
        lines[6] = std::to_string(lines.size());
        // All four counts come first; the items follow in the same order, so a reader can split
        // the items by the counts.
        for (const Strings* list : {&t.folderInclusion, &t.folderExclusion, &t.extensionInclusion,
                                    &t.extensionExclusion})
            lines.push_back(std::to_string(list->size()));
        for (const Strings* list : {&t.folderInclusion, &t.folderExclusion, &t.extensionInclusion,
                                    &t.extensionExclusion})
            lines.insert(lines.end(), list->begin(), list->end());
    }
    if (t.mode != '0') {
        lines[7] = std::to_string(lines.size());
        lines.push_back(t.pattern);
        lines.push_back(t.password);
    }
    return lines;
}

/// Records what the run window would show.
class RecordingView final : public IRunView {
public:
    // Every addLine text in order; InteractiveBackupShowsFoldersCopiesAndResult checks this
    // sequence line by line.
    Strings lines;
    // Every setOperation text in order, so tests can look at the first and last status shown.
    Strings operations;
    // How often the zip meters were asked for; one Zip Backup run should ask once.
    int meterShows = 0;
    // Item and archive progress share this counter and their percent values are dropped; tests
    // only check that progress was reported.
    int progressCalls = 0;
    void setOperation(const std::string& text) override { operations.push_back(text); }
    void addLine(const std::string& text) override { lines.push_back(text); }
    void showZipMeters() override { ++meterShows; }
    void itemProgress(int) override { ++progressCalls; }
    void archiveProgress(int) override { ++progressCalls; }
    // There is no window loop to pump, so this does nothing.
    void processEvents() override {}
};

/// A program folder (with Task and Log) and the source and target folders of one test, in one
/// temporary folder; runs are driven as the runner drives them.
class EngineRun : public ::testing::Test {
protected:
    // One temporary tree per test; win() gives the Windows-style paths the engine takes, host()
    // the host paths that std::filesystem uses.
    test::TempFolder dir;
    // Fixed at sampleNow(); tests move it with setNow or advance to change stamps and dated names.
    FakeClock clock{sampleNow()};
    // The silent engine's message boxes; a test that expects a result box queues an Ok answer
    // first and checks shown() afterwards.
    ScriptedMessageBox boxes;
    // Takes everything the interactive engine would put on its run window.
    RecordingView view;

    // Only the folders are made; the log file exists only where a test calls writeLogHeader, which
    // the log tests rely on.
    void SetUp() override
    {
        dir.makeFolder("prog/Task");
        dir.makeFolder("prog/Log");
        dir.makeFolder("src");
        dir.makeFolder("dst");
    }

    // The program folder is passed with a trailing backslash, as in the runner's steps.
    EngineContext context() { return EngineContext{dir.fs(), clock, kFormats, dir.win("prog") + "\\", 1234u}; }
    // With no argument the source folder itself, with one a path below it.
    std::string src(const std::string& rest = {}) const { return rest.empty() ? dir.win("src") : dir.win("src/" + rest); }
    std::string dst(const std::string& rest = {}) const { return rest.empty() ? dir.win("dst") : dir.win("dst/" + rest); }

    // A task from src to dst with the given mode and subfolder setting, no filter, pattern "0" and
    // an empty password.
    TaskSpec spec(char mode, bool subfolders = true) const
    {
        TaskSpec t;
        t.mode = mode;
        t.source = src();
        t.target = dst();
        t.subfolders = subfolders;
        return t;
    }

    // The task name also names the log, prog/Log/<name>.log, as
    // LoadTaskReadsModeFiltersAndPassword shows; EXPECT rather than ASSERT, so a failed write
    // still lets the caller go on.
    std::string writeTask(const TaskSpec& t, const std::string& name = "Docs")
    {
        const std::string path = dir.win("prog/Task/" + name + ".tsk");
        EXPECT_TRUE(writeLineFile(dir.fs(), path, taskLines(t)));
        return path;
    }

    // The header of a task that has never run: zero runs, last run at the build time and an
    // automatic run date without a time.
    void writeLogHeader(const std::string& name = "Docs")
    {
        dir.put("prog/Log/" + name + ".log", logHeader(name, "0", "3/1/2010 10:00:00", "3/1/2010"));
    }
    std::string logHeader(const std::string& name, const std::string& runs, const std::string& last,
                          const std::string& automatic) const
    {
        // Header layout, each line ending in CRLF: the log's own path, build time, last operate
        // time, last automatic operate time, then the run count.
        return dir.win("prog/Log/" + name + ".log") + "\r\nbuild time : 3/1/2010 10:00:00\r\nLast operate time : " +
               last + "\r\nLast automatic operate time : " + automatic + "\r\n" + runs + "\r\n";
    }

    /// The runner's steps for one request: load, target, prepare, run, then the header stamp.
    template <class Engine>
    void drive(Engine& engine, const std::string& taskFile, bool silent, std::optional<char> drive = std::nullopt)
    {
        // Loading must come first; RunTarget, PrepareFolders and RunTask work on what it loaded.
        ASSERT_TRUE(engine.LoadTask(taskFile));
        Strings lines;
        ASSERT_TRUE(readLineFile(dir.fs(), taskFile, lines));
        // Takes the text after the last backslash minus its four-character ".tsk"; for
        // "...\Task\Docs.tsk" the length is the nine characters after the backslash minus four,
        // which gives "Docs".
        const std::string name = taskFile.substr(taskFile.rfind('\\') + 1, taskFile.size() - taskFile.rfind('\\') - 5);
        engine.PrepareFolders(lines[1], engine.RunTarget(lines, name, drive), true);
        engine.RunTask();
        // Stamped after the run as the runner does; the silent flag decides whether the automatic
        // time changes too, and the result is kept for tests that check it.
        m_stamp = TaskLog(dir.fs(), clock, kFormats).StampLogHeader(engine.logPath(), silent);
    }

    // The engine is returned so the test can read copied(), failed() and entries() after the run.
    std::unique_ptr<TSync> runSilent(const std::string& taskFile)
    {
        auto engine = std::make_unique<TSync>(context(), boxes);
        drive(*engine, taskFile, true);
        return engine;
    }
    // The interactive engine reports to the recording view and shows no message boxes.
    std::unique_ptr<TInteractiveEngine> runInteractive(const std::string& taskFile)
    {
        auto engine = std::make_unique<TInteractiveEngine>(context(), view);
        drive(*engine, taskFile, false);
        return engine;
    }

    // The silent engine's entry for one copy; the interactive engine adds a blank after each path,
    // as the expected entries further down show.
    static std::string copyEntry(const std::string& from, const std::string& to, bool ok = true)
    {
        return "copy from :" + from + "\ncopy to :" + to + "\n" + (ok ? "completed" : "failed") + "\n";
    }

    // Holds the result of the last drive(); it tests true on success and carries an error text
    // otherwise.
    StampResult m_stamp;
};

// ---- Names, targets and time comparison ------------------------------------------------------

TEST(DatedName, FollowsTheFourFormats)
{
    struct Case {
        int format;
        TDateTime when;
        const char* expected;
    };
    const TDateTime march5 = encodeDate(2010, 3, 5) + encodeTime(14, 7, 9);
    const TDateTime november12 = encodeDate(2010, 11, 12) + encodeTime(9, 5, 59);
    // Formats 0 to 2 order the date month-day-year, day-month-year and year-month-day before the
    // time, format 3 puts the name last; 7 and -1 give the format-0 text; month, hour and minute
    // are padded with blanks to two places (the day is unpadded in format 2), and midnight gives "
    // 0- 0".
    const Case cases[] = {
        {0, march5, "Docs~ 3- 5-2010~14- 7"},
        {1, march5, "Docs~ 5- 3-2010~14- 7"},
        {2, march5, "Docs~2010- 3-5~14- 7"},
        {3, march5, " 3- 5-2010~14- 7~Docs"},
        {3, november12, "11-12-2010~ 9- 5~Docs"},
        {0, november12, "Docs~11-12-2010~ 9- 5"},
        {7, march5, "Docs~ 3- 5-2010~14- 7"},
        {-1, march5, "Docs~ 3- 5-2010~14- 7"},
        {0, encodeDate(2010, 3, 5), "Docs~ 3- 5-2010~ 0- 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSync::DatedName("Docs", c.format, c.when), c.expected) << c.format;
}

TEST(CompareFileTimes, CountsTimesWithinTheCoarserStepAsEqual)
{
    struct Case {
        FileTime first, second;
        std::int64_t step;
        int expected;
    };
    // s is the unit 1'000'000'000, scaled to build the cases; a step of 0 compares exactly,
    // otherwise a difference below the step counts as equal: 10 s + 9'999'999 against 10 s with
    // step 10'000'000 gives 0, but a difference of exactly 10'000'000 gives 1.
    constexpr FileTime s = 1'000'000'000;
    const Case cases[] = {
        {10 * s, 10 * s, 0, 0},        {10 * s + 1, 10 * s, 0, 1},    {10 * s, 10 * s + 1, 0, -1},
        {11 * s, 10 * s, 2 * s, 0},    {10 * s, 11 * s, 2 * s, 0},    {12 * s, 10 * s, 2 * s, 1},
        {10 * s, 12 * s, 2 * s, -1},   {10 * s + 9'999'999, 10 * s, 10'000'000, 0},
        {10 * s + 10'000'000, 10 * s, 10'000'000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareFileTimes(c.first, c.second, c.step), c.expected) << c.first << " " << c.second;
}

// 1, -1 or 0 for newer, older or equal; 5 when either file is missing or the first path is a
// folder.
TEST_F(EngineRun, CompareWriteTimesOnFiles)
{
    dir.put("src/new", "n", kNew);
    dir.put("src/old", "o", kOld);
    dir.put("src/same", "s", kOld);
    TSync engine(context(), boxes);
    EXPECT_EQ(engine.CompareWriteTimes(src("new"), src("old")), 1);
    EXPECT_EQ(engine.CompareWriteTimes(src("old"), src("new")), -1);
    EXPECT_EQ(engine.CompareWriteTimes(src("same"), src("old")), 0);
    EXPECT_EQ(engine.CompareWriteTimes(src("missing"), src("old")), 5);
    EXPECT_EQ(engine.CompareWriteTimes(src("old"), src("missing")), 5);
    EXPECT_EQ(engine.CompareWriteTimes(dir.win("dst"), src("old")), 5);
}

// RunFoldersOf rereads the task file on each call rather than using what LoadTask saw, so each
// case changes the file after loading.
TEST_F(EngineRun, RunFoldersRereadTheTaskFileAndGiveZeroForWhatCanNoLongerBeRead)
{
    TSync engine(context(), boxes);
    struct Case {
        const char* name;
        std::function<Strings(Strings)> change;  ///< what happened to the file after loading
        std::optional<char> drive;
        std::string source;
        std::string target;
    };
    const auto keep = [](Strings lines) { return lines; };
    // A "USB:" target with no drive letter gets the "x:" placeholder and with one gets that
    // letter; a file cut after the source still yields the source but target "0", and an empty
    // file yields "0" for both.
    const Case cases[] = {
        {"unchanged, no drive", keep, std::nullopt, "D:\\src", "x:\\B\\"},  // the placeholder
        {"on a drive", keep, 'E', "D:\\src", "E:\\B\\"},
        {"source changed", [](Strings l) { l[1] = "D:\\other"; return l; }, 'E', "D:\\other", "E:\\B\\"},
        {"cut after the source", [](Strings l) { l.resize(2); return l; }, 'E', "D:\\src", "0"},
        {"emptied", [](Strings) { return Strings{}; }, 'E', "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskSpec t;
        t.source = "D:\\src";
        t.target = "USB:\\B";
        const std::string task = writeTask(t);
        ASSERT_TRUE(engine.LoadTask(task));
        // Rewritten after the load, so any difference in the result can only come from rereading.
        ASSERT_TRUE(writeLineFile(dir.fs(), task, c.change(taskLines(t))));
        const TSync::RunFolders folders = engine.RunFoldersOf(task, c.drive);
        EXPECT_EQ(folders.source, c.source);
        EXPECT_EQ(folders.target, c.target);
    }
    // A Backup whose backup-name section can no longer be read has no target.
    TaskSpec backup;
    backup.mode = '1';
    backup.source = "D:\\src";
    backup.target = "D:\\B";
    const std::string task = writeTask(backup);
    ASSERT_TRUE(engine.LoadTask(task));
    // Backup targets get the dated name of the default format 0 appended.
    EXPECT_EQ(engine.RunFoldersOf(task, std::nullopt).target, "D:\\B\\Docs~ 3- 5-2010~14- 7");
    Strings lines = taskLines(backup);
    lines.pop_back();
    lines.pop_back();
    ASSERT_TRUE(writeLineFile(dir.fs(), task, lines));
    EXPECT_EQ(engine.RunFoldersOf(task, std::nullopt).target, "0");
    // With the task file gone nothing can be read, so even the source comes back "0".
    std::filesystem::remove(dir.host("prog/Task/Docs.tsk"));
    EXPECT_EQ(engine.RunFoldersOf(task, std::nullopt).source, "0");
}

TEST_F(EngineRun, RunTargetAddsBackslashDatedNameAndDriveLetter)
{
    TSync engine(context(), boxes);
    struct Case {
        char mode;
        std::string stored;
        std::string pattern;
        std::optional<char> drive;
        std::string expected;
    };
    // The stored target always ends in a backslash; for Backup and Zip the dated name follows it,
    // built from the pattern, with "9" falling back to format 0.
    const Case cases[] = {
        {'0', "USB:\\Backup", "0", 'E', "E:\\Backup\\"},
        {'0', "USB:\\Backup", "0", std::nullopt, "x:\\Backup\\"},  // the run steps' placeholder
        {'0', "D:\\Backup\\", "0", std::nullopt, "D:\\Backup\\"},
        {'1', "USB:\\Backup", "3", 'F', "F:\\Backup\\ 3- 5-2010~14- 7~Docs"},
        {'2', "D:\\Zips", "1", std::nullopt, "D:\\Zips\\Docs~ 5- 3-2010~14- 7"},
        {'1', "D:\\B", "9", std::nullopt, "D:\\B\\Docs~ 3- 5-2010~14- 7"},
    };
    for (const Case& c : cases) {
        TaskSpec t;
        t.mode = c.mode;
        t.target = c.stored;
        t.pattern = c.pattern;
        EXPECT_EQ(engine.RunTarget(taskLines(t), "Docs", c.drive), c.expected) << c.stored;
    }
}

// ---- Loading -----------------------------------------------------------------------------------

TEST_F(EngineRun, LoadTaskReadsModeFiltersAndPassword)
{
    // Zip Backup without subfolders, with a filter whose extension inclusion list is empty and
    // whose exclusion list holds an empty extension.
    TaskSpec t = spec('2', false);
    t.filter = true;
    t.folderInclusion = {src("a")};
    t.folderExclusion = {src("b"), src("c")};
    t.extensionInclusion = {};
    t.extensionExclusion = {"", ".tmp"};
    t.password = "secret";
    TSync engine(context(), boxes);
    ASSERT_TRUE(engine.LoadTask(writeTask(t)));
    EXPECT_EQ(engine.mode(), SyncMode::ZipBackup);
    EXPECT_EQ(engine.logPath(), dir.win("prog/Log/Docs.log"));
    // The log is on after a successful load; after a failed load it stays off, as the end of
    // LoadTaskFailsOnMissingFilesAndBadValues checks.
    EXPECT_TRUE(engine.logOn());
    EXPECT_FALSE(engine.includeSubfolders());
    EXPECT_EQ(engine.filters().folderInclusion, Strings{src("a")});
    EXPECT_EQ(engine.filters().folderExclusion, (Strings{src("b"), src("c")}));
    EXPECT_THAT(engine.filters().extensionInclusion, IsEmpty());
    EXPECT_EQ(engine.filters().extensionExclusion, (Strings{"", ".tmp"}));
    EXPECT_EQ(engine.zipPassword(), "secret");
    // Nothing is logged by loading alone; entries come from PrepareFolders and the run.
    EXPECT_THAT(engine.entries(), IsEmpty());
}

TEST_F(EngineRun, TheSelectionStepsWalkWithTheTasksSubfolderSetting)
{
    dir.put("src/a.txt", "a");
    dir.put("src/s/b.txt", "b");
    dir.put("src/s.bak", "c");
    for (const bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders);
        TSync engine(context(), boxes);
        ASSERT_TRUE(engine.LoadTask(writeTask(spec('0', subfolders))));
        Strings folders;
        Strings files;
        engine.ListFolders(src(""), {}, folders);
        engine.ListFiles(src(""), {".txt"}, files);
        // ListFolders returns only direct subfolders whatever the setting; "s.bak" is a file, so
        // it is not among them.
        EXPECT_EQ(folders, Strings{src("s")});
        Strings expected{src("a.txt")};
        if (subfolders)
            expected.push_back(src("s/b.txt"));
        // Files come in directory-search order, so they are sorted before comparing.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, expected);
    }
    Strings kept;
    // An empty extension in the list drops files without one ("y"), ".tmp" drops "z.tmp".
    TSync::ExcludeByExtension({"x.txt", "y", "z.tmp"}, {"", ".tmp"}, kept);
    EXPECT_EQ(kept, Strings{"x.txt"});
    Strings left;
    // The match is on the plain string start, so excluding src("s") also drops src("s.bak").
    TSync::ExcludeByPrefix({src("s"), src("s.bak"), src("a.txt")}, {src("s")}, left);
    EXPECT_EQ(left, Strings{src("a.txt")});
}

TEST_F(EngineRun, LoadTaskFailsOnMissingFilesAndBadValues)
{
    struct Case {
        const char* name;
        std::function<void(Strings&)> spoil;
    };
    const Case cases[] = {
        {"subfolder flag not a flag", [](Strings& l) { l[3] = "yes"; }},
        {"filter pointer not a number", [](Strings& l) { l[6] = "x"; }},
        {"filter item past the end",
         [](Strings& l) {
             // The pointer is set to the current end, where the counts will start; the counts
             // announce three folder exclusions but only one item follows.
             l[6] = std::to_string(l.size());
             l.insert(l.end(), {"0", "3", "0", "0", "only one item"});
         }},
        {"naming pointer not a number", [](Strings& l) { l[7] = "seven"; }},
        {"naming pointer past the end", [](Strings& l) { l[7] = "40"; }},
        {"no password line", [](Strings& l) { l.pop_back(); }},
        {"only two lines", [](Strings& l) { l.resize(2); }},
    };
    for (const Case& c : cases) {
        // Built from a Backup task, so the naming pointer and password line exist to be spoiled.
        Strings lines = taskLines(spec('1'));
        c.spoil(lines);
        const std::string path = dir.win("prog/Task/Bad.tsk");
        ASSERT_TRUE(writeLineFile(dir.fs(), path, lines));
        TSync engine(context(), boxes);
        EXPECT_FALSE(engine.LoadTask(path)) << c.name;
    }
    TSync engine(context(), boxes);
    EXPECT_FALSE(engine.LoadTask(dir.win("prog/Task/Missing.tsk")));
    EXPECT_FALSE(engine.logOn());
}

// Mode code '7' still loads and runs as a Sync; taskLines writes a naming section for it because
// it is not '0'.
TEST_F(EngineRun, UnknownModeCodeRunsAsSyncWithoutTarget)
{
    TaskSpec t = spec('7');
    TSync engine(context(), boxes);
    ASSERT_TRUE(engine.LoadTask(writeTask(t)));
    EXPECT_EQ(engine.mode(), SyncMode::Sync);
}

// ---- Preparing folders --------------------------------------------------------------------------

TEST_F(EngineRun, PrepareFoldersByEngineAndMode)
{
    struct Case {
        const char* name;
        bool interactive;
        char mode;
        bool sourceExists;
        std::string target;  ///< below the temporary folder, or a "USB" path
        bool create;
        bool targetMade;
        Strings entries;  ///< with "@" standing for the target's Windows path
    };
    // The silent engine remakes a missing source and stops there, the interactive one goes on to
    // the target; a Zip target is not made as a folder; a target two levels below a missing folder
    // is not made, and each engine logs that in its own words.
    const Case cases[] = {
        {"silent stops after making the source", false, '0', false, "t1", true, false, {}},
        {"interactive goes on to the target", true, '0', false, "t2", true, true, {}},
        {"target made", false, '1', true, "t3", true, true, {}},
        {"no create", false, '0', true, "t4", false, false, {}},
        {"zip target names the archive", false, '2', true, "t5", true, false, {}},
        {"target two levels deep: silent entry", false, '0', true, "no/t6", true, false, {"@set up failed!\n"}},
        {"target two levels deep: interactive entry", true, '0', true, "no/t7", true, false,
         {"Failed to build @!\n"}},
    };
    for (const Case& c : cases) {
        // Each case starts without a source folder and remakes it only when the case wants one.
        std::filesystem::remove_all(dir.host("src"));
        if (c.sourceExists)
            dir.makeFolder("src");
        TaskSpec t = spec(c.mode);
        // The task's own target is never used; PrepareFolders receives each case's target
        // directly.
        t.target = dir.win("unused");
        const std::string task = writeTask(t);
        std::unique_ptr<TSync> engine = c.interactive ? std::make_unique<TInteractiveEngine>(context(), view)
                                                      : std::make_unique<TSync>(context(), boxes);
        ASSERT_TRUE(engine->LoadTask(task)) << c.name;
        // LoadTask made the missing source folder itself, so it is removed again below to let
        // PrepareFolders meet a missing source.
        ASSERT_TRUE(dir.isFolder("src"));
        const std::string target = dir.win(c.target);
        if (!c.sourceExists)
            std::filesystem::remove_all(dir.host("src"));
        engine->PrepareFolders(src(), target, c.create);
        // In every case PrepareFolders leaves a source folder behind.
        EXPECT_TRUE(dir.isFolder("src")) << c.name;
        EXPECT_EQ(dir.isFolder(c.target), c.targetMade) << c.name;
        Strings expected;
        for (std::string e : c.entries)
            expected.push_back(e.replace(e.find('@'), 1, target));
        EXPECT_EQ(engine->entries(), expected) << c.name;
    }
}

// A target still starting with "USB:" and no drive letter is left alone: no folder, no entry.
TEST_F(EngineRun, UsbTargetWithoutDriveLetterIsNotMade)
{
    TaskSpec t = spec('0');
    t.target = "USB:\\Backup";
    TSync engine(context(), boxes);
    ASSERT_TRUE(engine.LoadTask(writeTask(t)));
    engine.PrepareFolders(src(), "USB:\\Backup\\", true);
    EXPECT_THAT(engine.entries(), IsEmpty());
}

// ---- Sync ----------------------------------------------------------------------------------------

TEST_F(EngineRun, SyncNewerFileWinsInBothDirections)
{
    // a is newer at the source, b newer at the target, and c has equal times but different bytes;
    // equal times mean no copy, so c stays different on the two sides.
    dir.put("src/a.txt", "new a", kNew);
    dir.put("dst/a.txt", "old a", kOld);
    dir.put("src/b.txt", "old b", kOld);
    dir.put("dst/b.txt", "new b", kNew);
    dir.put("src/c.txt", "same c", kOld);
    dir.put("dst/c.txt", "same but other c", kOld);
    // A header makes the log exist, so the run's record has somewhere to go.
    writeLogHeader();
    const auto engine = runSilent(writeTask(spec('0')));

    EXPECT_EQ(dir.bytes("dst/a.txt"), "new a");
    // The copy carries the source's write time with it.
    EXPECT_EQ(dir.time("dst/a.txt"), kNew);
    EXPECT_EQ(dir.bytes("src/b.txt"), "new b");
    EXPECT_EQ(dir.time("src/b.txt"), kNew);
    EXPECT_EQ(dir.bytes("dst/c.txt"), "same but other c");
    EXPECT_EQ(dir.bytes("src/c.txt"), "same c");
    EXPECT_EQ(engine->copied(), 2);
    EXPECT_EQ(engine->failed(), 0);
    // The first entry is the run's stamp, followed by one entry per copy.
    EXPECT_EQ(engine->entries(), (Strings{"3/5/2010 14:07:09\n", copyEntry(src("a.txt"), dst("a.txt")),
                                          copyEntry(dst("b.txt"), src("b.txt"))}));
    EXPECT_THAT(boxes.shown(), IsEmpty());
}

TEST_F(EngineRun, SyncCopiesBackAFileMissingOnOneSide)
{
    dir.put("src/only-here.txt", "h", kOld);
    dir.put("dst/only-there.txt", "t", kOld);
    const auto engine = runSilent(writeTask(spec('0')));
    EXPECT_EQ(dir.bytes("dst/only-here.txt"), "h");
    EXPECT_EQ(dir.bytes("src/only-there.txt"), "t");
    EXPECT_EQ(engine->copied(), 2);

    // A second run finds both sides alike and does nothing.
    const auto again = runSilent(writeTask(spec('0')));
    EXPECT_EQ(again->copied(), 0);
    EXPECT_EQ(again->entries().size(), 1u);
}

TEST_F(EngineRun, SyncMirrorsFoldersOnlyWithSubfolders)
{
    struct Case {
        bool interactive;
        bool subfolders;
    };
    for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
        // Every case starts from fresh folders and an empty view.
        std::filesystem::remove_all(dir.host("src"));
        std::filesystem::remove_all(dir.host("dst"));
        view.lines.clear();
        dir.put("src/s/c.txt", "c", kOld);
        dir.put("dst/t/d.txt", "d", kOld);
        const std::string task = writeTask(spec('0', c.subfolders));
        // The interactive engine is a TSync, so both kinds fit the same pointer.
        std::unique_ptr<TSync> engine = c.interactive ? std::unique_ptr<TSync>(runInteractive(task)) : runSilent(task);
        const std::string label = std::string(c.interactive ? "interactive" : "silent") +
                                  (c.subfolders ? " with subfolders" : " without subfolders");
        // Without subfolders neither folder nor the file inside it crosses to the other side.
        EXPECT_EQ(dir.isFolder("dst/s"), c.subfolders) << label;
        EXPECT_EQ(dir.isFolder("src/t"), c.subfolders) << label;
        EXPECT_EQ(dir.exists("dst/s/c.txt"), c.subfolders) << label;
        EXPECT_EQ(dir.exists("src/t/d.txt"), c.subfolders) << label;
        EXPECT_EQ(engine->failed(), 0) << label;
        if (c.subfolders) {
            const Strings& e = engine->entries();
            ASSERT_GE(e.size(), 3u) << label;
            // Right after the stamp, the source's folder is added at the target before the
            // target's folder is added at the source.
            EXPECT_EQ(e[1], "Add directory :" + dst("s") + "\n") << label;
            EXPECT_EQ(e[2], "Add directory :" + src("t") + "\n") << label;
            if (c.interactive) {
                EXPECT_EQ(view.lines[0], "Creating " + dst("s")) << label;
                EXPECT_EQ(view.lines[1], "Creating " + src("t")) << label;
            }
        } else {
            // Only the stamp entry.
            EXPECT_EQ(engine->entries().size(), 1u) << label;
        }
    }
}

TEST_F(EngineRun, SyncFolderThatCannotBeMadeIsLoggedBySilentEngineOnly)
{
    dir.put("src/s/c.txt", "c", kOld);
    // A file named s sits where the source's folder s would be made at the target.
    dir.put("dst/s", "a file where the folder should be", kOld);
    for (bool interactive : {false, true}) {
        const std::string task = writeTask(spec('0'));
        std::unique_ptr<TSync> engine = interactive ? std::unique_ptr<TSync>(runInteractive(task)) : runSilent(task);
        const Strings& e = engine->entries();
        // The silent engine logs the attempt to add the folder even though it fails; the
        // interactive engine logs none.
        const auto adds = std::count(e.begin(), e.end(), "Add directory :" + dst("s") + "\n");
        EXPECT_EQ(adds, interactive ? 0 : 1);
        // The copy into the missing folder fails, and so does the copy of the file in the way
        // onto the source folder of that name.
        EXPECT_EQ(engine->failed(), 2);
    }
}

TEST_F(EngineRun, SyncTargetSubfolderIsNotMadeWhenTheSourceHasNoFolders)
{
    dir.put("src/a.txt", "a", kOld);
    dir.put("dst/t/d.txt", "d", kOld);
    // The target's subfolder is not mirrored into the source because the source has no folders,
    // yet its file is still copied and fails; the successful copy is a.txt.
    const auto engine = runSilent(writeTask(spec('0')));
    EXPECT_FALSE(dir.exists("src/t"));
    EXPECT_EQ(engine->copied(), 1);
    EXPECT_EQ(engine->failed(), 1);
    // Paths in entries below the roots use backslashes, and a failed copy ends in "failed".
    EXPECT_EQ(engine->entries().back(), copyEntry(dst("t\\d.txt"), src("t\\d.txt"), false));
}

TEST_F(EngineRun, ReadOnlyOlderTargetFileFails)
{
    dir.put("src/a.txt", "new", kNew);
    dir.put("dst/a.txt", "old", kOld);
    // The target file is made read-only, so copying the newer source over it fails and the old
    // bytes stay.
    std::filesystem::permissions(dir.host("dst/a.txt"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const auto engine = runSilent(writeTask(spec('0')));
    EXPECT_EQ(dir.bytes("dst/a.txt"), "old");
    EXPECT_EQ(engine->copied(), 0);
    EXPECT_EQ(engine->failed(), 1);
    EXPECT_EQ(engine->entries().back(), copyEntry(src("a.txt"), dst("a.txt"), false));
}

// Filters hold for files coming back from the target too: back.tmp stays out of the source, and
// the two copies are keep.txt and back.txt.
TEST_F(EngineRun, FiltersApplyToBothSides)
{
    dir.put("src/keep.txt", "k", kOld);
    dir.put("src/skip.tmp", "s", kOld);
    dir.put("src/ex/inside.txt", "i", kOld);
    dir.put("dst/back.txt", "b", kOld);
    dir.put("dst/back.tmp", "b", kOld);
    TaskSpec t = spec('0');
    t.filter = true;
    t.extensionExclusion = {".tmp"};
    t.folderExclusion = {src("ex")};
    const auto engine = runSilent(writeTask(t));
    EXPECT_TRUE(dir.exists("dst/keep.txt"));
    EXPECT_FALSE(dir.exists("dst/skip.tmp"));
    EXPECT_FALSE(dir.exists("dst/ex"));
    EXPECT_TRUE(dir.exists("src/back.txt"));
    EXPECT_FALSE(dir.exists("src/back.tmp"));
    EXPECT_EQ(engine->copied(), 2);
}

// ---- The log of a run ---------------------------------------------------------------------------

TEST_F(EngineRun, LogBytesAfterOneAndTwoSilentSyncRuns)
{
    dir.put("src/a.txt", "a", kOld);
    writeLogHeader();
    const std::string task = writeTask(spec('0'));
    runSilent(task);
    ASSERT_TRUE(m_stamp) << m_stamp.error;
    const std::string header1 = logHeader("Docs", "1", "3/5/2010 14:07:09", "3/5/2010 14:07:09");
    // A record is the stamp, then each entry, each followed by CRLF, closed by a lone "\n" plus
    // CRLF; the header now counts one run with both times set.
    const std::string record1 = "3/5/2010 14:07:09\n\r\ncopy from :" + src("a.txt") + "\ncopy to :" + dst("a.txt") +
                                "\ncompleted\n\r\n\n\r\n";
    EXPECT_EQ(dir.bytes("prog/Log/Docs.log"), header1 + record1);

    // The second run's stamps fall on a new day and hour, so both records can be told apart.
    clock.setNow(encodeDate(2010, 3, 6) + encodeTime(8, 0, 0));
    dir.put("src/b.txt", "b", kOld);
    runSilent(task);
    ASSERT_TRUE(m_stamp) << m_stamp.error;
    // After the second run the first record has every lone LF written as CRLF, while the new
    // record still has bare LFs.
    EXPECT_EQ(dir.bytes("prog/Log/Docs.log"),
              logHeader("Docs", "2", "3/6/2010 08:00:00", "3/6/2010 08:00:00") + "3/5/2010 14:07:09\r\n\r\ncopy from :" +
                  src("a.txt") + "\r\ncopy to :" + dst("a.txt") + "\r\ncompleted\r\n\r\n\r\n\r\n" +
                  "3/6/2010 08:00:00\n\r\ncopy from :" + src("b.txt") + "\ncopy to :" + dst("b.txt") +
                  "\ncompleted\n\r\n\n\r\n");
}

TEST_F(EngineRun, InteractiveRunLeavesTheAutomaticTimeAlone)
{
    dir.put("src/a.txt", "a", kOld);
    writeLogHeader();
    runInteractive(writeTask(spec('0')));
    ASSERT_TRUE(m_stamp) << m_stamp.error;
    // The interactive record starts with "Operate time : " and puts a blank after each path; the
    // automatic time keeps its old date-only value.
    EXPECT_EQ(dir.bytes("prog/Log/Docs.log"),
              logHeader("Docs", "1", "3/5/2010 14:07:09", "3/1/2010") + "Operate time : 3/5/2010 14:07:09\n\r\n" +
                  "copy from :" + src("a.txt") + " \ncopy to :" + dst("a.txt") + " \ncompleted\n\r\n\n\r\n");
}

TEST_F(EngineRun, RemovedLogIsRecreatedWithoutHeaderAndTheStampFails)
{
    dir.put("src/a.txt", "a", kOld);
    // No header was written; the run creates the log with just its record, and the stamp then
    // fails naming the log.
    runSilent(writeTask(spec('0')));
    EXPECT_FALSE(m_stamp);
    EXPECT_THAT(m_stamp.error, HasSubstr("Docs.log"));
    // This record also lacks the closing "\n\r\n" that the stamped logs above end with.
    EXPECT_EQ(dir.bytes("prog/Log/Docs.log"), "3/5/2010 14:07:09\n\r\ncopy from :" + src("a.txt") + "\ncopy to :" +
                                                  dst("a.txt") + "\ncompleted\n\r\n");
}

TEST_F(EngineRun, MissingLogFolderLosesTheRecordButNotTheRun)
{
    // With no log folder the copy still happens, the folder is not made and the stamp fails.
    std::filesystem::remove_all(dir.host("prog/Log"));
    dir.put("src/a.txt", "a", kOld);
    const auto engine = runSilent(writeTask(spec('0')));
    EXPECT_EQ(engine->copied(), 1);
    EXPECT_FALSE(dir.exists("prog/Log"));
    EXPECT_FALSE(m_stamp);
}

// ---- Backup --------------------------------------------------------------------------------------

TEST_F(EngineRun, BackupCopiesIntoTheDatedFolderAndShowsTheResultBox)
{
    dir.put("src/a.txt", "a", kOld);
    dir.put("src/s/b.txt", "b", kOld);
    TaskSpec t = spec('1');
    // Pattern "3" puts the task name after the date and time.
    t.pattern = "3";
    // The silent Backup ends in a result box, which needs one queued answer.
    boxes.queue(MsgAnswer::Ok);
    const auto engine = runSilent(writeTask(t));
    const std::string dated = " 3- 5-2010~14- 7~Docs";
    EXPECT_EQ(dir.bytes("dst/" + dated + "/a.txt"), "a");
    EXPECT_EQ(dir.bytes("dst/" + dated + "/s/b.txt"), "b");
    // The copies come in the order of the directory search.
    EXPECT_THAT(engine->entries(),
                ElementsAre("3/5/2010 14:07:09\n", "Add directory :" + dst(dated + "\\s") + "\n",
                            AnyOf(copyEntry(src("a.txt"), dst(dated + "\\a.txt")),
                                  copyEntry(src("s\\b.txt"), dst(dated + "\\s\\b.txt"))),
                            AnyOf(copyEntry(src("a.txt"), dst(dated + "\\a.txt")),
                                  copyEntry(src("s\\b.txt"), dst(dated + "\\s\\b.txt")))));
    // The two copy entries must differ, so each file was copied exactly once.
    EXPECT_NE(engine->entries()[2], engine->entries()[3]);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The box text is matched exactly as the engine writes it.
    EXPECT_EQ(boxes.shown()[0].text, "2 files copied succeed , 0 files copied fasild !");
    EXPECT_EQ(boxes.shown()[0].caption, "Task completed! ");
    EXPECT_EQ(boxes.shown()[0].buttons, MsgButtons::Ok);
    EXPECT_THAT(boxes.unexpected(), IsEmpty());
}

// Both runs fall in the same minute and so in the same dated folder; the second copies only b.txt,
// which became newer.
TEST_F(EngineRun, BackupTwiceInOneMinuteCopiesOnlyNewerFiles)
{
    dir.put("src/a.txt", "a", kOld);
    dir.put("src/b.txt", "b", kOld);
    const std::string task = writeTask(spec('1'));
    boxes.queue(MsgAnswer::Ok);
    boxes.queue(MsgAnswer::Ok);
    runSilent(task);
    dir.put("src/b.txt", "b2", kNew);
    // TDateTime counts days, so 30 seconds is 30/86400 of one.
    clock.advance(30.0 / 86400);  // 14:07:39, the same minute
    const auto second = runSilent(task);
    EXPECT_EQ(second->copied(), 1);
    EXPECT_EQ(dir.bytes("dst/Docs~ 3- 5-2010~14- 7/b.txt"), "b2");
    EXPECT_THAT(boxes.texts(), ElementsAre("2 files copied succeed , 0 files copied fasild !",
                                           "1 files copied succeed , 0 files copied fasild !"));
}

// The dated folder cannot be made below a missing folder; the set-up failure is logged before the
// stamp, and both copies then fail.
TEST_F(EngineRun, BackupIntoAMissingTargetFolderFailsEveryCopy)
{
    dir.put("src/a.txt", "a", kOld);
    dir.put("src/b.txt", "b", kOld);
    TaskSpec t = spec('1');
    t.target = dir.win("gone");
    boxes.queue(MsgAnswer::Ok);
    const auto engine = runSilent(writeTask(t));
    const std::string dated = dir.win("gone") + "\\Docs~ 3- 5-2010~14- 7";
    EXPECT_FALSE(dir.exists("gone"));
    EXPECT_EQ(engine->failed(), 2);
    // Set-up failure, stamp and one failed entry per file.
    ASSERT_EQ(engine->entries().size(), 4u);
    EXPECT_EQ(engine->entries()[0], dated + "set up failed!\n");
    EXPECT_EQ(engine->entries()[1], "3/5/2010 14:07:09\n");
    EXPECT_THAT(boxes.texts(), ElementsAre("0 files copied succeed , 2 files copied fasild !"));
}

TEST_F(EngineRun, BackupFoldersWithoutSubfoldersBySilentAndInteractiveEngine)
{
    dir.put("src/a.txt", "a", kOld);
    dir.put("src/s/deep/b.txt", "b", kOld);
    const std::string task = writeTask(spec('1', false));
    boxes.queue(MsgAnswer::Ok);
    // Without subfolders the silent engine still makes the top-level folder s, empty, and nothing
    // below it; only a.txt is copied.
    const auto silent = runSilent(task);
    const std::string dated = "dst/Docs~ 3- 5-2010~14- 7";
    // The silent engine makes the top-level folders, empty; nothing below them.
    EXPECT_TRUE(dir.isFolder(dated + "/s"));
    EXPECT_FALSE(dir.exists(dated + "/s/deep"));
    EXPECT_EQ(silent->copied(), 1);

    std::filesystem::remove_all(dir.host(dated));
    // The interactive engine makes the dated folder but not s.
    const auto interactive = runInteractive(task);
    EXPECT_TRUE(dir.isFolder(dated));
    EXPECT_FALSE(dir.exists(dated + "/s"));
    EXPECT_EQ(interactive->copied(), 1);
    EXPECT_EQ(boxes.shown().size(), 1u);  // only the silent run's box
}

TEST_F(EngineRun, InteractiveBackupShowsFoldersCopiesAndResult)
{
    dir.put("src/s/b.txt", "b", kOld);
    dir.put("src/a.txt", "new a", kNew);
    const std::string dated = "Docs~ 3- 5-2010~14- 7";
    // The dated folder already holds an older a.txt, which the newer source file replaces.
    dir.put("dst/" + dated + "/a.txt", "old a", kOld);
    const auto engine = runInteractive(writeTask(spec('1')));
    const std::string entryA = "copy from :" + src("a.txt") + " \ncopy to :" + dst(dated + "\\a.txt") + " \ncompleted\n";
    const std::string entryB =
        "copy from :" + src("s\\b.txt") + " \ncopy to :" + dst(dated + "\\s\\b.txt") + " \ncompleted\n";

    // Copies come in directory-search order; find each one's block.
    const Strings& lines = view.lines;
    ASSERT_GE(lines.size(), 2u);
    // The view opens with the folder it created and the count of files to check.
    EXPECT_EQ(lines[0], dst(dated + "\\s") + "created.");
    EXPECT_EQ(lines[1], "There are 2 files to check . ");
    const auto at = std::find(lines.begin(), lines.end(), "Copy from :" + src("a.txt"));
    ASSERT_NE(at, lines.end());
    // a's block ends with its log entry text and b's does not; the length check below confirms no
    // other lines appear.
    EXPECT_EQ(Strings(at, at + 5),
              (Strings{"Copy from :" + src("a.txt"), "Copy to :" + dst(dated + "\\a.txt"), "completed!", " ", entryA}));
    const auto bt = std::find(lines.begin(), lines.end(), "Copy from :" + src("s\\b.txt"));
    ASSERT_NE(bt, lines.end());
    EXPECT_EQ(Strings(bt, bt + 4),
              (Strings{"Copy from :" + src("s\\b.txt"), "Copy to :" + dst(dated + "\\s\\b.txt"), "completed!", " "}));
    // Two opening lines, the five-line and four-line copy blocks, and two summary lines.
    EXPECT_EQ(lines.size(), 2u + 5u + 4u + 2u);
    EXPECT_THAT(Strings(lines.end() - 2, lines.end()), ElementsAre("2 files copied succeed , 0 files copied failed !", " "));
    EXPECT_EQ(view.operations.front(), "Creating " + dst(dated + "\\s"));

    const Strings& e = engine->entries();
    // Stamp, added folder and the two copies.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0], "Operate time : 3/5/2010 14:07:09\n");
    EXPECT_EQ(e[1], "Add directory :" + dst(dated + "\\s") + "\n");
    EXPECT_THAT(boxes.shown(), IsEmpty());
}

TEST_F(EngineRun, InteractiveBackupFolderFailureIsShownAndLogged)
{
    dir.put("src/s/b.txt", "b", kOld);
    const std::string dated = "Docs~ 3- 5-2010~14- 7";
    // A file named s in the dated folder blocks the folder; the copy of b.txt into it is the one
    // failure.
    dir.put("dst/" + dated + "/s", "a file in the way", kOld);
    const auto engine = runInteractive(writeTask(spec('1')));
    EXPECT_EQ(view.lines[0], "Creating " + dst(dated + "\\s") + "failed.");
    EXPECT_EQ(engine->entries()[1], "Add directory :" + dst(dated + "\\s") + "\n");
    EXPECT_EQ(engine->failed(), 1);
}

// ---- Zip Backup ----------------------------------------------------------------------------------

int runTool(const std::string& command)
{
    // Output is discarded; the exit code is returned, or -1 when the tool did not exit normally.
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With the target's parent folder missing, the archive cannot be written: one error entry after
// the stamp, no box, and no folder made.
TEST_F(EngineRun, ZipBackupWithAMissingTargetFolderLogsTheErrorAndLeavesNoArchive)
{
    dir.put("src/a.txt", "a", kOld);
    TaskSpec t = spec('2');
    t.target = dir.win("gone");
    const auto engine = runSilent(writeTask(t));
    EXPECT_FALSE(dir.exists("gone"));
    EXPECT_EQ(engine->entries(), (Strings{"3/5/2010 14:07:09\n", "Compress zip file error."}));
    EXPECT_THAT(boxes.shown(), IsEmpty());

    // The interactive engine shows the same error on the view, shows the meters once, and still
    // announces the end of compression.
    const auto shown = runInteractive(writeTask(t));
    EXPECT_EQ(shown->entries(), (Strings{"Operate time : 3/5/2010 14:07:09\n", "Compress zip file error."}));
    EXPECT_THAT(view.lines, ElementsAre("Compress zip file error."));
    EXPECT_EQ(view.operations, (Strings{"Compressing files... ", "Finish compression."}));
    EXPECT_EQ(view.meterShows, 1);
    EXPECT_FALSE(dir.exists("gone"));
}

TEST_F(EngineRun, ZipBackupMakesAnArchiveThatUnzipAccepts)
{
    dir.put("src/a.txt", std::string(5000, 'a'), kOld);
    dir.put("src/s/b.txt", "b", kOld);
    // A dot-named file is packed like any other.
    dir.put("src/.hidden", "h", kOld);
    TaskSpec t = spec('2');
    t.password = "pw";
    const auto engine = runSilent(writeTask(t));
    // The archive is the dated name plus ".zip", placed directly in the target folder.
    const std::string archive = dst("Docs~ 3- 5-2010~14- 7.zip");
    const Strings& e = engine->entries();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.back(), "Backup Zip File: " + archive);
    // Folder entries have two blanks after the colon, file entries one.
    EXPECT_EQ(std::count(e.begin(), e.end(), "Compress add dir:  " + src("s")), 1);
    EXPECT_EQ(std::count(e.begin(), e.end(), "Compress add file: " + src("a.txt")), 1);
    EXPECT_EQ(std::count(e.begin(), e.end(), "Compress add file: " + src(".hidden")), 1);
    // A Zip Backup packs files but counts no copies.
    EXPECT_EQ(engine->copied(), 0);
    const std::string host = dir.host("dst/Docs~ 3- 5-2010~14- 7.zip").string();
    ASSERT_TRUE(dir.exists("dst/Docs~ 3- 5-2010~14- 7.zip"));
    // unzip -t accepts the archive only with the task's password, so the entries are encrypted
    // with it.
    EXPECT_EQ(runTool("unzip -t -P pw '" + host + "'"), 0);
    EXPECT_NE(runTool("unzip -t -P wrong '" + host + "'"), 0);
    EXPECT_THAT(boxes.shown(), IsEmpty());
}

TEST_F(EngineRun, InteractiveZipBackupEncryptsWithTheTasksPasswordToo)
{
    dir.put("src/a.txt", std::string(5000, 'a'), kOld);
    TaskSpec t = spec('2');
    t.password = "pw";
    runInteractive(writeTask(t));
    const std::string host = dir.host("dst/Docs~ 3- 5-2010~14- 7.zip").string();
    ASSERT_TRUE(dir.exists("dst/Docs~ 3- 5-2010~14- 7.zip"));
    EXPECT_EQ(runTool("unzip -t -P pw '" + host + "'"), 0);
    EXPECT_NE(runTool("unzip -t -P wrong '" + host + "'"), 0);
}

TEST_F(EngineRun, InteractiveZipBackupShowsFilesAndProgress)
{
    dir.put("src/a.txt", std::string(5000, 'a'), kOld);
    dir.put("src/s/b.txt", "b", kOld);
    const auto engine = runInteractive(writeTask(spec('2')));
    const std::string archive = dst("Docs~ 3- 5-2010~14- 7.zip");
    const Strings& e = engine->entries();
    // The interactive engine's entries start with "Operate time : " and end with "Backup zip
    // file:" in lower case.
    EXPECT_EQ(e.front(), "Operate time : 3/5/2010 14:07:09\n");
    EXPECT_EQ(e.back(), "Backup zip file: " + archive);
    // It logs no folder entries for the archive.
    EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const std::string& s) { return s.rfind("Compress add dir:", 0) == 0; }),
              0);
    EXPECT_EQ(view.lines.back(), "Backup zip file: " + archive);
    EXPECT_EQ(std::count(view.lines.begin(), view.lines.end(), "Compress add file: " + src("s\\b.txt")), 1);
    EXPECT_EQ(view.operations.back(), "Finish compression.");
    // Item or archive progress was reported at least once.
    EXPECT_GT(view.progressCalls, 0);
    // No password was set, so unzip tests the archive without one.
    EXPECT_EQ(runTool("unzip -t '" + dir.host("dst/Docs~ 3- 5-2010~14- 7.zip").string() + "'"), 0);
}

}  // namespace
}  // namespace vantle
