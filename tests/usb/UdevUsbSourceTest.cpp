// The Linux USB source against a umockdev testbed. Runs under the umockdev preload library
// (see CMakeLists.txt); the testbed must exist before libudev is first asked anything.
#include <umockdev.h>

#include "platform/DriveMap.h"
#include "platform/linux/MountTable.h"
#include "platform/linux/UdevUsbSource.h"
#include "tests/platform/TestFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vantle {
namespace {

/// Set by main: the test runs in a mount namespace of its own, where it may mount file systems.
bool g_privateMounts = false;

// Six mountinfo lines, where the fields after " - " are type, source and options. They hold sdb1
// (8:17) at a mount point with an escaped space, sdc1 (8:33), and sdd1 (8:49) with an escaped
// backslash and two optional fields. They also hold a second mount of 8:17 whose root is /Backup,
// and a tmpfs. The device numbers match the partitions addStick makes for minors 16, 32 and 48.
const char* const kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "40 22 8:17 / /media/me/MY\\040STICK rw,nosuid,nodev shared:50 - vfat /dev/sdb1 rw,uid=1000\n"
    "41 22 8:33 / /media/me/NOSERIAL rw - vfat /dev/sdc1 rw\n"
    "42 22 8:49 / /media/me/NOSERIAL\\134TWO rw master:3 shared:7 - vfat /dev/sdd1 rw\n"
    "43 22 8:17 /Backup /srv/bound rw - vfat /dev/sdb1 rw\n"
    "44 22 0:5 / /dev/shm rw - tmpfs tmpfs rw\n";

/// Lets the event loop run until `done` holds or `ms` have passed.
bool runUntil(const std::function<bool()>& done, int ms)
{
    // Polls in slices of up to 20 ms. A done that never holds turns this into a plain wait of ms
    // milliseconds, which the tests below use to show that no further change arrives.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // done is asked once more, so a condition that became true during the last slice still counts.
    return done();
}

/// A USB disk with one partition in the testbed.
struct Stick {
    // Testbed sysfs paths of the disk and its partition, used later to send uevents and remove the
    // devices; each is empty if adding failed.
    std::string disk;
    std::string partition;
};

class UdevUsbSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The testbed is created before the mock check and before any source object, so libudev
        // sees it from its first query.
        m_bed = umockdev_testbed_new();
        ASSERT_TRUE(umockdev_in_mock_environment()) << "run this test with the umockdev preload library";
        ASSERT_TRUE(m_folder.valid());
        // Each test starts with kMountInfo as its mount table file.
        test::writeHostFile(mountInfoPath(), kMountInfo);
    }
    void TearDown() override
    {
        if (m_bed) g_object_unref(m_bed);
    }

    std::string mountInfoPath() const { return m_folder.host("mountinfo"); }

    /// `serial` empty: the stick has none.
    Stick addStick(const char* name, int minor, const char* serial)
    {
        const std::string disk = std::string("/dev/") + name;
        // The disk gets device number 8:minor and its partition 8:minor+1, so addStick("sdb", 16,
        // ...) makes sdb at 8:16 and sdb1 at 8:17, the numbers of the MY STICK mount.
        const std::string diskNumber = "8:" + std::to_string(minor);
        const std::string minorText = std::to_string(minor);
        // The disk carries the vendor, model, revision and serial properties; an empty serial is
        // still set, as an empty ID_SERIAL_SHORT.
        gchar* diskPath = umockdev_testbed_add_device(
            m_bed, "block", name, nullptr, "dev", diskNumber.c_str(), nullptr, "DEVNAME", disk.c_str(),
            "DEVTYPE", "disk", "MAJOR", "8", "MINOR", minorText.c_str(), "ID_BUS", "usb", "ID_VENDOR", "Test",
            "ID_MODEL", "Stick", "ID_REVISION", "1.00", "ID_SERIAL_SHORT", serial, nullptr);
        const std::string part = std::string(name) + "1";
        const std::string partNode = "/dev/" + part;
        const std::string partNumber = "8:" + std::to_string(minor + 1);
        const std::string partMinor = std::to_string(minor + 1);
        // Passing diskPath as the parent makes the partition a child of the disk in the testbed.
        gchar* partPath = umockdev_testbed_add_device(
            m_bed, "block", part.c_str(), diskPath, "dev", partNumber.c_str(), nullptr, "DEVNAME",
            partNode.c_str(), "DEVTYPE", "partition", "MAJOR", "8", "MINOR", partMinor.c_str(), "ID_BUS",
            "usb", "ID_FS_TYPE", "vfat", nullptr);
        // A null path becomes an empty string before both strings are freed with g_free.
        Stick stick{diskPath ? diskPath : "", partPath ? partPath : ""};
        g_free(diskPath);
        g_free(partPath);
        return stick;
    }

    UMockdevTestbed* m_bed = nullptr;
    test::TestFolder m_folder;
    DriveMap m_drives;
};

