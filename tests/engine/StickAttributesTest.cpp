// The hidden and system attributes of a volume that keeps them (NTFS, and FAT and exFAT through
// the kernel's drivers): Sync and Backup copy hidden files and everything in hidden folders, a
// Zip Backup leaves out the hidden and system files themselves. Needs root; a kind that cannot be
// mounted here is skipped.

#include "EngineTestSupport.h"
#include "HostRunSupport.h"
#include "tests/support/VolumeAttributes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace vantle {
namespace {

using namespace test;

class StickAttributesTest : public ::testing::TestWithParam<StickKind> {
protected:
    void SetUp() override
    {
        m_dir.makeFolder("prog/Task");
        m_dir.makeFolder("prog/Log");
    }

    /// Runs the task `name` of `mode` from the source on the stick to `target` below the folder.
    RunOutcome run(const std::string& name, char mode, const std::string& target)
    {
        m_dir.makeFolder(target);
        const std::string taskFile = m_dir.win("prog/Task/" + name + ".tsk");
        writePlainTask(m_dir.fs(), taskFile, mode, rootWindowsPath(m_volume.host("src")), m_dir.win(target));
        return runSilently(m_dir.fs(), m_clock, m_dir.win("prog") + "\\", taskFile);
    }

    StickVolume m_volume{GetParam()};
    TempFolder m_dir;
    FakeClock m_clock{encodeDate(2010, 3, 5) + encodeTime(14, 7, 9)};
};

TEST_P(StickAttributesTest, HiddenEntriesAreCopiedButHiddenAndSystemFilesNotPacked)
{
    VANTLE_REQUIRE_STICK(m_volume);
    const std::string source = m_volume.host("src");
    for (const std::string name : {"plain.txt", ".env", "hidden.txt", "system.txt", "hdir/inside.txt",
                                   "hdir/sdir/deeper.txt", "hdir/sdir/hidden too"})
        writeHostFile(source + "/" + name, "bytes of " + name);
    if (!addVolumeAttributes(GetParam(), source + "/hidden.txt", 2))
        GTEST_SKIP() << GetParam().name << ": the driver lets no program set the attributes";
    const std::map<std::string, std::uint32_t> marks = {
        {"system.txt", 4}, {"hdir", 2}, {"hdir/sdir", 2 | 4}, {"hdir/sdir/hidden too", 2}};
    for (const auto& [name, bits] : marks)
        ASSERT_TRUE(addVolumeAttributes(GetParam(), source + "/" + name, bits)) << name;

    // Sync and Backup copy everything, hidden folders and files too.
    RunOutcome outcome = run("Sync", '0', "sync");
    EXPECT_EQ(outcome.copied, 7);
    EXPECT_EQ(outcome.failed, 0);
    expectSameFiles(source, m_dir.host("sync").string());
    outcome = run("Backup", '1', "backup");
    EXPECT_EQ(outcome.copied, 7);
    EXPECT_EQ(outcome.failed, 0);
    expectSameFiles(source, m_dir.host("backup/Backup~ 3- 5-2010~14- 7").string());

    // A Zip Backup leaves out the hidden and system files, not what lies in hidden folders.
    run("Zip", '2', "zip");
    const std::string archive = m_dir.host("zip/Zip~ 3- 5-2010~14- 7.zip").string();
    const CommandResult tested = runCommand({"unzip", "-tq", archive});
    EXPECT_EQ(tested.code, 0) << tested.output;
    const CommandResult listing = runCommand({"unzip", "-Z1", archive});
    ASSERT_EQ(listing.code, 0) << listing.output;
    std::set<std::string> names;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) names.insert(line);
    std::set<std::string> expected;
    for (const std::string name : {"plain.txt", ".env", "hdir/inside.txt", "hdir/sdir/deeper.txt"})
        expected.insert(source.substr(1) + "/" + name);
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StickAttributesTest, ::testing::ValuesIn(attributeKeepingKinds()),
                         stickKindName);

}  // namespace
}  // namespace vantle
