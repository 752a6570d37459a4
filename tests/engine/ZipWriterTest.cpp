/*
 * Exercises ZipWriter end to end: each test writes source files into a scratch folder, packs them
 * through the host file system or through a wrapper that injects faults or attributes, and then
 * checks the archive's bytes with parseArchive and with independent external readers. The
 * fixture's pack helper deletes any earlier out.zip, so every pack builds a new archive, while
 * tests that construct ZipWriter themselves reuse an existing out.zip to check that it is extended
 * or refused. Expected sizes come from libdeflate and zlib run with the writer's own
 * DeflateSettings, and expected CRCs from zlib's crc32. Windows paths handed to the writer resolve
 * to host paths through the fixture's DriveMap.
 */
#include "engine/ZipWriter.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "tests/engine/FaultyFileSystem.h"
#include "tests/engine/ZipTestSupport.h"
#include "tests/support/ZipEndRecords.h"

#include <libdeflate.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <utility>
#include <vector>
#include <thread>

namespace vantle {
namespace {

using test::field;
using test::parseArchive;
using test::ParsedArchive;
using test::ParsedEntry;
using test::readHostFile;
using test::writeHostFile;

/// Deflated size of `data` as a whole entry: libdeflate in one call at the writer's level.
std::uint64_t wholeDeflatedSize(const std::string& data)
{
    // The tests below expect the writer's whole-entry compressed size to equal this value exactly,
    // so the level must be the writer's; a failed allocation yields 0, which callers reject with
    // ASSERT_GT.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(zip::DeflateSettings().level);
    if (!compressor)
        return 0;
    // The bound covers any input of this size, so the compress call always has room; libdeflate
    // returns 0 only when the output does not fit.
    std::string out(libdeflate_deflate_compress_bound(compressor, data.size()), '\0');
    const std::size_t size = libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    return size;
}

/// Deflated size of `data` as one zlib stream with the writer's settings for chunks.
std::uint64_t streamDeflatedSize(const std::string& data)
{
    const zip::DeflateSettings settings;
    z_stream stream{};
    // Negative window bits give raw Deflate with a 32 KiB window and no zlib header or checksum,
    // the form an entry's data takes, so total_out compares directly with an entry's compressed
    // size.
    if (deflateInit2(&stream, settings.level, Z_DEFLATED, -15, settings.memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    // Overrides the level's match parameters: good length 8 and lazy length 16 are fixed here,
    // nice length and chain length come from the writer's settings.
    deflateTune(&stream, 8, 16, settings.niceLength, settings.maxChain);
    // With deflateBound room and Z_FINISH the whole stream is produced by one deflate call, so
    // anything but Z_STREAM_END is a failure and returns 0.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    const std::uint64_t size = stream.total_out;
    deflateEnd(&stream);
    return finished ? size : 0;
}

std::uint32_t crcOf(const std::string& data)
{
    // zlib's CRC-32 started from 0, the checksum the local header, central header and data
    // descriptor all record.
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

/// The source and archive of one test in a scratch folder on C:.
class ZipWriterTest : public ::testing::Test {
protected:
    // Every helper writes into dir, so a scratch folder that could not be made stops the test
    // before anything runs.
    void SetUp() override { ASSERT_TRUE(dir.valid()); }

    /// Writes a source file and returns its Windows path.
    std::string source(const std::string& name, const std::string& data)
    {
        // The file is written through the host path; the returned Windows form of the same path is
        // what the writer and FileSystem calls receive.
        writeHostFile(dir.host("src/" + name), data);
        return dir.win("src/" + name);
    }
    std::string archiveWin() const { return dir.win("out.zip"); }
    std::string archiveHost() const { return dir.host("out.zip"); }
    std::string archiveBytes() const { return readHostFile(archiveHost()); }
    /// The entry name of a source file: its host path without the leading slash.
    std::string nameOf(const std::string& name) const { return dir.host("src/" + name).substr(1); }

    /// Packs `paths` (files, search attribute 0) into a new out.zip.
    bool pack(const std::vector<std::string>& paths, const std::string& password = {}, unsigned threads = 2,
              IFileSystem* through = nullptr, std::size_t chunkSize = 0)
    {
        // Removing the file first makes every pack start a new archive; left in place, setUp would
        // find it and extend it, as the second-run test shows.
        std::filesystem::remove(archiveHost());
        // The second argument is held at 1234 for every pack, so the thread-count test compares
        // runs that differ only in threads; through routes all file access via a faulty or marked
        // wrapper.
        ZipWriter writer(through ? *through : *fs, 1234, threads);
        // A chunk size of 0 leaves the writer's default in place.
        if (chunkSize > 0)
            writer.setChunkSize(chunkSize);
        // A failed setUp makes pack return false before anything is added or saved.
        if (!writer.setUp(archiveWin(), dir.win("src")))
            return false;
        // Search attribute 0 asks for a file; the selection test shows that 16 (a folder) adds
        // nothing.
        for (const std::string& path : paths)
            writer.add(path, 0);
        // An empty password leaves every entry unencrypted, which the flag checks below read as
        // flags 0 instead of 9.
        writer.setPassword(password);
        writer.setComment(kZipBackupComment);
        // close runs whether or not save succeeded, and only save's result is reported.
        const bool saved = writer.save();
        writer.close();
        return saved;
    }

    // Member order matters: drives must be constructed before fs, which is built from it.
    test::ScratchFolder dir;
    DriveMap drives;
    // Drive letters resolve through drives, so a volume added to drives later in a test is seen by
    // fs at once.
    std::unique_ptr<IFileSystem> fs = makeHostFileSystem(drives);
};

TEST_F(ZipWriterTest, EmptySelectionGivesTheBareEndRecord)
{
    // An empty selection still produces an archive file.
    ASSERT_TRUE(pack({}));
    // The end record's signature, then 16 zero bytes for disk numbers, entry counts, directory
    // size and offset, then the comment length 17 little-endian and the comment itself: 4 + 16 + 2
    // + 17 = 39 bytes.
    std::string expected("PK\x05\x06", 4);
    expected += std::string(16, '\0');
    expected += std::string("\x11\x00", 2);
    expected += "Vantle Zip Backup";
    EXPECT_EQ(archiveBytes(), expected);
    EXPECT_EQ(archiveBytes().size(), 39u);
}

TEST_F(ZipWriterTest, RemovableDriveArchiveBeginsWithMarkerCountedInOffsets)
{
    // Its host folder is registered below as a USB volume, and fs then reports D: as removable.
    test::ScratchFolder stick;
    ASSERT_TRUE(stick.valid());
    drives.update({UsbVolume{stick.host(), "USBSTOR\\Disk&Ven_Test&Prod_Stick&Rev_1.00\\0001&0"}});
    ASSERT_EQ(fs->driveType("D:\\"), DriveType::Removable);

    {
        // The block ends the writer's lifetime before the archive is read back; close is never
        // called here.
        ZipWriter writer(*fs, 1, 2);
        ASSERT_TRUE(writer.setUp("D:\\empty.zip", "D:\\"));
        writer.setComment(kZipBackupComment);
        ASSERT_TRUE(writer.save());
    }
    const std::string empty = readHostFile(stick.host("empty.zip"));
    // 43 = a 4-byte marker plus the 39-byte empty archive of the first test, so the end record
    // begins at offset 4.
    ASSERT_EQ(empty.size(), 43u);
    EXPECT_EQ(empty.substr(0, 4), "PK00");
    EXPECT_EQ(field(empty, 4, 4), 0x06054B50u);
    // File offset 20 is offset 16 of the end record, the directory offset, which counts the
    // marker: 4 rather than 0.
    EXPECT_EQ(field(empty, 20, 4), 4u);  // the central directory starts after the marker

    writeHostFile(stick.host("Data/a.txt"), test::textBytes(5000));
    {
        ZipWriter writer(*fs, 1, 2);
        ASSERT_TRUE(writer.setUp("D:\\one.zip", "D:\\Data"));
        writer.add("D:\\Data\\a.txt", 0);
        writer.setComment(kZipBackupComment);
        ASSERT_TRUE(writer.save());
    }
    const std::string one = readHostFile(stick.host("one.zip"));
    EXPECT_EQ(one.substr(0, 4), "PK00");
    const ParsedArchive parsed = parseArchive(one);
    ASSERT_TRUE(parsed.ok);
    ASSERT_EQ(parsed.entries.size(), 1u);
    // The name is the path below the drive root, "Data/a.txt", not relative to the D:\Data folder
    // given to setUp.
    EXPECT_EQ(parsed.entries[0].name, "Data/a.txt");
    // Offset 4 puts the first local header directly after the marker, so every recorded offset
    // includes it.
    EXPECT_EQ(parsed.entries[0].localOffset, 4u);
    // The stick's host folder is the root, so zipfile finds Data/a.txt under it to compare data.
    EXPECT_EQ(test::readersComplaints(stick.host("one.zip"), "", stick.host(), 1), "");
}

TEST_F(ZipWriterTest, ZeroByteFileIsStoredWithAndWithoutPassword)
{
    const std::string empty = source("empty.txt", "");
    for (const std::string& password : std::vector<std::string>{"", "secret"}) {
        SCOPED_TRACE(password);
        ASSERT_TRUE(pack({empty}, password));
        const std::string bytes = archiveBytes();
        const ParsedArchive parsed = parseArchive(bytes);
        ASSERT_TRUE(parsed.ok);
        ASSERT_EQ(parsed.entries.size(), 1u);
        const ParsedEntry& e = parsed.entries[0];
        const bool encrypted = !password.empty();
        EXPECT_EQ(e.localMethod, 0);
        // Version needed 10 goes with method 0.
        EXPECT_EQ(e.localNeeded, 10);
        // Flags 9 combine bit 0, encryption, with bit 3, sizes repeated in a trailing data
        // descriptor; without a password neither bit is set.
        EXPECT_EQ(e.localFlags, encrypted ? 9 : 0);
        EXPECT_EQ(e.crc, 0u);
        EXPECT_EQ(e.localCrc, 0u);
        EXPECT_EQ(e.uncompressed, 0u);
        // Even with no data an encrypted entry carries the 12-byte encryption header, so its
        // compressed size is 12.
        EXPECT_EQ(e.compressed, encrypted ? 12u : 0u);
        EXPECT_EQ(e.localCompressed, e.compressed);
        // The data descriptor (no signature) follows the 12 header bytes, then the directory.
        const std::uint64_t afterData = e.dataOffset + e.compressed;
        // Only encrypted entries are followed by the 12-byte descriptor before the directory.
        EXPECT_EQ(parsed.directoryOffset, afterData + (encrypted ? 12 : 0));
        if (encrypted) {
            // Three four-byte fields in descriptor order: CRC 0, compressed size 12, uncompressed
            // size 0, read the same way as the descriptor checks in the next test.
            EXPECT_EQ(bytes.substr(afterData, 12), std::string("\0\0\0\0\x0c\0\0\0\0\0\0\0", 12));
        }
        // Root "" makes zipfile open "/" plus the entry name, and since entry names are host paths
        // without their leading slash, that is the source file itself.
        EXPECT_EQ(test::readersComplaints(archiveHost(), password, "", 1), "");
    }
}

TEST_F(ZipWriterTest, TextIsDeflatedRandomIsStoredWithTheirRecordFields)
{
    const std::string text = test::textBytes(200000);
    const std::string noise = test::randomBytes(70000, 3);
    const std::vector<std::string> paths = {source("text.txt", text), source("noise.bin", noise)};
    for (const std::string& password : std::vector<std::string>{"", "pw"}) {
        SCOPED_TRACE(password);
        const bool encrypted = !password.empty();
        ASSERT_TRUE(pack(paths, password));
        const std::string bytes = archiveBytes();
        const ParsedArchive parsed = parseArchive(bytes);
        ASSERT_TRUE(parsed.ok);
        ASSERT_EQ(parsed.entries.size(), 2u);
        EXPECT_EQ(parsed.comment, "Vantle Zip Backup");

        struct Expect {
            std::string name;
            const std::string* data;
            std::uint16_t method, needed;
        };
        // Text is expected deflated with version needed 20, the noise stored with version needed
        // 10.
        const Expect expects[] = {{nameOf("text.txt"), &text, 8, 20}, {nameOf("noise.bin"), &noise, 0, 10}};
        // Tracks where each entry must begin: the first at 0, each next one right after the
        // previous entry's data and, when encrypted, its 12-byte descriptor.
        std::uint64_t nextOffset = 0;
        for (std::size_t i = 0; i < 2; ++i) {
            const ParsedEntry& e = parsed.entries[i];
            const Expect& x = expects[i];
            SCOPED_TRACE(x.name);
            FileStat stat;
            ASSERT_TRUE(fs->stat(paths[i], stat));
            // The recorded time and date must be the source's write time exactly as
            // zip::dosDateTime converts it.
            const zip::DosDateTime when = zip::dosDateTime(stat.writeTime);
            EXPECT_EQ(e.name, x.name);
            EXPECT_EQ(e.localOffset, nextOffset);
            // No name in this test has a byte above 0x7F, so the upper byte of madeBy stays 0.
            EXPECT_EQ(e.madeBy, 20);
            EXPECT_EQ(e.localMethod, x.method);
            EXPECT_EQ(e.centralMethod, x.method);
            EXPECT_EQ(e.localNeeded, x.needed);
            EXPECT_EQ(e.centralNeeded, x.needed);
            EXPECT_EQ(e.localFlags, encrypted ? 9 : 0);
            EXPECT_EQ(e.centralFlags, e.localFlags);
            EXPECT_EQ(e.time, when.time);
            EXPECT_EQ(e.date, when.date);
            EXPECT_EQ(e.crc, crcOf(*x.data));
            EXPECT_EQ(e.localCrc, e.crc);
            EXPECT_EQ(e.uncompressed, x.data->size());
            EXPECT_EQ(e.localUncompressed, e.uncompressed);
            EXPECT_EQ(e.localCompressed, e.compressed);
            EXPECT_EQ(e.externalAttributes, stat.attr);
            // Pinning the literal value as well catches a change in what stat reports, not only a
            // mismatch with it.
            EXPECT_EQ(e.externalAttributes, 32u);
            EXPECT_EQ(e.localExtraLength, 0u);
            EXPECT_EQ(e.centralExtraLength, 0u);
            if (x.method == 0) {
                // Storing adds only the 12-byte encryption header, and only when encrypted.
                EXPECT_EQ(e.compressed, x.data->size() + (encrypted ? 12 : 0));
            } else {
                // The 200000-byte text must shrink below 66666 bytes.
                EXPECT_LT(e.compressed, x.data->size() / 3);
            }
            if (!encrypted && x.method == 0) {
                // Unencrypted stored data must be the file's own bytes, starting right after the
                // local header.
                EXPECT_EQ(bytes.substr(e.dataOffset, e.compressed), *x.data);
            }
            // The descriptor's 12 bytes lie between this entry's data and the next local header.
            nextOffset = e.dataOffset + e.compressed + (encrypted ? 12 : 0);
            if (encrypted) {
                const std::string descriptor = bytes.substr(e.dataOffset + e.compressed, 12);
                EXPECT_EQ(field(descriptor, 0, 4), e.crc);
                EXPECT_EQ(field(descriptor, 4, 4), e.compressed);
                EXPECT_EQ(field(descriptor, 8, 4), e.uncompressed);
            }
        }
        // The directory follows the last entry's data and descriptor with no gap.
        EXPECT_EQ(parsed.directoryOffset, nextOffset);
        EXPECT_EQ(test::readersComplaints(archiveHost(), password, "", 2), "");
    }
}

/// Files that hold random bytes and text side by side: every part that deflates is deflated,
/// whether the file is one whole entry or a stream of chunks some of which are stored blocks,
/// and the stream stays valid for every reader.
TEST_F(ZipWriterTest, RandomAndTextInOneFileStillDeflate)
{
    // 786432 bytes, so each of the first three files is 1572864 bytes.
    constexpr std::size_t kHalf = 768 * 1024;
    std::string alternating;
    // Pieces of 64 KiB alternate random and text; 24 pieces reach exactly 2 * kHalf.
    for (std::uint32_t piece = 0; alternating.size() < 2 * kHalf; ++piece)
        alternating += piece % 2 == 0 ? test::randomBytes(64 * 1024, piece) : test::textBytes(64 * 1024, piece);
    struct Case {
        std::string name;
        std::string data;
        std::size_t maxCompressed;
    };
    // Bounds: kHalf * 3 / 2 is 1179648 of 1572864 input bytes; for the text tail, 1572864 + 24576
    // = 1597440 against an input of 1613824.
    const Case cases[] = {
        // The random half stays as it is; the text half shrinks to a fraction.
        {"random first.bin", test::randomBytes(kHalf, 41) + test::textBytes(kHalf, 42), kHalf * 3 / 2},
        {"text first.bin", test::textBytes(kHalf, 43) + test::randomBytes(kHalf, 44), kHalf * 3 / 2},
        {"alternating.bin", alternating, kHalf * 3 / 2},
        // Only the short last piece deflates, and that is enough to keep the entry deflated.
        {"text tail.bin", test::randomBytes(2 * kHalf, 45) + test::textBytes(40 * 1024, 46), 2 * kHalf + 24 * 1024},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases)
        paths.push_back(source(c.name, c.data));
    // At 64 KiB chunks the files are streamed in chunks; at 1 MiB each is one whole entry.
    for (const std::size_t chunk : {std::size_t{64} * 1024, std::size_t{1} << 20}) {
        for (const std::string& password : std::vector<std::string>{"", "pw"}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk) + ", password '" + password + "'");
            // Both chunk sizes and both passwords are packed from the same sources into a fresh
            // archive each time.
            ASSERT_TRUE(pack(paths, password, 2, nullptr, chunk));
            const ParsedArchive parsed = parseArchive(archiveBytes());
            ASSERT_EQ(parsed.entries.size(), std::size(cases));
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                SCOPED_TRACE(cases[i].name);
                // Every case must stay method 8, even where random parts add stored blocks to the
                // stream.
                EXPECT_EQ(parsed.entries[i].localMethod, 8);
                // The encryption header adds 12 bytes to each bound when a password is set.
                EXPECT_LT(parsed.entries[i].compressed, cases[i].maxCompressed + (password.empty() ? 0 : 12));
            }
            EXPECT_EQ(test::readersComplaints(archiveHost(), password, "", std::size(cases)), "");
        }
    }
}

TEST_F(ZipWriterTest, DeflatedResultAsLongAsTheFileStaysDeflated)
{
    // Short texts that Deflate cannot shorten: stored exactly when the deflated data (with the
    // 12-byte header when encrypting) would be longer than the file.
    for (const std::string& password : std::vector<std::string>{"", "pw"}) {
        for (const std::string& data : {std::string("a"), std::string("abcdefghijklmnopqrstuvwxyz0123456789"),
                                        std::string(40, 'x'), std::string(400, 'x')}) {
            SCOPED_TRACE(password + " / " + data);
            const std::string path = source("short.txt", data);
            ASSERT_TRUE(pack({path}, password));
            const ParsedArchive parsed = parseArchive(archiveBytes());
            ASSERT_EQ(parsed.entries.size(), 1u);
            const std::uint64_t deflated = wholeDeflatedSize(data);
            ASSERT_GT(deflated, 0u);
            // The size the entry would take if deflated, including the encryption header.
            const std::uint64_t size = deflated + (password.empty() ? 0 : 12);
            // For "a" with a password, deflated data of at least one byte plus 12 always exceeds
            // 1, so it is stored with compressed size 1 + 12 = 13.
            const bool stored = size > data.size();
            EXPECT_EQ(parsed.entries[0].localMethod, stored ? 0 : 8);
            // A deflated entry must match the libdeflate single-call size exactly, so the writer's
            // whole-entry output is checked byte count for byte count.
            EXPECT_EQ(parsed.entries[0].compressed, stored ? data.size() + (password.empty() ? 0 : 12) : size);
        }
    }
}

TEST_F(ZipWriterTest, AResultExactlyAsLongAsTheFileStaysDeflated)
{
    // Texts over 64 characters whose deflated data (with the 12-byte header when encrypting) is
    // exactly as long as the text: found by trying, then packed.
    for (const std::string& password : std::vector<std::string>{"", "pw"}) {
        SCOPED_TRACE(password);
        const std::uint64_t header = password.empty() ? 0 : 12;
        // A fixed seed makes the search find the same text on every run.
        std::mt19937 random(7);
        std::string data;
        for (int attempt = 0; attempt < 200000 && data.empty(); ++attempt) {
            // Lengths range 4 to 403, characters the 64 codes from ' ' upward.
            std::string text(static_cast<std::size_t>(4 + random() % 400), ' ');
            for (char& c : text)
                c = static_cast<char>(' ' + random() % 64);
            // Equality is the boundary: the deflated form is exactly as long as the file.
            if (wholeDeflatedSize(text) + header == text.size())
                data = text;
        }
        // With no match in 200000 tries the boundary cannot be checked, and the test stops.
        ASSERT_FALSE(data.empty());
        const std::string path = source("even.txt", data);
        ASSERT_TRUE(pack({path}, password));
        const ParsedArchive parsed = parseArchive(archiveBytes());
        ASSERT_EQ(parsed.entries.size(), 1u);
        // At equal length the entry stays deflated and its compressed size equals the data size.
        EXPECT_EQ(parsed.entries[0].localMethod, 8);
        EXPECT_EQ(parsed.entries[0].compressed, data.size());
        EXPECT_EQ(test::readersComplaints(archiveHost(), password, "", 1), "");
    }
}

TEST_F(ZipWriterTest, HighBytesInPathSetMadeByHighByteAndNameFlag)
{
    // Only the folder part of the name contains bytes above 0x7F, a valid UTF-8 two-byte sequence.
    const std::string plainFolder = source("caf\xC3\xA9/plain.txt", "plain text here");
    ASSERT_TRUE(pack({plainFolder}, "pw"));
    ParsedArchive parsed = parseArchive(archiveBytes());
    ASSERT_EQ(parsed.entries.size(), 1u);
    // A high byte anywhere in the name sets madeBy's upper byte to 11; the lower byte stays 20.
    EXPECT_EQ(parsed.entries[0].madeBy, (11 << 8) | 20);
    // 0x809 is the UTF-8 name flag 0x800 plus the encryption and descriptor bits 9.
    EXPECT_EQ(parsed.entries[0].localFlags, 0x809);
    EXPECT_EQ(parsed.entries[0].centralFlags, 0x809);
    EXPECT_EQ(test::readersComplaints(archiveHost(), "pw", "", 1), "");

    // No password and an all-ASCII name: madeBy and flags both lose their extra bits.
    ASSERT_TRUE(pack({source("plain.txt", "plain text here")}));
    parsed = parseArchive(archiveBytes());
    ASSERT_EQ(parsed.entries.size(), 1u);
    // The scratch folder's own path has no high bytes.
    EXPECT_EQ(parsed.entries[0].madeBy, 20);
    EXPECT_EQ(parsed.entries[0].localFlags, 0);
}

TEST_F(ZipWriterTest, NamesThatAreNotUtf8KeepTheirBytesWithoutTheNameFlag)
{
    // Bytes that are not UTF-8 (as old disks and sticks hold) beside a UTF-8 name: only the
    // valid one is flagged, and every reader opens the archive and finds both files.
    const std::string bad = source("bad\xFF\xFEutf8.txt", "not utf-8");
    // A lone 0xE9 followed by '.' is not valid UTF-8, since no continuation byte follows it.
    const std::string latin = source("caf\xE9.txt", "latin-1");
    const std::string good = source("caf\xC3\xA9.txt", "utf-8");
    for (const std::string& password : std::vector<std::string>{"", "pw"}) {
        SCOPED_TRACE(password);
        const std::uint16_t encrypted = password.empty() ? 0 : 9;
        ASSERT_TRUE(pack({bad, latin, good}, password));
        const ParsedArchive parsed = parseArchive(archiveBytes());
        ASSERT_TRUE(parsed.ok);
        ASSERT_EQ(parsed.entries.size(), 3u);
        // Only the third name gets 0x800; the encryption bits are the same for all three.
        const std::uint16_t flags[] = {encrypted, encrypted, static_cast<std::uint16_t>(encrypted | 0x800)};
        const std::string names[] = {nameOf("bad\xFF\xFEutf8.txt"), nameOf("caf\xE9.txt"), nameOf("caf\xC3\xA9.txt")};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(parsed.entries[i].name, names[i]);
            EXPECT_EQ(parsed.entries[i].localFlags, flags[i]) << i;
            EXPECT_EQ(parsed.entries[i].centralFlags, flags[i]) << i;
            // The upper madeBy byte marks high bytes whether or not they form valid UTF-8.
            EXPECT_EQ(parsed.entries[i].madeBy, (11 << 8) | 20) << i;
        }
        // Unflagged names are read by zipfile as cp437, so their raw bytes must survive unchanged
        // for the readers to find both files.
        EXPECT_EQ(test::readersComplaints(archiveHost(), password, "", 3), "");
    }
}

/// The host file system with the hidden or system attribute put on some files, as a volume
/// that keeps such attributes reports them.
class MarkedFileSystem final : public ForwardingFileSystem {
public:
    explicit MarkedFileSystem(IFileSystem& real) : ForwardingFileSystem(real) {}
    // Keys are matched against the exact path string passed to stat; a differently spelled path of
    // the same file gets no added attributes.
    std::map<std::string, std::uint32_t> marks;  ///< path: attributes added

