// Checking a task's newest result against its source: fresh results match, and every kind of
// change, damage and hostile name is found and named, without a byte written anywhere.

#include "engine/ResultCheck.h"
#include "engine/ZipRecords.h"
#include "engine/ZipWriter.h"

#include "EngineTestSupport.h"
#include "HostRunSupport.h"
#include "ZipTestSupport.h"

#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/CoarseTimes.h"
#include "tests/support/TaskFileText.h"
#include "tests/support/TreeSnapshot.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantle {
namespace {

using Kind = ResultDifference::Kind;
using test::runSilently;
// Sources are stamped at kT, kT + 10 and kT + 20, so each has its own time, and the cases move a
// file's time relative to this base.
constexpr long long kT = 1'709'294'400;  // 2024-03-01 12:00:00 UTC

/// An archive of stored entries, made from the records alone: names a writer would never give.
std::string handMadeArchive(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Each local header and its data are appended to bytes in turn, while the central headers are
    // gathered apart, so the directory can follow all the data as one block.
    std::string bytes;
    std::string directory;
    for (const auto& [name, data] : entries) {
        zip::EntryRecord record;
        record.name = name;
        // This is the CRC-32 of the plain data, computed by zlib from a start value of 0, as a
        // stored entry records it.
        record.crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        // The entry is stored, so its compressed and uncompressed sizes are both the data's
        // length.
        record.compressedSize = record.uncompressedSize = data.size();
        // Taken before this entry's header is appended, so the central header points at the start
        // of its own local header.
        record.localHeaderOffset = bytes.size();
        bytes += zip::localHeader(record) + data;
        directory += zip::centralHeader(record);
    }
    // The central directory begins right after the last entry's data, and the end records need
    // that offset, the directory's size and the entry count.
    const std::uint64_t offset = bytes.size();
    return bytes + directory + zip::endRecords(entries.size(), offset, directory.size(), kZipBackupComment);
}

// Each test gets a fresh temporary folder holding prog/Task. Task file and program folder are
// given as Windows paths below it.
class ResultCheckTest : public ::testing::Test {
protected:
    ResultCheckTest() { dir.makeFolder("prog/Task"); }

    std::string taskFile() const { return dir.win("prog/Task/Docs.tsk"); }
    // The program folder carries a trailing backslash, in the same form for the run and for the
    // check.
    std::string programFolder() const { return dir.win("prog") + "\\"; }

    // Mode '0' is Sync, '1' Backup and '2' Zip Backup. Naming with the password is set only for
    // the two backup modes.
    void writeTask(char mode, const std::string& password = {}) const
    {
        test::TaskFileText task;
        task.mode = mode;
        task.source = dir.win("src");
        task.target = dir.win("dst");
        if (mode != '0') task.naming = std::pair<int, std::string>(0, password);
        // writeTask is const but writing needs the folder's mutable file system, hence the
        // const_cast.
        ASSERT_TRUE(writeLineFile(const_cast<test::TempFolder&>(dir).fs(), taskFile(), task.lines()));
    }

    /// The sources of every case: a text, random bytes and an empty file, one in a subfolder.
    void writeSources() const
    {
        dir.put("src/a.txt", std::string(3000, 'a'), kT);
        dir.put("src/sub/b.bin", test::randomBytes(2000, 3), kT + 10);
        dir.put("src/empty.txt", "", kT + 20);
    }

    /// The newest result as a host path below the temporary folder.
    std::string hostOf(const std::string& windows) const
    {
        // The temporary folder's Windows prefix and the backslash after it are dropped, and the
        // remaining backslashes become slashes for the host. For example "<win>\dst\x.zip" becomes
        // "dst/x.zip" below dir.host().
        std::string relative = windows.substr(dir.win().size() + 1);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        return dir.host(relative).string();
    }

