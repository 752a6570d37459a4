/*
 * Checks the byte-level building blocks of the archive format against fixed expectations: how
 * paths become entry names, when the UTF-8 flag is set, DOS time stamps, the encryption header,
 * the classic and Zip64 header layouts, and the end records. test::field reads the little-endian
 * value of a given width at a byte offset, so each expectation names a record offset. The last
 * tests parse end records and a central directory back, and show which sizes and offsets pointing
 * outside the file are refused.
 */
#include "engine/ZipCrypto.h"
#include "engine/ZipRecords.h"
#include "tests/engine/ZipTestSupport.h"
#include "tests/support/ZipEndRecords.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace vantle::zip {
namespace {

using test::field;

// A drive letter, or the server and share of a UNC path, is dropped with one following backslash;
// the rest keeps every character, with backslashes turned into slashes.
TEST(ZipEntryName, DriveShareAndBackslashes)
{
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"D:\\Data\\Docs\\a.txt", "Data/Docs/a.txt"},
        {"c:\\a.txt", "a.txt"},
        {"\\\\srv\\share\\Docs\\a.txt", "Docs/a.txt"},
        {"\\\\srv\\share", ""},
        {"\\\\srv", ""},
        {"\\Docs\\a.txt", "Docs/a.txt"},
        {"D:\\\\twice\\a", "/twice/a"},  // only one leading backslash goes
        {"E:\\caf\xC3\xA9\\r\xC3\xA9sum\xC3\xA9.txt", "caf\xC3\xA9/r\xC3\xA9sum\xC3\xA9.txt"},
        // Every character of a name is kept: ";", blanks, wildcards, U+F05C for a host backslash.
        {"D:\\ a;b* ?\\back\xEF\x81\x9Cslash. ", " a;b* ?/back\xEF\x81\x9Cslash. "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryName(c.path), c.name) << c.path;
}

