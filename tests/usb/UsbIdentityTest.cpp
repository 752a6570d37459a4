/*
 * Tests the texts that make up a bound identity: DigestText built from an MD5 digest, FileTimeText
 * and CreationTimeText built from file times, and BoundIdentity with DevicePartOf, which join and
 * split the bind part and the device part.
 */
#include "platform/Digest.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "tests/platform/TestFolder.h"
#include "tests/usb/UsbTestSupport.h"
#include "usb/UsbIdentity.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

// The first text "t<n>" whose MD5 meets `wanted` within its first 14 bytes.
template <typename Wanted>
std::string textWhoseDigest(Wanted wanted)
{
    for (int n = 0;; ++n) {
        const std::string text = "t" + std::to_string(n);
        if (wanted(md5(text).substr(0, 14))) return text;
    }
}

TEST(DigestText, IsTheMarkerAndTheFirstFourteenDigestBytes)
{
    // Sixteen bytes, given with an explicit length: the marker, then fourteen digest bytes of abc.
    const std::string expected("\x30\x3b\x90\x01\x50\x98\x3c\xd2\x4f\xb0\xd6\x96\x3f\x7d\x28\xe1", 16);
    EXPECT_EQ(DigestText("abc"), expected);
}

TEST(DigestText, EndsBeforeTheFirstZeroByte)
{
    const std::string text =
        textWhoseDigest([](const std::string& d) { return d.find('\0') != std::string::npos; });
    const std::string digest = md5(text);
    const std::size_t zero = digest.find('\0');
    // The text stops before the zero byte instead of keeping all fourteen bytes.
    EXPECT_EQ(DigestText(text), "0;" + digest.substr(0, zero));
}

TEST(DigestText, NeverHoldsALineBreak)
{
    for (const char breakByte : {'\r', '\n'}) {
        const std::string text = textWhoseDigest([&](const std::string& d) {
            return d.find('\0') == std::string::npos && d.find(breakByte) != std::string::npos;
        });
        std::string expected = md5(text).substr(0, 14);
        for (char& c : expected) {
            // Carriage return and line feed are each replaced by kDigestLineBreakStandIn.
            if (c == '\r' || c == '\n') c = kDigestLineBreakStandIn;
        }
        const std::string digest = DigestText(text);
        EXPECT_EQ(digest, "0;" + expected) << text;
        EXPECT_EQ(digest.find_first_of("\r\n"), std::string::npos);
    }
}

TEST(FileTimeText, GivesTheSignedLowPartThenTheSignedHighPart)
{
    struct Case {
        long long ns;
        const char* text;
    };
    // The file time of 1970-01-01 is 116444736000000000 = 0x019DB1DE_D53E8000.
    const long long epochSteps = 116444736000000000LL;
    // Turns a wanted file time into nanoseconds since 1970 by subtracting epochSteps and
    // multiplying by 100 ns per step.
    const long long lowMinus5High30M = ((30000000LL << 32) + 0xFFFFFFFBLL - epochSteps) * 100;
    const long long low5High30M = ((30000000LL << 32) + 5 - epochSteps) * 100;
    // At 0 the file time is epochSteps. Its low part 0xD53E8000 read as signed is -717324288 and
    // its high part is 27111902, and the two are joined with no separator.
    const Case cases[] = {
        {0, "-71732428827111902"},
        {99, "-71732428827111902"},  // below one step
        {lowMinus5High30M, "-530000000"},
        {low5High30M, "530000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileTimeText(c.ns), c.text) << c.ns;
}

TEST(CreationTimeText, ReadsTheFilesCreationTime)
{
    test::TestFolder folder;
    ASSERT_TRUE(folder.valid());
    DriveMap drives;
    auto host = makeHostFileSystem(drives);
    test::StampedFileSystem fs(*host, drives);
    const long long created = ((30000000LL << 32) + 0xFFFFFFFBLL - 116444736000000000LL) * 100;
    // Queues the creation stamp for the next written file: low part -5, high part 30000000.
    fs.queuedStamps.push_back(created);
    ASSERT_TRUE(fs.writeFile(folder.win("a.bid"), "1", false));
    EXPECT_EQ(CreationTimeText(fs, folder.win("a.bid")), "-530000000");
    // A missing file gives the empty text.
    EXPECT_EQ(CreationTimeText(fs, folder.win("missing.bid")), "");

    // Through the host alone: a file time of today, an 8-digit high part after the low part.
    const std::string real = CreationTimeText(*host, folder.win("a.bid"));
    // An 8-digit high part after a low part of one to eleven characters gives 9 to 19 characters.
    EXPECT_GE(real.size(), 9u);
    EXPECT_LE(real.size(), 19u);
}

TEST(BoundIdentity, PutsTheDevicePartAtByteTwentyFive)
{
    const std::string bind = DigestText("-1234567829000000");
    const std::string device = DigestText(test::kStickA);
    ASSERT_EQ(bind.size(), 16u);
    const std::string identity = BoundIdentity(bind, device);
    // Sixteen bind bytes, eight separator bytes, then the sixteen-byte device part from offset 24.
    ASSERT_EQ(identity.size(), 40u);
    EXPECT_EQ(identity.substr(16, 8), kIdentitySeparator);
    EXPECT_EQ(kIdentitySeparator.size(), 8u);
    EXPECT_EQ(kIdentitySeparator.find('\0'), std::string::npos);
    EXPECT_EQ(DevicePartOf(identity), device);
    // Texts too short to reach the device part give the empty text.
    EXPECT_EQ(DevicePartOf(""), "");
    EXPECT_EQ(DevicePartOf("usb"), "");
    // Bytes after the device part are kept, up to 17 bytes counted from offset 24.
    EXPECT_EQ(DevicePartOf(identity + "tail"), (device + "tail").substr(0, 17));
}

}  // namespace
}  // namespace vantle