TEST(MountTable, ParsesMountInfoWithItsEscapes)
{
    // The garbage line and the empty line are dropped, leaving the six real entries.
    const std::vector<MountEntry> entries = parseMountInfo(std::string(kMountInfo) + "garbage line\n\n");
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[1].major, 8u);
    EXPECT_EQ(entries[1].minor, 17u);
    EXPECT_EQ(entries[1].root, "/");
    EXPECT_EQ(entries[1].mountPoint, "/media/me/MY STICK");
    EXPECT_EQ(entries[1].fsType, "vfat");
    EXPECT_EQ(entries[1].source, "/dev/sdb1");
    EXPECT_EQ(entries[3].mountPoint, "/media/me/NOSERIAL\\TWO");  // optional fields skipped too
    EXPECT_EQ(entries[4].root, "/Backup");

    struct Case {
        const char* field;
        const char* text;
    };
    // A \NNN sequence is decoded only when three octal digits follow; short or non-octal sequences
    // stay as written.
    const Case cases[] = {
        {"a\\040b", "a b"},         {"tab\\011x", "tab\tx"},
        {"nl\\012", "nl\n"},        {"back\\134slash", "back\\slash"},
        {"short\\04", "short\\04"}, {"not\\8xx", "not\\8xx"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(unescapeMountField(c.field), c.text) << c.field;

    std::vector<MountEntry> none;
    // A missing file makes readMountInfo return false.
    EXPECT_FALSE(readMountInfo("/nonexistent/mountinfo", none));
}

TEST(UsbInstanceText, HasTheShapeOfTheDriversInstancePath)
{
    // With a serial present the fifth argument is ignored; with an empty serial it takes the
    // serial's place before "&0".
    EXPECT_EQ(usbInstanceText("Kingston", "DataTraveler_3.0", "PMAP", "60A44C3FACC9", "x"),
              "USBSTOR\\Disk&Ven_Kingston&Prod_DataTraveler_3.0&Rev_PMAP\\60A44C3FACC9&0");
    EXPECT_EQ(usbInstanceText("A", "B", "1", "", "pci-0000_00_14.0-usb-0_2_1.0"),
              "USBSTOR\\Disk&Ven_A&Prod_B&Rev_1\\pci-0000_00_14.0-usb-0_2_1.0&0");
}

TEST_F(UdevUsbSourceTest, MountedUsbVolumesGetLettersAndInstanceTexts)
{
    // Minors 16, 32 and 48 give partitions 8:17, 8:33 and 8:49, all present in kMountInfo; sde1 at
    // 8:65 is not.
    addStick("sdb", 16, "0001");
    addStick("sdc", 32, "");
    addStick("sdd", 48, "");
    addStick("sde", 64, "0005");  // present but not mounted: no letter, not listed
    UdevUsbSource source(m_drives, mountInfoPath(), 50);

    const std::vector<UsbVolume> volumes = source.volumes();
    // The second mount of 8:17 at /srv/bound adds no fourth volume.
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].mountPoint, "/media/me/MY STICK");
    EXPECT_EQ(volumes[0].device, "USBSTOR\\Disk&Ven_Test&Prod_Stick&Rev_1.00\\0001&0");
    EXPECT_EQ(volumes[1].mountPoint, "/media/me/NOSERIAL");
    EXPECT_EQ(volumes[2].mountPoint, "/media/me/NOSERIAL\\TWO");
    // Sticks without a serial number get stand-ins of their own, with no separator in them.
    const std::string prefix = "USBSTOR\\Disk&Ven_Test&Prod_Stick&Rev_1.00\\";
    for (const auto& volume : {volumes[1], volumes[2]}) {
        ASSERT_EQ(volume.device.compare(0, prefix.size(), prefix), 0) << volume.device;
        const std::string standIn = volume.device.substr(prefix.size());
        ASSERT_GT(standIn.size(), 2u);
        EXPECT_EQ(standIn.substr(standIn.size() - 2), "&0");
        EXPECT_EQ(standIn.substr(0, standIn.size() - 2).find_first_of("\\&"), std::string::npos) << standIn;
    }
    EXPECT_NE(volumes[1].device, volumes[2].device);

    // Letters follow the order of the volumes from D: onward, and G: stays free.
    EXPECT_EQ(m_drives.mountPoint('D'), "/media/me/MY STICK");
    EXPECT_EQ(m_drives.mountPoint('E'), "/media/me/NOSERIAL");
    EXPECT_EQ(m_drives.mountPoint('F'), "/media/me/NOSERIAL\\TWO");
    EXPECT_FALSE(m_drives.mountPoint('G'));

    std::vector<UsbStorValue> list;
    ASSERT_TRUE(source.storageList(list));
    // Two counters, Count holding 3 and NextInstance, come before one entry per volume in volume
    // order.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].name, "Count");
    EXPECT_EQ(list[0].number, 3u);
    EXPECT_EQ(list[1].name, "NextInstance");
    EXPECT_EQ(list[2].text, volumes[0].device);
    EXPECT_EQ(list[4].text, volumes[2].device);
    EXPECT_EQ(source.volumeCounts().volumes, 4);
    EXPECT_EQ(source.volumeCounts().usbVolumes, 3);
}

