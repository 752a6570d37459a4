#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::zip {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
/// The temporary spanning marker "PK00" that begins a new archive on a removable drive.
constexpr std::uint32_t kSpanMarker = 0x30304B50;

/// The header id of the Zip64 extra field.
constexpr std::uint16_t kZip64ExtraId = 0x0001;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8Name = 0x0800;
constexpr std::uint16_t kVersionStored = 10;
constexpr std::uint16_t kVersionDeflated = 20;
constexpr std::uint16_t kVersionZip64 = 45;
/// "Version made by": low byte 20, high byte 11 for a file whose path holds bytes >= 128.
constexpr std::uint16_t kMadeByPlain = 20;
constexpr std::uint16_t kMadeByHighBytes = (11 << 8) | 20;

constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint64_t kMax16 = 0xFFFFu;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kEncryptionHeaderSize = 12;

/// Everything the local and central records of one entry say about it.
struct EntryRecord {
    std::string name;
    std::uint16_t versionMadeBy = kMadeByPlain;
    std::uint16_t flags = 0;
    std::uint16_t method = kMethodStored;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;  ///< encryption header included
    std::uint64_t uncompressedSize = 0;
    std::uint32_t externalAttributes = 0;
    std::uint64_t localHeaderOffset = 0;
    /// The local header carries a Zip64 extra field with both sizes (decided before the data
    /// is written, from the file's size).
    bool zip64Local = false;
};

/// The little-endian number of `bytes` bytes at `offset` of `data`, which must hold them.
std::uint64_t littleEndian(std::string_view data, std::size_t offset, int bytes);

/// Version needed to extract as the local header states it.
std::uint16_t localVersionNeeded(const EntryRecord& entry);

std::string localHeader(const EntryRecord& entry);
/// The data descriptor that follows an encrypted entry's data: no signature; 8-byte sizes when
/// the local header is a Zip64 one.
std::string dataDescriptor(const EntryRecord& entry);
std::string centralHeader(const EntryRecord& entry);
/// The end of central directory record with `comment`, preceded by the Zip64 end record and
/// locator when the entry count, the directory's size or its offset need them.
std::string endRecords(std::uint64_t entryCount, std::uint64_t directoryOffset,
                       std::uint64_t directorySize, std::string_view comment);

/// The entry name of an absolute Windows path: drive letter and colon (or the \\server\share
/// part of a network path) removed, then one leading backslash, then backslashes made slashes.
std::string entryName(const std::string& path);

/// True when `text` holds a byte of 128 or above.
bool hasHighBytes(std::string_view text);

/// Whether an entry of this name carries the UTF-8 name flag: only a name that holds bytes of
/// 128 or above and is valid UTF-8. Other names keep their bytes with the flag clear (with the
/// flag, some readers refuse the whole archive over one such name).
bool needsUtf8Flag(std::string_view name);

struct DosDateTime {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};
/// A file time in local time as MS-DOS date and time (two-second steps, rounded down), held
/// within the range the form can show (1980 to 2107).
DosDateTime dosDateTime(FileTime time);

/// One entry of an existing archive: its name and its central directory header as it stands.
struct ExistingEntry {
    std::string name;
    std::string centralHeader;
};

/// Where the parts of an existing archive lie.
struct ExistingArchive {
    std::uint64_t fileSize = 0;
    std::uint64_t directoryOffset = 0;  ///< everything before it is copied as it stands
    std::uint64_t directorySize = 0;
    std::uint64_t entryCount = 0;
    std::uint64_t endOffset = 0;        ///< where the (Zip64) end records begin
};

/// Finds the end records in `tail`, the last bytes of a file of `fileSize` bytes, and checks
/// what they say against the file: the directory (or the Zip64 end record) must lie before the
/// end record. When the archive has a Zip64 locator, `zip64EndOffset` is set (0 is a valid
/// offset) and the Zip64 end record must be read from there and passed to parseZip64End, which
/// checks the directory it names. False when no end record is found or it does not fit.
bool parseEnd(std::string_view tail, std::uint64_t fileSize, ExistingArchive& out,
              std::optional<std::uint64_t>& zip64EndOffset);
bool parseZip64End(std::string_view record, ExistingArchive& out);
/// Splits a central directory into its entries. False when a header is malformed.
bool parseCentralDirectory(std::string_view directory, std::uint64_t entryCount,
                           std::vector<ExistingEntry>& out);

}  // namespace vantle::zip
