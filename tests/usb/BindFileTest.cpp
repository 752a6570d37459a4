/*
 * Exercises the bind step, which writes a bind file on the single plugged-in USB stick and builds
 * the task's identity from that file. Each test mounts a real temporary folder as D: through the
 * fake USB source and the drive map. File writes go through a stamping file system that can be fed
 * creation times. Each test then checks BindDevice's result together with the identity, the
 * PendingBindFile, the files left on the stick and the messages shown. The identity is 40
 * characters: a 16-character digest of the bind file's creation time, an 8-character separator and
 * a 16-character digest of the device text.
 */
#include "platform/Digest.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/fakes/Fakes.h"
#include "tests/platform/TestFolder.h"
#include "tests/usb/UsbTestSupport.h"
#include "usb/BindFile.h"
#include "usb/UsbIdentity.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>

namespace vantle {
namespace {

using test::kStickA;
using test::kStickB;

/// One stick plugged in: a real temporary folder mounted as D:.
class BindFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops at once if the temporary folder could not be made, since every later step mounts
        // it as the stick.
        ASSERT_TRUE(m_stick.valid());
        // The fake source reports the folder as the only volume, with kStickA as its device text,
        // and the drive map then gives it the first letter, D:, which the next assertion pins.
        m_usb.setVolumes({{m_stick.host(), kStickA}});
        m_drives.update(m_usb.volumes());
        ASSERT_EQ(m_drives.mountPoint('D'), m_stick.host());
    }

    // Binds against the drive taken from target, so the default "D:\Backup" binds on D: and a path
    // on an unmapped letter fails.
    bool bind(PendingBindFile& pending, std::string& identity, const std::string& target = "D:\\Backup")
    {
        return BindDevice(m_services, DriveOfPath(target), pending, identity);
    }

    // Looks at the folder on the host directly, so it sees what was really written whatever the
    // file system fakes report.
    bool onStick(const std::string& name) const { return std::filesystem::exists(m_stick.host(name)); }

    test::TestFolder m_stick;
    DriveMap m_drives;
    // m_host must be declared before m_fs, since members are built in declaration order and m_fs
    // wraps *m_host.
    std::unique_ptr<IFileSystem> m_host = makeHostFileSystem(m_drives);
    test::StampedFileSystem m_fs{*m_host, m_drives};
    FakeUsbSource m_usb;
    ScriptedMessageBox m_messages;
    // Seed 7 is repeated in TheFileOnTheStickHoldsTheContentUnchanged to draw the same content
    // again.
    Random m_random{7};
    // Declared last because it refers to the four members above it.
    BindServices m_services{m_fs, m_usb, m_messages, m_random};
};

TEST_F(BindFileTest, ThreeEditsLeaveThreeBindFilesAndIdentitiesOfTheirOwn)
{
    std::vector<std::string> identities;
    for (int edit = 0; edit < 3; ++edit) {
        // A fresh PendingBindFile each round counts as a new edit, so the next free name, bind0 to
        // bind2, is taken instead of rewriting the earlier file.
        PendingBindFile pending;
        std::string identity = "usb";
        ASSERT_TRUE(bind(pending, identity));
        const std::string path = "D:\\bind" + std::to_string(edit) + ".bid";
        EXPECT_EQ(pending.path(), path);
        // 16 + 8 + 16 = 40: the creation-time digest, the separator and the device digest, checked
        // part by part below.
        ASSERT_EQ(identity.size(), 40u);
        EXPECT_EQ(identity.substr(0, 16), DigestText(CreationTimeText(m_fs, path)));
        EXPECT_EQ(identity.substr(16, 8), kIdentitySeparator);
        EXPECT_EQ(identity.substr(24), DigestText(kStickA));
        identities.push_back(identity);
    }
    EXPECT_TRUE(onStick("bind0.bid"));
    EXPECT_TRUE(onStick("bind1.bid"));
    EXPECT_TRUE(onStick("bind2.bid"));
    // The identities differ only through their creation-time part, because the device part is the
    // digest of kStickA every time.
    EXPECT_NE(identities[0], identities[1]);
    EXPECT_NE(identities[1], identities[2]);
    EXPECT_EQ(m_messages.texts(), (std::vector<std::string>{"Build D:\\bind0.bid\nOperation success!",
                                                            "Build D:\\bind1.bid\nOperation success!",
                                                            "Build D:\\bind2.bid\nOperation success!"}));
    // A successful bind is reported as an information message, not a warning.
    EXPECT_EQ(m_messages.shown()[0].kind, MsgKind::Information);
}