TEST_F(UdevUsbSourceTest, AStickPluggedInGivesOneArrivalAndUnpluggedOneRemoval)
{
    UdevUsbSource source(m_drives, mountInfoPath(), 100);
    ASSERT_TRUE(source.watching());
    // No stick exists yet, so there are no volumes and storageList reports false.
    EXPECT_TRUE(source.volumes().empty());
    std::vector<UsbVolume> none;
    std::vector<UsbStorValue> list;
    EXPECT_FALSE(source.storageList(list));

    std::vector<UsbChange> changes;
    source.setChangeHandler([&](UsbChange change) { changes.push_back(change); });

    // The kernel announces the disk and then its partition; they settle into one change.
    const Stick stick = addStick("sdb", 16, "0001");
    umockdev_testbed_uevent(m_bed, stick.disk.c_str(), "add");
    umockdev_testbed_uevent(m_bed, stick.partition.c_str(), "add");
    ASSERT_TRUE(runUntil([&] { return !changes.empty(); }, 5000));
    // A fixed 400 ms wait with no condition, so a second Arrival would still be caught.
    runUntil([] { return false; }, 400);  // nothing more may come
    EXPECT_EQ(changes, std::vector<UsbChange>{UsbChange::Arrival});
    ASSERT_EQ(source.volumes().size(), 1u);
    EXPECT_EQ(m_drives.mountPoint('D'), "/media/me/MY STICK");
    EXPECT_TRUE(source.storageList(list));

    // An event that changes no letter tells nothing.
    umockdev_testbed_uevent(m_bed, stick.partition.c_str(), "change");
    runUntil([] { return false; }, 400);
    EXPECT_EQ(changes.size(), 1u);

    // The events come partition first, then disk, and the devices also leave the testbed so a
    // rescan no longer finds them.
    umockdev_testbed_uevent(m_bed, stick.partition.c_str(), "remove");
    umockdev_testbed_uevent(m_bed, stick.disk.c_str(), "remove");
    umockdev_testbed_remove_device(m_bed, stick.partition.c_str());
    umockdev_testbed_remove_device(m_bed, stick.disk.c_str());
    ASSERT_TRUE(runUntil([&] { return changes.size() >= 2; }, 5000));
    runUntil([] { return false; }, 400);
    EXPECT_EQ(changes, (std::vector<UsbChange>{UsbChange::Arrival, UsbChange::Removal}));
    EXPECT_FALSE(m_drives.mountPoint('D'));
    EXPECT_FALSE(source.storageList(list));
}