    test::TempFolder dir;
    // The run and the check share this fixed clock, so the dated name of the newest result is
    // known in advance.
    FakeClock clock{encodeDateTime(2024, 3, 5, 14, 7, 9)};
};

TEST_F(ResultCheckTest, FreshResultsMatchAndEveryDifferenceIsNamed)
{
    struct Expected {
        Kind kind;
        std::string path;  ///< ends the source or result path of the difference
    };
    struct Case {
        const char* what;
        char mode;
        std::string password = {};
        /// After the run: what changes, with the paths of the result below the temporary folder.
        std::function<void(const std::string& result)> change = {};
        std::vector<Expected> differences = {};
        // A fresh result has all three sources checked and all three equal, which is why these are
        // the defaults.
        std::uint64_t checked = 3;
        std::uint64_t equal = 3;
        bool coarse = false;            ///< the result's volume keeps times in 2 s steps
        std::string taskPassword = {};  ///< the task's password at the check, when it changed
    };
    // Each entry whose name ends with the given name has bit 0x20 flipped in the middle of its
    // stored data. Headers stay intact, so the archive still parses and only the content check can
    // see the damage.
    const auto flipInEntry = [this](const char* name) {
        return [this, name](const std::string& result) {
            std::string bytes = test::readHostFile(result);
            for (const auto& entry : test::parseArchive(bytes).entries) {
                if (entry.name.ends_with(name)) bytes[entry.dataOffset + entry.compressed / 2] ^= 0x20;
            }
            test::writeHostFile(result, bytes);
        };
    };
    const Case cases[] = {
        {"Zip Backup: a fresh archive", '2'},
        {"Zip Backup: a fresh encrypted archive", '2', "secret"},
        {"Zip Backup: a source file changed in size",
         '2',
         {},
         [this](const std::string&) { dir.put("src/a.txt", "longer now, and other", kT); },
         {{Kind::Changed, "a.txt"}},
         3,
         2},
        {"Zip Backup: a source file written again at another time",
         '2',
         {},
         [this](const std::string&) { dir.setTime("src/a.txt", kT + 3600); },
         {{Kind::Changed, "a.txt"}},
         3,
         2},
        {"Zip Backup: a source file deleted, another added",
         '2',
         {},
         [this](const std::string&) {
             std::filesystem::remove(dir.host("src/empty.txt"));
             dir.put("src/new.txt", "new", kT);
         },
         {{Kind::NotInSource, "empty.txt"}, {Kind::NotInResult, "new.txt"}},
         3,
         2},
        {"Zip Backup: one flipped byte inside an entry",
         '2',
         {},
         flipInEntry("b.bin"),
         {{Kind::Damaged, "sub/b.bin"}},
         3,
         2},
        {"Zip Backup: one flipped byte inside an encrypted entry",
         '2',
         "secret",
         flipInEntry("a.txt"),
         {{Kind::Damaged, "a.txt"}},
         3,
         2},
        {"Zip Backup: a truncated archive",
         '2',
         {},
         [](const std::string& result) {
             // Halving the file cuts off the central directory at the end, so no entry can be
             // listed. Checked and equal are both 0, and the single difference has an empty path,
             // which ends_with("") matches.
             std::filesystem::resize_file(result, std::filesystem::file_size(result) / 2);
         },
         {{Kind::Damaged, ""}},
         0,
         0},
        {"Zip Backup: the task's password changed since",
         '2',
         "secret",
         {},
         {{Kind::Damaged, "a.txt"}, {Kind::Damaged, "b.bin"}, {Kind::Damaged, "empty.txt"}},
         3,
         0,
         false,
         "other"},
        {"Zip Backup: a hand-made archive with a name that leads out",
         '2',
         {},
         [](const std::string& result) {
             // The result is replaced by an archive holding only the two hostile names. Both are
             // counted as checked, neither is equal, and all three sources are missing from it.
             test::writeHostFile(result, handMadeArchive({{"../x", "hostile"}, {"/abs", "hostile"}}));
         },
         {{Kind::UnsafeName, "../x"},
          {Kind::UnsafeName, "/abs"},
          {Kind::NotInResult, "a.txt"},
          {Kind::NotInResult, "b.bin"},
          {Kind::NotInResult, "empty.txt"}},
         2,
         0},
        {"Backup: a fresh dated folder", '1'},
        {"Backup: a source file changed, one deleted",
         '1',
         {},
         [this](const std::string&) {
             dir.put("src/a.txt", "other", kT);
             std::filesystem::remove(dir.host("src/empty.txt"));
         },
         {{Kind::Changed, "a.txt"}, {Kind::NotInSource, "empty.txt"}},
         3,
         1},
        {"Backup: times within the FAT step are equal",
         '1',
         {},
         [this](const std::string&) { dir.setTime("src/a.txt", kT + 1); },
         {},
         3,
         3,
         true},
        {"Backup: times beyond the FAT step differ",
         '1',
         {},
         [this](const std::string&) { dir.setTime("src/a.txt", kT + 3); },
         {{Kind::Changed, "a.txt"}},
         3,
         2,
         true},
        {"Sync: both sides after a run", '0'},
        {"Sync: newer in the target, and a file on one side only",
         '0',
         {},
         [this](const std::string&) {
             dir.setTime("dst/a.txt", kT + 60);
             dir.put("dst/only-there.txt", "t", kT);
             dir.put("src/only-here.txt", "h", kT);
         },
         {{Kind::Changed, "a.txt"},
          {Kind::NotInSource, "only-there.txt"},
          {Kind::NotInResult, "only-here.txt"}},
         5,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Source and target are rebuilt for every case, so a change made by one case cannot leak
        // into the next.
        std::filesystem::remove_all(dir.host("src"));
        std::filesystem::remove_all(dir.host("dst"));
        writeSources();
        dir.makeFolder("dst");
        writeTask(c.mode, c.password);
        // The run writes through the test folder's own file system, while the check below only
        // gets a read-only host file system.
        runSilently(dir.fs(), clock, programFolder(), taskFile());
        // Rewriting the task after the run leaves a result made with the old password. Every entry
        // then fails to read back and is reported damaged.
        if (!c.taskPassword.empty()) writeTask(c.mode, c.taskPassword);

        DriveMap drives;
        const auto readOnly = makeHostFileSystem(drives, HostAccess::ReadOnly);
        std::optional<test::CoarseTimes> coarse;
        // Only the target's times are made coarse, which stands in for a volume with a 2 s step.
        // For example kT + 1 reads as equal and kT + 3 does not.
        if (c.coarse) coarse.emplace(*readOnly, dir.win("dst"));
        const IFileSystem& fs = coarse ? static_cast<const IFileSystem&>(*coarse) : *readOnly;

        // This first check only locates the newest result, so the change can be made to that very
        // file. Its counts are overwritten below.
        ResultCheck check = checkResult(fs, clock, RegionalFormats(), programFolder(), taskFile(), std::nullopt);
        ASSERT_TRUE(check.loaded);
        ASSERT_FALSE(check.result.empty()) << check.noResult;
        // A case without a change checks the untouched result, which must match in full.
        if (c.change) c.change(hostOf(check.result));

        // The snapshot is taken after the change, so the comparison sees only what the second
        // check did.
        const auto before = test::treeSnapshot(dir.host().string());
        check = checkResult(fs, clock, RegionalFormats(), programFolder(), taskFile(), std::nullopt);
        // Nothing was written, made or touched anywhere.
        EXPECT_EQ(test::treeSnapshot(dir.host().string()), before);

        EXPECT_EQ(check.checked, c.checked);
        EXPECT_EQ(check.equal, c.equal);
        EXPECT_EQ(check.matches(), c.differences.empty());
        // In any order: the walks take the directory's order.
        ASSERT_EQ(check.differences.size(), c.differences.size());
        // A matched difference is erased from the copy, so two expected entries can never be
        // satisfied by the same reported one.
        std::vector<ResultDifference> left = check.differences;
        for (const Expected& expected : c.differences) {
            const auto found = std::find_if(left.begin(), left.end(), [&](const ResultDifference& d) {
                // A difference found only in the result has no source path, so its result path is
                // compared instead.
                const std::string& path = d.source.empty() ? d.result : d.source;
                // Every reported difference must also explain itself in a non-empty detail.
                return d.kind == expected.kind && path.ends_with(expected.path) && !d.detail.empty();
            });
            EXPECT_NE(found, left.end()) << differenceWord(expected.kind) << " " << expected.path;
            if (found != left.end()) left.erase(found);
        }
    }
}

// For both backup modes, two runs are made a day apart, and only the later one holds later.txt, so
// checking the older result would not match.
TEST_F(ResultCheckTest, TheNewestResultOfTheTasksNamesIsChecked)
{
    for (const char mode : {'1', '2'}) {
        SCOPED_TRACE(mode);
        std::filesystem::remove_all(dir.host("src"));
        std::filesystem::remove_all(dir.host("dst"));
        writeSources();
        dir.makeFolder("dst");
        writeTask(mode);
        // A run a day later, after another file came: the earlier result lacks it. Things
        // whose names only look dated do not count.
        FakeClock earlier{encodeDateTime(2024, 3, 4, 14, 7, 9)};
        // The earlier run uses its own clock, which gives its result a different dated name from
        // the later run.
        runSilently(dir.fs(), earlier, programFolder(), taskFile());
        dir.put("src/later.txt", "later", kT);
        runSilently(dir.fs(), clock, programFolder(), taskFile());
        // A folder with extra text after a dated-looking name and a zip named for another task are
        // both decoys. Picking either one would break the ends_with check below.
        dir.makeFolder("dst/Docs~12-31-2099~23-59-extra");
        dir.put("dst/Other~12-31-2099~23-59.zip", "not ours", kT);

        DriveMap drives;
        const auto fs = makeHostFileSystem(drives, HostAccess::ReadOnly);
        const ResultCheck check =
            checkResult(*fs, clock, RegionalFormats(), programFolder(), taskFile(), std::nullopt);
        EXPECT_TRUE(check.matches()) << (check.differences.empty() ? "" : check.differences[0].detail);
        EXPECT_TRUE(
            check.result.ends_with(TSync::DatedName("Docs", 0, clock.now()) + (mode == '2' ? ".zip" : "")))
            << check.result;
        // The count is the three sources plus later.txt.
        EXPECT_EQ(check.checked, 4u);
    }
}

// With no runs made there is no result. For Sync the target folder is removed, while for the
// backup modes an empty target holds no dated result.
TEST_F(ResultCheckTest, NoResultOrNoTaskIsNoMatch)
{
    dir.makeFolder("src");
    dir.makeFolder("dst");
    DriveMap drives;
    const auto fs = makeHostFileSystem(drives, HostAccess::ReadOnly);
    for (const char mode : {'0', '1', '2'}) {
        SCOPED_TRACE(mode);
        writeTask(mode);
        if (mode == '0') std::filesystem::remove_all(dir.host("dst"));
        const ResultCheck check =
            checkResult(*fs, clock, RegionalFormats(), programFolder(), taskFile(), std::nullopt);
        EXPECT_TRUE(check.loaded);
        EXPECT_TRUE(check.result.empty());
        EXPECT_FALSE(check.noResult.empty());
        EXPECT_FALSE(check.matches());
        // The target is re-created after the Sync pass, so the next mode has an empty target
        // again.
        dir.makeFolder("dst");
    }
    // A task file that does not exist cannot be loaded, and that never counts as a match.
    const ResultCheck none =
        checkResult(*fs, clock, RegionalFormats(), programFolder(), dir.win("prog/Task/None.tsk"), std::nullopt);
    EXPECT_FALSE(none.loaded);
    EXPECT_FALSE(none.matches());
}

// Each name is made and read back for every format, every time and both task names. The second
// task name itself looks dated, so parsing must anchor on the whole task prefix.
TEST(DatedNames, EveryPatternReadsBackToTheMinuteItWasMadeAt)
{
    const TDateTime times[] = {encodeDateTime(2010, 3, 5, 9, 5, 0), encodeDateTime(2024, 12, 31, 23, 59, 0),
                               encodeDateTime(2001, 1, 1, 0, 0, 0)};
    for (const int format : {0, 1, 2, 3, 7}) {
        for (const TDateTime when : times) {
            for (const std::string& task : {std::string("Docs"), std::string("a~1-2-3~4-5")}) {
                const std::string name = TSync::DatedName(task, format, when);
                SCOPED_TRACE(name);
                const std::optional<TDateTime> back = TSync::DatedNameTime(task, format, name);
                ASSERT_TRUE(back.has_value());
                EXPECT_NEAR(*back, when, 1e-9);
                // Another task's name, or any extra text after the name, must not read back at
                // all.
                EXPECT_FALSE(TSync::DatedNameTime("Other", format, name));
                EXPECT_FALSE(TSync::DatedNameTime(task, format, name + "x"));
            }
        }
    }
    // In order: month 13, the 30th of February, hour 24, minute 60, fields without the space
    // padding that format 0 writes, no time, and nothing after the tilde.
    for (const char* text : {"Docs~13- 5-2010~14- 7", "Docs~ 2-30-2010~14- 7", "Docs~ 3- 5-2010~24- 7",
                             "Docs~ 3- 5-2010~14-60", "Docs~3-5-2010~14-7", "Docs~ 3- 5-2010", "Docs~"}) {
        EXPECT_FALSE(TSync::DatedNameTime("Docs", 0, text)) << text;
    }
}

}  // namespace
}  // namespace vantle