// The flag is set only for well-formed UTF-8 containing a byte of 0x80 or above; ASCII needs none,
// and malformed sequences of every kind shown get none.
TEST(ZipEntryName, TheUtf8FlagOnlyForValidUtf8WithHighBytes)
{
    struct Case {
        const char* name;
        bool flag;
    };
    const Case cases[] = {
        {"plain/ascii.txt", false},
        {"caf\xC3\xA9/r\xC3\xA9sum\xC3\xA9.txt", true},
        {"back\xEF\x81\x9Cslash", true},                 // U+F05C
        {"smile\xF0\x9F\x98\x80", true},                 // four bytes
        {"bad\xFF\xFEutf8.txt", false},                   // never UTF-8
        {"caf\xE9.txt", false},                            // Latin-1
        {"overlong\xC0\xAF", false},                      // an overlong "/"
        {"surrogate\xED\xA0\x80", false},                // a UTF-16 surrogate
        {"beyond\xF4\x90\x80\x80", false},              // past U+10FFFF
        {"cut\xE2\x82", false},                           // cut short at the end
        {"cut\xE2\x82/inside", false},                    // cut short inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(needsUtf8Flag(c.name), c.flag) << c.name;
}

TEST(ZipDosTime, LocalTimeInTwoSecondSteps)
{
    const QDateTime local(QDate(2010, 3, 5), QTime(14, 7, 9, 900), Qt::LocalTime);
    // FileTime counts nanoseconds here, milliseconds times 1,000,000, so the extra 900 ms and 123
    // ns must not round the seconds up.
    const FileTime time = local.toMSecsSinceEpoch() * 1000000 + 123;
    const DosDateTime dos = dosDateTime(time);
    // The date packs year minus 1980 from bit 9, the month from bit 5 and the day; the time packs
    // the hour from bit 11, the minute from bit 5 and the seconds halved: 2010 gives 30, and 9 s
    // gives 4.
    EXPECT_EQ(dos.date, (30 << 9) | (3 << 5) | 5);
    EXPECT_EQ(dos.time, (14 << 11) | (7 << 5) | 4);  // 9 s rounds down to 8 s

    // Before 1980 the form has no value: the earliest date it can show.
    const DosDateTime early = dosDateTime(0);
    // (1 << 5) | 1 is year offset 0, month 1, day 1, and time 0 is midnight.
    EXPECT_EQ(early.date, (1 << 5) | 1);
    EXPECT_EQ(early.time, 0);
}

TEST(ZipCrypto, HeaderDecryptsToCheckBytesAndTwiceEncryptedRandom)
{
    const std::array<std::uint8_t, 10> random{1, 2, 3, 250, 5, 6, 7, 8, 9, 10};
    // Distinct bytes 0xA1 and 0xB2 make the order of the check bytes visible: the low byte 0xB2
    // comes first.
    const std::uint16_t dosTime = 0xA1B2;
    ZipCrypto keys;
    // keys is an out parameter, left in the stream state after the header, which the final loop
    // uses to encrypt data.
    const std::string header = encryptionHeader("pw", random, dosTime, keys);
    ASSERT_EQ(header.size(), 12u);

    // A reader decrypts the header once: its last two bytes are the time's low and high byte,
    // the ten before it the random bytes encrypted once.
    ZipCrypto reader("pw");
    std::string once;
    for (int i = 0; i < 10; ++i)
        once.push_back(static_cast<char>(reader.decrypt(static_cast<std::uint8_t>(header[i]))));
    EXPECT_EQ(reader.decrypt(static_cast<std::uint8_t>(header[10])), 0xB2);
    EXPECT_EQ(reader.decrypt(static_cast<std::uint8_t>(header[11])), 0xA1);
    ZipCrypto again("pw");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(again.decrypt(static_cast<std::uint8_t>(once[i])), random[i]) << i;

    // The keys left behind continue the reader's stream.
    for (std::uint8_t plain : {0x00, 0x41, 0xFF}) {
        EXPECT_EQ(reader.decrypt(keys.encrypt(plain)), plain);
    }
}

TEST(ZipRecords, ClassicRecordsHaveTheFixedLayout)
{
    EntryRecord e;
    e.name = "Data/a.txt";
    e.flags = 9;
    e.method = kMethodDeflated;
    e.dosTime = 0x1234;
    e.dosDate = 0x5678;
    e.crc = 0xCAFEBABE;
    e.compressedSize = 112;
    e.uncompressedSize = 300;
    e.externalAttributes = 32;
    e.localHeaderOffset = 4;
    // Local header offsets: 4 version needed (20 for deflated, 10 for stored), 6 flags, 8 method,
    // 10 time, 12 date, 14 CRC-32, 18 and 22 the sizes, 26 name length, 28 extra length, name from
    // 30.
    const std::string local = localHeader(e);
    ASSERT_EQ(local.size(), 30 + e.name.size());
    EXPECT_EQ(field(local, 0, 4), 0x04034B50u);
    EXPECT_EQ(field(local, 4, 2), 20u);
    EXPECT_EQ(field(local, 6, 2), 9u);
    EXPECT_EQ(field(local, 8, 2), 8u);
    EXPECT_EQ(field(local, 10, 2), 0x1234u);
    EXPECT_EQ(field(local, 12, 2), 0x5678u);
    EXPECT_EQ(field(local, 14, 4), 0xCAFEBABEu);
    EXPECT_EQ(field(local, 18, 4), 112u);
    EXPECT_EQ(field(local, 22, 4), 300u);
    EXPECT_EQ(field(local, 26, 2), e.name.size());
    EXPECT_EQ(field(local, 28, 2), 0u);
    EXPECT_EQ(local.substr(30), e.name);

    // The central header adds version made by at 4 before the same 22 bytes, then zero extra,
    // comment, disk and internal fields, external attributes at 38 and the local header offset at
    // 42.
    const std::string central = centralHeader(e);
    ASSERT_EQ(central.size(), 46 + e.name.size());
    EXPECT_EQ(field(central, 0, 4), 0x02014B50u);
    EXPECT_EQ(field(central, 4, 2), 20u);
    EXPECT_EQ(field(central, 6, 2), 20u);
    EXPECT_EQ(central.substr(8, 22), local.substr(6, 22));  // flags to name length as in the local header
    EXPECT_EQ(field(central, 30, 2), 0u);
    EXPECT_EQ(field(central, 32, 2), 0u);
    EXPECT_EQ(field(central, 34, 2), 0u);
    EXPECT_EQ(field(central, 36, 2), 0u);
    EXPECT_EQ(field(central, 38, 4), 32u);
    EXPECT_EQ(field(central, 42, 4), 4u);

    // The descriptor is just the CRC-32 and both sizes, 12 bytes without a signature.
    const std::string descriptor = dataDescriptor(e);
    ASSERT_EQ(descriptor.size(), 12u);
    EXPECT_EQ(descriptor, local.substr(14, 12));

    e.method = kMethodStored;
    EXPECT_EQ(field(localHeader(e), 4, 2), 10u);
}

TEST(ZipRecords, EmptyArchiveEndRecordIs39Bytes)
{
    // 22 fixed bytes plus the 17-byte comment: signature, 16 zero bytes for disk numbers, counts,
    // directory size and offset, then length 0x11 (17) and the comment.
    const std::string end = endRecords(0, 0, 0, "Vantle Zip Backup");
    std::string expected("PK\x05\x06", 4);
    expected += std::string(16, '\0');
    expected += std::string("\x11\x00", 2);
    expected += "Vantle Zip Backup";
    EXPECT_EQ(end, expected);
    EXPECT_EQ(end.size(), 39u);
}

TEST(ZipRecords, Zip64FieldsForLargeSizesAndOffsets)
{
    // 5 << 30 = 5,368,709,120 is past 0xFFFFFFFF, while 3 << 30 = 3,221,225,472 fits; zip64Local
    // makes the local header carry both sizes in an extra field (id 1, length 16), uncompressed
    // first, with version 45.
    const std::uint64_t big = 5ull << 30;
    EntryRecord e;
    e.name = "big.bin";
    e.method = kMethodDeflated;
    e.compressedSize = 3ull << 30;  // fits
    e.uncompressedSize = big;
    e.localHeaderOffset = big + 7;
    e.zip64Local = true;

    const std::string local = localHeader(e);
    EXPECT_EQ(field(local, 4, 2), 45u);
    EXPECT_EQ(field(local, 18, 4), 0xFFFFFFFFu);
    EXPECT_EQ(field(local, 22, 4), 0xFFFFFFFFu);
    ASSERT_EQ(field(local, 28, 2), 20u);
    const std::size_t extra = 30 + e.name.size();
    EXPECT_EQ(field(local, extra, 2), 1u);
    EXPECT_EQ(field(local, extra + 2, 2), 16u);
    EXPECT_EQ(field(local, extra + 4, 8), big);
    EXPECT_EQ(field(local, extra + 12, 8), 3ull << 30);
    EXPECT_EQ(dataDescriptor(e).size(), 20u);

    // In the central header only the fields that do not fit move to the extra field.
    const std::string central = centralHeader(e);
    EXPECT_EQ(field(central, 6, 2), 45u);
    EXPECT_EQ(field(central, 20, 4), 3ull << 30);
    EXPECT_EQ(field(central, 24, 4), 0xFFFFFFFFu);
    EXPECT_EQ(field(central, 42, 4), 0xFFFFFFFFu);
    ASSERT_EQ(field(central, 30, 2), 20u);
    const std::size_t cextra = 46 + e.name.size();
    EXPECT_EQ(field(central, cextra, 2), 1u);
    EXPECT_EQ(field(central, cextra + 2, 2), 16u);
    EXPECT_EQ(field(central, cextra + 4, 8), big);
    EXPECT_EQ(field(central, cextra + 12, 8), big + 7);

    // Many entries: Zip64 end record and locator before the classic end record.
    const std::uint64_t offset = 6ull << 30;
    // 70,000 entries exceed 65,535 and 6 << 30 exceeds 32 bits, so a 56-byte Zip64 end record
    // (size field 44 = 56 - 12) and a 20-byte locator come first; the locator points at offset +
    // 4,000,000, right after the directory.
    const std::string end = endRecords(70000, offset, 4000000, "c");
    ASSERT_EQ(end.size(), 56u + 20u + 22u + 1u);
    EXPECT_EQ(field(end, 0, 4), 0x06064B50u);
    EXPECT_EQ(field(end, 4, 8), 44u);
    EXPECT_EQ(field(end, 24, 8), 70000u);
    EXPECT_EQ(field(end, 32, 8), 70000u);
    EXPECT_EQ(field(end, 40, 8), 4000000u);
    EXPECT_EQ(field(end, 48, 8), offset);
    EXPECT_EQ(field(end, 56, 4), 0x07064B50u);
    EXPECT_EQ(field(end, 64, 8), offset + 4000000);
    EXPECT_EQ(field(end, 72, 4), 1u);
    EXPECT_EQ(field(end, 76, 4), 0x06054B50u);
    EXPECT_EQ(field(end, 84, 2), 0xFFFFu);
    EXPECT_EQ(field(end, 88, 4), 4000000u);
    EXPECT_EQ(field(end, 92, 4), 0xFFFFFFFFu);

    // 65,535 entries still fit the classic record.
    EXPECT_EQ(endRecords(65535, 100, 100, "").size(), 22u);
}

TEST(ZipRecords, ExistingArchiveIsReadBack)
{
    // A three-header directory whose third header, at offset 5 << 30, needs a Zip64 extra field;
    // it is also parsed back below.
    std::vector<EntryRecord> records(3);
    std::string directory;
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].name = "f" + std::to_string(i);
        records[i].localHeaderOffset = i == 2 ? (5ull << 30) : i * 40;
        directory += centralHeader(records[i]);
    }
    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64);
        const std::uint64_t offset = zip64 ? (6ull << 30) : 1000;
        // The end records come as the tail of a file of fileSize bytes, behind four junk bytes;
        // with Zip64, zip64End reports where the 56-byte record lies, offset plus directory size.
        const std::string end = endRecords(zip64 ? 70000 : 3, offset, directory.size(), "comment");
        ExistingArchive archive;
        std::optional<std::uint64_t> zip64End;
        const std::uint64_t fileSize = offset + directory.size() + end.size();
        ASSERT_TRUE(parseEnd("junk" + end, fileSize, archive, zip64End));
        EXPECT_EQ(archive.fileSize, fileSize);
        if (zip64) {
            EXPECT_EQ(zip64End, std::optional<std::uint64_t>(offset + directory.size()));
            ASSERT_TRUE(parseZip64End(end.substr(0, 56), archive));
            EXPECT_EQ(archive.entryCount, 70000u);
        } else {
            EXPECT_FALSE(zip64End);
            EXPECT_EQ(archive.entryCount, 3u);
        }
        EXPECT_EQ(archive.directoryOffset, offset);
        EXPECT_EQ(archive.directorySize, directory.size());
    }
    std::vector<ExistingEntry> entries;
    // The count must match the headers exactly: four asked of three fails, and so does a directory
    // one byte short.
    ASSERT_TRUE(parseCentralDirectory(directory, 3, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].name, "f2");
    EXPECT_EQ(entries[2].centralHeader, centralHeader(records[2]));
    EXPECT_FALSE(parseCentralDirectory(directory, 4, entries));
    EXPECT_FALSE(parseCentralDirectory(directory.substr(0, directory.size() - 1), 3, entries));

    ExistingArchive archive;
    std::optional<std::uint64_t> zip64End;
    // 38 bytes, room for a 22-byte end record, but with no end record signature in it.
    EXPECT_FALSE(parseEnd("not an archive at all, but long enough", 38, archive, zip64End));
}