TEST_F(BindFileTest, RebindInOneEditRewritesTheSameFile)
{
    PendingBindFile pending;
    std::string identity = "usb";
    ASSERT_TRUE(bind(pending, identity));
    const std::string first = identity;
    // Handing the same pending file in again rewrites its path rather than picking bind1.bid.
    ASSERT_TRUE(bind(pending, identity));
    EXPECT_EQ(pending.path(), "D:\\bind0.bid");
    EXPECT_TRUE(onStick("bind0.bid"));
    EXPECT_FALSE(onStick("bind1.bid"));
    // The new file has a new creation time, so a new bind-file digest; the device part stays.
    EXPECT_NE(identity.substr(0, 16), first.substr(0, 16));
    EXPECT_EQ(identity.substr(16), first.substr(16));
    EXPECT_EQ(identity.substr(0, 16), DigestText(CreationTimeText(m_fs, "D:\\bind0.bid")));

    // A bind dialog opened again in the same edit shares the pending file too; Cancel deletes it.
    pending.discard(m_fs);
    EXPECT_FALSE(onStick("bind0.bid"));
    EXPECT_FALSE(pending.has());
}

TEST_F(BindFileTest, TheFileNameSkipsNamesInUse)
{
    // A plain file and a directory both count as names in use, and the existing bind0.bid keeps
    // its contents.
    test::writeHostFile(m_stick.host("bind0.bid"), "x");
    std::filesystem::create_directory(m_stick.host("bind1.bid"));
    PendingBindFile pending;
    std::string identity;
    ASSERT_TRUE(bind(pending, identity));
    EXPECT_EQ(pending.path(), "D:\\bind2.bid");
    EXPECT_EQ(test::readHostFile(m_stick.host("bind0.bid")), "x");
}

TEST_F(BindFileTest, ADigestCutShortByAZeroByteIsWrittenAgain)
{
    // Creation times whose digest text holds a zero byte among its first 14 digest bytes.
    std::vector<FileTime> cut;
    // Steps creation times 1'000'000'000 apart until two of them give a digest text shorter than
    // 16 characters.
    for (FileTime t = 1'300'000'000'000'000'000; cut.size() < 2; t += 1'000'000'000) {
        if (DigestText(FileTimeText(t)).size() < 16) cut.push_back(t);
    }
    // Both short-digest times are handed out first, so the first write and its retry both land on
    // cut digests.
    m_fs.queuedStamps = {cut[0], cut[1]};
    PendingBindFile pending;
    std::string identity;
    ASSERT_TRUE(bind(pending, identity));
    EXPECT_TRUE(m_fs.queuedStamps.empty());  // both were used and replaced
    ASSERT_EQ(identity.size(), 40u);
    EXPECT_EQ(identity.substr(24), DigestText(kStickA));
    // The file that is finally kept has a creation time other than the second cut one, so a
    // further write replaced it.
    EXPECT_NE(CreationTimeText(m_fs, pending.path()), FileTimeText(cut[1]));
    // Only the single success message is shown; the retries add none.
    EXPECT_EQ(m_messages.texts().size(), 1u);
}

TEST_F(BindFileTest, ADigestThatStaysCutShortFailsWithTheWriteError)
{
    // Every try gets a creation time whose digest is cut short: after the last one the bind
    // fails instead of binding to a digest that no bind file scan could match.
    std::deque<FileTime> cut;
    for (FileTime t = 1'300'000'000'000'000'000; cut.size() < 10'000; t += 1'000'000'000) {
        if (DigestText(FileTimeText(t)).size() < 16) cut.push_back(t);
    }
    m_fs.queuedStamps = cut;
    PendingBindFile pending;
    std::string identity = "usb";
    EXPECT_FALSE(bind(pending, identity));
    // A failed bind leaves the caller's identity exactly as passed in.
    EXPECT_EQ(identity, "usb");
    EXPECT_EQ(m_messages.texts(), std::vector<std::string>{"Write to bind files error!"});
}

