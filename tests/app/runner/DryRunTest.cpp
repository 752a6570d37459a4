// A dry run against the real run on the same trees: the dry run changes nothing at all, and what
// it says a run would do is what the run then does.

#include "app/runner/DryRun.h"
#include "app/runner/Runner.h"
#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "tests/engine/ZipTestSupport.h"
#include "tests/support/CoarseTimes.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TaskFileText.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantle {
namespace {

/// The files' times: whole seconds after 1970 (2024-03-01 12:00:00 UTC), plus extra nanoseconds.
constexpr long long kT = 1'709'294'400;

using test::CoarseTimes;

/// One file of a tree, below the program folder.
struct TreeFile {
    // Path below the program folder, with '/', as `folder.write` and `folder.host` take it; the
    // snapshot and `relative` use the same form, so tree files and action targets compare
    // directly.
    std::string path;
    std::string bytes;
    // Whole seconds since 1970; files that state no time all share kT, so `{src + "newer-src.txt",
    // "new", kT + 10}` is exactly 10 s newer than its target twin.
    long long seconds = kT;
    // Nanoseconds added to `seconds` by `put`: `{dst + "newer-dst.txt", "new", kT, 5000}` lands 5
    // µs after kT, newer only below the second.
    long long extraNs = 0;
    // When set, owner write permission is taken away after the bytes and the time are written, so
    // both of those steps still act on a writable file.
    bool readOnly = false;
};

// Each case of the test below shares one temporary program folder with Task and Log in it, and one
// fixed clock, so the preview, the real run and the dated names all see the same moment.
class DryRunTest : public ::testing::Test {
protected:
    DryRunTest()
    {
        folder.makeFolder("Task");
        folder.makeFolder("Log");
    }

    /// A log with its header only.
    void newLog() const
    {
        // The log starts as its own Windows path, three header lines and a "0" line, all
        // CRLF-ended; calling this for every case means each run appends to a header-only log.
        folder.write("Log/Docs.log", folder.win("Log/Docs.log") +
                                         "\r\nbuild time : 3/1/2024\r\nLast operate time : 3/2/2024\r\n"
                                         "Last automatic operate time : 3/3/2024\r\n0\r\n");
    }

