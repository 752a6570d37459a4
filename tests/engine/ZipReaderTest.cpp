// Reading archives back: whole ones, damaged ones and hostile ones.

#include "engine/ZipReader.h"
#include "engine/ZipWriter.h"
#include "platform/fakes/MemoryFileSystem.h"
#include "tests/engine/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vantle {
namespace {

// The one archive path: make takes the archive from here in its source file system, and readBack
// puts the bytes back here in a file system holding nothing else.
const std::string kArchive = "C:\\Backup\\t.zip";

/// An archive of three files (text that deflates, random bytes that are stored, and an empty
/// file) made by the program's writer, read back through the reader.
class ZipReaderTest : public ::testing::Test {
protected:
    // EXPECT, not ASSERT, because gtest allows ASSERT only in functions returning void; the cases
    // pass "" for the unencrypted archive.
    std::string make(const std::string& password)
    {
        MemoryFileSystem source;
        source.putFile("C:\\Src\\text.txt", test::textBytes(40000));
        source.putFile("C:\\Src\\noise.bin", test::randomBytes(3000, 5));
        source.putFile("C:\\Src\\empty.txt", "");
        source.putFolder("C:\\Backup");
        ZipWriter writer(source, 11, 1);
        EXPECT_TRUE(writer.setUp(kArchive, "C:\\Src"));
        // Adding order fixes the entry order text, noise, empty, which the names and the per-entry
        // problem lists in the tests follow.
        for (const char* file : {"C:\\Src\\text.txt", "C:\\Src\\noise.bin", "C:\\Src\\empty.txt"})
            writer.add(file, 0);
        writer.setPassword(password);
        writer.setComment(kZipBackupComment);
        EXPECT_TRUE(writer.save());
        EXPECT_TRUE(writer.close());
        return source.contents(kArchive);
    }

    // When directory is false nothing past the directory was tried and the vectors stay empty;
    // otherwise names and problems run in directory order, "" for a whole entry.
    struct ReadBack {
        bool directory = false;
        std::vector<std::string> names;
        std::vector<std::string> problems;
        std::uint64_t bytesRead = 0;  ///< by the reading of the entries
    };