    bool stat(const std::string& path, FileStat& out) const override
    {
        // A failed stat passes through untouched, so marks never make a missing file appear.
        if (!ForwardingFileSystem::stat(path, out))
            return false;
        const auto it = marks.find(path);
        if (it != marks.end())
            out.attr |= it->second;
        return true;
    }
};

TEST_F(ZipWriterTest, OnlyVisibleFilesNamedExactlyBecomeEntries)
{
    const std::string a = source("a.txt", "aaa");
    const std::string b = source("b.txt", "bbb");
    const std::string hidden = source("h.txt", "hhh");
    const std::string system = source("s.sys", "sss");
    const std::string dot = source(".env", "a dot-file");
    const std::string semi = source("x;y.txt", "semicolon");
    const std::string star = source("st*r.txt", "a star");
    const std::string blanks = source(" blank .txt ", "blanks");
    source("sub/c.txt", "ccc");
    source("q1.txt", "question");

    // The writer sees the hidden and system files only as their attributes say, through this
    // wrapper.
    MarkedFileSystem marked(*fs);
    marked.marks[hidden] = faHidden;
    marked.marks[system] = faSysFile | faReadOnly;
    ZipWriter writer(marked, 1, 2);
    ASSERT_TRUE(writer.setUp(archiveWin(), dir.win("src")));
    // Search attribute 16 asks for a folder; neither folder adds an entry, nor do the files inside
    // them.
    writer.add(dir.win("src"), 16);             // a folder
    writer.add(dir.win("src\\sub"), 16);        // another
    writer.add(hidden, 0);                      // hidden on its volume
    writer.add(system, 0);                      // system on its volume
    writer.add(dot, 0);                         // a leading dot hides nothing
    writer.add(semi, 0);                        // ";" is an ordinary character
    writer.add(dir.win("src/missing.txt"), 0);  // not there
    writer.add(dir.win("src/q?.txt"), 0);       // no wildcards
    writer.add(star, 0);                        // a "*" in a host name is an ordinary character
    writer.add(blanks, 0);                      // blanks are kept
    writer.add(a + ";" + b, 0);                 // one path, not a list: no such file
    writer.add(" " + a + "\t", 0);              // not trimmed: no such file
    writer.add(a, 0);
    // A duplicate adds nothing, leaving a.txt once at its first position.
    writer.add(a, 0);                           // a duplicate
    writer.setComment(kZipBackupComment);
    // Entry order is add order, with every rejected path left out.
    const std::vector<std::string> expected = {nameOf(".env"), nameOf("x;y.txt"), nameOf("st*r.txt"),
                                               nameOf(" blank .txt "), nameOf("a.txt")};
    // Checked before save, so selection is decided when each path is added.
    EXPECT_EQ(writer.entryNames(), expected);
    ASSERT_TRUE(writer.save());
    writer.close();

    const ParsedArchive parsed = parseArchive(archiveBytes());
    ASSERT_TRUE(parsed.ok);
    std::vector<std::string> names;
    for (const ParsedEntry& e : parsed.entries)
        names.push_back(e.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(test::readersComplaints(archiveHost(), "", "", expected.size()), "");
}

TEST_F(ZipWriterTest, MissingTargetFolderFailsSetUpAndLeavesNothing)
{
    const std::string a = source("a.txt", "aaa");
    ZipWriter writer(*fs, 1, 2);
    // The archive's folder "nowhere" does not exist, and setUp must not create it.
    EXPECT_FALSE(writer.setUp(dir.win("nowhere\\out.zip"), dir.win("src")));
    writer.add(a, 0);
    EXPECT_TRUE(writer.entryNames().empty());
    // After a failed setUp, add is ignored and save fails too.
    EXPECT_FALSE(writer.save());
    writer.close();
    EXPECT_FALSE(std::filesystem::exists(dir.host("nowhere")));
    // Only src remains: no archive and no temporary file.
    EXPECT_EQ(test::folderNames(dir.host()), std::set<std::string>{"src"});
}

TEST_F(ZipWriterTest, UnreadableFilesAreLeftOutAndTheRestIsIntact)
{
    const std::string a = source("a.txt", test::textBytes(3000, 1));
    const std::string locked = source("locked.txt", test::textBytes(3000, 2));
    const std::string breaks = source("breaks.txt", test::textBytes(3000, 3));
    const std::string c = source("c.bin", test::randomBytes(3000, 4));
    const std::string bigBreak = source("bigbreak.txt", test::textBytes(600000, 5));
    const std::string d = source("d.txt", test::textBytes(400000, 6));

    test::FaultyFileSystem faulty(*fs);
    // locked cannot be opened at all, breaks fails after 1000 bytes are read.
    faulty.unopenable.insert(locked);
    faulty.failReadAfter[breaks] = 1000;
    // Fails after much of it has been written in pieces: the archive is made again without it.
    faulty.failReadAfter[bigBreak] = 500000;
    for (const std::string& password : std::vector<std::string>{"", "pw"}) {
        SCOPED_TRACE(password);
        // 16 KiB chunks make bigBreak go out in many chunks before its read fails at 500000 bytes.
        ASSERT_TRUE(pack({a, locked, breaks, c, bigBreak, d}, password, 2, &faulty, 16 * 1024));
        const ParsedArchive parsed = parseArchive(archiveBytes());
        ASSERT_TRUE(parsed.ok);
        std::vector<std::string> names;
        for (const ParsedEntry& e : parsed.entries)
            names.push_back(e.name);
        // Only the three files read whole remain, still in add order, and the readers find them
        // intact.
        EXPECT_EQ(names, (std::vector<std::string>{nameOf("a.txt"), nameOf("c.bin"), nameOf("d.txt")}));
        EXPECT_EQ(test::readersComplaints(archiveHost(), password, "", 3), "");
    }
    // Neither run leaves a temporary file beside the archive.
    EXPECT_EQ(test::folderNames(dir.host()), (std::set<std::string>{"src", "out.zip"}));
}

TEST_F(ZipWriterTest, SecondRunExtendsTheArchiveKeepingOldEntriesByteForByte)
{
    const std::string a = source("a.txt", test::textBytes(50000, 1));
    const std::string b = source("b.bin", test::randomBytes(20000, 2));
    for (const std::string& password : std::vector<std::string>{"", "pw"}) {
        SCOPED_TRACE(password);
        ASSERT_TRUE(pack({a, b}, password));
        const std::string first = archiveBytes();
        const ParsedArchive before = parseArchive(first);
        ASSERT_EQ(before.entries.size(), 2u);

        const std::string c = source("c.txt", test::textBytes(30000, 3));
        // Seed 99 differs from pack's 1234, yet old entries must come through unchanged.
        ZipWriter writer(*fs, 99, 2);
        ASSERT_TRUE(writer.setUp(archiveWin(), dir.win("src")));
        // setUp reads the names of the entries already in the archive.
        EXPECT_EQ(writer.entryNames(), (std::vector<std::string>{nameOf("a.txt"), nameOf("b.bin")}));
        writer.add(a, 0);  // already there
        writer.add(c, 0);
        writer.add(b, 0);  // already there
        writer.setPassword(password);
        writer.setComment(kZipBackupComment);
        ASSERT_TRUE(writer.save());
        writer.close();

        const std::string second = archiveBytes();
        const ParsedArchive after = parseArchive(second);
        ASSERT_TRUE(after.ok);
        ASSERT_EQ(after.entries.size(), 3u);
        EXPECT_EQ(after.entries[2].name, nameOf("c.txt"));
        // Local headers and data of the old entries, and their central headers, unchanged.
        EXPECT_EQ(second.substr(0, before.directoryOffset), first.substr(0, before.directoryOffset));
        // The old central headers open the new directory verbatim.
        EXPECT_EQ(second.substr(after.directoryOffset, before.directorySize),
                  first.substr(before.directoryOffset, before.directorySize));
        // The new entry's local header starts where the old directory began.
        EXPECT_EQ(after.entries[2].localOffset, before.directoryOffset);
        EXPECT_EQ(test::readersComplaints(archiveHost(), password, "", 3), "");
    }
}

TEST_F(ZipWriterTest, ExistingFileThatIsNoArchiveFailsSetUpAndStaysAsItIs)
{
    // Longer than the 22-byte end record, but holding no end record signature.
    writeHostFile(archiveHost(), "this is not a zip archive, just some text that is long enough");
    ZipWriter writer(*fs, 1, 2);
    EXPECT_FALSE(writer.setUp(archiveWin(), dir.win("src")));
    EXPECT_EQ(archiveBytes(), "this is not a zip archive, just some text that is long enough");
}

// An existing archive is read by what its end records say, and a file from anywhere can say
// anything: what it cannot hold is refused, and the file stays as it is.
TEST_F(ZipWriterTest, ExistingArchiveClaimingMoreThanItsFileHoldsFailsSetUpAndStaysAsItIs)
{
    ASSERT_TRUE(pack({source("a.txt", test::textBytes(3000, 1)), source("b.txt", test::textBytes(2000, 2))}));
    const std::string good = archiveBytes();
    const ParsedArchive parsed = parseArchive(good);
    ASSERT_TRUE(parsed.ok);
    // The end record starts right after the directory in this archive.
    const std::size_t end = parsed.directoryOffset + parsed.directorySize;
    // The good archive with one field of its end record changed.
    const auto withEndField = [&](std::size_t offset, std::uint64_t value, int size) {
        // Replaces `size` bytes at `offset` inside the end record with `value` in little-endian
        // order, leaving the rest of the file intact.
        return good.substr(0, end + offset) + test::littleEndian(value, size)
               + good.substr(end + offset + size);
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Offsets 10, 12 and 16 of the end record hold the total entry count, the directory size and
    // the directory offset; the cut directory keeps 10 of its bytes while the end record still
    // claims the old size and offset.
    const Case cases[] = {
        {"Zip64 locator at offset 0 and a directory of 4 GiB", test::zip64LocatorAtZero()},
        {"directory size beyond the file", withEndField(12, 0xFFFFFFFF, 4)},
        {"directory offset beyond the file", withEndField(16, 0xFFFFFF00, 4)},
        {"more entries than the directory holds", withEndField(10, 3, 2)},
        {"directory cut short", good.substr(0, parsed.directoryOffset + 10) + good.substr(end)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeHostFile(archiveHost(), c.bytes);
        ZipWriter writer(*fs, 1, 2);
        EXPECT_FALSE(writer.setUp(archiveWin(), dir.win("src")));
        // A writer whose setUp failed must also fail to save.
        EXPECT_FALSE(writer.save());
        // Each refused file stays byte for byte as written.
        EXPECT_EQ(archiveBytes(), c.bytes);
    }
}

TEST_F(ZipWriterTest, FailedSaveLeavesTheEarlierArchiveWholeAndNoPartialFile)
{
    const std::string a = source("a.txt", test::textBytes(50000, 1));
    ASSERT_TRUE(pack({a}));
    const std::string earlier = archiveBytes();

    const std::string big = source("big.bin", test::randomBytes(300000, 9));
    test::FaultyFileSystem full(*fs);
    // The new 300000 random bytes cannot fit in 100000 more, so the write fails partway through
    // the entry.
    full.failWriteAfter = earlier.size() + 100000;  // the disk fills up while the new entry is written
    ZipWriter writer(full, 1, 2);
    // Small chunks make the entry go out in pieces before the limit is hit.
    writer.setChunkSize(32 * 1024);
    ASSERT_TRUE(writer.setUp(archiveWin(), dir.win("src")));
    writer.add(big, 0);
    writer.setComment(kZipBackupComment);
    EXPECT_FALSE(writer.save());
    writer.close();
    // The earlier archive is whole, and no partial file remains beside it.
    EXPECT_EQ(archiveBytes(), earlier);
    EXPECT_EQ(test::folderNames(dir.host()), (std::set<std::string>{"src", "out.zip"}));

    // A new archive that does not fit: no file of that name at all.
    std::filesystem::remove(archiveHost());
    // At 1000 bytes even the first entry of a new archive fails, and no file of that name is left.
    full.failWriteAfter = 1000;
    EXPECT_FALSE(pack({big}, "", 2, &full));
    EXPECT_EQ(test::folderNames(dir.host()), std::set<std::string>{"src"});
}

TEST_F(ZipWriterTest, CloseSavesOnlyWhatChangedSinceTheLastSave)
{
    const std::string a = source("a.txt", "aaa");
    const std::string b = source("b.txt", "bbb");
    ZipWriter writer(*fs, 1, 2);
    ASSERT_TRUE(writer.setUp(archiveWin(), dir.win("src")));
    writer.add(a, 0);
    writer.setComment(kZipBackupComment);
    ASSERT_TRUE(writer.save());
    const std::string saved = archiveBytes();
    // Deleting the file reveals any rewrite that close might make.
    std::filesystem::remove(archiveHost());
    EXPECT_TRUE(writer.close());
    EXPECT_FALSE(std::filesystem::exists(archiveHost()));  // nothing changed: not written again

    // The archive is gone, so this setUp starts a new one on the same writer.
    ASSERT_TRUE(writer.setUp(archiveWin(), dir.win("src")));
    writer.add(b, 0);
    EXPECT_TRUE(writer.close());  // changed without a save: close saves
    // Only b is in it, since the earlier archive holding a was deleted.
    EXPECT_EQ(parseArchive(archiveBytes()).entries.size(), 1u);
    static_cast<void>(saved);
}

/// A file of several chunks, files that deflate badly (one packed whole; one longer than a
/// whole file may be at the small chunk size, found incompressible throughout and stored at
/// once; one whose first chunk deflates a little, so that it is written as a stream first and
/// stored over it), small files, all encrypted: the same seed gives the same bytes however
/// many threads compress.
TEST_F(ZipWriterTest, ArchiveBytesDoNotDependOnTheThreadCount)
{
    std::vector<std::string> paths;
    // 3 MiB of text, expected deflated.
    paths.push_back(source("large.txt", test::textBytes(3 << 20, 11)));
    // 700000 random bytes, packed whole and stored.
    paths.push_back(source("noise.bin", test::randomBytes(700000, 12)));
    paths.push_back(source("long noise.bin", test::randomBytes(1200000, 14)));
    // 100 zero bytes that deflate, ahead of random data that does not.
    paths.push_back(source("zero run noise.bin", std::string(100, '\0') + test::randomBytes(1199900, 15)));
    // Thirty small text files of 100, 1097, up to 29013 bytes.
    for (int i = 0; i < 30; ++i)
        paths.push_back(source("small" + std::to_string(i) + ".txt", test::textBytes(100 + 997 * i, i)));
    paths.push_back(source("tail.bin", test::randomBytes(5000, 13)));

    for (const std::size_t chunk : {std::size_t{64} * 1024, std::size_t{1} << 20}) {
        std::string reference;
        for (const unsigned threads : {1u, 2u, 4u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, chunk " + std::to_string(chunk));
            ASSERT_TRUE(pack(paths, "pw", threads, nullptr, chunk));
            const std::string bytes = archiveBytes();
            // The first run, with one thread, sets the reference and is the only one checked by
            // readers and by parse.
            if (reference.empty()) {
                reference = bytes;
                EXPECT_EQ(test::readersComplaints(archiveHost(), "pw", "", paths.size()), "");
                const ParsedArchive parsed = parseArchive(bytes);
                ASSERT_EQ(parsed.entries.size(), paths.size());
                EXPECT_EQ(parsed.entries[0].localMethod, 8);
                // All three noise files end up stored.
                EXPECT_EQ(parsed.entries[1].localMethod, 0);
                EXPECT_EQ(parsed.entries[2].localMethod, 0);
                EXPECT_EQ(parsed.entries[3].localMethod, 0);
            } else {
                // Comparing with == inside EXPECT_TRUE keeps a failure from printing megabytes of
                // archive.
                EXPECT_TRUE(bytes == reference);
            }
        }
    }
}

/// Independent chunks primed with the 32 KiB before them deflate nearly as well as one stream.
TEST_F(ZipWriterTest, ChunkedDeflateStaysCloseToOneStream)
{
    const std::string text = test::textBytes(4 << 20, 21);
    const std::string path = source("large.txt", text);
    // 128 KiB chunks split the 4 MiB text into 32 chunks.
    ASSERT_TRUE(pack({path}, "", 2, nullptr, 128 * 1024));
    const ParsedArchive parsed = parseArchive(archiveBytes());
    ASSERT_EQ(parsed.entries.size(), 1u);

    const double single = static_cast<double>(streamDeflatedSize(text));
    ASSERT_GT(single, 0.0);
    // The chunked entry must stay within 1% of one zlib stream over the whole text.
    EXPECT_LT(static_cast<double>(parsed.entries[0].compressed), single * 1.01);
}

class RecordingProgress final : public IZipProgress {
public:
    void entryProgress(std::uint64_t done, std::uint64_t total) override
    {
        note();
        // Adds 1000000 for each call whose done passes a nonzero total, so any nonzero count marks
        // such a call.
        entryCalls += done <= total || total == 0 ? 0 : 1000000;  // done never passes total
    }
    void archiveProgress(std::uint64_t done, std::uint64_t total) override
    {
        note();
        lastDone = done;
        lastTotal = total;
    }
    void entriesWritten(std::uint64_t done, std::uint64_t total) override
    {
        note();
        entries.emplace_back(done, total);
    }
    void processEvents() override
    {
        note();
        ++events;
    }
    void note()
    {
        // Counts every callback made from a thread other than the one that built this object.
        if (std::this_thread::get_id() != owner)
            ++foreignCalls;
    }

    // Captured at construction, which in the tests is the thread that then calls save.
    std::thread::id owner = std::this_thread::get_id();
    int foreignCalls = 0;
    int events = 0;
    int entryCalls = 0;
    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
};

TEST_F(ZipWriterTest, ProgressComesOnTheSavingThreadOnly)
{
    const std::string large = source("large.txt", test::textBytes(4 << 20, 5));
    const std::string small = source("small.txt", test::textBytes(1000, 6));
    ZipWriter writer(*fs, 1, 2);
    // At 64 KiB the large file spans 64 chunks, compressed on worker threads while progress must
    // still arrive on this thread.
    writer.setChunkSize(64 * 1024);
    ASSERT_TRUE(writer.setUp(archiveWin(), dir.win("src")));
    writer.add(large, 0);
    writer.add(small, 0);
    RecordingProgress progress;
    ASSERT_TRUE(writer.save(&progress));
    EXPECT_EQ(progress.foreignCalls, 0);
    EXPECT_GT(progress.events, 0);
    EXPECT_EQ(progress.entryCalls, 0);
    // The archive total is the sum of source sizes: 4194304 + 1000 = 4195304.
    EXPECT_EQ(progress.lastTotal, (4u << 20) + 1000u);
    // The last report reaches the total.
    EXPECT_EQ(progress.lastDone, progress.lastTotal);
}

TEST_F(ZipWriterTest, EntriesWrittenCountKeptEntriesAndLeaveOutFilesThatCannotBeRead)
{
    const std::string first = source("a.txt", test::textBytes(3000, 1));
    const std::string second = source("b.txt", test::textBytes(3000, 2));
    {
        ZipWriter writer(*fs, 1, 2);
        ASSERT_TRUE(writer.setUp(archiveWin(), dir.win("src")));
        writer.add(first, 0);
        writer.add(second, 0);
        RecordingProgress progress;
        ASSERT_TRUE(writer.save(&progress));
        ASSERT_FALSE(progress.entries.empty());
        // The final report counts both entries out of two.
        EXPECT_EQ(progress.entries.back(), std::make_pair(std::uint64_t{2}, std::uint64_t{2}));
    }

    // The archive is extended by one file; another one is gone by the time it would be packed.
    const std::string third = source("c.txt", test::textBytes(3000, 3));
    const std::string gone = source("d.txt", test::textBytes(3000, 4));
    ZipWriter writer(*fs, 1, 2);
    ASSERT_TRUE(writer.setUp(archiveWin(), dir.win("src")));
    writer.add(third, 0);
    writer.add(gone, 0);
    // Deleted after add accepted it, so it fails only when save reads it.
    std::filesystem::remove(dir.host("src/d.txt"));
    RecordingProgress progress;
    ASSERT_TRUE(writer.save(&progress));
    ASSERT_FALSE(progress.entries.empty());
    // Kept entries are written first, so the first count already includes both.
    EXPECT_GE(progress.entries.front().first, 2u);  // the kept entries are written first
    for (const auto& [done, total] : progress.entries)
        EXPECT_LE(done, total);
    // The total is 3, not 4: the vanished file is neither written nor counted.
    EXPECT_EQ(progress.entries.back(), std::make_pair(std::uint64_t{3}, std::uint64_t{3}));
    EXPECT_EQ(parseArchive(archiveBytes()).entries.size(), 3u);
}

}  // namespace
}  // namespace vantle
