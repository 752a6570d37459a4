#pragma once

#include <cstdint>
#include <string>

// Hand-made end records of zip archives, for archives that say what their file cannot hold.
namespace vantle::test {

inline std::string littleEndian(std::uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

/// The classic end of central directory record (22 bytes and the comment).
inline std::string endRecordBytes(std::uint64_t entries, std::uint64_t directorySize,
                                  std::uint64_t directoryOffset, const std::string& comment = {})
{
    return littleEndian(0x06054B50, 4) + littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(entries, 2) +
           littleEndian(entries, 2) + littleEndian(directorySize, 4) + littleEndian(directoryOffset, 4) +
           littleEndian(comment.size(), 2) + comment;
}

/// The Zip64 end of central directory record (56 bytes).
inline std::string zip64EndRecordBytes(std::uint64_t entries, std::uint64_t directorySize,
                                       std::uint64_t directoryOffset)
{
    return littleEndian(0x06064B50, 4) + littleEndian(44, 8) + littleEndian(45, 2) + littleEndian(45, 2) +
           littleEndian(0, 4) + littleEndian(0, 4) + littleEndian(entries, 8) + littleEndian(entries, 8) +
           littleEndian(directorySize, 8) + littleEndian(directoryOffset, 8);
}

/// The Zip64 end locator (20 bytes) pointing at a Zip64 end record at `recordOffset`.
inline std::string zip64LocatorBytes(std::uint64_t recordOffset)
{
    return littleEndian(0x07064B50, 4) + littleEndian(0, 4) + littleEndian(recordOffset, 8) +
           littleEndian(1, 4);
}

/// 98 bytes that once made the archive writer allocate 4 GiB before refusing them: a Zip64 end
/// record at offset 0 and a locator pointing there, then an end record whose directory of
/// 0xFFFFFFFF bytes could never fit the file.
inline std::string zip64LocatorAtZero()
{
    return zip64EndRecordBytes(1, 0xFFFFFFFF, 0) + zip64LocatorBytes(0) + endRecordBytes(1, 0xFFFFFFFF, 0);
}

}  // namespace vantle::test
