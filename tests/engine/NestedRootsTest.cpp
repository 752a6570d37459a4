// Tasks whose target lies inside their source (or the other way round, or both one folder): every
// mode, both engines, two runs in one minute and two runs a minute apart. The first run copies or
// packs the source's own files once; the second adds nothing of the first run's results.

#include "engine/Selection.h"
#include "engine/TInteractiveEngine.h"
#include "engine/TSync.h"

#include "EngineTestSupport.h"

#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "platform/fakes/ForwardingFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <sys/stat.h>

namespace vantle {
namespace {

using Strings = std::vector<std::string>;

const RegionalFormats kFormats{"M/d/yyyy", "HH:mm:ss", "C"};
constexpr long long kOld = 1'000'000'000;
const char kSkipTarget[] = "Skip target directory inside source :";
const char kSkipSource[] = "Skip source directory inside target :";

/// The source's own files, below the source folder.
const Strings kSourceFiles = {"a.txt", "s/b.txt", "s/t/c.txt"};

/// Where the folders of a task lie, all paths relative to the test folder.
struct Layout {
    const char* name;
    std::string source;
    std::string target;      ///< as the task stores it (line 2)
    std::string realTarget;  ///< the same folder without links
    std::string link = {};   ///< a link made before the runs, pointing to `linkTo`
    std::string linkTo = {};
    /// The folder that the entry names, as the outer walk forms it, for Sync and for the other
    /// modes; empty where nothing is left out.
    std::string syncLeftOut = {};
    std::string backupLeftOut = {};
    bool targetInner = true;  ///< which entry text names it
};

const Layout kLayouts[] = {
    {"the target inside the source", "src", "src/bk", "src/bk", {}, {}, "src/bk", "src/bk"},
    {"the source inside the target", "top/src", "top", "top", {}, {}, "top/src", {}, false},
    {"one folder as source and target", "src", "src", "src", {}, {}, "src", "src"},
    {"a target reached through a link to the source", "src", "lnk/bk", "src/bk", "lnk", "src", "src/bk",
     "src/bk"},
    {"a target that is a link into the source", "src", "lnk", "src/bk", "lnk", "src/bk", "src/bk", "src/bk"},
};

struct Mode {
    const char* name;
    char code;
};
const Mode kModes[] = {{"Sync", '0'}, {"Backup", '1'}, {"Zip Backup", '2'}};

/// The dated names of runs at 14:07 and 14:08 on 5 March 2010.
const std::string kFirstDated = "Docs~ 3- 5-2010~14- 7";
const std::string kNextDated = "Docs~ 3- 5-2010~14- 8";

/// Records what the run window would show.
class LinesView final : public IRunView {
public:
    Strings lines;
    void setOperation(const std::string&) override {}
    void addLine(const std::string& text) override { lines.push_back(text); }
    void showZipMeters() override {}
    void itemProgress(int) override {}
    void archiveProgress(int) override {}
    void processEvents() override {}
};

/// The names in an archive as Info-ZIP's unzip lists them, sorted, one a line; "unreadable"
/// when it cannot read the archive.
std::string archiveNames(const std::string& hostPath)
{
    FILE* pipe = ::popen(("unzip -Z1 '" + hostPath + "' 2>&1").c_str(), "r");
    if (!pipe)
        return "unreadable";
    std::string out;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
        out += buffer.data();
    const int status = ::pclose(pipe);
    if (status != 0)
        return out == "Empty zipfile.\n" ? std::string() : "unreadable";
    std::istringstream lines(out);
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);)
        names.insert(line);
    std::string sorted;
    for (const std::string& name : names)
        sorted += name + "\n";
    return sorted;
}

