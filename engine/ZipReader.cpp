/*
 * Reads an existing archive's directory and then checks every entry by reading it back.
 * readArchiveDirectory reads a tail of the file, finds the end record and possibly the Zip64 end
 * record there, and cuts the central directory into raw headers; it serves ranges from the tail
 * when they fit and reads them again otherwise. readEntriesBack sorts the entries by local header
 * offset and walks a single ForwardReader through the file. For each entry it calls
 * readLocalHeader and then readData, which decrypts with ZipCrypto, inflates with Inflater and
 * sums sizes and CRC-32 in Output. Every problem is returned as text in the caller's entry order.
 */
#include "engine/ZipReader.h"

#include "engine/ZipCrypto.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <numeric>
#include <optional>

namespace vantle::zip {
namespace {

/// The end record and a comment of the greatest length, plus a Zip64 locator before them.
constexpr std::uint64_t kEndSearchSize = kEndRecordSize + 0xFFFF + kZip64LocatorSize;
// The step size for skipping, inflating and reading data, which keeps every buffer fixed.
constexpr std::size_t kBlock = 64 * 1024;

/// `size` bytes from `offset` of a file of `fileSize` bytes (the stream reads from the start
/// only). A range that does not lie within the file is refused before anything is allocated
/// for it.
bool readRange(const IFileSystem& fs, const std::string& path, std::uint64_t fileSize, std::uint64_t offset,
               std::uint64_t size, std::string& out)
{
    // The size check subtracts instead of adding offset + size, so that huge values from a damaged
    // archive cannot wrap.
    if (offset > fileSize || size > fileSize - offset) return false;
    auto in = fs.openRead(path);
    if (!in) return false;
    // The stream cannot seek, so the skip reads and discards up to 1 MiB at a time; with offset 0
    // the buffer is empty and the loop does not run.
    std::string skip(std::min<std::uint64_t>(offset, 1 << 20), '\0');
    for (std::uint64_t left = offset; left > 0;) {
        const std::int64_t n = in->read(skip.data(), std::min<std::uint64_t>(left, skip.size()));
        if (n <= 0) return false;
        left -= static_cast<std::uint64_t>(n);
    }
    out.assign(size, '\0');
    for (std::uint64_t got = 0; got < size;) {
        // A read may return fewer bytes than asked, so the loop goes on until `size` bytes have
        // arrived; zero or a negative count means the file ended or failed.
        const std::int64_t n = in->read(out.data() + got, size - got);
        if (n <= 0) return false;
        got += static_cast<std::uint64_t>(n);
    }
    return true;
}

/// Reads an archive from its start to its end, never back.
class ForwardReader {
public:
    explicit ForwardReader(std::unique_ptr<IReadStream> in) : m_in(std::move(in)) {}

    std::uint64_t position() const { return m_position; }

