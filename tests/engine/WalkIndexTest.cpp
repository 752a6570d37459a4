// The walk index that lets a copy pass answer "is there a file" and "which is newer" from the
// walks of the run: what it knows and what it leaves to the file system, and runs that must come
// out exactly alike with and without it.

#include "engine/Selection.h"
#include "engine/TInteractiveEngine.h"
#include "engine/TSync.h"

#include "EngineTestSupport.h"

#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "platform/fakes/ForwardingFileSystem.h"
#include "tests/support/NullRunView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include <sys/stat.h>

namespace vantle {
namespace {

using Presence = WalkIndex::Presence;
using Strings = std::vector<std::string>;

// Times here are whole seconds, as put and setTime take them; the host walk's index keeps
// nanoseconds, so kNew appears there as kNew * 1'000'000'000.
constexpr long long kOld = 1'000'000'000;  // 2001-09-09
// One hour after kOld, far wider than the 2-second FAT step, so a newer or older pair never falls
// within one step.
constexpr long long kNew = kOld + 3600;
// The task lines below write their date and time in these same M/d/yyyy and HH:mm:ss forms.
const RegionalFormats kFormats{"M/d/yyyy", "HH:mm:ss", "C"};

// ---- The index on its own ----------------------------------------------------------------------

FolderInfo folderOn(std::uint64_t volume, std::uint64_t id, bool exact = true, std::int64_t step = 0)
{
    // Builds the folder facts a search reports; the unusable cases below show that a zero volume,
    // a zero folder id or exact set to false each leave the index unable to answer.
    FolderInfo info;
    info.volumeId = volume;
    info.folderId = id;
    info.exactNames = exact;
    info.timeStepNs = step;
    return info;
}

SearchRec rec(const std::string& name, std::uint32_t attr, FileTime time, std::uint64_t volume = 7)
{
    // The default volume 7 matches the folders in sampleIndex, so a record given another volume
    // (mnt with 8) reads as a mount point rather than a plain folder.
    SearchRec r;
    r.name = name;
    r.attr = attr;
    r.writeTime = time;
    r.volumeId = volume;
    return r;
}

/// D:\r holding a file, a folder, a link, a hidden folder and a mount point; D:\r\sub searched.
WalkIndex sampleIndex()
{
    // D:\r is given a 2-second step and D:\r\sub the default 0; entries take the step of the
    // folder they were listed in, as the check on a.txt shows.
    WalkIndex index;
    index.folderSearched("D:\\r",
                         folderOn(7, 100, true, 2'000'000'000),
                         {rec("a.txt", faArchive, 50), rec("sub", faDirectory, 1), rec("lnk", faArchive | faReparsePoint, 9),
                          rec(".h", faDirectory | faHidden, 3), rec("mnt", faDirectory, 4, 8)});
    // Only sub is searched below D:\r; .h is listed as a folder but never searched, so paths
    // inside it stay Unknown.
    index.folderSearched("D:\\r\\sub", folderOn(7, 101), {rec("b.txt", faArchive | faReadOnly, 60)});
    return index;
}

TEST(WalkIndex, AnswersOnlyWhatTheWalkKnowsForCertain)
{
    const WalkIndex index = sampleIndex();
    ASSERT_TRUE(index.usable());
    struct Case {
        std::string path;
        Presence presence;
        // nullopt means the index defers to the file system; false means the index knows the path
        // is not a folder.
        std::optional<bool> folder;
    };
    // The last three paths (a trailing separator, a ".." step, a relative name) are not turned
    // into a searched path, so each stays Unknown.
    const Case cases[] = {
        {"D:\\r\\a.txt", Presence::File, false},
        {"D:\\r\\sub\\b.txt", Presence::File, false},
        {"D:\\r\\sub", Presence::NotAFile, true},
        {"D:\\r\\.h", Presence::NotAFile, true},          // a hidden folder is still a folder
        {"D:\\r\\nothing.txt", Presence::Absent, false},  // searched folder, name not returned
        {"D:\\r\\A.TXT", Presence::Absent, false},        // names compare byte for byte here
        {"D:\\r\\sub\\nothing", Presence::Absent, false},
        {"D:\\r\\lnk", Presence::Unknown, std::nullopt},  // a link may lead anywhere
        {"D:\\r\\mnt", Presence::Unknown, std::nullopt},  // another volume: a mount point
        {"D:\\r\\.h\\x.txt", Presence::Unknown, std::nullopt},  // a folder not searched
        {"D:\\other\\a.txt", Presence::Unknown, std::nullopt},
        {"D:\\r\\", Presence::Unknown, std::nullopt},
        {"D:\\r\\sub\\..", Presence::Unknown, std::nullopt},
        {"a.txt", Presence::Unknown, std::nullopt},
    };
    // For every case, knownFile gives an entry exactly when presence is File, so callers can use
    // either question.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(index.presence(c.path), c.presence);
        EXPECT_EQ(index.folderExists(c.path), c.folder);
        EXPECT_EQ(index.knownFile(c.path) != nullptr, c.presence == Presence::File);
    }
    // The entry keeps the write time from the search record and the time step from its folder's
    // FolderInfo.
    const WalkIndex::Entry* a = index.knownFile("D:\\r\\a.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->writeTime, 50);
    EXPECT_EQ(a->timeStepNs, 2'000'000'000);
}

TEST(WalkIndex, WritesOfTheRunLeaveTheWrittenFileToTheFileSystem)
{
    WalkIndex index = sampleIndex();
    // fileWritten returns true when the written file's folder was searched, whether or not the
    // file was listed there.
    EXPECT_TRUE(index.fileWritten("D:\\r\\a.txt"));
    EXPECT_TRUE(index.fileWritten("D:\\r\\new.txt"));
    // A written file is forgotten, so its new state and time come from the file system; b.txt, not
    // written, is still answered from the walk.
    EXPECT_EQ(index.presence("D:\\r\\a.txt"), Presence::Unknown);
    EXPECT_EQ(index.knownFile("D:\\r\\a.txt"), nullptr);
    EXPECT_EQ(index.presence("D:\\r\\new.txt"), Presence::Unknown);
    EXPECT_EQ(index.presence("D:\\r\\sub\\b.txt"), Presence::File);

    // A folder that the run made is new and empty, and a folder from then on.
    index.folderCreated("D:\\r\\made");
    // folderCreated makes D:\r\made a known, empty searched folder: any name in it is Absent until
    // something is written there.
    EXPECT_EQ(index.folderExists("D:\\r\\made"), true);
    EXPECT_EQ(index.presence("D:\\r\\made\\c.txt"), Presence::Absent);
    EXPECT_TRUE(index.fileWritten("D:\\r\\made\\c.txt"));
    EXPECT_EQ(index.presence("D:\\r\\made\\c.txt"), Presence::Unknown);
    // Writes that land in folders the index knows keep the whole index usable.
    EXPECT_TRUE(index.usable());
}

TEST(WalkIndex, AWriteItCannotPlaceMakesItAskForEverything)
{
    // Three writes the index cannot place: through a link, into an unsearched folder, and onto
    // another drive.
    for (const std::string& path : {std::string("D:\\r\\lnk"), std::string("D:\\r\\.h\\x.txt"), std::string("E:\\x")}) {
        SCOPED_TRACE(path);
        WalkIndex index = sampleIndex();
        // fileWritten returns false and the whole index turns unusable, so even untouched paths
        // such as a.txt and sub get Unknown or nullopt.
        EXPECT_FALSE(index.fileWritten(path));
        EXPECT_FALSE(index.usable());
        EXPECT_EQ(index.presence("D:\\r\\a.txt"), Presence::Unknown);
        EXPECT_EQ(index.folderExists("D:\\r\\sub"), std::nullopt);
    }
}

TEST(WalkIndex, IsUnusableWhereTheHostTellsTooLittleOrOneFolderIsMetTwice)
{
    struct Case {
        const char* what;
        std::function<void(WalkIndex&)> fill;
    };
    // Each fill leaves the index unusable: names folded by the host, a zero volume or folder id,
    // one volume and id under two paths, one path under two ids, one name listed twice, a folder
    // id repeated across merged walks, or a merged walk that was itself unusable.
    const Case cases[] = {
        {"names folded", [](WalkIndex& i) { i.folderSearched("D:\\r", folderOn(7, 1, false), {}); }},
        {"no volume", [](WalkIndex& i) { i.folderSearched("D:\\r", folderOn(0, 1), {}); }},
        {"no folder id", [](WalkIndex& i) { i.folderSearched("D:\\r", folderOn(7, 0), {}); }},
        {"one folder under two names",
         [](WalkIndex& i) {
             i.folderSearched("D:\\r", folderOn(7, 1), {});
             // Same volume 7 and id 1 as D:\r, so this is the same folder reached under another
             // path.
             i.folderSearched("C:\\media\\stick\\r", folderOn(7, 1), {});
         }},
        {"one name twice",
         [](WalkIndex& i) {
             i.folderSearched("D:\\r", folderOn(7, 1), {});
             i.folderSearched("D:\\r", folderOn(7, 2), {});
         }},
        {"a name twice in one folder",
         [](WalkIndex& i) { i.folderSearched("D:\\r", folderOn(7, 1), {rec("a", faArchive, 1), rec("a", faArchive, 2)}); }},
        {"the same folder in the other side's walk",
         [](WalkIndex& i) {
             i.folderSearched("D:\\r", folderOn(7, 1), {});
             WalkIndex other;
             other.folderSearched("D:\\s", folderOn(7, 1), {});
             i.merge(std::move(other));
         }},
        {"the other side's walk unusable",
         [](WalkIndex& i) {
             i.folderSearched("D:\\r", folderOn(7, 1), {});
             WalkIndex other;
             other.folderSearched("D:\\s", folderOn(0, 0), {});
             i.merge(std::move(other));
         }},
    };
    // D:\r was searched in each case, so a usable index would answer Absent for D:\r\a; Unknown
    // shows that the whole index was dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkIndex index;
        c.fill(index);
        EXPECT_FALSE(index.usable());
        EXPECT_EQ(index.presence("D:\\r\\a"), Presence::Unknown);
    }

    // Two walks with distinct folder ids merge into one usable index; D:\s\a is Absent because
    // D:\s was searched and listed only b.
    WalkIndex joined;
    joined.folderSearched("D:\\r", folderOn(7, 1), {rec("a", faArchive, 1)});
    WalkIndex other;
    other.folderSearched("D:\\s", folderOn(7, 2), {rec("b", faArchive, 2)});
    joined.merge(std::move(other));
    EXPECT_TRUE(joined.usable());
    EXPECT_EQ(joined.presence("D:\\r\\a"), Presence::File);
    EXPECT_EQ(joined.presence("D:\\s\\b"), Presence::File);
    EXPECT_EQ(joined.presence("D:\\s\\a"), Presence::Absent);
}

TEST(WalkIndex, TheHostWalkFillsItAndAFileSystemThatTellsNothingLeavesItUnusable)
{
    test::TempFolder dir;
    dir.put("r/a.txt", "a", kOld);
    dir.put("r/s/b.txt", "b", kNew);
    const SelectionFilters filters;

    WalkIndex index;
    // selectSide fills the index as it walks, so one walk yields both the file list and the
    // answers checked below.
    const SideSelection side = FileSelection(dir.fs(), true).selectSide(dir.win("r"), filters, &index);
    EXPECT_EQ(side.files.size(), 2u);
    ASSERT_TRUE(index.usable());
    ASSERT_NE(index.knownFile(dir.win("r/s/b.txt")), nullptr);
    EXPECT_EQ(index.knownFile(dir.win("r/s/b.txt"))->writeTime, kNew * 1'000'000'000LL);
    EXPECT_EQ(index.presence(dir.win("r/s/c.txt")), Presence::Absent);
    EXPECT_EQ(index.folderExists(dir.win("r/s")), true);

    // Walking the same folder again under another root's name is one folder met twice.
    WalkIndex twice = std::move(index);
    WalkIndex again;
    FileSelection(dir.fs(), true).indexTree(dir.win("r/s"), again);
    twice.merge(std::move(again));
    EXPECT_FALSE(twice.usable());
}

/// The host file system with its searches made one at a time.
class SearchesOneAtATime final : public ForwardingFileSystem {
public:
    // Forwards every call to the host file system; only concurrentSearches differs.
    explicit SearchesOneAtATime(IFileSystem& real) : ForwardingFileSystem(real, Forwarding::Everything) {}
    // Returning false keeps the walk from searching folders ahead of itself, which gives the
    // reference result the helped walk must match.
    bool concurrentSearches() const override { return false; }
};

TEST(WalkIndex, AWalkHelpedBySearchesAheadListsAndKnowsWhatAWalkAloneDoes)
{
    // Wide and deep, with empty folders, a hidden folder, a link to a folder and a folder that
    // cannot be searched, so that the helper is well ahead of the walk and behind it.
    test::TempFolder dir;
    // 24 top folders, 96 subfolders and 48 deep folders come to 168 folders from this loop alone,
    // well past the 100 asserted below.
    for (int i = 0; i < 24; ++i) {
        const std::string top = "r/t" + std::to_string(i);
        dir.put(top + "/a.txt", "a", kOld + i);
        for (int j = 0; j < 4; ++j) {
            const std::string sub = top + "/s" + std::to_string(j);
            dir.makeFolder(sub);
            if (j % 2 == 0)
                dir.put(sub + "/deep/b" + std::to_string(j) + ".txt", "b", kNew);
        }
    }
    dir.put("r/.hidden/c.txt", "c", kOld);
    // r/t5/link leads back to r/t0, so t0's contents can be met again by a second path.
    std::filesystem::create_directory_symlink(dir.host("r/t0"), dir.host("r/t5/link"));
    // r/t7/closed gets mode 0 so that searching it fails for an ordinary user; the mode is put
    // back after the rounds.
    dir.makeFolder("r/t7/closed");
    dir.put("r/t7/closed/d.txt", "d", kOld);
    ::chmod(dir.host("r/t7/closed").c_str(), 0);  // searchable all the same where run as root

    SelectionFilters filters;
    filters.includeSubfolders = true;
    // Both walks use the same root and filters, so any difference can come only from searches made
    // ahead.
    const auto walk = [&](const IFileSystem& fs, WalkIndex& index) {
        return FileSelection(fs, true).selectSide(dir.win("r"), filters, &index);
    };
    SearchesOneAtATime alone(dir.fs());
    WalkIndex aloneIndex;
    const SideSelection expected = walk(alone, aloneIndex);
    ASSERT_GT(expected.folders.size(), 100u);
    // Five rounds, since searches ahead may interleave differently each time.
    for (int round = 0; round < 5; ++round) {
        WalkIndex index;
        const SideSelection helped = walk(dir.fs(), index);
        EXPECT_EQ(helped.folders, expected.folders);
        EXPECT_EQ(helped.files, expected.files);
        // Beyond the lists, the index must agree with the one-at-a-time walk on being usable and
        // on every listed file and folder.
        EXPECT_EQ(index.usable(), aloneIndex.usable());
        for (const std::string& path : expected.files.strings())
            EXPECT_EQ(index.presence(path), aloneIndex.presence(path)) << path;
        for (const std::string& path : expected.folders.strings())
            EXPECT_EQ(index.folderExists(path), aloneIndex.folderExists(path)) << path;
    }
    ::chmod(dir.host("r/t7/closed").c_str(), 0755);
}

// ---- Runs with and without the index -------------------------------------------------------------

/// The host file system seen through a layer that counts the questions asked of it, puts in
/// files that cannot be opened and, for one folder, the 2-second time step of a FAT stick.
/// Without `searches`, it tells nothing of searched folders and prepares no copies ahead, so a
/// run uses no index and copies one file at a time.
class ProbeFileSystem final : public ForwardingFileSystem {
public:
    // With searches false, only plain calls are forwarded, so this layer adds nothing to searches
    // and the step below is set on stat results alone.
    ProbeFileSystem(IFileSystem& real, bool searches)
        : ForwardingFileSystem(real, searches ? Forwarding::Everything : Forwarding::PlainOnly),
          m_searches(searches)
    {
    }

    // Windows paths whose openRead returns nullptr; the attempt is still counted.
    std::set<std::string> unopenable;
    std::string coarseFolder;  ///< Windows path whose files keep 2-second times ("" none)
    /// fileExists, directoryExists, stat and openRead outside the program folder (the log's own
    /// reads are not the run's questions about its files).
    mutable int fileQuestions = 0;
    // Counts every openRead, the program folder's included, unlike fileQuestions.
    mutable int opens = 0;

    // The 2-second step is set after forwarding, and only with searches on, so index entries from
    // the coarse folder carry it.
    bool searchFolder(const std::string& pattern, std::vector<SearchRec>& out, FolderInfo& folder) const override
    {
        const bool found = ForwardingFileSystem::searchFolder(pattern, out, folder);
        if (m_searches && coarse(pattern))
            folder.timeStepNs = kFatStep;
        return found;
    }
    bool fileExists(const std::string& path) const override
    {
        count(path);
        return ForwardingFileSystem::fileExists(path);
    }
    bool directoryExists(const std::string& path) const override
    {
        count(path);
        return ForwardingFileSystem::directoryExists(path);
    }
    bool stat(const std::string& path, FileStat& out) const override
    {
        count(path);
        if (!ForwardingFileSystem::stat(path, out))
            return false;
        if (coarse(path))
            out.timeStepNs = kFatStep;
        return true;
    }
    std::unique_ptr<IReadStream> openRead(const std::string& path) const override
    {
        count(path);
        ++opens;
        return unopenable.count(path) ? nullptr : ForwardingFileSystem::openRead(path);
    }

private:
    static constexpr std::int64_t kFatStep = 2'000'000'000;
    void count(const std::string& path) const
    {
        if (path.find("\\prog\\") == std::string::npos)
            ++fileQuestions;
    }
    // A prefix test on the Windows path, so the folder and everything below it count; an empty
    // coarseFolder matches nothing.
    bool coarse(const std::string& path) const
    {
        return !coarseFolder.empty() && path.compare(0, coarseFolder.size(), coarseFolder) == 0;
    }

    bool m_searches;
};

/// One case: the trees it starts from and the task it runs, in a folder that holds src, dst and
/// prog (the program folder).
struct RunCase {
    const char* name = "";
    std::function<void(test::TempFolder&)> build = {};
    // Second character of the task's first line: '0' for the copy cases, '1' for the Backup cases.
    char mode = '0';
    bool subfolders = true;
    Strings folderInclusion = {};  ///< in the filter lists, "<>" stands for the test folder
    Strings folderExclusion = {};
    Strings extensionInclusion = {};
    Strings extensionExclusion = {};
    std::string source = "src";
    std::string target = "dst";
    Strings unopenable = {};  ///< relative paths
    // Empty for none; otherwise the folder passed to ProbeFileSystem as coarseFolder.
    std::string coarse = {};  ///< relative folder with FAT times
    bool interactive = false;
    int runs = 1;               ///< runs one after another, each compared
};

/// What a run left: entries, counters and every file and folder below the test folder with its
/// bytes, write time and permission bits.
struct Outcome {
    // Log entries of all runs in turn, with the test folder's path replaced by "<>" so that two
    // runs in different folders compare equal.
    Strings entries;
    int copied = 0;
    int failed = 0;
    std::map<std::string, std::string> tree;
    // Summed over runs; each run counts only the questions asked during RunTask.
    int fileQuestions = 0;
};

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // Searching resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again; for example "a/a" with "a" to "<>" gives "<>/<>". An empty `from` leaves the text as
    // it is.
    for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::map<std::string, std::string> snapshot(const test::TempFolder& dir)
{
    std::map<std::string, std::string> tree;
    const std::filesystem::path root = dir.host();
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
         ++it) {
        const std::string relative = std::filesystem::relative(it->path(), root).string();
        // Skips every path that starts with "prog", the program folder and everything below it.
        if (relative.rfind("prog", 0) == 0)
            continue;  // the log is compared through the entries
        // lstat describes a link itself, so a link records where it points rather than the file it
        // leads to.
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        // Folders and links get the time of the moment they were made, which differs by run.
        std::string text = std::to_string(info.st_mode);
        // Regular files add seconds, nanoseconds and bytes; links add their target with the test
        // root replaced by "<>", since each run has its own temporary folder.
        if (S_ISREG(info.st_mode))
            text += " " + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " +
                    dir.bytes(relative);
        else if (S_ISLNK(info.st_mode))
            text += " -> " + replaceAll(std::filesystem::read_symlink(it->path()).string(), root.string(), "<>");
        tree[relative] = text;
    }
    return tree;
}

Outcome runCase(const RunCase& c, bool searches)
{
    // A fresh folder for each call, so the plain and indexed runs start from identical trees built
    // by c.build.
    test::TempFolder dir;
    dir.makeFolder("prog/Task");
    dir.makeFolder("prog/Log");
    dir.makeFolder("src");
    dir.makeFolder("dst");
    c.build(dir);
    ProbeFileSystem fs(dir.fs(), searches);
    for (const std::string& path : c.unopenable)
        fs.unopenable.insert(dir.win(path));
    if (!c.coarse.empty())
        fs.coarseFolder = dir.win(c.coarse);

    // The Windows form of the test folder, which replaces "<>" in filter items and entries.
    const std::string here = dir.win();
    const auto withFolder = [&here](Strings list) {
        for (std::string& item : list)
            item = replaceAll(item, "<>", here);
        return list;
    };
    // The eighth line is a placeholder that is overwritten once the filter lists are in.
    Strings lines = {std::string("0") + c.mode + " 3/1/2010 10:00:00", dir.win(c.source), dir.win(c.target),
                     c.subfolders ? "-1" : "0", "-1", "0", "8", "0"};
    // The four list sizes come first, then the items of the four lists in the same order.
    for (const Strings* list : {&c.folderInclusion, &c.folderExclusion, &c.extensionInclusion, &c.extensionExclusion})
        lines.push_back(std::to_string(list->size()));
    for (const Strings* list : {&c.folderInclusion, &c.folderExclusion, &c.extensionInclusion, &c.extensionExclusion}) {
        const Strings items = withFolder(*list);
        lines.insert(lines.end(), items.begin(), items.end());
    }
    // Writes the number of lines so far, header and filter lists included; with no filter items
    // that is 8 + 4 = 12.
    lines[7] = std::to_string(lines.size());
    lines.push_back("0");
    lines.push_back("");
    const std::string taskFile = dir.win("prog/Task/Docs.tsk");
    EXPECT_TRUE(writeLineFile(dir.fs(), taskFile, lines));

    Outcome outcome;
    // A fixed clock, so plain and indexed runs log the same times.
    FakeClock clock(encodeDate(2010, 3, 5) + encodeTime(14, 7, 9));
    // Runs share one folder and one clock, so a second run sees what the first left behind.
    for (int run = 0; run < c.runs; ++run) {
        const EngineContext context{fs, clock, kFormats, dir.win("prog") + "\\", 1234u};
        ScriptedMessageBox boxes;
        test::NullRunView view;
        // The interactive engine goes through a run view; the other answers message boxes from a
        // script.
        std::unique_ptr<TSync> engine = c.interactive ? std::make_unique<TInteractiveEngine>(context, view)
                                                      : std::make_unique<TSync>(context, boxes);
        EXPECT_TRUE(engine->LoadTask(taskFile));
        engine->PrepareFolders(lines[1], engine->RunTarget(lines, "Docs", std::nullopt), true);
        // Reset after PrepareFolders so only the task run's questions are compared.
        fs.fileQuestions = 0;
        engine->RunTask();
        outcome.fileQuestions += fs.fileQuestions;
        for (const std::string& entry : engine->entries())
            outcome.entries.push_back(replaceAll(entry, here, "<>"));
        outcome.copied += engine->copied();
        outcome.failed += engine->failed();
    }
    outcome.tree = snapshot(dir);
    return outcome;
}

void put(test::TempFolder& dir, const std::string& path, long long time, const std::string& bytes = {})
{
    // By default a file's bytes are its own path, so every file differs and a copy shows in the
    // snapshot.
    dir.put(path, bytes.empty() ? path : bytes, time);
}

// Each case is run once with the plain file system and once with the index; the names say what
// each case covers.
const RunCase kCases[] = {
    {"newer, older, equal and one-sided files at every depth",
     [](test::TempFolder& d) {
         put(d, "src/new.txt", kNew);
         put(d, "dst/new.txt", kOld);
         put(d, "src/old.txt", kOld);
         put(d, "dst/old.txt", kNew);
         put(d, "src/same.txt", kOld, "one");
         put(d, "dst/same.txt", kOld, "other");
         put(d, "src/a/b/deep.txt", kNew);
         put(d, "dst/a/b/deep.txt", kOld);
         put(d, "src/a/only-src.txt", kOld);
         put(d, "dst/a/b/c/only-dst.txt", kOld);
         put(d, "dst/z/only-dst-folder.txt", kOld);
         // Case.txt and case.txt differ only in case, and names compare byte for byte.
         put(d, "src/Case.txt", kNew);
         put(d, "dst/case.txt", kOld);
         d.setTime("dst/same.txt", kOld, 1);  // one nanosecond later counts
     },
     '0', true, {}, {}, {}, {}, "src", "dst", {}, "", false, 2},
    {"the same, through the run window's engine",
     [](test::TempFolder& d) {
         put(d, "src/new.txt", kNew);
         put(d, "dst/new.txt", kOld);
         put(d, "dst/sub/x.txt", kOld);
         put(d, "src/sub2/y.txt", kOld);
     },
     '0', true, {}, {}, {}, {}, "src", "dst", {}, "", true, 2},
    {"files that cannot be opened are passed over when their counterpart exists",
     [](test::TempFolder& d) {
         put(d, "src/locked-newer.txt", kNew);
         put(d, "dst/locked-newer.txt", kOld);
         put(d, "src/older-than-locked.txt", kOld);
         put(d, "dst/older-than-locked.txt", kNew);
         put(d, "src/locked-alone.txt", kOld);
     },
     '0', true, {}, {}, {}, {}, "src", "dst",
     {"src/locked-newer.txt", "dst/older-than-locked.txt", "src/locked-alone.txt"}},
    {"a read-only older target file fails",
     [](test::TempFolder& d) {
         put(d, "src/ro.txt", kNew);
         put(d, "dst/ro.txt", kOld);
         std::filesystem::permissions(d.host("dst/ro.txt"), std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::group_read);
         put(d, "src/rw.txt", kNew);
     }},
    {"filters: an extension listed twice, exclusions by extension and by plain prefix",
     [](test::TempFolder& d) {
         put(d, "src/a.txt", kNew);
         put(d, "dst/a.txt", kOld);
         put(d, "src/b.doc", kNew);
         put(d, "src/c.tmp", kNew);
         put(d, "src/sub/d.txt", kNew);
         put(d, "src/sub.txt", kNew);
         put(d, "src/keep/e.txt", kNew);
         put(d, "dst/f.txt", kNew);
     },
     '0', true, {"<>\\src\\keep"}, {"<>\\src\\sub"}, {".txt", ".txt", ".tmp"}, {".tmp"}},
    {"many copies with failures among them: a read-only file, a folder in the way, a missing folder",
     [](test::TempFolder& d) {
         // 120 files across m0 to m2: f40 lands in m1 (40 % 3 = 1) and f50 in m2 (50 % 3 = 2), the
         // two files blocked below.
         for (int i = 0; i < 120; ++i)
             put(d, "src/m" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt", kNew);
         put(d, "dst/m1/f40.txt", kOld);
         std::filesystem::permissions(d.host("dst/m1/f40.txt"), std::filesystem::perms::owner_read);
         d.makeFolder("dst/m2/f50.txt");
         put(d, "src/.gone/x.txt", kNew);  // a hidden folder is not made on the other side
         for (int i = 0; i < 60; ++i)
             put(d, "dst/back/g" + std::to_string(i) + ".txt", kOld);
         put(d, "src/back/g30.txt", kNew);
     }},
    {"without subfolders, files of a target subfolder fail",
     [](test::TempFolder& d) {
         put(d, "src/a.txt", kNew);
         put(d, "dst/a.txt", kOld);
         put(d, "src/s/x.txt", kNew);
         put(d, "dst/t/y.txt", kNew);
     },
     '0', false},
    {"a FAT target keeps times in 2-second steps",
     [](test::TempFolder& d) {
         // within is one second newer, inside the 2-second step; beyond is three seconds newer;
         // back has the target one second newer.
         put(d, "src/within.txt", kOld + 1);
         put(d, "dst/within.txt", kOld);
         put(d, "src/beyond.txt", kOld + 3);
         put(d, "dst/beyond.txt", kOld);
         put(d, "src/back.txt", kOld);
         put(d, "dst/back.txt", kOld + 1);
     },
     '0', true, {}, {}, {}, {}, "src", "dst", {}, "dst"},
    {"a hidden folder is listed as a file and its files cannot reach a missing folder",
     [](test::TempFolder& d) {
         put(d, "src/.h/x.txt", kNew);
         put(d, "src/plain.txt", kNew);
         put(d, "dst/.g/y.txt", kNew);
     }},
    {"a file against a folder of the same name",
     [](test::TempFolder& d) {
         put(d, "src/x", kNew);
         d.makeFolder("dst/x");
         d.makeFolder("src/y");
         put(d, "dst/y", kNew);
     }},
    {"links in the target lead into the source",
     [](test::TempFolder& d) {
         put(d, "src/lnk/f.txt", kNew, "via link");
         put(d, "src/real/f.txt", kOld, "real");
         put(d, "src/zz/g.txt", kOld, "g");
         d.makeFolder("dst/zz");
         // dst/lnk leads to src/real and dst/zz/g.txt to src/zz/g.txt, so writes through the
         // target side can change the source.
         std::filesystem::create_directory_symlink(d.host("src/real"), d.host("dst/lnk"));
         std::filesystem::create_symlink(d.host("src/zz/g.txt"), d.host("dst/zz/g.txt"));
         put(d, "src/later/h.txt", kOld);
     }},
    {"a target inside the source",
     [](test::TempFolder& d) {
         put(d, "src/a.txt", kNew);
         put(d, "src/inner/a.txt", kOld);
         put(d, "src/inner/b.txt", kNew);
     },
     '0', true, {}, {}, {}, {}, "src", "src/inner"},
    {"a target that is a link to a folder inside the source",
     [](test::TempFolder& d) {
         put(d, "src/a.txt", kNew);
         put(d, "src/inner/a.txt", kOld);
         put(d, "src/inner/inner/a.txt", kOld + 100);
         put(d, "src/b.txt", kNew);
         put(d, "src/inner/b.txt", kOld);
         put(d, "src/inner/inner/b.txt", kOld + 100);
         // lnk sits at the top of the test folder and is used as the target.
         std::filesystem::create_directory_symlink(d.host("src/inner"), d.host("lnk"));
     },
     '0', true, {}, {}, {}, {}, "src", "lnk"},
    {"one folder as source and target",
     [](test::TempFolder& d) { put(d, "src/a.txt", kNew); }, '0', true, {}, {}, {}, {}, "src", "src"},
    {"a source inside the target",
     [](test::TempFolder& d) {
         put(d, "dst/in/a.txt", kNew);
         put(d, "dst/in/s/b.txt", kOld);
         put(d, "dst/a.txt", kOld);
         put(d, "dst/t/c.txt", kNew);
     },
     '0', true, {}, {}, {}, {}, "dst/in", "dst", {}, "", false, 2},
    {"Backup into a folder of its source, twice in one minute",
     [](test::TempFolder& d) {
         put(d, "src/a.txt", kNew);
         put(d, "src/s/b.txt", kOld);
         d.makeFolder("src/bb");
     },
     '1', true, {}, {}, {}, {}, "src", "src/bb", {}, "", false, 2},
    {"Backup into its own source folder",
     [](test::TempFolder& d) { put(d, "src/a.txt", kNew); }, '1', true, {}, {}, {}, {}, "src", "src"},
    {"Backup twice in one minute copies only newer files the second time",
     [](test::TempFolder& d) {
         put(d, "src/a.txt", kNew);
         put(d, "src/s/b.txt", kOld);
         put(d, "src/.h/c.txt", kOld);
     },
     '1', true, {}, {}, {}, {}, "src", "dst", {}, "", false, 2},
    {"Backup without subfolders",
     [](test::TempFolder& d) {
         put(d, "src/a.txt", kNew);
         put(d, "src/s/b.txt", kOld);
     },
     '1', false},
};

TEST(WalkIndexRuns, ComeOutExactlyAsWithoutTheIndex)
{
    for (const RunCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both runs start from the same built trees, since runCase makes a new test folder each
        // time.
        const Outcome plain = runCase(c, false);
        const Outcome indexed = runCase(c, true);
        EXPECT_EQ(indexed.entries, plain.entries);
        EXPECT_EQ(indexed.copied, plain.copied);
        EXPECT_EQ(indexed.failed, plain.failed);
        EXPECT_EQ(indexed.tree, plain.tree);
        // The index may spare questions but never add any.
        EXPECT_LE(indexed.fileQuestions, plain.fileQuestions);
    }
}

// ---- What the index saves -----------------------------------------------------------------------

class IndexedSync : public ::testing::Test {
protected:
    test::TempFolder dir;
    FakeClock clock{encodeDate(2010, 3, 5) + encodeTime(14, 7, 9)};
    ScriptedMessageBox boxes;

    void SetUp() override
    {
        dir.makeFolder("prog/Task");
        dir.makeFolder("prog/Log");
        // Three folders of four files, d0 to d2 and f0 to f3, with times kOld + j, so the first
        // run makes 12 copies.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j)
                dir.put("src/d" + std::to_string(i) + "/f" + std::to_string(j) + ".txt", "x", kOld + j);
        }
        dir.makeFolder("dst");
    }

    // Writes a task with no filter lists and runs it; the counters reset after PrepareFolders, so
    // they cover RunTask alone.
    std::unique_ptr<TSync> run(ProbeFileSystem& fs)
    {
        const std::string task = dir.win("prog/Task/Docs.tsk");
        EXPECT_TRUE(writeLineFile(dir.fs(), task,
                                  {"00 3/1/2010 10:00:00", dir.win("src"), dir.win("dst"), "-1", "-1", "0", "0", "0"}));
        auto engine = std::make_unique<TSync>(EngineContext{fs, clock, kFormats, dir.win("prog") + "\\", 1u}, boxes);
        EXPECT_TRUE(engine->LoadTask(task));
        engine->PrepareFolders(dir.win("src"), dir.win("dst"), true);
        fs.fileQuestions = 0;
        fs.opens = 0;
        engine->RunTask();
        return engine;
    }
};

TEST_F(IndexedSync, AFirstCopyAndARunWithNothingToDoAskNothingFileByFile)
{
    ProbeFileSystem fs(dir.fs(), true);
    const auto first = run(fs);
    EXPECT_EQ(first->copied(), 12);
    // With dst searched and empty, every absence is answered from the index, so no file is asked
    // about one by one.
    EXPECT_EQ(fs.fileQuestions, 0);

    const auto second = run(fs);
    // Source and target times match from the walks, so nothing is opened or asked.
    EXPECT_EQ(second->copied(), 0);
    EXPECT_EQ(fs.fileQuestions, 0);
}

TEST_F(IndexedSync, ACopyThatTheWalkTimesCallForIsConfirmedByOpeningBothFiles)
{
    ProbeFileSystem fs(dir.fs(), true);
    run(fs);
    // f2 becomes newer in src and is copied.
    dir.setTime("src/d1/f2.txt", kNew);
    // f3 also looks newer by its walk times, but its target cannot be opened, so the copy is not
    // confirmed.
    fs.unopenable.insert(dir.win("dst/d2/f3.txt"));
    dir.setTime("src/d2/f3.txt", kNew);

    const auto engine = run(fs);
    EXPECT_EQ(engine->copied(), 1);
    // At least both files of f2 and of f3 are opened to confirm what the walk times suggested.
    EXPECT_GE(fs.opens, 4);  // both files of f2 and of f3
    EXPECT_EQ(dir.time("dst/d1/f2.txt"), kNew);
    // f3's target keeps kOld + 3, the time of j = 3 from SetUp.
    EXPECT_EQ(dir.time("dst/d2/f3.txt"), kOld + 3);
}

/// A file system whose copies to one chosen destination fail; every copy it is asked for is
/// recorded in the order in which the copies were asked for.
class FailingCopyFileSystem final : public ForwardingFileSystem {
public:
    explicit FailingCopyFileSystem(IFileSystem& real) : ForwardingFileSystem(real, Forwarding::Everything) {}

    std::string failing;

    // Every call is recorded under the mutex, since copies may be asked for from more than one
    // thread.
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_copies.push_back(to);
        }
        // The failing destination is recorded but never forwarded, so nothing is written there.
        return to != failing && ForwardingFileSystem::copyFile(from, to, failIfExists);
    }
    // Returns a copy taken under the lock.
    Strings copies() const
    {
        const std::lock_guard lock(m_mutex);
        return m_copies;
    }

private:
    mutable std::mutex m_mutex;
    Strings m_copies;
};

TEST_F(IndexedSync, AFailedCopyIsLoggedInItsTurnAndTheRestOfThePassGoesOneAtATimeInListOrder)
{
    // Enough files that copies are still being decided when the failure comes to light.
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 40; ++j)
            dir.put("src/e" + std::to_string(i) + "/g" + std::to_string(j) + ".txt", "y", kOld + j);
    }
    ProbeFileSystem plainFs(dir.fs(), false);
    const Strings plainEntries = run(plainFs)->entries();
    // Takes each entry's text after "copy to :" (9 characters) up to the next newline.
    const auto copiedTo = [](const Strings& entries) {
        Strings paths;
        for (const std::string& entry : entries) {
            const std::size_t at = entry.find("copy to :");
            if (at != std::string::npos)
                paths.push_back(entry.substr(at + 9, entry.find('\n', at) - at - 9));
        }
        return paths;
    };
    // The plain run copies one file at a time, so its entries give the list order the indexed run
    // must keep.
    const Strings listOrder = copiedTo(plainEntries);
    ASSERT_EQ(listOrder.size(), 332u);

    // One failure early in the d folders and one among the e folders.
    for (const char* failing : {"dst/d0/f1.txt", "dst/e7/g39.txt"}) {
        SCOPED_TRACE(failing);
        // dst is emptied so every file is copied again in each round.
        std::filesystem::remove_all(dir.host("dst"));
        dir.makeFolder("dst");
        FailingCopyFileSystem faulty(dir.fs());
        faulty.failing = dir.win(failing);
        ProbeFileSystem fs(faulty, true);
        const auto engine = run(fs);
        // 332 copies asked for, one of them failing, leaves 331 made.
        EXPECT_EQ(engine->copied(), 331);
        EXPECT_EQ(engine->failed(), 1);
        // Same entries as the plain run, except that the failing file's entry has its last
        // "completed" replaced by "failed".
        Strings expected = plainEntries;
        for (std::string& entry : expected) {
            if (entry.find("copy to :" + dir.win(failing) + "\n") != std::string::npos)
                entry.replace(entry.rfind("completed"), 9, "failed");
        }
        EXPECT_EQ(engine->entries(), expected);
        EXPECT_FALSE(std::filesystem::exists(dir.host(failing)));
        // Copies keep the source's write time; g7 was put at kOld + 7.
        EXPECT_EQ(dir.time("dst/e3/g7.txt"), kOld + 7);

        // Tried once; at most the copies under way or collected when it came to light (three
        // batches of 32 and one more being collected) were made beside it; the rest went one
        // at a time in list order.
        const Strings copies = faulty.copies();
        EXPECT_EQ(std::count(copies.begin(), copies.end(), dir.win(failing)), 1);
        ASSERT_EQ(copies.size(), listOrder.size());
        const std::size_t failedAt = static_cast<std::size_t>(
            std::find(listOrder.begin(), listOrder.end(), dir.win(failing)) - listOrder.begin());
        // Copies from failedAt + 160 on must follow the list exactly; a failure at position 1
        // leaves the first 161 copies free and fixes 161 to 331, and the min stops this past the
        // list's end.
        const std::size_t oneByOne = std::min(listOrder.size(), failedAt + 4 * 32 + 32);
        EXPECT_TRUE(std::equal(listOrder.begin() + static_cast<std::ptrdiff_t>(oneByOne), listOrder.end(),
                               copies.begin() + static_cast<std::ptrdiff_t>(oneByOne)));
    }
}

}  // namespace
}  // namespace vantle
