/*
 * Tests DriveMap, which translates between Windows paths and host paths. Drive C: stands for the
 * root file system, and volumes given to update() get letters from D: on, each keyed by its mount
 * point. The tests show that toHost and toWindows return an empty optional for paths the mapping
 * cannot express. They also show that a backslash inside a host name travels through the Windows
 * view as one three-byte sequence, that a volume keeps its letter across updates, and that the
 * longest matching mount point picks the drive.
 */
#include "platform/DriveMap.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(DriveMap, SystemDriveIsTheRootFileSystem)
{
    DriveMap map;
    EXPECT_EQ(map.toHost("C:\\home\\alice\\Docs"), "/home/alice/Docs");
    EXPECT_EQ(map.toHost("c:\\tmp"), "/tmp");
    EXPECT_EQ(map.toHost("C:\\"), "/");
    // A bare "C:" maps to the root, while the drive-relative "C:x" is rejected in the next test.
    EXPECT_EQ(map.toHost("C:"), "/");
    EXPECT_EQ(map.toWindows("/home/alice/Docs"), "C:\\home\\alice\\Docs");
    EXPECT_EQ(map.toWindows("/opt/vantle/"), "C:\\opt\\vantle\\");
    EXPECT_EQ(map.toWindows("/"), "C:\\");
    // Bit n stands for letter 'A' + n, so with no volume mapped only bit 2 (C:) is set.
    EXPECT_EQ(map.logicalDrives(), 1u << 2);
    EXPECT_EQ(map.driveType('C'), DriveType::Fixed);
    // A letter no volume holds reports NoRootDir.
    EXPECT_EQ(map.driveType('D'), DriveType::NoRootDir);
}

TEST(DriveMap, RejectsWhatTheWindowsViewCannotShow)
{
    DriveMap map;
    // In order: empty, a bare letter, a relative path, a UNC share, a drive no volume holds,
    // drive-relative, and a digit used as a letter.
    for (const char* path : {"", "C", "relative\\x", "\\\\srv\\share\\a", "D:\\x", "C:x", "1:\\x"})
        EXPECT_FALSE(map.toHost(path).has_value()) << path;
    for (const char* path : {"", "relative/x"})
        EXPECT_FALSE(map.toWindows(path).has_value()) << path;
}

TEST(DriveMap, BackslashesOfHostNamesBecomeTheirStandInAndBack)
{
    DriveMap map;
    // The mount point itself contains a backslash, which the last case below relies on.
    map.update({{"/media/alice/ST\\ICK", "dev1"}});
    const std::string u = "\xEF\x81\x9C";  // U+F05C
    struct Case {
        std::string host;
        std::string windows;
    };
    const Case cases[] = {
        {"/tmp/back\\slash.txt", "C:\\tmp\\back" + u + "slash.txt"},
        {"/tmp/\\lead/trail\\", "C:\\tmp\\" + u + "lead\\trail" + u},
        {"/tmp/\\\\/x", "C:\\tmp\\" + u + u + "\\x"},
        {"/tmp/caf\xC3\xA9\\\xFF", "C:\\tmp\\caf\xC3\xA9" + u + "\xFF"},
        // A mount point holding a backslash is matched as it is; names below it are mapped.
        {"/media/alice/ST\\ICK/a\\b", "D:\\a" + u + "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.toWindows(c.host), c.windows) << c.host;
        EXPECT_EQ(map.toHost(c.windows), c.host) << c.host;
    }
    EXPECT_EQ(windowsName("a\\b"), "a" + u + "b");
    EXPECT_EQ(windowsName("plain"), "plain");
    // Only the whole three-byte sequence stands for a backslash.
    EXPECT_EQ(map.toHost("C:\\x\xEF\x81y\x9C"), "/x\xEF\x81y\x9C");
}

TEST(DriveMap, UsbVolumesGetLettersFromD)
{
    DriveMap map;
    map.update({{"/media/alice/STICK", "dev1"}, {"/media/alice/OTHER", "dev2"}});
    EXPECT_EQ(map.toWindows("/media/alice/STICK/Backup"), "D:\\Backup");
    EXPECT_EQ(map.toWindows("/media/alice/STICK"), "D:\\");
    // STICKY only shares a string prefix with STICK, so no mount point matches and it stays under
    // C:.
    EXPECT_EQ(map.toWindows("/media/alice/STICKY/x"), "C:\\media\\alice\\STICKY\\x");
    EXPECT_EQ(map.toWindows("/media/alice/OTHER/a b"), "E:\\a b");
    EXPECT_EQ(map.toHost("D:\\Backup\\x.zip"), "/media/alice/STICK/Backup/x.zip");
    // Lower-case letters are accepted, and a drive root maps to its mount point with a trailing
    // slash.
    EXPECT_EQ(map.toHost("e:\\"), "/media/alice/OTHER/");
    // C:, D: and E: are bits 2, 3 and 4, i.e. 4 + 8 + 16 = 28.
    EXPECT_EQ(map.logicalDrives(), (1u << 2) | (1u << 3) | (1u << 4));
    EXPECT_EQ(map.driveType('D'), DriveType::Removable);

    // The first stick leaves: the second keeps E:, a new one takes the free D:.
    map.update({{"/media/alice/OTHER", "dev2"}, {"/media/alice/NEW", "dev3"}});
    EXPECT_EQ(map.toWindows("/media/alice/OTHER"), "E:\\");
    EXPECT_EQ(map.toWindows("/media/alice/NEW"), "D:\\");
    // Once STICK is gone, its paths no longer land on the letter it held.
    EXPECT_FALSE(map.toWindows("/media/alice/STICK/x") == std::optional<std::string>("D:\\x"));
}

TEST(DriveMap, MostSpecificVolumeWins)
{
    DriveMap map;
    map.update({{"/mnt", "outer"}, {"/mnt/inner", "inner"}});
    // /mnt/inner also lies under /mnt, yet resolves to its own letter. Letters follow the order
    // given, so /mnt got D: and /mnt/inner got E:.
    EXPECT_EQ(map.toWindows("/mnt/inner/f"), "E:\\f");
    EXPECT_EQ(map.toWindows("/mnt/f"), "D:\\f");
}

}  // namespace
}  // namespace vantle
