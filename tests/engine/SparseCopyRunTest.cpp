// Sync and Backup runs keep the holes of sparse files (disk images, virtual machines): the copy
// takes about as much room as its source and holds the same bytes.

#include "EngineTestSupport.h"
#include "HostRunSupport.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using namespace test;

TEST(SparseCopyRun, SyncAndBackupKeepTheHolesOfADiskImage)
{
    TempFolder dir;
    FakeClock clock(encodeDate(2010, 3, 5) + encodeTime(14, 7, 9));
    dir.makeFolder("prog/Task");
    dir.makeFolder("prog/Log");
    dir.makeFolder("src");
    dir.makeFolder("dst");
    dir.makeFolder("bak");
    // The image is 64 MiB.
    constexpr std::uint64_t kSize = std::uint64_t{64} << 20;
    const std::string image = dir.host("src/disk.img").string();
    ASSERT_TRUE(writeSparseHostFile(image, kSize,
                                    {{0, std::string(512, 'b')}, {(16 << 20) + 7, "partition"}, {kSize - 4096, std::string(4096, 'z')}}));
    dir.put("src/notes.txt", "the image of an old disk");
    const std::int64_t imageBytes = allocatedHostBytes(image);
    // If the folder's file system kept no holes, the size check below could prove nothing, so the
    // test stops here.
    ASSERT_LT(imageBytes, 1 << 20) << "the test folder's file system keeps no holes";

    struct Case {
        const char* task;
        char mode;
        const char* target;
    };
    const Case cases[] = {{"Sync", '0', "dst"}, {"Backup", '1', "bak"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        const std::string taskFile = dir.win(std::string("prog/Task/") + c.task + ".tsk");
        writePlainTask(dir.fs(), taskFile, c.mode, dir.win("src"), dir.win(c.target));
        const RunOutcome run = runSilently(dir.fs(), clock, dir.win("prog") + "\\", taskFile);
        // The two files are disk.img and notes.txt.
        EXPECT_EQ(run.copied, 2);
        EXPECT_EQ(run.failed, 0);
        const std::string copied = c.mode == '0' ? dir.host("dst").string()
                                                 : dir.host(std::string("bak/") + "Backup~ 3- 5-2010~14- 7").string();
        expectSameFiles(dir.host("src").string(), copied);
        // The copy may take at most 128 KiB more than the source image's own allocation.
        EXPECT_LE(allocatedHostBytes(copied + "/disk.img"), imageBytes + (128 << 10));
    }
}

}  // namespace
}  // namespace vantle
