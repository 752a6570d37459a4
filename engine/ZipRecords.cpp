/*
 * Builds and parses the zip format's byte records: local headers, data descriptors, central
 * headers and the end records, switching to Zip64 fields when a value does not fit. Every number
 * is written little-endian through put16, put32 and put64 and read back with littleEndian. The
 * same file also turns Windows paths into entry names, decides on the UTF-8 name flag and converts
 * file times into MS-DOS date and time. On the reading side, parseEnd finds the end record in a
 * file's tail, parseZip64End replaces its values, and parseCentralDirectory cuts the directory
 * into one raw header for each entry.
 */
#include "engine/ZipRecords.h"

#include <QDateTime>
#include <QStringDecoder>

#include <algorithm>

namespace vantle::zip {
namespace {

void put16(std::string& out, std::uint64_t value)
{
    // Low byte first, as the format stores every number.
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint64_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

void put64(std::string& out, std::uint64_t value)
{
    put32(out, value & kMax32);
    put32(out, value >> 32);
}

std::uint16_t nameLength(const std::string& name)
{
    // Names are clipped to 65535 bytes, so that the length field and the bytes written always
    // agree.
    return static_cast<std::uint16_t>(std::min<std::size_t>(name.size(), kMax16));
}

std::string_view clippedName(const std::string& name)
{
    return std::string_view(name).substr(0, nameLength(name));
}

}  // namespace

std::uint64_t littleEndian(std::string_view data, std::size_t offset, int bytes)
{
    // The caller must keep offset + bytes within `data`, because nothing here checks it. The bytes
    // are taken from the last to the first; example: 0x34 and 0x12 give 0x1234.
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[offset + static_cast<std::size_t>(i)]);
    return value;
}

std::uint16_t localVersionNeeded(const EntryRecord& entry)
{
    if (entry.zip64Local)
        return kVersionZip64;
    return entry.method == kMethodDeflated ? kVersionDeflated : kVersionStored;
}

std::string localHeader(const EntryRecord& entry)
{
    std::string out;
    out.reserve(kLocalHeaderSize + entry.name.size() + 20);
    put32(out, kLocalHeaderSignature);
    put16(out, localVersionNeeded(entry));
    put16(out, entry.flags);
    put16(out, entry.method);
    put16(out, entry.dosTime);
    put16(out, entry.dosDate);
    put32(out, entry.crc);
    // With zip64Local, both 32-bit size fields hold the marker and the real sizes go into a
    // 20-byte extra field: a 4-byte block header followed by two 8-byte sizes.
    put32(out, entry.zip64Local ? kMax32 : entry.compressedSize);
    put32(out, entry.zip64Local ? kMax32 : entry.uncompressedSize);
    put16(out, nameLength(entry.name));
    put16(out, entry.zip64Local ? 20 : 0);
    out.append(clippedName(entry.name));
    if (entry.zip64Local) {
        put16(out, kZip64ExtraId);
        put16(out, 16);
        // The uncompressed size comes before the compressed size, the same order that
        // centralHeader uses and parseCentralHeader expects.
        put64(out, entry.uncompressedSize);
        put64(out, entry.compressedSize);
    }
    return out;
}

std::string dataDescriptor(const EntryRecord& entry)
{
    std::string out;
    // No signature is written; the sizes are 8 bytes wide exactly when the local header used
    // Zip64.
    put32(out, entry.crc);
    if (entry.zip64Local) {
        put64(out, entry.compressedSize);
        put64(out, entry.uncompressedSize);
    } else {
        put32(out, entry.compressedSize);
        put32(out, entry.uncompressedSize);
    }
    return out;
}

std::string centralHeader(const EntryRecord& entry)
{
    // Only the fields that do not fit carry the marker and move into the Zip64 extra field,
    // in the order the format fixes: uncompressed size, compressed size, offset.
    const bool bigUncompressed = entry.uncompressedSize >= kMax32;
    // A value equal to kMax32 moves to the extra field too, because kept in place it would read
    // back as the marker.
    const bool bigCompressed = entry.compressedSize >= kMax32;
    const bool bigOffset = entry.localHeaderOffset >= kMax32;
    std::string extra;
    if (bigUncompressed)
        put64(extra, entry.uncompressedSize);
    if (bigCompressed)
        put64(extra, entry.compressedSize);
    if (bigOffset)
        put64(extra, entry.localHeaderOffset);
    const bool zip64 = !extra.empty();
    std::uint16_t versionNeeded = localVersionNeeded(entry);
    std::uint16_t versionMadeBy = entry.versionMadeBy;
    if (zip64 || entry.zip64Local) {
        versionNeeded = kVersionZip64;
        // The high byte of versionMadeBy, which describes the host system, is kept; only the low
        // byte is raised to the Zip64 version.
        versionMadeBy = static_cast<std::uint16_t>((versionMadeBy & 0xFF00) | kVersionZip64);
    }

    std::string out;
    out.reserve(kCentralHeaderSize + entry.name.size() + extra.size() + 4);
    put32(out, kCentralHeaderSignature);
    put16(out, versionMadeBy);
    put16(out, versionNeeded);
    put16(out, entry.flags);
    put16(out, entry.method);
    put16(out, entry.dosTime);
    put16(out, entry.dosDate);
    put32(out, entry.crc);
    put32(out, bigCompressed ? kMax32 : entry.compressedSize);
    put32(out, bigUncompressed ? kMax32 : entry.uncompressedSize);
    put16(out, nameLength(entry.name));
    // The extra field's length adds the 4-byte block header; example: two big sizes give 16 bytes
    // of values and a length of 20.
    put16(out, zip64 ? extra.size() + 4 : 0);
    put16(out, 0);  // file comment length
    put16(out, 0);  // disk number start
    put16(out, 0);  // internal attributes
    put32(out, entry.externalAttributes);
    put32(out, bigOffset ? kMax32 : entry.localHeaderOffset);
    out.append(clippedName(entry.name));
    if (zip64) {
        put16(out, kZip64ExtraId);
        put16(out, extra.size());
        out += extra;
    }
    return out;
}

std::string endRecords(std::uint64_t entryCount, std::uint64_t directoryOffset,
                       std::uint64_t directorySize, std::string_view comment)
{
    // The entry count switches to Zip64 above kMax16, whereas the size and the offset switch at
    // kMax32 and above, since those equal values are the marker.
    const bool manyEntries = entryCount > kMax16;
    const bool bigSize = directorySize >= kMax32;
    const bool bigOffset = directoryOffset >= kMax32;
    const std::string_view text = comment.substr(0, kMax16);
    std::string out;
    if (manyEntries || bigSize || bigOffset) {
        // The Zip64 end record is placed directly after the directory, so these records must be
        // written right where the directory ends.
        const std::uint64_t zip64End = directoryOffset + directorySize;
        put32(out, kZip64EndSignature);
        put64(out, kZip64EndRecordSize - 12);  // size of the rest of the record
        put16(out, kVersionZip64);             // version made by
        put16(out, kVersionZip64);             // version needed
        put32(out, 0);                         // this disk
        put32(out, 0);                         // disk of the central directory
        put64(out, entryCount);
        put64(out, entryCount);
        put64(out, directorySize);
        put64(out, directoryOffset);
        put32(out, kZip64LocatorSignature);
        put32(out, 0);  // disk of the Zip64 end record
        put64(out, zip64End);
        put32(out, 1);  // total number of disks
    }
    put32(out, kEndSignature);
    put16(out, 0);
    put16(out, 0);
    // In the classic end record, each field that does not fit carries its marker, and readers take
    // the value from the Zip64 record.
    put16(out, manyEntries ? kMax16 : entryCount);
    put16(out, manyEntries ? kMax16 : entryCount);
    put32(out, bigSize ? kMax32 : directorySize);
    put32(out, bigOffset ? kMax32 : directoryOffset);
    // The comment is clipped to 65535 bytes, so that its length field and the bytes written agree.
    put16(out, text.size());
    out.append(text);
    return out;
}

std::string entryName(const std::string& path)
{
    std::string name = path;
    // A drive is dropped; example: "C:\dir\f.txt" becomes "\dir\f.txt" and ends as "dir/f.txt".
    if (name.size() >= 2 && name[1] == ':') {
        name.erase(0, 2);
    } else if (name.rfind("\\\\", 0) == 0) {
        // \\server\share: drop up to the backslash that follows the share name.
        const std::size_t server = name.find('\\', 2);
        const std::size_t share = server == std::string::npos ? server : name.find('\\', server + 1);
        // Example: "\\srv\share\a\b" loses everything up to the backslash before "a" and ends as
        // "a/b"; without a backslash after the share, the whole name is erased.
        name.erase(0, share == std::string::npos ? name.size() : share);
    }
    if (!name.empty() && name.front() == '\\')
        name.erase(0, 1);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool hasHighBytes(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 128; });
}

