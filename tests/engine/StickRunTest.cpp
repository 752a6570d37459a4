// Sync, Backup and Zip Backup runs onto sticks as Linux mounts them: FAT32, exFAT and NTFS volume
// images through the FUSE drivers and the kernel's. A Sync copies everything once and nothing on
// the next runs, Backup and Zip Backup land whole, a change made on the stick comes back, and no
// temporary file stays behind. Needs root; a kind that cannot be mounted here is skipped.

#include "EngineTestSupport.h"
#include "HostRunSupport.h"
#include "tests/support/StickVolume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>

namespace vantle {
namespace {

using namespace test;

constexpr long long kOld = 1'000'000'001;  // an odd second in 2001
constexpr int kSourceFiles = 42;

/// The one entry of a host folder (a dated Backup folder or archive), empty when there are more.
std::string onlyEntry(const std::string& folder)
{
    const std::set<std::string> names = folderNames(folder);
    return names.size() == 1 ? folder + "/" + *names.begin() : std::string();
}

class StickRunTest : public ::testing::TestWithParam<StickKind> {
protected:
    void SetUp() override
    {
        m_dir.makeFolder("prog/Task");
        m_dir.makeFolder("prog/Log");
        m_dir.makeFolder("src");
    }

    /// 42 files in three folders, times at odd seconds with nanoseconds (which no stick keeps):
    /// empty, small and larger files, names with blanks, and a sparse disk image.
    void makeSource() const
    {
        const char* folders[] = {"", "sub/", "sub/deep folder/"};
        for (int i = 0; i < kSourceFiles - 2; ++i) {
            const std::string name = std::string(folders[i % 3]) + (i % 5 == 0 ? "file with blanks " : "f") +
                                     std::to_string(i) + ".txt";
            m_dir.put("src/" + name, std::string(static_cast<std::size_t>(i) * 997, static_cast<char>('a' + i % 26)));
            m_dir.setTime("src/" + name, kOld + 2 * i, (i * 7'654'321LL) % 1'000'000'000);
        }
        m_dir.put("src/sub/big.bin", std::string(300 << 10, 'B'), kOld);
        ASSERT_TRUE(writeSparseHostFile(m_dir.host("src/disk.img").string(), 1 << 20,
                                        {{0, "boot"}, {700 << 10, std::string(5000, 'd')}}));
        m_dir.setTime("src/disk.img", kOld, 123'456'789);
    }

    /// Writes the task `name` of `mode` from the source to `target` on the stick; its path.
    std::string task(const std::string& name, char mode, const std::string& target)
    {
        std::filesystem::create_directory(m_volume.host(target));
        const std::string taskFile = m_dir.win("prog/Task/" + name + ".tsk");
        writePlainTask(m_dir.fs(), taskFile, mode, m_dir.win("src"), rootWindowsPath(m_volume.host(target)));
        return taskFile;
    }

    RunOutcome run(const std::string& taskFile) { return run(m_dir.fs(), taskFile); }
    RunOutcome run(IFileSystem& fs, const std::string& taskFile)
    {
        return runSilently(fs, m_clock, m_dir.win("prog") + "\\", taskFile);
    }

    /// Replaces a file with new bytes, written now (a new file: fusefat cannot shorten one).
    static void rewrite(const std::string& hostPath, const std::string& bytes)
    {
        std::filesystem::remove(hostPath);
        writeHostFile(hostPath, bytes);
    }

    StickVolume m_volume{GetParam()};
    TempFolder m_dir;
    FakeClock m_clock{encodeDate(2010, 3, 5) + encodeTime(14, 7, 9)};
};

TEST_P(StickRunTest, SyncCopiesOnceBackupAndZipBackupLandWholeAndChangesGoBothWays)
{
    VANTLE_REQUIRE_STICK(m_volume);
    makeSource();
    const std::string source = m_dir.host("src").string();

    // Sync three times: everything once, nothing after, also in a new process's file system.
    const std::string sync = task("Sync", '0', "Sync");
    RunOutcome outcome = run(sync);
    EXPECT_EQ(outcome.copied, kSourceFiles);
    EXPECT_EQ(outcome.failed, 0);
    expectSameFiles(source, m_volume.host("Sync"));
    outcome = run(sync);
    EXPECT_EQ(outcome.copied, 0) << "second run";
    EXPECT_EQ(outcome.failed, 0);
    {
        DriveMap drives;
        const auto fresh = makeHostFileSystem(drives);
        outcome = run(*fresh, sync);
        EXPECT_EQ(outcome.copied, 0) << "third run";
        EXPECT_EQ(outcome.failed, 0);
    }

    // Backup and Zip Backup land whole.
    outcome = run(task("Backup", '1', "Backups"));
    EXPECT_EQ(outcome.copied, kSourceFiles);
    EXPECT_EQ(outcome.failed, 0);
    const std::string dated = onlyEntry(m_volume.host("Backups"));
    ASSERT_FALSE(dated.empty());
    expectSameFiles(source, dated);

    outcome = run(task("Zip", '2', "Archives"));
    EXPECT_EQ(outcome.failed, 0);
    const std::string archive = onlyEntry(m_volume.host("Archives"));
    ASSERT_EQ(archive.substr(archive.size() - 4), ".zip") << archive;
    const std::string unpacked = m_dir.host("unpacked").string();
    const CommandResult unzip = runCommand({"unzip", "-q", archive, "-d", unpacked});
    ASSERT_EQ(unzip.code, 0) << unzip.output;
    expectSameFiles(source, unpacked + source);  // the entries keep the path without its drive

    // A file changed and one made on the stick come back, once.
    rewrite(m_volume.host("Sync/sub/f1.txt"), "changed on the stick");
    writeHostFile(m_volume.host("Sync/from the stick.txt"), "made on the stick");
    outcome = run(sync);
    EXPECT_EQ(outcome.copied, 2);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(readHostFile(source + "/sub/f1.txt"), "changed on the stick");
    EXPECT_EQ(readHostFile(source + "/from the stick.txt"), "made on the stick");
    EXPECT_EQ(run(sync).copied, 0) << "after the changes came back";

    // A file changed at the source replaces its copy on the stick, once.
    rewrite(source + "/sub/deep folder/f2.txt", "changed at the source");
    outcome = run(sync);
    EXPECT_EQ(outcome.copied, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(readHostFile(m_volume.host("Sync/sub/deep folder/f2.txt")), "changed at the source");
    EXPECT_EQ(run(sync).copied, 0) << "after the change went out";
    expectSameFiles(source, m_volume.host("Sync"));

    EXPECT_EQ(temporaryFilesBelow(m_volume.host()), std::set<std::string>{});
    EXPECT_EQ(temporaryFilesBelow(m_dir.host().string()), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Kinds, StickRunTest, ::testing::ValuesIn(kStickKinds), stickKindName);

}  // namespace
}  // namespace vantle