// Every size and offset of the end records is checked against the file before anything is read
// or allocated for it: the directory must lie before the end record.
TEST(ZipRecords, EndRecordsClaimingMoreThanTheFileHoldsAreRefused)
{
    using test::endRecordBytes;
    using test::zip64EndRecordBytes;
    using test::zip64LocatorBytes;
    // endFound false means parseEnd itself refused; true means the end record and locator passed,
    // and parseZip64End must then refuse the record at 0.
    struct Case {
        const char* what;
        std::string tail;  ///< the whole file
        bool endFound;     ///< parseEnd accepts it (the Zip64 record then decides)
    };
    // Behind 200 junk bytes the records start at 200: a 100-byte directory at 150 would end at
    // 250, and a 56-byte Zip64 record at 180 would end at 236, past the locator's start.
    const std::string junk(200, 'x');
    const Case cases[] = {
        {"directory larger than the file", junk + endRecordBytes(1, 0xFFFFFFFF, 0), false},
        {"directory running into the end record", junk + endRecordBytes(1, 100, 150), false},
        {"directory after the end record", junk + endRecordBytes(1, 10, 0xFFFFFFF0), false},
        {"Zip64 record at offset 0 with a huge directory", test::zip64LocatorAtZero(), true},
        {"Zip64 record overlapping the locator", junk + zip64LocatorBytes(180) + endRecordBytes(1, 0, 0),
         false},
        {"Zip64 record after the locator", junk + zip64LocatorBytes(5000) + endRecordBytes(1, 0, 0), false},
        {"Zip64 record offset that wraps",
         junk + zip64LocatorBytes(~std::uint64_t{0} - 10) + endRecordBytes(1, 0, 0), false},
        {"Zip64 directory larger than the file",
         zip64EndRecordBytes(1, ~std::uint64_t{0} - 100, 200) + zip64LocatorBytes(0)
             + endRecordBytes(1, 0, 0),
         true},
        {"Zip64 directory offset beyond the file",
         zip64EndRecordBytes(1, 10, std::uint64_t{1} << 40) + zip64LocatorBytes(0) + endRecordBytes(1, 0, 0),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExistingArchive archive;
        std::optional<std::uint64_t> zip64End;
        const bool found = parseEnd(c.tail, c.tail.size(), archive, zip64End);
        EXPECT_EQ(found, c.endFound);
        if (found) {
            // Every case that parseEnd accepts puts its Zip64 record at offset 0.
            ASSERT_EQ(zip64End, std::optional<std::uint64_t>(0));
            EXPECT_FALSE(parseZip64End(c.tail.substr(0, 56), archive));
        }
    }

    // A Zip64 record at offset 0 is a Zip64 record all the same: an empty archive of that form reads.
    const std::string empty = zip64EndRecordBytes(0, 0, 0) + zip64LocatorBytes(0) + endRecordBytes(0, 0, 0);
    ExistingArchive archive;
    std::optional<std::uint64_t> zip64End;
    ASSERT_TRUE(parseEnd(empty, empty.size(), archive, zip64End));
    ASSERT_EQ(zip64End, std::optional<std::uint64_t>(0));
    // 98 bytes, 56 + 20 + 22; offset 0 counts as a real location, not as an absent record.
    ASSERT_TRUE(parseZip64End(empty.substr(0, 56), archive));
    EXPECT_EQ(archive.directorySize, 0u);
    EXPECT_EQ(archive.entryCount, 0u);
}

}  // namespace
}  // namespace vantle::zip