    /// Reads exactly `size` bytes; false at the end of the file or on an error.
    bool read(char* data, std::size_t size)
    {
        for (std::size_t got = 0; got < size;) {
            // A stream that could not be opened counts as an error, so read and skipTo simply
            // fail.
            const std::int64_t n = m_in ? m_in->read(data + got, size - got) : -1;
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
            // m_position counts every byte consumed, including skipped ones; readEntriesBack uses
            // it to know how far the file has been taken.
            m_position += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    /// Goes on to `offset`, which must not lie behind.
    bool skipTo(std::uint64_t offset)
    {
        while (m_position < offset) {
            const std::size_t step =
                static_cast<std::size_t>(std::min<std::uint64_t>(offset - m_position, kBlock));
            // Skipped bytes go into the scratch member, a step of at most kBlock at a time.
            if (!read(m_skip.data(), step)) return false;
        }
        // A reader that is already past `offset` does not enter the loop and ends up here with
        // false.
        return m_position == offset;
    }

private:
    std::unique_ptr<IReadStream> m_in;
    std::uint64_t m_position = 0;
    std::array<char, kBlock> m_skip{};
};

/// The data of one entry as it comes out of its compression: counts it, sums its CRC-32, and
/// notes when it grows past the size the directory states.
struct Output {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool tooLong = false;

    void add(const unsigned char* data, std::size_t count, std::uint64_t stated)
    {
        // The byte count grows even past the stated size, so the size reported in a problem is the
        // true count.
        size += count;
        // Example: stated 100 and blocks of 64 and then 40 bytes; size becomes 104, tooLong is
        // set, and the CRC stops being summed.
        if (size > stated) {
            tooLong = true;
            return;
        }
        crc = static_cast<std::uint32_t>(::crc32(crc, data, static_cast<uInt>(count)));
    }
};

/// Raw Deflate of one entry, fed its compressed bytes a block at a time.
class Inflater {
public:
    // A negative window size asks zlib for raw Deflate with no zlib header, the form that zip
    // entries hold; ready() reports whether the set-up worked.
    Inflater() { m_ready = ::inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        // inflateEnd is called only when inflateInit2 succeeded.
        if (m_ready) ::inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ready() const { return m_ready; }
    bool ended() const { return m_ended; }

    /// Inflates `size` bytes into `out`; false when the data are not Deflate data or go on
    /// after the end of the stream.
    bool feed(const char* data, std::size_t size, Output& out, std::uint64_t stated)
    {
        if (size == 0) return true;
        // After the end of the compressed stream, any further non-empty input is a problem rather
        // than data.
        if (m_ended) return false;  // bytes after the end of the compressed stream
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = static_cast<uInt>(size);
        // Each pass empties the output into m_block and hands it to Output; the pass stops once
        // Output has gone past the stated size, and the caller checks tooLong.
        while (m_stream.avail_in > 0 && !out.tooLong) {
            m_stream.next_out = m_block.data();
            m_stream.avail_out = static_cast<uInt>(m_block.size());
            const int status = ::inflate(&m_stream, Z_NO_FLUSH);
            out.add(m_block.data(), m_block.size() - m_stream.avail_out, stated);
            if (status == Z_STREAM_END) {
                m_ended = true;
                // Input that is left over after the stream end means bytes after the end, so the
                // call returns false.
                return m_stream.avail_in == 0;
            }
            if (status != Z_OK) return false;
        }
        return true;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
    bool m_ended = false;
    std::array<unsigned char, kBlock> m_block{};
};

/// Reads the data of `entry`, which begin at the reader's position, and says what is wrong
/// with them; empty when they read back whole.
std::string readData(ForwardReader& reader, const EntryRecord& entry, const std::string& password)
{
    std::uint64_t left = entry.compressedSize;
    ZipCrypto keys;
    const bool encrypted = (entry.flags & kFlagEncrypted) != 0;
    if (encrypted) {
        // Decryption is checked before the method, so a wrong or missing password is reported even
        // for methods this code cannot inflate.
        if (password.empty()) return "it is encrypted, and the task has no password";
        if (left < kEncryptionHeaderSize) return "its encryption header is cut short";
        std::array<char, kEncryptionHeaderSize> header{};
        if (!reader.read(header.data(), header.size())) return "the archive ends inside it";
        keys.init(password);
        std::uint8_t last = 0;
        for (char byte : header) last = keys.decrypt(static_cast<std::uint8_t>(byte));
        // The check byte is the one encryptionHeader writes last: the high byte of the DOS time
        // when a data descriptor follows, and the high byte of the CRC otherwise.
        const std::uint8_t check = (entry.flags & kFlagDataDescriptor) != 0
                                       ? static_cast<std::uint8_t>(entry.dosTime >> 8)
                                       : static_cast<std::uint8_t>(entry.crc >> 24);
        if (last != check) return "the task's password does not open it";
        // The 12 header bytes belong to compressedSize, so what remains is the entry's actual
        // data.
        left -= kEncryptionHeaderSize;
    }
    if (entry.method != kMethodStored && entry.method != kMethodDeflated)
        return "it is compressed with method " + std::to_string(entry.method) +
               ", which this program does not read";
    // A stored entry's data are its plain bytes, so the size that remains after the header must
    // equal the uncompressed size.
    if (entry.method == kMethodStored && left != entry.uncompressedSize)
        return "it is stored, but its two sizes differ";

    Output out;
    Inflater inflater;
    if (entry.method == kMethodDeflated && !inflater.ready()) return "there is no memory to inflate it";
    std::array<char, kBlock> block{};
    while (left > 0) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        if (!reader.read(block.data(), step)) return "the archive ends inside it";
        left -= step;
        // The keys run on across blocks; each byte is decrypted before it is inflated or counted.
        if (encrypted) {
            for (std::size_t i = 0; i < step; ++i)
                block[i] = static_cast<char>(keys.decrypt(static_cast<std::uint8_t>(block[i])));
        }
        if (entry.method == kMethodStored) {
            out.add(reinterpret_cast<const unsigned char*>(block.data()), step, entry.uncompressedSize);
        } else if (!inflater.feed(block.data(), step, out, entry.uncompressedSize)) {
            // A feed that fails after Output went past the stated size is reported as too long
            // rather than damaged.
            return out.tooLong ? "it holds more than its stated size" : "its compressed data are damaged";
        }
        if (out.tooLong) return "it holds more than its stated size";
    }
    // All compressed bytes were fed, but the Deflate stream never reached its end block.
    if (entry.method == kMethodDeflated && !inflater.ended()) return "its compressed data are cut short";
    if (out.size != entry.uncompressedSize)
        return "it holds " + std::to_string(out.size) + " bytes, not the " +
               std::to_string(entry.uncompressedSize) + " its directory states";
    if (out.crc != entry.crc) return "its CRC-32 does not match: its data are damaged";
    return {};
}

/// Reads the local header of `entry` at the reader's position and says what is wrong with it;
/// `dataEnd` is where its data end.
std::string readLocalHeader(ForwardReader& reader, const EntryRecord& entry, std::uint64_t directoryOffset,
                            std::uint64_t& dataEnd)
{
    std::array<char, kLocalHeaderSize> fixed{};
    if (!reader.read(fixed.data(), fixed.size())) return "the archive ends inside its local header";
    const std::string_view header(fixed.data(), fixed.size());
    if (littleEndian(header, 0, 4) != kLocalHeaderSignature) return "its local header is missing";
    const std::uint64_t nameSize = littleEndian(header, 26, 2);
    const std::uint64_t extraSize = littleEndian(header, 28, 2);
    // The data start is computed from the directory's offset, so this code relies on the reader
    // standing at localHeaderOffset when it is called.
    const std::uint64_t dataStart = entry.localHeaderOffset + kLocalHeaderSize + nameSize + extraSize;
    // These comparisons subtract rather than add, so neither can wrap.
    if (dataStart > directoryOffset || entry.compressedSize > directoryOffset - dataStart)
        return "its data reach into the central directory";
    // dataEnd is set before the name checks, so that even a local header that names another entry
    // moves the caller's `taken` past this entry's bytes.
    dataEnd = dataStart + entry.compressedSize;
    if (nameSize != entry.name.size()) return "its local header names another entry";
    std::string name(entry.name.size(), '\0');
    if (!reader.read(name.data(), name.size())) return "the archive ends inside its local header";
    if (name != entry.name) return "its local header names another entry";
    // Skipping to the data start passes over the local extra field, whose contents are not read.
    if (!reader.skipTo(dataStart)) return "the archive ends inside its local header";
    // The method field at offset 8 and the encryption bit of the flags at offset 6 must agree with
    // the directory; the other local fields are not compared.
    if (littleEndian(header, 8, 2) != entry.method ||
        (littleEndian(header, 6, 2) & kFlagEncrypted) != (entry.flags & kFlagEncrypted))
        return "its local header differs from its directory entry";
    return {};
}

}  // namespace

bool readArchiveDirectory(const IFileSystem& fs, const std::string& path, std::uint64_t fileSize,
                          ExistingArchive& archive, std::vector<ExistingEntry>& entries)
{
    try {
        std::string tail;
        // The tail is the last kEndSearchSize bytes, or the whole file when it is smaller.
        const std::uint64_t tailStart = fileSize - std::min(fileSize, kEndSearchSize);
        if (!readRange(fs, path, fileSize, tailStart, fileSize - tailStart, tail)) return false;
        // The directory and the Zip64 end record mostly lie within the tail already read.
        const auto bytesAt = [&](std::uint64_t offset, std::uint64_t size, std::string& out) {
            // Serves a range from the tail when it lies wholly inside it, and otherwise reads it
            // from the file through readRange's checks.
            if (offset >= tailStart && offset - tailStart <= tail.size() &&
                size <= tail.size() - (offset - tailStart)) {
                out.assign(tail, offset - tailStart, size);
                return true;
            }
            return readRange(fs, path, fileSize, offset, size, out);
        };
        std::optional<std::uint64_t> zip64End;
        ExistingArchive found;
        if (!parseEnd(tail, fileSize, found, zip64End)) return false;
        if (zip64End) {
            std::string record;
            if (!bytesAt(*zip64End, kZip64EndRecordSize, record) || !parseZip64End(record, found))
                return false;
        }
        // Every header takes at least its fixed part: a count beyond that is a damaged record.
        if (found.entryCount > found.directorySize / kCentralHeaderSize) return false;
        std::string directory;
        std::vector<ExistingEntry> read;
        if (!bytesAt(found.directoryOffset, found.directorySize, directory) ||
            !parseCentralDirectory(directory, found.entryCount, read))
            return false;
        // The caller's outputs are assigned only when every step has succeeded.
        archive = found;
        entries = std::move(read);
        return true;
    } catch (const std::exception&) {  // a directory too large to hold
        return false;
    }
}

bool parseCentralHeader(std::string_view header, EntryRecord& out)
{
    if (header.size() < kCentralHeaderSize || littleEndian(header, 0, 4) != kCentralHeaderSignature)
        return false;
    // Fixed offsets within the central header: name length at 28 and extra length at 30; the file
    // comment, whose length is at 32, is not read.
    const std::size_t nameSize = littleEndian(header, 28, 2);
    const std::size_t extraSize = littleEndian(header, 30, 2);
    if (header.size() < kCentralHeaderSize + nameSize + extraSize) return false;
    out.versionMadeBy = static_cast<std::uint16_t>(littleEndian(header, 4, 2));
    out.flags = static_cast<std::uint16_t>(littleEndian(header, 8, 2));
    out.method = static_cast<std::uint16_t>(littleEndian(header, 10, 2));
    out.dosTime = static_cast<std::uint16_t>(littleEndian(header, 12, 2));
    out.dosDate = static_cast<std::uint16_t>(littleEndian(header, 14, 2));
    out.crc = static_cast<std::uint32_t>(littleEndian(header, 16, 4));
    out.compressedSize = littleEndian(header, 20, 4);
    out.uncompressedSize = littleEndian(header, 24, 4);
    out.externalAttributes = static_cast<std::uint32_t>(littleEndian(header, 38, 4));
    out.localHeaderOffset = littleEndian(header, 42, 4);
    out.name = std::string(header.substr(kCentralHeaderSize, nameSize));

    // A value that does not fit its field is in the Zip64 extra field, in this order.
    std::uint64_t* const wide[] = {&out.uncompressedSize, &out.compressedSize, &out.localHeaderOffset};
    bool needed = false;
    // A field holding kMax32 is the marker that its real value lies in the Zip64 extra field.
    for (std::uint64_t* value : wide) needed = needed || *value == kMax32;
    if (!needed) return true;
    std::string_view extra = header.substr(kCentralHeaderSize + nameSize, extraSize);
    // Walks the extra field block by block, each one a 2-byte id and a 2-byte size followed by
    // that many bytes.
    while (extra.size() >= 4) {
        const std::uint64_t id = littleEndian(extra, 0, 2);
        const std::size_t size = littleEndian(extra, 2, 2);
        if (size > extra.size() - 4) return false;
        if (id == kZip64ExtraId) {
            std::string_view values = extra.substr(4, size);
            for (std::uint64_t* value : wide) {
                // Only the fields that carry the marker take values, in order; example: when just
                // compressedSize is kMax32, the first 8 bytes of the Zip64 block become
                // compressedSize.
                if (*value != kMax32) continue;
                if (values.size() < 8) return false;
                *value = littleEndian(values, 0, 8);
                values.remove_prefix(8);
            }
            return true;
        }
        extra.remove_prefix(4 + size);
    }
    // A marker was found, but there is no Zip64 block to fill it.
    return false;
}

bool safeEntryName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    // A second character ':' marks a drive, as in "C:x".
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive
    // Splits the name at each '/'. The bound `<= size` also checks the part after a trailing
    // slash; example: "a/../b" yields "a", ".." and "b" and is refused, while "a..b" passes.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> readEntriesBack(const IFileSystem& fs, const std::string& path,
                                         const ExistingArchive& archive,
                                         const std::vector<EntryRecord>& entries, const std::string& password)
{
    // Problems are kept by the caller's index, while the loop visits the entries in file order.
    std::vector<std::string> problems(entries.size());
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The stable sort keeps entries with equal offsets in their given order; the second of two
    // such entries then finds `taken` beyond its offset and is reported as overlapping.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].localHeaderOffset < entries[b].localHeaderOffset;
    });
    // A single forward pass over the file, so no byte is read twice.
    ForwardReader reader(fs.openRead(path));
    std::uint64_t taken = 0;  // where the data of the entries read so far end
    for (const std::size_t index : order) {
        const EntryRecord& entry = entries[index];
        std::string& problem = problems[index];
        if (entry.localHeaderOffset < taken) {
            problem = "it overlaps the entry before it";
            continue;
        }
        // Its fixed local header must fit before the directory; the subtraction avoids any wrap.
        if (entry.localHeaderOffset > archive.directoryOffset ||
            archive.directoryOffset - entry.localHeaderOffset < kLocalHeaderSize) {
            problem = "its local header lies outside the archive's data";
            continue;
        }
        if (!reader.skipTo(entry.localHeaderOffset)) {
            problem = "the archive ends before it";
            continue;
        }
        std::uint64_t dataEnd = entry.localHeaderOffset + kLocalHeaderSize;
        problem = readLocalHeader(reader, entry, archive.directoryOffset, dataEnd);
        // `taken` takes whichever is further, the data's end or how far the reader got, so the
        // next entry must start after both.
        taken = std::max(dataEnd, reader.position());
        // The data are read only when the local header is sound, which leaves the reader at the
        // data start.
        if (problem.empty()) problem = readData(reader, entry, password);
    }
    return problems;
}

}  // namespace vantle::zip
