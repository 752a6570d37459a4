/*
 * Tests UsbDevices, which keeps a snapshot of the USB storage list and a list of known devices,
 * each paired with a mask of drive letters, and starts task runs on the drive of a matching
 * device. RefreshTest scripts the device list and pins the drive set by hand, then checks how each
 * RefreshUsbDevices call enters or forgets devices from the change in list and letters.
 * BoundStickTest mounts real temporary folders through a drive map and binds a stick with
 * BindDevice. It then checks which drive ManualUsbRun, StartOnBoundDrive, startOnMatchingDevice
 * and DeviceChanged pick. Runs are recorded by a RecordingRunStarter and messages by a scripted
 * message box.
 */
#include "platform/Digest.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/fakes/Fakes.h"
#include "tests/platform/TestFolder.h"
#include "tests/usb/UsbTestSupport.h"
#include "usb/BindFile.h"
#include "usb/UsbDevices.h"
#include "usb/UsbIdentity.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vantle {
namespace {

using test::kStickA;
using test::kStickB;
using test::RunRequest;

// Bit mask of one drive letter, with bit 0 for A: drive('C') is 4 and drive('E') is 16, so
// drive('C') | drive('E') is 20.
constexpr std::uint32_t drive(char letter) { return 1u << (letter - 'A'); }

// The message ManualUsbRun is expected to show when no device matches the identity; it is compared
// byte for byte.
const std::string kMissing = "There is no respose USB storage!!\nPlease plus the U-disk!";

// ---- The known-device list, with the device list and the drive set set by the test ----

class RefreshTest : public ::testing::Test {
protected:
    // Builds UsbDevices on first use, so a test can set up the source and drives before the object
    // exists; later calls reuse the same instance and its state.
    UsbDevices& devices()
    {
        if (!m_devices) m_devices = std::make_unique<UsbDevices>(m_fs, m_source, m_messages, m_runner);
        return *m_devices;
    }
    // Sets the drive set the file system reports and the scripted list with its counter value, as
    // the next refresh would see after a plug-in or removal.
    void plug(std::uint32_t drives, std::uint32_t counter, const std::vector<std::string>& list)
    {
        m_fs.pinnedDrives = drives;
        m_source.setList(counter, list);
    }