TEST_F(BindFileTest, TheContentIsDigitsWithOnePointOneNearTwoHundredCharacters)
{
    for (std::uint32_t seed : {1u, 2u, 3u, 99u, 12345u}) {
        Random random(seed);
        const std::string content = BindFileContent(random);
        // For every seed the content is 1021 to 1025 characters long.
        EXPECT_GT(content.size(), 1020u) << seed;
        EXPECT_LE(content.size(), 1025u) << seed;
        // Every "1.1" follows a number that left the text 201 to 209 characters long.
        std::string digits;
        int points = 0;
        for (std::size_t i = 0; i < content.size(); ++i) {
            // A "1.1" counts as a point only where its second character is '.', after which i
            // skips past it; every other character is collected and must be a digit.
            if (content.compare(i, 3, "1.1") == 0 && i + 1 < content.size() && content[i + 1] == '.') {
                EXPECT_GT(i, 200u) << seed;
                EXPECT_LT(i, 210u) << seed;
                ++points;
                i += 2;
            } else {
                digits += content[i];
            }
        }
        EXPECT_GE(points, 1) << seed;
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << seed;
    }
}

TEST_F(BindFileTest, TheFileOnTheStickHoldsTheContentUnchanged)
{
    PendingBindFile pending;
    std::string identity;
    ASSERT_TRUE(bind(pending, identity));
    // Same seed as m_random, so the same content is drawn as the bind wrote.
    Random again(7);
    EXPECT_EQ(test::readHostFile(m_stick.host("bind0.bid")), BindFileContent(again));
}

TEST_F(BindFileTest, FailuresLeaveTheIdentityAlone)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string target;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no device", [this] { m_usb.setVolumes({}); }, "D:\\Backup", "System can't find USB storage!"},
        {"two devices",
         [this] {
             m_usb.setVolumes({{m_stick.host(), kStickA}, {"/media/x/OTHER", kStickB}});
         },
         "D:\\Backup", "Find more than one USB storage in the system!"},
        {"no such drive", [] {}, "Q:\\Backup", "Build up bind files error! \nPlease check your USB storage!"},
        {"no drive", [] {}, "Backup", "Build up bind files error! \nPlease check your USB storage!"},
        {"write fails", [this] { m_fs.failWrites = true; }, "D:\\Backup", "Write to bind files error!"},
    };
    for (const auto& c : cases) {
        // SetUp runs again for each case to remount D: with one stick after an earlier case
        // changed the volumes, and failWrites is cleared since the write case sets it.
        BindFileTest::SetUp();
        m_fs.failWrites = false;
        // A fresh message box per case, so texts() holds only that case's message.
        ScriptedMessageBox messages;
        BindServices services{m_fs, m_usb, messages, m_random};
        // arrange runs after SetUp so its changes to the volumes or writes are not undone.
        c.arrange();
        PendingBindFile pending;
        std::string identity = "usb";
        EXPECT_FALSE(BindDevice(services, DriveOfPath(c.target), pending, identity)) << c.name;
        EXPECT_EQ(identity, "usb") << c.name;
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_FALSE(onStick("bind0.bid")) << c.name;
    }
}

TEST_F(BindFileTest, AListWithOnlyTheCountersBindsAnEmptyDeviceText)
{
    test::ScriptedUsbSource counters;
    // The list has counter values but no device entries; the bind still succeeds and the device
    // part is the digest of an empty text.
    counters.setList(0, {});
    BindServices services{m_fs, counters, m_messages, m_random};
    PendingBindFile pending;
    std::string identity;
    // The drive is passed as "D:" directly rather than through DriveOfPath.
    ASSERT_TRUE(BindDevice(services, "D:", pending, identity));
    EXPECT_EQ(DevicePartOf(identity), DigestText(""));
}

TEST(DriveOfPath, KeepsTheDriveOrTheShare)
{
    struct Case {
        const char* path;
        const char* drive;
    };
    // A drive must start with a letter, so "1:\x" yields none; a UNC path needs both server and
    // share, so "\\server" alone yields an empty drive.
    const Case cases[] = {
        {"E:\\Backup", "E:"},
        {"e:\\", "e:"},
        {"E:", "E:"},
        {"\\\\server\\share\\Backup", "\\\\server\\share"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\server", ""},
        {"Backup", ""},
        {"", ""},
        {"1:\\x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DriveOfPath(c.path), c.drive) << c.path;
}

}  // namespace
}  // namespace vantle