TEST_F(UdevUsbSourceTest, AMountSeenInTheMountTableGivesTheStickItsLetter)
{
    // Needs the namespace main set up, since mounting would otherwise need privileges and would
    // change the host's own table.
    ASSERT_TRUE(g_privateMounts) << "no private mount namespace (unshare) for this test";
    // Device numbers that no real mount of the host shares.
    const Stick stick = addStick("sdo", 224, "0001");
    // Reads the process's real mount table, so the mount made below shows up in it.
    UdevUsbSource source(m_drives, "/proc/self/mountinfo", 100);
    EXPECT_TRUE(source.volumes().empty());  // present, but not mounted
    std::vector<UsbChange> changes;
    source.setChangeHandler([&](UsbChange change) { changes.push_back(change); });

    // Any file system serves as the stick's volume, so long as the mount names its device.
    const std::string mountPoint = m_folder.host("STICK");
    std::filesystem::create_directory(mountPoint);
    // tmpfs ignores its source, but mountinfo records it as /dev/sdo1, which matches the partition
    // addStick made.
    ASSERT_EQ(::mount("/dev/sdo1", mountPoint.c_str(), "tmpfs", 0, "size=64k"), 0);
    // The Arrival comes from the change in the mount table alone; no uevent is sent.
    ASSERT_TRUE(runUntil([&] { return !changes.empty(); }, 5000));
    EXPECT_EQ(changes, std::vector<UsbChange>{UsbChange::Arrival});
    EXPECT_EQ(m_drives.mountPoint('D'), mountPoint);

    ASSERT_EQ(::umount(mountPoint.c_str()), 0);
    ASSERT_TRUE(runUntil([&] { return changes.size() >= 2; }, 5000));
    runUntil([] { return false; }, 300);
    EXPECT_EQ(changes, (std::vector<UsbChange>{UsbChange::Arrival, UsbChange::Removal}));
    EXPECT_FALSE(m_drives.mountPoint('D'));
    // Marks stick as used, since the device only needs to exist in the testbed.
    static_cast<void>(stick);
}

/// Enters a mount namespace of its own (as `unshare -Urm` would), before any thread starts.
bool enterPrivateMountNamespace()
{
    if (::geteuid() == 0) {
        // As root, a new mount namespace alone is enough.
        if (::unshare(CLONE_NEWNS) != 0) return false;
    } else {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // Otherwise a new user namespace grants mount rights inside it; unshare with CLONE_NEWUSER
        // fails once the process runs more than one thread.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // setgroups must be denied before an unprivileged process may write gid_map; the two maps
        // make the caller's own uid and gid root inside the namespace.
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Making / recursively private keeps the test's mounts from spreading to the parent namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace
}  // namespace vantle

int main(int argc, char** argv)
{
    // Runs before QCoreApplication and gtest start any thread; if it fails, the mount test stops
    // at its first assertion.
    vantle::g_privateMounts = vantle::enterPrivateMountNamespace();
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