bool needsUtf8Flag(std::string_view name)
{
    // Plain ASCII never needs the flag. Other names get it only when they decode as valid UTF-8.
    if (!hasHighBytes(name))
        return false;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder works when its result is taken, and notes every invalid sequence on the way.
    const QString decoded = decoder.decode(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
    return !decoder.hasError();
}

DosDateTime dosDateTime(FileTime time)
{
    // Floor division, so that times before 1970 round down as well.
    std::int64_t ms = time / 1000000;
    // Example: -1500000 divides to -1 with remainder -500000, so ms becomes -2.
    if (time % 1000000 < 0)
        --ms;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    const QDate date = local.date();
    const QTime clock = local.time();
    if (!date.isValid() || date.year() < 1980)
        return {0, (0 << 9) | (1 << 5) | 1};
    if (date.year() > 2107)
        return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
    DosDateTime out;
    // The seconds are stored halved, so an odd second rounds down.
    out.time = static_cast<std::uint16_t>((clock.hour() << 11) | (clock.minute() << 5) | (clock.second() / 2));
    out.date = static_cast<std::uint16_t>(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
    return out;
}

bool parseEnd(std::string_view tail, std::uint64_t fileSize, ExistingArchive& out,
              std::optional<std::uint64_t>& zip64EndOffset)
{
    zip64EndOffset.reset();
    if (tail.size() < kEndRecordSize || tail.size() > fileSize)
        return false;
    const std::uint64_t tailStart = fileSize - tail.size();
    // The last end record whose comment reaches exactly to the end of the file.
    for (std::size_t pos = tail.size() - kEndRecordSize + 1; pos-- > 0;) {
        if (littleEndian(tail, pos, 4) != kEndSignature)
            continue;
        // Its comment length, at offset 20, must reach exactly to the end of the file; this rules
        // out signature bytes that happen to lie inside a comment.
        if (pos + kEndRecordSize + littleEndian(tail, pos + 20, 2) != tail.size())
            continue;
        out.fileSize = fileSize;
        out.entryCount = littleEndian(tail, pos + 10, 2);
        out.directorySize = littleEndian(tail, pos + 12, 4);
        out.directoryOffset = littleEndian(tail, pos + 16, 4);
        out.endOffset = tailStart + pos;
        // A Zip64 locator directly before the end record means that the values come from the Zip64
        // end record, whose offset is read at offset 8 of the locator.
        if (pos >= kZip64LocatorSize && littleEndian(tail, pos - kZip64LocatorSize, 4) == kZip64LocatorSignature) {
            // The Zip64 end record must end where the locator begins, or before: offsets from the
            // file are compared without sums that could wrap.
            const std::uint64_t locator = tailStart + pos - kZip64LocatorSize;
            const std::uint64_t zip64End = littleEndian(tail, pos - kZip64LocatorSize + 8, 8);
            if (zip64End > locator || locator - zip64End < kZip64EndRecordSize)
                return false;
            zip64EndOffset = zip64End;
            // endOffset becomes the Zip64 record's start, and parseZip64End then checks the
            // directory against it.
            out.endOffset = zip64End;
            return true;
        }
        // Without Zip64, the directory must end at or before the end record.
        return out.directoryOffset <= out.endOffset
               && out.directorySize <= out.endOffset - out.directoryOffset;
    }
    return false;
}

bool parseZip64End(std::string_view record, ExistingArchive& out)
{
    if (record.size() < kZip64EndRecordSize || littleEndian(record, 0, 4) != kZip64EndSignature)
        return false;
    // Reads the entry total, the directory size and the directory offset, all 8 bytes wide, in
    // place of the classic end record's values.
    out.entryCount = littleEndian(record, 32, 8);
    out.directorySize = littleEndian(record, 40, 8);
    out.directoryOffset = littleEndian(record, 48, 8);
    return out.directoryOffset <= out.endOffset && out.directorySize <= out.endOffset - out.directoryOffset;
}

bool parseCentralDirectory(std::string_view directory, std::uint64_t entryCount,
                           std::vector<ExistingEntry>& out)
{
    out.clear();
    std::size_t pos = 0;
    for (std::uint64_t i = 0; i < entryCount; ++i) {
        // pos never passes the directory's size, so these subtractions cannot wrap.
        if (directory.size() - pos < kCentralHeaderSize || littleEndian(directory, pos, 4) != kCentralHeaderSignature)
            return false;
        const std::size_t nameSize = littleEndian(directory, pos + 28, 2);
        // A header's full length is its fixed part plus its name, extra field and comment, whose
        // lengths sit at offsets 28, 30 and 32.
        const std::size_t length = kCentralHeaderSize + nameSize + littleEndian(directory, pos + 30, 2) + littleEndian(directory, pos + 32, 2);
        if (directory.size() - pos < length)
            return false;
        // Keeps the name together with the whole raw header, comment included.
        out.push_back({std::string(directory.substr(pos + kCentralHeaderSize, nameSize)),
                       std::string(directory.substr(pos, length))});
        pos += length;
    }
    return true;
}

}  // namespace vantle::zip