    DriveMap m_drives;
    // m_fs wraps m_host and both read m_drives, so these members must stay declared in this order
    // for their initializers to see each other.
    std::unique_ptr<IFileSystem> m_host = makeHostFileSystem(m_drives);
    test::StampedFileSystem m_fs{*m_host, m_drives};
    test::ScriptedUsbSource m_source;
    ScriptedMessageBox m_messages;
    test::RecordingRunStarter m_runner;
    std::unique_ptr<UsbDevices> m_devices;
};

TEST_F(RefreshTest, AFirstStickIsEnteredWithItsLetterAndLeavesWithItsValue)
{
    plug(drive('C'), 0, {});
    devices().RefreshUsbDevices();
    // A list with counter 0 and no devices still holds its two counter texts, hence count 2.
    EXPECT_EQ(devices().snapshot().count, 2);
    EXPECT_TRUE(devices().devices().empty());  // the counters are no devices

    plug(drive('C') | drive('E'), 1, {kStickA});
    devices().RefreshUsbDevices();
    // Only E: is new since the previous refresh, so the stick is entered with mask 16 rather than
    // the whole drive set.
    EXPECT_EQ(devices().devices(), (std::vector<USBlst>{{drive('E'), kStickA}}));
    EXPECT_EQ(devices().driveSet(), drive('C') | drive('E'));

    plug(drive('C'), 0, {});
    devices().RefreshUsbDevices();
    EXPECT_TRUE(devices().devices().empty());
    // Back to counter 0, the snapshot returns to just its two counter texts.
    EXPECT_EQ(devices().snapshot().count, 2);
}

TEST_F(RefreshTest, ALetterGoneWhileTheListKeepsItsSizeForgetsTheDevice)
{
    plug(drive('C'), 0, {});
    devices().RefreshUsbDevices();
    plug(drive('C') | drive('E'), 1, {kStickA});
    devices().RefreshUsbDevices();

    // The list still shows the stick, but its letter is gone.
    plug(drive('C'), 1, {kStickA});
    // The drive set shrank while the list count stayed the same, so the device is dropped from
    // both the device list and the snapshot.
    devices().RefreshUsbDevices();
    EXPECT_TRUE(devices().devices().empty());
    EXPECT_EQ(devices().snapshot().count, 2);
    EXPECT_FALSE(devices().snapshot().holds(kStickA));

    // When the letter comes back the stick counts as new and is entered with it.
    plug(drive('C') | drive('G'), 1, {kStickA});
    devices().RefreshUsbDevices();
    // Because the snapshot no longer holds kStickA, the stick shows up as an addition and takes
    // the newly seen letter G:.
    EXPECT_EQ(devices().devices(), (std::vector<USBlst>{{drive('G'), kStickA}}));
}

TEST_F(RefreshTest, TwoSticksAtOnceShareTheMaskOfBothLetters)
{
    plug(drive('C'), 0, {});
    devices().RefreshUsbDevices();
    plug(drive('C') | drive('E') | drive('F'), 2, {kStickA, kStickB});
    devices().RefreshUsbDevices();
    // Two new devices and two new letters at once cannot be told apart, so each entry gets E: |
    // F:, which is 48.
    const std::uint32_t both = drive('E') | drive('F');
    EXPECT_EQ(devices().devices(), (std::vector<USBlst>{{both, kStickA}, {both, kStickB}}));

    // One of them leaves: only its entry goes.
    plug(drive('C') | drive('F'), 1, {kStickB});
    devices().RefreshUsbDevices();
    // The remaining entry keeps the mask it was entered with, even though E: is gone.
    EXPECT_EQ(devices().devices(), (std::vector<USBlst>{{both, kStickB}}));
}

TEST_F(RefreshTest, ARemovalOfSomethingElseChangesNothing)
{
    plug(drive('C'), 0, {});
    devices().RefreshUsbDevices();
    plug(drive('C') | drive('E'), 1, {kStickA});
    devices().RefreshUsbDevices();
    const USBSTORlst snapshot = devices().snapshot();

    devices().RefreshUsbDevices();  // a mouse went away: same list, same drives
    EXPECT_EQ(devices().devices(), (std::vector<USBlst>{{drive('E'), kStickA}}));
    EXPECT_EQ(devices().snapshot(), snapshot);

    // An unreadable list keeps the snapshot; with no drive change nothing else happens.
    m_source.readable = false;
    // ReadUsbStorList fails here, so the snapshot stays, and the unchanged drive set leaves the
    // device list as it was.
    devices().RefreshUsbDevices();
    EXPECT_EQ(devices().snapshot(), snapshot);
    EXPECT_EQ(devices().devices().size(), 1u);
}

TEST_F(RefreshTest, DevicesPresentAtStartAreEnteredWithTheirLetters)
{
    plug(drive('C') | drive('D') | drive('E'), 2, {kStickA, kStickB});
    devices().RefreshUsbDevices();  // the first refresh of the main window
    // C: is left out of the mask even on the first refresh, so the mask is D: | E:, which is 24.
    const std::uint32_t usb = drive('D') | drive('E');
    EXPECT_EQ(devices().devices(), (std::vector<USBlst>{{usb, kStickA}, {usb, kStickB}}));
}

TEST_F(RefreshTest, TheLastStickLeavingWithNoListLeftIsForgottenByItsLetter)
{
    // The Linux list disappears with the last device: the read fails, the letter decides.
    plug(drive('C') | drive('D'), 1, {kStickA});
    devices().RefreshUsbDevices();
    m_source.readable = false;
    // With the list unreadable, only the loss of D: shows that the stick left.
    m_fs.pinnedDrives = drive('C');
    devices().RefreshUsbDevices();
    EXPECT_TRUE(devices().devices().empty());

    m_source.readable = true;
    plug(drive('C') | drive('D'), 1, {kStickA});
    // Once the list is readable again and D: is back, the stick is entered again under D:.
    devices().RefreshUsbDevices();
    EXPECT_EQ(devices().devices(), (std::vector<USBlst>{{drive('D'), kStickA}}));
}

// ---- Finding a bound stick's drive, on real folders ----

/// Sticks are real temporary folders; the drive map gives them letters from D: upward.
class BoundStickTest : public ::testing::Test {
protected:
    // Each TestFolder must have created its folder; a failed assertion in SetUp skips the test
    // body.
    void SetUp() override
    {
        ASSERT_TRUE(m_stickA.valid());
        ASSERT_TRUE(m_stickB.valid());
        ASSERT_TRUE(m_filler.valid());
    }

