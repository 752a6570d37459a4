// Folders that a run makes keep the permission bits of the folders they mirror: a private
// folder stays private at the target, and a read-only folder is still filled.

#include "EngineTestSupport.h"
#include "HostRunSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vantle {
namespace {

using namespace test;

// Masks with 07777 so that only the permission, setuid, setgid and sticky bits are compared, not
// the file type: a folder whose st_mode is 040700 gives 0700. A failed stat gives 0, so a folder
// that was never made fails the checks below instead of ending the test.
mode_t modeOf(const std::string& hostPath)
{
    struct stat info {};
    return ::stat(hostPath.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(FolderModeRun, FoldersMadeByARunKeepTheirModelsBits)
{
    TempFolder dir;
    FakeClock clock(encodeDate(2010, 3, 5) + encodeTime(14, 7, 9));
    for (const char* folder : {"prog/Task", "prog/Log", "src", "dst", "bak"}) dir.makeFolder(folder);
    dir.put("src/private/secret.txt", "mine");
    dir.put("src/private/deeper/key.txt", "mine too");
    dir.put("src/shared/readme.txt", "for all");
    dir.put("src/readonly/fixed.txt", "kept");
    dir.put("dst/fromtarget/note.txt", "made at the target");
    const struct {
        const char* folder;
        mode_t mode;
    } modes[] = {{"src/private/deeper", 0700},
                 {"src/private", 0700},
                 {"src/shared", 0755},
                 {"src/readonly", 0555},
                 {"dst/fromtarget", 0750}};
    // The bits are set only after every file was put; a 0555 folder would refuse the write of
    // fixed.txt for an ordinary user.
    for (const auto& m : modes) ASSERT_EQ(::chmod(dir.host(m.folder).c_str(), m.mode), 0) << m.folder;

    struct Case {
        const char* task;
        char mode;
        const char* target;
    };
    // The Backup's dated folder comes from the task name and the clock's 14:07 on 5 March 2010,
    // and the clock is never advanced between cases. The Sync runs first, so the Backup's source
    // already holds fromtarget.
    const Case cases[] = {{"Sync", '0', "dst"}, {"Backup", '1', "bak/Backup~ 3- 5-2010~14- 7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        const std::string taskFile = dir.win(std::string("prog/Task/") + c.task + ".tsk");
        // The task's target is the plain root for both modes; the Backup makes its dated folder
        // below bak itself.
        writePlainTask(dir.fs(), taskFile, c.mode, dir.win("src"), dir.win(c.mode == '0' ? "dst" : "bak"));
        const RunOutcome run = runSilently(dir.fs(), clock, dir.win("prog") + "\\", taskFile);
        EXPECT_EQ(run.failed, 0);
        const std::string target = std::string(c.target) + "/";
        EXPECT_EQ(modeOf(dir.host(target + "private").string()), 0700u);
        EXPECT_EQ(modeOf(dir.host(target + "private/deeper").string()), 0700u);
        EXPECT_EQ(modeOf(dir.host(target + "shared").string()), 0755u);
        EXPECT_EQ(modeOf(dir.host(target + "readonly").string()), 0555u);
        // A read-only folder at the target must still receive its file.
        EXPECT_EQ(dir.bytes(target + "readonly/fixed.txt"), "kept");
        EXPECT_EQ(dir.bytes(target + "private/deeper/key.txt"), "mine too");
    }
    // The Sync made the target's folder in the source with the target folder's bits.
    EXPECT_EQ(modeOf(dir.host("src/fromtarget").string()), 0750u);
    EXPECT_EQ(dir.bytes("src/fromtarget/note.txt"), "made at the target");
}

}  // namespace
}  // namespace vantle