/// Every file, folder and link below the test folder but the program folder: a file with its
/// write time and bytes, an archive with the names that it holds.
std::map<std::string, std::string> tree(const test::TempFolder& dir)
{
    std::map<std::string, std::string> entries;
    const std::filesystem::path root = dir.host();
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = item.path().lexically_relative(root).string();
        if (relative.rfind("prog", 0) == 0)
            continue;
        struct stat info {};
        ::lstat(item.path().c_str(), &info);
        if (S_ISLNK(info.st_mode))
            entries[relative] = "link";
        else if (S_ISDIR(info.st_mode))
            entries[relative] = "folder";
        else if (relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".zip") == 0)
            entries[relative] = "archive " + archiveNames(item.path().string());
        else
            entries[relative] = std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) +
                                " " + dir.bytes(relative);
    }
    return entries;
}

/// The names of an archive of the source's own files, as archiveNames() gives them: each file's
/// full path without its drive.
std::string sourceArchiveNames(const test::TempFolder& dir, const std::string& source)
{
    std::set<std::string> names;
    for (const std::string& file : kSourceFiles) {
        std::string name = dir.win(source + "/" + file).substr(3);
        std::replace(name.begin(), name.end(), '\\', '/');
        names.insert(name);
    }
    std::string sorted;
    for (const std::string& name : names)
        sorted += name + "\n";
    return sorted;
}

class NestedRoots : public ::testing::Test {
protected:
    std::unique_ptr<test::TempFolder> dir;
    std::unique_ptr<FakeClock> clock;
    Strings taskLines;
    std::string taskFile;

    /// A fresh test folder with the layout's folders, the source's three files and the task.
    void setUpTask(const Layout& layout, char mode)
    {
        dir = std::make_unique<test::TempFolder>();
        clock = std::make_unique<FakeClock>(encodeDate(2010, 3, 5) + encodeTime(14, 7, 9));
        dir->makeFolder("prog/Task");
        dir->makeFolder("prog/Log");
        for (const std::string& file : kSourceFiles)
            dir->put(layout.source + "/" + file, file, kOld);
        dir->makeFolder(layout.realTarget);
        if (!layout.link.empty())
            std::filesystem::create_directory_symlink(dir->host(layout.linkTo), dir->host(layout.link));
        taskLines = {std::string("0") + mode + " 3/1/2010 10:00:00", dir->win(layout.source), dir->win(layout.target),
                     "-1", "-1", "0", "0", "0"};
        if (mode != '0') {
            taskLines[7] = std::to_string(taskLines.size());
            taskLines.push_back("0");
            taskLines.push_back("");
        }
        taskFile = dir->win("prog/Task/Docs.tsk");
        EXPECT_TRUE(writeLineFile(dir->fs(), taskFile, taskLines));
    }

    /// One run as the runner drives it; the engine's entries and the lines its window showed.
    std::pair<Strings, Strings> run(bool interactive)
    {
        const EngineContext context{dir->fs(), *clock, kFormats, dir->win("prog") + "\\", 1234u};
        ScriptedMessageBox boxes;
        LinesView view;
        std::unique_ptr<TSync> engine = interactive ? std::make_unique<TInteractiveEngine>(context, view)
                                                    : std::make_unique<TSync>(context, boxes);
        EXPECT_TRUE(engine->LoadTask(taskFile));
        engine->PrepareFolders(taskLines[1], engine->RunTarget(taskLines, "Docs", std::nullopt), true);
        engine->RunTask();
        return {engine->entries(), view.lines};
    }

    /// What the first run must have made, beside what was there before it.
    std::map<std::string, std::string> expectedFirst(const Layout& layout, char mode,
                                                     std::map<std::string, std::string> before) const
    {
        const std::string result = layout.realTarget + "/" + kFirstDated;
        if (mode == '0') {
            if (layout.source == layout.realTarget)
                return before;
            for (const std::string& file : kSourceFiles)
                before[layout.realTarget + "/" + file] = before.at(layout.source + "/" + file);
            before[layout.realTarget + "/s"] = "folder";
            before[layout.realTarget + "/s/t"] = "folder";
        } else if (mode == '1') {
            before[result] = "folder";
            if (layout.source == layout.realTarget)
                return before;  // the whole source is left out: an empty dated folder
            for (const std::string& file : kSourceFiles)
                before[result + "/" + file] = before.at(layout.source + "/" + file);
            before[result + "/s"] = "folder";
            before[result + "/s/t"] = "folder";
        } else {
            const bool empty = layout.source == layout.realTarget;
            before[result + ".zip"] = "archive " + (empty ? std::string() : sourceArchiveNames(*dir, layout.source));
        }
        return before;
    }