    /// Mounts the volumes, in order, as a fresh plug-in would.
    void mount(const std::vector<UsbVolume>& volumes)
    {
        // The source and the drive map are set together, so the device list and the drive letters
        // agree.
        m_usb.setVolumes(volumes);
        m_drives.update(volumes);
    }

    // Binds the volume at the given letter with BindDevice, using its own message box and a Random
    // seeded with 11. Returns the identity string as BindDevice left it; the call must succeed.
    std::string bindTo(char letter)
    {
        ScriptedMessageBox messages;
        Random random(11);
        BindServices services{m_fs, m_usb, messages, random};
        PendingBindFile pending;
        std::string identity = "usb";
        EXPECT_TRUE(BindDevice(services, std::string(1, letter) + ":", pending, identity));
        return identity;
    }

    // Built on first use, as in RefreshTest, but over the FakeUsbSource.
    UsbDevices& devices()
    {
        if (!m_devices) m_devices = std::make_unique<UsbDevices>(m_fs, m_usb, m_messages, m_runner);
        return *m_devices;
    }

    test::TestFolder m_stickA;
    test::TestFolder m_stickB;
    test::TestFolder m_filler;
    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_host = makeHostFileSystem(m_drives);
    test::StampedFileSystem m_fs{*m_host, m_drives};
    FakeUsbSource m_usb;
    ScriptedMessageBox m_messages;
    test::RecordingRunStarter m_runner;
    std::unique_ptr<UsbDevices> m_devices;
};

TEST_F(BoundStickTest, ABoundStickIsFoundAgainUnderANewLetter)
{
    mount({{m_stickA.host(), kStickA}});  // D:
    const std::string identity = bindTo('D');
    // Everything is unplugged before any UsbDevices exists.
    mount({});

    // Plugged in again after another volume took D:, the stick is G: now.
    devices().RefreshUsbDevices();
    test::TestFolder e, f;
    mount({{m_filler.host(), kStickB}, {e.host(), kStickB}, {f.host(), kStickB}});
    // Three other volumes now hold D:, E: and F:, and this refresh sees them as new.
    devices().RefreshUsbDevices();
    // Stick A is mounted fourth, so the drive map hands it G:; the assertion checks this before
    // the test relies on it.
    mount({{m_filler.host(), kStickB}, {e.host(), kStickB}, {f.host(), kStickB}, {m_stickA.host(), kStickA}});
    ASSERT_EQ(m_drives.mountPoint('G'), m_stickA.host());
    devices().RefreshUsbDevices();
    // Stick A's entry is last and carries only G:, because G: was the only new letter in that
    // refresh.
    ASSERT_EQ(devices().devices().back(), (USBlst{drive('G'), kStickA}));

    // The bound identity finds stick A under G:, so the run starts there with a window and no
    // message; the match is remembered as bound.
    devices().ManualUsbRun("Docs", identity);
    EXPECT_EQ(m_runner.runs, (std::vector<RunRequest>{{"Docs", true, 'G'}}));
    EXPECT_TRUE(m_messages.texts().empty());
    EXPECT_TRUE(devices().boundMark());
    EXPECT_EQ(devices().rememberedIdentity(), identity);
}

TEST_F(BoundStickTest, ADeletedOrCopiedBindFileStartsNothing)
{
    mount({{m_stickA.host(), kStickA}, {m_stickB.host(), kStickB}});  // D: and E:
    // Binding with only stick A listed makes the identity's device part stick A's; both volumes
    // are listed again afterwards.
    const std::string identity = [&] {
        m_usb.setVolumes({{m_stickA.host(), kStickA}});  // bind with only stick A in the list
        const std::string bound = bindTo('D');
        m_usb.setVolumes({{m_stickA.host(), kStickA}, {m_stickB.host(), kStickB}});
        return bound;
    }();
    // Puts a bind file with the same name on stick B's drive E:.
    ASSERT_TRUE(m_fs.copyFile("D:\\bind0.bid", "E:\\bind0.bid", false));
    devices().RefreshUsbDevices();
    ASSERT_EQ(devices().devices().size(), 2u);

    // The device part picks stick A; the copy on E: has a creation time of its own.
    ASSERT_TRUE(devices().MatchTaskDevice(identity, devices().devices()[0]));
    EXPECT_FALSE(devices().MatchTaskDevice(identity, devices().devices()[1]));
    // E: alone holds only the copy, whose creation time does not match, so nothing starts.
    devices().StartOnBoundDrive("C:\\Vantle\\Task\\Docs.tsk", drive('E'), RunSilent);
    EXPECT_TRUE(m_runner.runs.empty());
    // With D: | E: the original on D: matches, giving one silent run on D:.
    devices().StartOnBoundDrive("C:\\Vantle\\Task\\Docs.tsk", drive('D') | drive('E'), RunSilent);
    EXPECT_EQ(m_runner.runs, (std::vector<RunRequest>{{"C:\\Vantle\\Task\\Docs.tsk", false, 'D'}}));

    // Deleted from the stick: the device is still recognised, but no run starts.
    m_runner.runs.clear();
    ASSERT_TRUE(m_fs.deleteFile("D:\\bind0.bid"));
    devices().ManualUsbRun("Docs", identity);
    EXPECT_TRUE(m_runner.runs.empty());
    // No missing-device message appears, because the device part still matches a plugged stick.
    EXPECT_TRUE(m_messages.texts().empty());
}

TEST_F(BoundStickTest, EveryMatchingBindFileStartsItsOwnRun)
{
    mount({{m_stickA.host(), kStickA}});
    const std::string identity = bindTo('D');
    // The identity holds the digest of bind0.bid; a second file with the same stamp matches too.
    FileStat stat;
    ASSERT_TRUE(m_fs.stat("D:\\bind0.bid", stat));
    // The next file written gets bind0.bid's creation time, so other.bid carries the same stamp.
    m_fs.queuedStamps.push_back(stat.creationTime);
    ASSERT_TRUE(m_fs.writeFile("D:\\other.bid", "1", false));
    ASSERT_TRUE(m_fs.writeFile("D:\\bind0.txt", "1", false));
    devices().RefreshUsbDevices();
    ASSERT_TRUE(devices().MatchTaskDevice(identity, devices().devices()[0]));
    devices().StartOnBoundDrive("Docs", drive('D'), RunWithWindow);
    // bind0.bid and other.bid both match, giving two windowed runs on D:; bind0.txt adds none.
    EXPECT_EQ(m_runner.runs, (std::vector<RunRequest>{{"Docs", true, 'D'}, {"Docs", true, 'D'}}));
}

TEST_F(BoundStickTest, AnUnboundTaskRunsOnTheLowestLetterOfTheFirstDevice)
{
    mount({{m_stickA.host(), kStickA}, {m_stickB.host(), kStickA}});  // one stick, two volumes: D: and E:
    devices().RefreshUsbDevices();
    // One device with two volumes is a single entry whose mask covers both letters, D: | E: = 24.
    ASSERT_EQ(devices().devices(), (std::vector<USBlst>{{drive('D') | drive('E'), kStickA}}));
    devices().ManualUsbRun("Docs", "usb");
    // The identity usb has no bound part, so the lowest letter in the mask, D:, is used and
    // boundMark stays false.
    EXPECT_EQ(m_runner.runs, (std::vector<RunRequest>{{"Docs", true, 'D'}}));
    EXPECT_FALSE(devices().boundMark());
}

TEST_F(BoundStickTest, NoMatchingDeviceIsReported)
{
    // Each case is one reason why no device can match the identity.
    struct Case {
        const char* name;
        bool plugged;
        std::string identity;
    };
    mount({{m_stickA.host(), kStickA}});
    const std::string bound = bindTo('D');
    // The last case keeps the bind part of the real identity, its first 16 bytes, but puts stick
    // B's device digest after it.
    const std::vector<Case> cases = {
        {"nothing plugged", false, bound},
        {"empty identity", true, ""},
        {"local task", true, "0"},
        {"another device", true, BoundIdentity(bound.substr(0, 16), DigestText(kStickB))},
    };
    for (const auto& c : cases) {
        mount(c.plugged ? std::vector<UsbVolume>{{m_stickA.host(), kStickA}} : std::vector<UsbVolume>{});
        ScriptedMessageBox messages;
        // Each case gets a fresh UsbDevices and message box, so messages from earlier cases stay
        // out of the comparison.
        UsbDevices devices(m_fs, m_usb, messages, m_runner);
        devices.RefreshUsbDevices();
        ASSERT_EQ(devices.devices().size(), c.plugged ? 1u : 0u) << c.name;
        devices.ManualUsbRun("Docs", c.identity);
        // Every case ends in exactly the missing-device message and no run.
        EXPECT_EQ(messages.texts(), std::vector<std::string>{kMissing}) << c.name;
        EXPECT_TRUE(m_runner.runs.empty()) << c.name;
    }
}

TEST_F(BoundStickTest, ADriveWithoutARootStopsTheScan)
{
    mount({{m_stickA.host(), kStickA}});
    devices().RefreshUsbDevices();
    ASSERT_TRUE(devices().MatchTaskDevice("usb", devices().devices()[0]));
    // B: has no root in the drive map, so the scan stops there with a message and D: gets no run.
    devices().StartOnBoundDrive("Docs", drive('B') | drive('D'), RunSilent);
    EXPECT_EQ(m_messages.texts(), std::vector<std::string>{"There is no responsible driver"});
    EXPECT_TRUE(m_runner.runs.empty());
}

TEST_F(BoundStickTest, TheSchedulerStartsOnTheFirstMatchingDeviceOnly)
{
    mount({{m_stickA.host(), kStickA}});
    const std::string identity = bindTo('D');
    devices().RefreshUsbDevices();
    // A bound identity starts one silent run on the first matching device and returns true.
    EXPECT_TRUE(devices().startOnMatchingDevice("C:\\P\\Task\\Docs.tsk", identity));
    EXPECT_EQ(m_runner.runs, (std::vector<RunRequest>{{"C:\\P\\Task\\Docs.tsk", false, 'D'}}));
    // The local identity 0 and the empty identity match nothing and return false without a run.
    EXPECT_FALSE(devices().startOnMatchingDevice("C:\\P\\Task\\Docs.tsk", "0"));
    EXPECT_FALSE(devices().startOnMatchingDevice("C:\\P\\Task\\Docs.tsk", ""));
    EXPECT_EQ(m_runner.runs.size(), 1u);
}

// ---- Arrival with pending scheduled runs ----

struct PendingRecord {
    std::string taskFile;
    TDateTime due = 0;
    std::string identity;
    // Set by forEachPendingRun when the visitor returns true for this record.
    bool mark = false;
};

// Offers every record to the visitor in order and marks the ones it returns true for, so a test
// can see which pending runs were taken.
class FakePendingRuns final : public IPendingUsbRuns {
public:
    std::vector<PendingRecord> records;
    void forEachPendingRun(
        const std::function<bool(const std::string&, TDateTime, const std::string&)>& visit) override
    {
        for (auto& record : records) {
            if (visit(record.taskFile, record.due, record.identity)) record.mark = true;
        }
    }
};

TEST_F(BoundStickTest, AnArrivalStartsARunThatFellDueInTheLastSeventyTwoMinutes)
{
    // Day 40000 plus ten hours, in TDateTime days. Minutes become days by dividing by 1440, so 30
    // minutes is about 0.0208.
    const TDateTime ten = 40000.0 + 10.0 / 24;
    struct Case {
        const char* name;
        double minutesLate;
        bool runs;
    };
    // Thirty minutes late lies inside the 72-minute window, eighty lies past it, and a due time
    // five minutes ahead is not due yet.
    const Case cases[] = {
        {"half an hour late", 30, true},
        {"eighty minutes late", 80, false},
        {"not due yet", -5, false},
    };
    mount({{m_stickA.host(), kStickA}});
    const std::string identity = bindTo('D');
    for (const auto& c : cases) {
        // Each case starts from nothing mounted and a fresh UsbDevices, so the mount that follows
        // counts as an arrival.
        mount({});
        m_devices.reset();
        m_runner.runs.clear();
        devices().RefreshUsbDevices();
        FakePendingRuns pending;
        // The local record with identity 0 must never be taken; the bound one is taken only when
        // its run starts.
        pending.records = {{"C:\\P\\Task\\Local.tsk", ten, "0"}, {"C:\\P\\Task\\Docs.tsk", ten, identity}};
        mount({{m_stickA.host(), kStickA}});
        // DeviceChanged also refreshes the device list, and the size check below relies on that.
        devices().DeviceChanged(UsbChange::Arrival, pending, ten + c.minutesLate / 1440);
        if (c.runs) {
            EXPECT_EQ(m_runner.runs, (std::vector<RunRequest>{{"C:\\P\\Task\\Docs.tsk", false, 'D'}}))
                << c.name;
        } else {
            EXPECT_TRUE(m_runner.runs.empty()) << c.name;
        }
        EXPECT_EQ(pending.records[1].mark, c.runs) << c.name;
        EXPECT_FALSE(pending.records[0].mark) << c.name;
        EXPECT_EQ(devices().devices().size(), 1u) << c.name;
    }
}

TEST_F(BoundStickTest, ARemovalStartsNothing)
{
    mount({{m_stickA.host(), kStickA}, {m_stickB.host(), kStickB}});
    devices().RefreshUsbDevices();
    FakePendingRuns pending;
    const TDateTime now = 40000.5;
    // Due 0.01 days, or 14.4 minutes, before now.
    pending.records = {{"C:\\P\\Task\\Any.tsk", now - 0.01, "usb"}};
    mount({{m_stickA.host(), kStickA}});
    // A removal brings the device list down to the one stick left, but starts none of the pending
    // runs.
    devices().DeviceChanged(UsbChange::Removal, pending, now);
    EXPECT_TRUE(m_runner.runs.empty());
    EXPECT_FALSE(pending.records[0].mark);
    EXPECT_EQ(devices().devices().size(), 1u);

    // The same record on an arrival: an unbound task runs on the first device.
    devices().DeviceChanged(UsbChange::Arrival, pending, now);
    // The unbound record runs silently on D:, the lowest letter of the first device, and is
    // marked.
    EXPECT_EQ(m_runner.runs, (std::vector<RunRequest>{{"C:\\P\\Task\\Any.tsk", false, 'D'}}));
    EXPECT_TRUE(pending.records[0].mark);
}

}  // namespace
}  // namespace vantle
