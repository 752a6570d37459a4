// The host file system on sticks as Linux mounts them (FAT32, exFAT and NTFS through the FUSE
// drivers and the kernel's): time steps measured on the volume, copies onto the stick and back,
// the bind file's creation time. Needs root; a kind that cannot be mounted here is skipped.

#include "platform/HostPlatform.h"
#include "platform/linux/VolumeFactsCache.h"
#include "tests/platform/TestFolder.h"
#include "tests/support/StickVolume.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

namespace vantle {
namespace {

using namespace test;

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

FileTime hostWriteTime(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return static_cast<FileTime>(info.st_mtim.tv_sec) * kNsPerSecond + info.st_mtim.tv_nsec;
}

void setHostWriteTime(const std::string& path, FileTime time)
{
    const timespec t = {static_cast<time_t>(time / kNsPerSecond), static_cast<long>(time % kNsPerSecond)};
    const timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

mode_t processUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class StickVolumeTest : public ::testing::TestWithParam<StickKind> {
protected:
    std::string stick(const std::string& relative = {}) const
    {
        const std::string root = rootWindowsPath(m_volume.host());
        return relative.empty() ? root : root + "\\" + relative;
    }

    StickVolume m_volume{GetParam()};
    TestFolder m_local;
    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_fs = makeHostFileSystem(m_drives);
};

TEST_P(StickVolumeTest, TheTimeStepIsMeasuredOnTheVolumeAndTheProbeLeavesNothing)
{
    VANTLE_REQUIRE_STICK(m_volume);
    writeHostFile(m_volume.host("a.txt"), "a");
    FileStat info;
    ASSERT_TRUE(m_fs->stat(stick("a.txt"), info));
    EXPECT_EQ(info.timeStepNs, GetParam().timeStepNs);
    std::vector<SearchRec> found;
    FolderInfo folder;
    ASSERT_TRUE(m_fs->searchFolder(stick("*.*"), found, folder));
    EXPECT_EQ(folder.timeStepNs, GetParam().timeStepNs);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "a.txt");
    EXPECT_EQ(temporaryFilesBelow(m_volume.host()), std::set<std::string>{});

    // The local folder's volume keeps its own step: nanoseconds.
    writeHostFile(m_local.host("b.txt"), "b");
    ASSERT_TRUE(m_fs->stat(m_local.win("b.txt"), info));
    EXPECT_EQ(info.timeStepNs, 0);
    EXPECT_EQ(folderNames(m_local.host()), std::set<std::string>{"b.txt"});
}

TEST_P(StickVolumeTest, CopiesOntoTheStickAndBackKeepDataAndTimesAndGiveSensibleBits)
{
    VANTLE_REQUIRE_STICK(m_volume);
    const std::int64_t step = GetParam().timeStepNs;
    const FileTime sourceTime = 1'300'000'001 * kNsPerSecond + 987'654'321;
    const std::string data(200'000, 'x');
    writeHostFile(m_local.host("private.txt"), data);
    ::chmod(m_local.host("private.txt").c_str(), 0600);
    setHostWriteTime(m_local.host("private.txt"), sourceTime);

    // Onto the stick, new and over the copy made before: the permission bits that the driver
    // refuses fail nothing, and the time is the source's within the volume's step.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(m_fs->copyFile(m_local.win("private.txt"), stick("private.txt"), false));
        EXPECT_EQ(readHostFile(m_volume.host("private.txt")), data);
        const FileTime copied = hostWriteTime(m_volume.host("private.txt"));
        EXPECT_LT(std::abs(copied - sourceTime), std::max<std::int64_t>(step, 1)) << copied;
    }
    EXPECT_FALSE(m_fs->copyFile(m_local.win("private.txt"), stick("private.txt"), true));

    // Back from the stick: where the volume keeps no permission bits, its fixed bits (0777 or
    // 0700) mean nothing; a new file gets a new file's bits and a replaced one keeps its own.
    // Saved anew, as fusefat cannot shorten a file that is opened for writing.
    std::filesystem::remove(m_volume.host("private.txt"));
    writeHostFile(m_volume.host("private.txt"), "changed on the stick");
    ::chmod(m_volume.host("private.txt").c_str(), 0640);
    const bool keepsBits = hostMode(m_volume.host("private.txt")) == 0640;
    ASSERT_TRUE(m_fs->copyFile(stick("private.txt"), m_local.win("private.txt"), false));
    ASSERT_TRUE(m_fs->copyFile(stick("private.txt"), m_local.win("new.txt"), false));
    EXPECT_EQ(readHostFile(m_local.host("private.txt")), "changed on the stick");
    EXPECT_EQ(readHostFile(m_local.host("new.txt")), "changed on the stick");
    EXPECT_EQ(hostMode(m_local.host("private.txt")), keepsBits ? 0640u : 0600u);
    EXPECT_EQ(hostMode(m_local.host("new.txt")), keepsBits ? 0640u : (0666u & ~processUmask()));
    EXPECT_EQ(hostWriteTime(m_local.host("new.txt")), hostWriteTime(m_volume.host("private.txt")));

    EXPECT_EQ(temporaryFilesBelow(m_volume.host()), std::set<std::string>{});
    EXPECT_EQ(folderNames(m_local.host()), (std::set<std::string>{"private.txt", "new.txt"}));
}

TEST_P(StickVolumeTest, WholeFileWritesReplaceAndTheBindFilesCreationTimeSurvivesARemount)
{
    VANTLE_REQUIRE_STICK(m_volume);
    ASSERT_TRUE(m_fs->writeFile(stick("bind0.bid"), "first"));
    ASSERT_TRUE(m_fs->writeFile(stick("bind0.bid"), std::string(3000, 'n')));
    FileStat before;
    ASSERT_TRUE(m_fs->stat(stick("bind0.bid"), before));
    ASSERT_TRUE(m_volume.unmount());
    ASSERT_TRUE(m_volume.mount()) << m_volume.problem();
    EXPECT_EQ(readHostFile(m_volume.host("bind0.bid")), std::string(3000, 'n'));
    FileStat after;
    ASSERT_TRUE(m_fs->stat(stick("bind0.bid"), after));
    EXPECT_EQ(after.creationTime, before.creationTime);
    EXPECT_EQ(after.writeTime, before.writeTime);
    EXPECT_EQ(temporaryFilesBelow(m_volume.host()), std::set<std::string>{});
}

TEST_P(StickVolumeTest, TheReadOnlyViewMakesNoProbeAndNeverTakesTimesFinerThanTheVolumeKeeps)
{
    VANTLE_REQUIRE_STICK(m_volume);
    writeHostFile(m_volume.host("a.txt"), "a");
    const auto before = treeSnapshot(m_volume.host());
    DriveMap drives;
    const auto view = makeHostFileSystem(drives, HostAccess::ReadOnly);
    FileStat info;
    ASSERT_TRUE(view->stat(stick("a.txt"), info));
    std::vector<SearchRec> entries;
    FolderInfo folder;
    ASSERT_TRUE(view->searchFolder(stick("*.*"), entries, folder));
    EXPECT_EQ(treeSnapshot(m_volume.host()), before);
    // A check takes two times as equal within the step: one never finer than the volume's own
    // means it never calls a file changed that the volume could not store more exactly.
    EXPECT_GE(info.timeStepNs, GetParam().timeStepNs);
    EXPECT_EQ(folder.timeStepNs, info.timeStepNs);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StickVolumeTest, ::testing::ValuesIn(kStickKinds), stickKindName);

TEST(StickVolumeFacts, AnotherVolumeOnTheSameDeviceAndMountPointIsMeasuredAgain)
{
    // The device number and the mount point come round again; the step must not.
    StickVolume volume(kStickKinds[1]);
    VANTLE_REQUIRE_STICK(volume);
    DriveMap drives;
    const auto fs = makeHostFileSystem(drives);
    for (const StickKind& kind : {kStickKinds[1], kStickKinds[2], kStickKinds[0], kStickKinds[1]}) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(volume.reformat(kind)) << volume.problem();
        writeHostFile(volume.host("a.txt"), "a");
        FileStat info;
        ASSERT_TRUE(fs->stat(rootWindowsPath(volume.host("a.txt")), info));
        EXPECT_EQ(info.timeStepNs, kind.timeStepNs);
    }
}

TEST(VolumeFacts, TheStepComesFromTheProbeTimesWhateverTheRounding)
{
    const auto round = [](std::int64_t time, std::int64_t step, int how) {
        const std::int64_t down = time - time % step;
        if (how == 0 || down == time)
            return down;
        if (how == 1)
            return down + step;
        return time - down < step / 2 ? down : down + step;
    };
    const std::int64_t steps[] = {2 * kNsPerSecond, kNsPerSecond, 10'000'000, 1'000'000, 1'000, 100, 10};
    for (const std::int64_t step : steps) {
        for (int how = 0; how < 3; ++how) {
            SCOPED_TRACE(std::to_string(step) + " rounding " + std::to_string(how));
            const std::int64_t got[2] = {round(VolumeFactsCache::kProbeTimes[0], step, how),
                                         round(VolumeFactsCache::kProbeTimes[1], step, how)};
            const auto measured = timeStepFromProbe(VolumeFactsCache::kProbeTimes, got);
            ASSERT_TRUE(measured.has_value());
            // Rounding to the nearest step leaves at most half a step, which a step half as
            // large covers as well.
            if (how == 2 && step == 2 * kNsPerSecond)
                EXPECT_GE(*measured, kNsPerSecond);
            else
                EXPECT_EQ(*measured, step);
        }
    }
    EXPECT_EQ(timeStepFromProbe(VolumeFactsCache::kProbeTimes, VolumeFactsCache::kProbeTimes), 0);
    // A volume that keeps no time that it is given (every time reads back as the moment of writing).
    const std::int64_t now[2] = {1'700'000'000 * kNsPerSecond, 1'700'000'000 * kNsPerSecond};
    EXPECT_EQ(timeStepFromProbe(VolumeFactsCache::kProbeTimes, now), std::nullopt);
}

}  // namespace
}  // namespace vantle