    /// Two runs of one case, each checked: the trees, the entries, the window and the log.
    void runTwice(const Layout& layout, const Mode& mode, bool interactive, bool nextMinute)
    {
        // No ASSERT here: a case that fails must not end the cases after it.
        setUpTask(layout, mode.code);
        const std::string& leftOut = mode.code == '0' ? layout.syncLeftOut : layout.backupLeftOut;
        const std::string entry =
            leftOut.empty() ? std::string()
                            : (layout.targetInner ? kSkipTarget : kSkipSource) + dir->win(leftOut) + "\n";

        const auto before = tree(*dir);
        const auto [firstEntries, firstLines] = run(interactive);
        const auto afterFirst = tree(*dir);
        EXPECT_EQ(afterFirst, expectedFirst(layout, mode.code, before));

        clock->advance((nextMinute ? 60.0 : 30.0) / 86400);
        const auto [secondEntries, secondLines] = run(interactive);
        auto expected = afterFirst;
        if (nextMinute && mode.code != '0') {
            // A new dated result beside the first, with the same content.
            const std::string first = layout.realTarget + "/" + kFirstDated;
            const std::string next = layout.realTarget + "/" + kNextDated;
            for (const auto& [path, what] : afterFirst) {
                if (path.rfind(first, 0) == 0)
                    expected[next + path.substr(first.size())] = what;
            }
        }
        EXPECT_EQ(tree(*dir), expected);

        // The entry comes right after the opening entry of each run, and the window
        // shows it; it is in the log once for each run.
        for (const Strings* entries : {&firstEntries, &secondEntries}) {
            if (entry.empty()) {
                for (const std::string& text : *entries)
                    EXPECT_NE(text.rfind("Skip ", 0), 0u) << text;
            } else {
                EXPECT_EQ(entries->size() > 1 ? (*entries)[1] : std::string(), entry);
            }
        }
        if (interactive && !entry.empty()) {
            for (const Strings* lines : {&firstLines, &secondLines})
                EXPECT_EQ(lines->empty() ? std::string() : lines->front(), entry.substr(0, entry.size() - 1));
        }
        Strings log;
        EXPECT_TRUE(readLineFile(dir->fs(), dir->win("prog/Log/Docs.log"), log));
        const auto skipLines = std::count_if(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("Skip ", 0) == 0;
        });
        if (entry.empty())
            EXPECT_EQ(skipLines, 0);
        else
            EXPECT_EQ(std::count(log.begin(), log.end(), entry.substr(0, entry.size() - 1)), 2);
    }
};

// ---- The walk that leaves a folder out ----------------------------------------------------------

/// The entries of `list` that are neither `folder` nor below it, in their order.
Strings without(const Strings& list, const std::string& folder)
{
    Strings kept;
    for (const std::string& path : list) {
        if (path != folder && path.rfind(folder + "\\", 0) != 0)
            kept.push_back(path);
    }
    return kept;
}