    // Writes the bytes, then stamps the time, then drops write permission if asked.
    void put(const TreeFile& file) const
    {
        folder.write(file.path, file.bytes);
        using namespace std::chrono;
        // A nanosecond count built from seconds and extraNs: kT + 1 with 500'000'000 gives 1.5 s
        // after kT. `file_clock::from_sys` turns it into the clock `last_write_time` needs.
        const auto when = sys_time<nanoseconds>(nanoseconds(file.seconds * 1'000'000'000LL + file.extraNs));
        std::filesystem::last_write_time(folder.host(file.path), file_clock::from_sys(when));
        if (file.readOnly)
            std::filesystem::permissions(folder.host(file.path), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
    }

    /// The path below the program folder of a Windows path inside it, with '/'.
    std::string relative(const std::string& windows) const
    {
        // `rfind(prefix, 0) == 0` is a prefix test: the path must start with the program folder's
        // Windows path.
        EXPECT_EQ(windows.rfind(folder.windows(), 0), 0u) << windows;
        // `std::min` keeps `substr` from throwing when a failed prefix check left the path shorter
        // than the folder; the expectation above already records the failure.
        std::string rel = windows.substr(std::min(windows.size(), folder.windows().size()));
        // Backslashes become '/', matching the TreeFile and snapshot form.
        std::replace(rel.begin(), rel.end(), '\\', '/');
        return rel;
    }

    /// The real silent run, as the runner takes it.
    std::vector<std::string> runForReal(IFileSystem& fs)
    {
        // Message boxes are scripted with Ok as the answer.
        ScriptedMessageBox boxes{MsgAnswer::Ok};
        TSync engine(EngineContext{fs, clock, RegionalFormats(), folder.windows(), 99u}, boxes);
        // Loads Task/Docs.tsk into the engine the way the runner does; the run and its entries
        // depend on this succeeding.
        EXPECT_TRUE(prepareRun(engine, folder.win("Task/Docs.tsk"), std::nullopt));
        engine.RunTask();
        // These entries are what the preview's entries must equal, entry for entry and in order.
        return engine.entries();
    }

    test::TempProgramFolder folder;
    FakeClock clock{encodeDateTime(2024, 3, 5, 14, 7, 9)};
};

TEST_F(DryRunTest, WhatItListsIsWhatTheRunDoesAndItChangesNothing)
{
    // Fields default so each case names only what differs; mode '0', '1' and '2' are the Sync,
    // Backup and Zip Backup cases by their titles.
    struct Case {
        const char* what;
        char mode = '0';
        std::vector<TreeFile> files = {};
        std::vector<std::string> folders = {};  ///< empty folders to make
        std::string target = "data/dst";        ///< below the program folder, or a Windows path
        bool subfolders = true;
        /// Folder lists hold paths below the program folder.
        std::optional<test::TaskFileText::Filter> filter = std::nullopt;
        std::string password = {};
        // When set, both the preview and the real run see data/dst through CoarseTimes.
        bool coarseTarget = false;          ///< the target keeps times in 2 s steps
        // Runs after the task file is written and before the first snapshot, so what it changes
        // counts as the starting tree.
        std::function<void()> before = {};  ///< what else the trees need
        // Counts Copy, Pack and Unreadable actions; Folder and LeaveOut actions are not counted.
        int copies = 0;                     ///< copies or entries the dry run lists
        int failures = 0;                   ///< of those, the ones that would fail
    };
    const std::string src = "data/src/";
    const std::string dst = "data/dst/";
    // The name the dated backup folder gets at the fixed clock's time, used to pre-fill the folder
    // of this minute.
    const std::string dated = TSync::DatedName("Docs", 0, clock.now());
    // With the 2 s step, the FAT case yields one copy: within.txt differs by 1.5 s and back.txt by
    // 1.999999999 s, both equal; beyond.txt differs by 2.5 s and is copied.
    const Case cases[] = {
        {.what = "Sync: one side only, newer on either side, equal times",
         .files = {{src + "only-src.txt", "s"},
                   {dst + "only-dst.txt", "d"},
                   {src + "newer-src.txt", "new", kT + 10},
                   {dst + "newer-src.txt", "old"},
                   {src + "newer-dst.txt", "old"},
                   {dst + "newer-dst.txt", "new", kT, 5000},
                   {src + "same.txt", "same"},
                   {dst + "same.txt", "same"},
                   {src + "sub/b.txt", "b"},
                   {dst + "there/c.txt", "c"}},
         .copies = 6},
        {.what = "Sync: times within the FAT step are equal, beyond it not",
         .files = {{src + "within.txt", "s", kT + 1, 500'000'000},
                   {dst + "within.txt", "d"},
                   {src + "beyond.txt", "s", kT + 2, 500'000'000},
                   {dst + "beyond.txt", "d"},
                   {src + "back.txt", "s"},
                   {dst + "back.txt", "d", kT + 1, 999'999'999}},
         .coarseTarget = true,
         .copies = 1},
        {.what = "Sync: an older read-only file in the target cannot be replaced",
         .files = {{src + "locked.txt", "new", kT + 60},
                   {dst + "locked.txt", "old", kT, 0, true},
                   {src + "free.txt", "new", kT + 60, 0, true},
                   {dst + "free.txt", "old"}},
         .copies = 2,
         .failures = 1},
        {.what = "Sync: filters, an extension listed twice",
         .files = {{src + "a.txt", "a"},
                   {src + "b.doc", "b"},
                   {src + "c.tmp", "c"},
                   {src + "skip/d.txt", "d"},
                   {src + "skip.txt", "e"},
                   {src + "sub/e.txt", "e"},
                   {dst + "f.txt", "f"}},
         .filter = test::TaskFileText::Filter{{}, {}, {".txt", ".txt"}, {}},
         .copies = 5},
        {.what = "Sync: folder and extension exclusions",
         .files = {{src + "a.txt", "a"},
                   {src + "c.tmp", "c"},
                   {src + "skip/d.txt", "d"},
                   {src + "skip.txt", "e"},
                   {src + "keep/e.txt", "e"}},
         .filter = test::TaskFileText::Filter{{}, {"data/src/skip"}, {}, {".tmp"}},
         .copies = 2},
        {.what = "Sync: subfolders off",
         .files = {{src + "a.txt", "a"}, {src + "sub/b.txt", "b"}, {dst + "there/c.txt", "c"}},
         .subfolders = false,
         .copies = 1},
        {.what = "Sync: a file in the target where the source has a folder",
         .files = {{src + "sub/b.txt", "b"}, {dst + "sub", "a file"}},
         .copies = 2,
         .failures = 2},
        {.what = "Sync: a missing target is made",
         .files = {{src + "a.txt", "a"}, {src + "sub/b.txt", "b"}},
         .target = "data/new",
         .copies = 2},
        {.what = "Sync: a target inside the source is left out",
         .files = {{src + "a.txt", "a"}, {src + "bk/old.txt", "o"}},
         .target = "data/src/bk",
         .copies = 2},
        {.what = "Backup: a new dated folder with subfolders",
         .mode = '1',
         .files = {{src + "a.txt", "a"}, {src + "sub/b.txt", "b"}, {src + "sub/deeper/c.txt", "c"}},
         .folders = {src + "empty"},
         .copies = 3},
        {.what = "Backup: subfolders off still makes the top folders",
         .mode = '1',
         .files = {{src + "a.txt", "a"}, {src + "sub/b.txt", "b"}},
         .subfolders = false,
         .copies = 1},
        {.what = "Backup: the dated folder of this minute keeps its newer copies",
         .mode = '1',
         .files = {{src + "a.txt", "a", kT + 60},
                   {src + "b.txt", "b"},
                   {src + "c.txt", "c"},
                   {dst + dated + "/a.txt", "older"},
                   {dst + dated + "/b.txt", "newer", kT + 60}},
         .copies = 2},
        {.what = "Backup: a target on a drive that is not mapped",
         .mode = '1',
         .files = {{src + "a.txt", "a"}},
         .target = "Q:\\Backup",
         .copies = 1,
         .failures = 1},
        {.what = "Zip Backup with a password",
         .mode = '2',
         .files = {{src + "a.txt", std::string(5000, 'a')},
                   {src + "sub/b.txt", "b"},
                   {src + "empty.txt", ""}},
         .password = "secret",
         .copies = 3},
        {.what = "Zip Backup: the archive of this minute is extended",
         .mode = '2',
         .files = {{src + "a.txt", "a"}},
         .before =
             [&] {
                 // A real run first makes this minute's archive holding a.txt; b.txt and c.txt
                 // added after it are the two the preview must list as packed.
                 runForReal(folder.fs());
                 put({src + "b.txt", "b"});
                 put({src + "sub/c.txt", "c"});
             },
         .copies = 2},
        {.what = "Zip Backup: a target folder that does not exist",
         .mode = '2',
         .files = {{src + "a.txt", "a"}},
         .target = "data/none"},
    };
    // Every case rebuilds the trees from nothing; Task and Log survive, the log reset by `newLog`.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing data drops the previous case's trees, archive and dated folders so they do not
        // leak into this case.
        std::filesystem::remove_all(folder.host("data"));
        newLog();
        folder.makeFolder("data/src");
        folder.makeFolder("data/dst");
        for (const TreeFile& file : c.files) put(file);
        for (const std::string& empty : c.folders) folder.makeFolder(empty);
        test::TaskFileText task;
        task.mode = c.mode;
        task.source = folder.win("data/src");
        task.target = c.target.find(':') != std::string::npos ? c.target : folder.win(c.target);
        task.includeSubfolders = c.subfolders;
        task.filter = c.filter;
        if (task.filter) {
            // Folder inclusion and exclusion lists are turned into Windows paths; extension lists
            // stay as written.
            for (auto* list : {&task.filter->folderInclusion, &task.filter->folderExclusion})
                for (std::string& item : *list) item = folder.win(item);
        }
        // Only Backup and Zip Backup get naming; the password is empty in every case but the Zip
        // one that sets it.
        if (c.mode != '0') task.naming = std::pair<int, std::string>(0, c.password);
        ASSERT_TRUE(writeLineFile(folder.fs(), folder.win("Task/Docs.tsk"), task.lines()));
        if (c.before) c.before();

        // No volume is added to this drive map.
        DriveMap drives;
        // The preview reads the trees through a read-only host file system.
        const auto readOnly = makeHostFileSystem(drives, HostAccess::ReadOnly);
        std::optional<CoarseTimes> coarseView;
        if (c.coarseTarget) coarseView.emplace(*readOnly, folder.win("data/dst"));
        // The cast gives both branches of the conditional the same base type.
        const IFileSystem& viewed = coarseView ? static_cast<const IFileSystem&>(*coarseView) : *readOnly;

        // Kept after the preview check too: the diff after the real run is taken against this same
        // snapshot.
        const auto before = test::treeSnapshot(folder.host());
        const RunPreview preview =
            previewRun(viewed, clock, RegionalFormats(), folder.windows(), "Docs", std::nullopt);
        // Not a byte, a time or a mode changed anywhere in the program folder or the trees.
        EXPECT_EQ(test::treeSnapshot(folder.host()), before);
        // Nothing below means anything if the task was not loaded.
        ASSERT_TRUE(preview.loaded);

        int copies = 0;
        int failures = 0;
        std::set<std::string> copiedTo;
        std::set<std::string> foldersMade;
        std::vector<std::string> packed;
        std::vector<std::string> leftOut;
        // Splits the preview into what should appear on disk: targets of good copies, folders
        // made, names packed and sources left out.
        for (const PreviewAction& action : preview.actions) {
            const bool ok = action.failure.empty();
            switch (action.kind) {
                case PreviewAction::Kind::Folder:
                    if (ok) foldersMade.insert(relative(action.to));
                    break;
                case PreviewAction::Kind::Copy:
                    ++copies;
                    if (ok) copiedTo.insert(relative(action.to));
                    break;
                case PreviewAction::Kind::Pack:
                    ++copies;
                    if (ok) packed.push_back(action.to);
                    break;
                case PreviewAction::Kind::Unreadable:
                    ++copies;
                    break;
                case PreviewAction::Kind::LeaveOut:
                    // The newline is added so each left-out source can be compared with the real
                    // run's "Skip " entries, in order.
                    leftOut.push_back(action.from + "\n");
                    break;
            }
            // A failed Folder action is not counted among the failures; every other failed kind
            // is.
            if (action.kind != PreviewAction::Kind::Folder) failures += ok ? 0 : 1;
        }
        EXPECT_EQ(copies, c.copies);
        EXPECT_EQ(failures, c.failures);

        // The real run, on the same trees, with the same clock.
        const std::string logBefore = folder.read("Log/Docs.log");
        // Same drive map as the preview, but with full access, so only the access mode differs.
        const auto fs = makeHostFileSystem(drives);
        std::optional<CoarseTimes> coarseFs;
        if (c.coarseTarget) coarseFs.emplace(*fs, folder.win("data/dst"));
        IFileSystem& real = coarseFs ? static_cast<IFileSystem&>(*coarseFs) : *fs;
        const std::vector<std::string> entries = runForReal(real);
        // The dry run's entries must be exactly the real run's.
        EXPECT_EQ(preview.entries, entries);
        std::vector<std::string> skipped;
        for (const std::string& entry : entries) {
            if (entry.rfind("Skip ", 0) == 0) skipped.push_back(entry);
        }
        EXPECT_EQ(leftOut, skipped);
        // The log holds the record the dry run foresaw (older records are normalised by the
        // flush; a header-only log stays as it was before it).
        std::string record;
        // Each entry is ended with CRLF and the record closed with "\n\r\n"; the log must end with
        // this text.
        for (const std::string& entry : preview.entries) record += entry + "\r\n";
        record += "\n\r\n";
        const std::string logAfter = folder.read("Log/Docs.log");
        EXPECT_TRUE(logAfter.ends_with(record)) << logAfter;
        // The log must grow by exactly the record, except where `before` already ran a real run
        // and left a record of its own.
        EXPECT_TRUE(logAfter.size() == logBefore.size() + record.size() || c.before) << logAfter;

        // What changed on disk is exactly what the dry run listed.
        const auto after = test::treeSnapshot(folder.host());
        std::set<std::string> changedFiles;
        std::set<std::string> newFolders;
        // Only paths under data/ are compared; the task file and log are checked above.
        for (const auto& [path, description] : after) {
            if (path.rfind("data/", 0) != 0) continue;
            const auto old = before.find(path);
            // The snapshot marks folders with a trailing " folder", seven characters long.
            const bool isFolder =
                description.size() >= 7 && description.substr(description.size() - 7) == " folder";
            // Only folders that did not exist before count; files count when new or when their
            // description changed.
            if (isFolder && old == before.end()) newFolders.insert(path);
            if (!isFolder && (old == before.end() || old->second != description)) changedFiles.insert(path);
        }
        if (c.mode == '2') {
            // The archive is the target path with ".zip" added.
            ASSERT_EQ(preview.archive, preview.target + ".zip");
            // When the archive cannot be written nothing may change, and the archive and folder
            // checks are skipped for this case.
            if (preview.archiveFails) {
                EXPECT_TRUE(changedFiles.empty());
                continue;
            }
            const auto archive = test::parseArchive(folder.read(relative(preview.archive)));
            ASSERT_TRUE(archive.ok);
            std::vector<std::string> names;
            // Entries before keptEntries were already in the archive; in the extended case that is
            // a.txt from the earlier run, so only new names are compared.
            for (std::size_t i = preview.keptEntries; i < archive.entries.size(); ++i)
                names.push_back(archive.entries[i].name);
            EXPECT_EQ(names, packed);
            // Packing changes one file only: the archive itself.
            EXPECT_EQ(changedFiles, std::set<std::string>{relative(preview.archive)});
        } else {
            // For Sync and Backup, the files that changed are exactly the targets of the
            // successful copies.
            EXPECT_EQ(changedFiles, copiedTo);
        }
        // The new folders are exactly the successful Folder actions, in every mode that reaches
        // here.
        EXPECT_EQ(newFolders, foldersMade);
    }
}

}  // namespace
}  // namespace vantle