    static ReadBack readBack(const std::string& bytes, const std::string& password)
    {
        MemoryFileSystem fs;
        fs.putFile(kArchive, bytes);
        ReadBack out;
        zip::ExistingArchive archive;
        std::vector<zip::ExistingEntry> raw;
        out.directory = zip::readArchiveDirectory(fs, kArchive, bytes.size(), archive, raw);
        if (!out.directory) return out;
        std::vector<zip::EntryRecord> entries;
        for (const zip::ExistingEntry& entry : raw) {
            zip::EntryRecord parsed;
            // Even a header that fails to parse is pushed, so names and entries keep one slot per
            // directory entry.
            EXPECT_TRUE(zip::parseCentralHeader(entry.centralHeader, parsed)) << entry.name;
            out.names.push_back(parsed.name);
            entries.push_back(parsed);
        }
        // The counter covers the file system's whole life, directory reading included; the
        // difference isolates the entry reading that the at-most-once check below bounds.
        const std::uint64_t before = fs.bytesRead();
        out.problems = zip::readEntriesBack(fs, kArchive, archive, entries, password);
        out.bytesRead = fs.bytesRead() - before;
        return out;
    }
};

TEST_F(ZipReaderTest, WholeArchivesReadBackAndDamageIsFoundInTheEntryThatHasIt)
{
    struct Case {
        const char* what;
        std::string password;  ///< the archive's
        std::string readWith;  ///< the password the reader is given
        std::function<void(std::string&, const test::ParsedArchive&)> damage;
        /// Per entry (text.txt, noise.bin, empty.txt), a part of what is wrong with it: "" whole,
        /// "*" damaged in whatever way the inflating meets first.
        std::vector<std::string> problems;
    };
    // Flips the lowest bit of the byte halfway into the named entry's data, at offsets from the
    // undamaged archive: a compressed size of 3000 gives dataOffset + 1500. A stored entry then
    // fails only its CRC-32, while a deflated one may fail anywhere in inflating, hence "*".
    const auto flipInData = [](const char* name) {
        return [name](std::string& bytes, const test::ParsedArchive& parsed) {
            for (const auto& entry : parsed.entries) {
                if (entry.name == name) bytes[entry.dataOffset + entry.compressed / 2] ^= 0x01;
            }
        };
    };
    // Overwrites four little-endian bytes of the named entry's central header: offset 20 is the
    // compressed size, 24 the uncompressed size, 42 the local header offset; 50000 goes in as 50
    // C3 00 00.
    const auto centralField = [](const char* name, std::size_t offset, std::uint32_t value) {
        return [=](std::string& bytes, const test::ParsedArchive& parsed) {
            for (const auto& entry : parsed.entries) {
                if (entry.name != name) continue;
                for (int i = 0; i < 4; ++i)
                    bytes[entry.centralOffset + offset + static_cast<std::size_t>(i)] =
                        static_cast<char>((value >> (8 * i)) & 0xFF);
            }
        };
    };
    // Wrong or missing passwords are reported for all three entries, the empty one too. 50000 and
    // 100 stand against text.txt's true 40,000 bytes, and 1 << 20 (1,048,576) is more than an
    // archive of 43,000 input bytes can hold.
    const Case cases[] = {
        {"whole", "", "", nullptr, {"", "", ""}},
        {"whole, encrypted", "pw", "pw", nullptr, {"", "", ""}},
        {"a flipped byte inside a deflated entry", "", "", flipInData("Src/text.txt"), {"*", "", ""}},
        {"a flipped byte inside a stored entry", "", "", flipInData("Src/noise.bin"), {"", "CRC-32", ""}},
        {"a flipped byte inside an encrypted entry",
         "pw",
         "pw",
         flipInData("Src/noise.bin"),
         {"", "CRC-32", ""}},
        {"another password", "pw", "other", nullptr, {"password", "password", "password"}},
        {"encrypted, no password", "pw", "", nullptr, {"no password", "no password", "no password"}},
        {"a stated size larger than the data",
         "",
         "",
         centralField("Src/text.txt", 24, 50000),
         {"40000 bytes, not the 50000", "", ""}},
        {"a stated size smaller than the data",
         "",
         "",
         centralField("Src/text.txt", 24, 100),
         {"more than its stated size", "", ""}},
        {"a local header offset inside another entry",
         "",
         "",
         centralField("Src/empty.txt", 42, 10),
         {"", "", "overlaps"}},
        {"a compressed size reaching into the directory",
         "",
         "",
         centralField("Src/empty.txt", 20, 1 << 20),
         {"", "", "into the central directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh archive per case keeps damage from carrying over, and parsing before damaging
        // gives the lambdas offsets as written.
        std::string bytes = make(c.password);
        const test::ParsedArchive parsed = test::parseArchive(bytes);
        ASSERT_TRUE(parsed.ok);
        if (c.damage) c.damage(bytes, parsed);
        const ReadBack back = readBack(bytes, c.readWith);
        ASSERT_TRUE(back.directory);
        EXPECT_EQ(back.names, (std::vector<std::string>{"Src/text.txt", "Src/noise.bin", "Src/empty.txt"}));
        ASSERT_EQ(back.problems.size(), c.problems.size());
        // "" must match exactly, "*" needs just some problem, and any other text must occur within
        // the reported problem.
        for (std::size_t i = 0; i < c.problems.size(); ++i) {
            if (c.problems[i].empty())
                EXPECT_EQ(back.problems[i], "") << back.names[i];
            else if (c.problems[i] == "*")
                EXPECT_NE(back.problems[i], "") << back.names[i];
            else
                EXPECT_NE(back.problems[i].find(c.problems[i]), std::string::npos) << back.problems[i];
        }
        // Each byte of the archive is read at most once.
        EXPECT_LE(back.bytesRead, bytes.size());
    }
}

TEST_F(ZipReaderTest, ATruncatedArchiveHasNoDirectoryToRead)
{
    const std::string bytes = make("");
    // The cuts are 0, 21 (one short of the 22-byte fixed end record), half, and all but the last
    // byte, which leaves the 17-byte comment shorter than the end record states.
    for (const std::size_t keep : {std::size_t{0}, std::size_t{21}, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(keep);
        EXPECT_FALSE(readBack(bytes.substr(0, keep), "").directory);
    }
}

// The cases show the rule: ".." as a whole path part is refused anywhere, while parts that merely
// contain dots, and ".", pass; leading slashes, drive letters, backslash forms with "..", empty
// names and NUL bytes are refused.
TEST(ZipEntryNames, OnlyNamesThatStayInsideTheirFolderAreSafe)
{
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"a.txt", true},
        {"Data/Docs/a.txt", true},
        {"a/..b/c", true},
        {"..a", true},
        {"a/./b", true},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"..", false},
        {"/etc/passwd", false},
        {"C:/x", false},
        {"c:x", false},
        {"a\\..\\x", false},
        {"", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(zip::safeEntryName(c.name), c.safe) << c.name;
}

// All three values exceed 0xFFFFFFFF (4,294,967,295), so each must come back from the Zip64 extra
// field.
TEST(ZipCentralHeader, Zip64ValuesComeFromTheExtraFieldInTheirOrder)
{
    zip::EntryRecord record;
    record.name = "big.bin";
    record.method = zip::kMethodStored;
    record.crc = 0x12345678;
    record.compressedSize = 5'000'000'000ULL;
    record.uncompressedSize = 5'000'000'000ULL;
    record.localHeaderOffset = 4'300'000'000ULL;
    const std::string header = zip::centralHeader(record);
    zip::EntryRecord entry;
    ASSERT_TRUE(zip::parseCentralHeader(header, entry));
    EXPECT_EQ(entry.name, "big.bin");
    EXPECT_EQ(entry.crc, 0x12345678u);
    EXPECT_EQ(entry.compressedSize, 5'000'000'000ULL);
    EXPECT_EQ(entry.uncompressedSize, 5'000'000'000ULL);
    EXPECT_EQ(entry.localHeaderOffset, 4'300'000'000ULL);

    // Without the extra field the header calls for, or cut short, it is refused.
    std::string noExtra = header.substr(0, zip::kCentralHeaderSize + record.name.size());
    // Zeroing the extra length at offset 30 makes the shortened header self-consistent, yet its
    // 0xFFFFFFFF fields still call for the extra field, so it is refused.
    noExtra[30] = 0;
    noExtra[31] = 0;
    EXPECT_FALSE(zip::parseCentralHeader(noExtra, entry));
    // Four bytes short leaves the extra field shorter than stated; 20 bytes is less than the
    // 46-byte fixed part.
    EXPECT_FALSE(zip::parseCentralHeader(header.substr(0, header.size() - 4), entry));
    EXPECT_FALSE(zip::parseCentralHeader(header.substr(0, 20), entry));
}

}  // namespace
}  // namespace vantle