TEST(LeftOutFolder, TheWalkPassesOverItAndListsEverythingElseInTheSameOrder)
{
    test::TempFolder dir;
    for (const char* file : {"r/a.txt", "r/bk/x.txt", "r/bk/deep/y.txt", "r/s/b.txt", "r/s/bk/z.txt", "r/bkk/w.txt",
                             "r/bk.txt", "r/.h/v.txt", "r/s/t/u.txt"})
        dir.put(file, file, kOld);
    const std::string root = dir.win("r");
    SelectionFilters filters;
    filters.includeSubfolders = true;
    // The plain walk (no index, no helper) and the walk with its index and search-ahead helper.
    ForwardingFileSystem plain(dir.fs(), Forwarding::PlainOnly);
    for (const bool helped : {false, true}) {
        for (const char* leftOut : {"r/bk", "r/s/bk", "r/s"}) {
            SCOPED_TRACE(std::string(leftOut) + (helped ? ", helped walk" : ", plain walk"));
            const IFileSystem& fs = helped ? dir.fs() : plain;
            const std::string folder = dir.win(leftOut);
            WalkIndex fullIndex;
            const SideSelection full = FileSelection(fs, true).selectSide(root, filters, &fullIndex);
            FileSelection walks(fs, true);
            walks.leaveOut(root, folder);
            WalkIndex index;
            const SideSelection side = walks.selectSide(root, filters, &index);
            EXPECT_EQ(side.folders.strings(), without(full.folders.strings(), folder));
            EXPECT_EQ(side.files.strings(), without(full.files.strings(), folder));
            EXPECT_LT(side.files.size(), full.files.size());
            Strings listed;
            walks.ListFiles(root, {}, listed);
            EXPECT_EQ(listed, side.files.strings());
            // The folder is known to be there, nothing below it is known.
            EXPECT_EQ(index.usable(), helped);
            if (helped) {
                EXPECT_EQ(index.folderExists(folder), true);
                EXPECT_EQ(index.presence(folder + "\\z.txt"), WalkIndex::Presence::Unknown);
                EXPECT_EQ(index.presence(folder + "\\x.txt"), WalkIndex::Presence::Unknown);
                EXPECT_EQ(index.presence(root + "\\a.txt"), WalkIndex::Presence::File);
            }
            // A walk of the left-out folder itself (the other root of a run) is whole.
            Strings inner;
            walks.ListFiles(folder, {}, inner);
            Strings innerFull;
            FileSelection(fs, true).ListFiles(folder, {}, innerFull);
            EXPECT_EQ(inner, innerFull);
            EXPECT_FALSE(inner.empty());
        }
        // The root itself: nothing is searched or listed.
        const IFileSystem& fs = helped ? dir.fs() : plain;
        FileSelection walks(fs, true);
        walks.leaveOut(root + "\\", root);
        WalkIndex index;
        const SideSelection side = walks.selectSide(root, filters, &index);
        EXPECT_TRUE(side.folders.empty());
        EXPECT_TRUE(side.files.empty());
        EXPECT_EQ(index.presence(root + "\\a.txt"), WalkIndex::Presence::Unknown);
    }
}

// ---- Runs --------------------------------------------------------------------------------------

TEST_F(NestedRoots, EveryModeCopiesOrPacksTheSourcesOwnFilesOnceAndTheTreeStopsGrowing)
{
    for (const Layout& layout : kLayouts) {
        for (const Mode& mode : kModes) {
            for (const bool interactive : {false, true}) {
                for (const bool nextMinute : {false, true}) {
                    SCOPED_TRACE(std::string(layout.name) + ", " + mode.name +
                                 (interactive ? ", run window" : ", silent") +
                                 (nextMinute ? ", a minute apart" : ", within one minute"));
                    runTwice(layout, mode, interactive, nextMinute);
                }
            }
        }
    }
}

TEST_F(NestedRoots, AUsbTasksStoredTargetIsComparedOnItsDevicesDrive)
{
    // The root file system is C:, so a target stored as USB:\... lies on C: with the letter C.
    const Layout layout = kLayouts[0];
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        setUpTask(layout, mode.code);
        taskLines[2] = "USB" + dir->win(layout.target).substr(1);
        EXPECT_TRUE(writeLineFile(dir->fs(), taskFile, taskLines));
        const EngineContext context{dir->fs(), *clock, kFormats, dir->win("prog") + "\\", 1234u};
        ScriptedMessageBox boxes;
        TSync engine(context, boxes);
        EXPECT_TRUE(engine.LoadTask(taskFile));
        engine.PrepareFolders(taskLines[1], engine.RunTarget(taskLines, "Docs", 'C'), true);
        engine.RunTask();
        const Strings& entries = engine.entries();
        EXPECT_EQ(entries.size() > 1 ? entries[1] : std::string(), kSkipTarget + dir->win(layout.target) + "\n");
    }
}

}  // namespace
}  // namespace vantle
