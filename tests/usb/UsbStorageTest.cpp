/*
 * Tests how the USB storage list is read into a USBSTORlst snapshot with a fixed number of slots,
 * and how the snapshot drops an entry. It also checks which texts count as counters and how
 * IsUsbStoragePath uses volume and device counts to decide whether a drive letter is on USB
 * storage. ScriptedUsbSource supplies a list and counts set by the test, while FakeUsbSource
 * builds them from mounted volumes.
 */
#include "platform/fakes/Fakes.h"
#include "tests/usb/UsbTestSupport.h"
#include "usb/UsbStorage.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::kStickA;
using test::kStickB;
using test::ScriptedUsbSource;

TEST(ReadUsbStorList, TakesTheCountersAsTextsAndTheDevicesInListOrder)
{
    ScriptedUsbSource source;
    source.setList(1, {kStickA});
    USBSTORlst list;
    ASSERT_TRUE(ReadUsbStorList(source, list));
    // The counter appears twice ahead of the devices, so one device gives a count of 3.
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.items[0], "1");
    EXPECT_EQ(list.items[1], "1");
    EXPECT_EQ(list.items[2], kStickA);
    // Slots past the count hold empty texts.
    for (std::size_t i = 3; i < USBSTORlst::kSlots; ++i) EXPECT_EQ(list.items[i], "") << i;
}

TEST(ReadUsbStorList, FillsSixteenSlotsOfALongListButCountsEveryValue)
{
    ScriptedUsbSource source;
    std::vector<std::string> devices;
    for (int i = 0; i < 18; ++i)
        devices.push_back("USBSTOR\\Disk&Ven_V&Prod_P&Rev_1\\" + std::to_string(i) + "&0");
    // 18 devices plus the two counter texts make 20 values.
    source.setList(18, devices);  // 20 values
    USBSTORlst list;
    ASSERT_TRUE(ReadUsbStorList(source, list));
    EXPECT_EQ(list.count, 20);
    EXPECT_EQ(list.walkSize(), 20u);
    // Slots 2 to 15 take the first 14 devices. The last four devices get no slot, yet count and
    // walkSize still say 20.
    for (std::size_t i = 2; i < 16; ++i) EXPECT_EQ(list.items[i], devices[i - 2]);
    for (std::size_t i = 16; i < 20; ++i) EXPECT_EQ(list.items[i], "") << i;
}

TEST(ReadUsbStorList, AnUnreadableListLeavesTheSnapshotAsItWas)
{
    ScriptedUsbSource source;
    source.setList(1, {kStickA});
    USBSTORlst list;
    ASSERT_TRUE(ReadUsbStorList(source, list));
    const USBSTORlst before = list;
    source.readable = false;
    source.setList(2, {kStickA, kStickB});
    // A failed read returns false and leaves the snapshot untouched.
    EXPECT_FALSE(ReadUsbStorList(source, list));
    EXPECT_EQ(list, before);
}

TEST(ReadUsbStorList, ListsEachDeviceOfTheMountedVolumesOnce)
{
    // Two volumes of one stick and one of another: the list the real sources give.
    FakeUsbSource source({{"/media/a/ONE", kStickA}, {"/media/a/TWO", kStickA}, {"/media/a/B", kStickB}});
    USBSTORlst list;
    ASSERT_TRUE(ReadUsbStorList(source, list));
    // Three volumes from two distinct devices give counter 2 and each device once, in volume
    // order.
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(list.items[0], "2");
    EXPECT_EQ(list.items[1], "2");
    EXPECT_EQ(list.items[2], kStickA);
    EXPECT_EQ(list.items[3], kStickB);

    // No device at all: there is no list to read, as when no stick has been served.
    FakeUsbSource none;
    EXPECT_FALSE(ReadUsbStorList(none, list));
}

TEST(USBSTORlst, RemovingATextClosesTheGapAndDropsTheCount)
{
    USBSTORlst list;
    list.count = 4;
    list.items[0] = "1";
    list.items[1] = kStickA;
    list.items[2] = "1";
    list.items[3] = kStickB;
    // Later texts move down one slot, the freed last slot becomes empty, and count drops by one.
    list.removeText(kStickA);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.items[1], "1");
    EXPECT_EQ(list.items[2], kStickB);
    EXPECT_EQ(list.items[3], "");
    EXPECT_FALSE(list.holds(kStickA));
}

TEST(IsCounterText, AcceptsOnlyPlainDecimalsFromZeroToTwentyFive)
{
    struct Case {
        const char* text;
        bool counter;
    };
    const Case cases[] = {
        {"0", true},
        {"1", true},
        {"9", true},
        {"10", true},
        {"25", true},
        {"26", false},
        {"100", false},
        {"-1", false},
        {"01", false},
        {"+1", false},
        {" 1", false},
        {"", false},
        {"USBSTOR\\Disk&Ven_A\\1&0", false},
    };
    // Only 0 to 25 count as counters, written with no sign, space or leading zero.
    for (const auto& c : cases) EXPECT_EQ(IsCounterText(c.text), c.counter) << '"' << c.text << '"';
}

TEST(IsUsbStoragePath, TheLettersAfterTheComputersOwnVolumesAreUsbStorage)
{
    struct Case {
        int volumes;
        int usb;
        std::string path;
        bool onUsb;
    };
    // Own volumes are the volume count minus the USB count, taken from C: upward. So 4 − 1 gives
    // C:, D:, E:, and 2 − 1 gives C: alone, which puts D: on USB.
    const Case cases[] = {
        {4, 1, "F:\\Backup", true},  // threshold E: three own volumes C, D, E
        {4, 1, "E:\\Backup", false}, {4, 1, "C:\\Backup", false},
        {2, 1, "D:\\Backup", true},   // the Linux view: C: plus one stick
        {2, 1, "c:\\Backup", true},   // a lowercase letter is above every uppercase one
        {2, 1, "", false},            // an empty path has the code 0
        {2, 1, "\xE4:\\x", false},    // a byte above 127 is a negative code
        {4, 0, "Z:\\Backup", false},  // no USB storage device: everything is local
        {0, 0, "z:\\Backup", false},
    };
    for (const auto& c : cases) {
        ScriptedUsbSource source;
        // counts holds the volume count first, then the USB device count.
        source.counts = {c.volumes, c.usb};
        EXPECT_EQ(IsUsbStoragePath(source, c.path), c.onUsb)
            << c.path << " V=" << c.volumes << " U=" << c.usb;
    }
}

TEST(IsUsbStoragePath, TheCountsOfTheMountedVolumesPutEveryUsbLetterOnUsb)
{
    // With two devices mounted, C: stays local while D: and E: are on USB.
    FakeUsbSource source({{"/media/a/ONE", kStickA}, {"/media/a/B", kStickB}});
    EXPECT_FALSE(IsUsbStoragePath(source, "C:\\home\\a"));
    EXPECT_TRUE(IsUsbStoragePath(source, "D:\\Backup"));
    EXPECT_TRUE(IsUsbStoragePath(source, "E:\\Backup"));
    // A source with no devices puts every letter on local storage.
    NullUsbSource none;
    EXPECT_FALSE(IsUsbStoragePath(none, "D:\\Backup"));
}

}  // namespace
}  // namespace vantle
