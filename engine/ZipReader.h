#pragma once

#include "engine/ZipRecords.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::zip {

/// Reads the end records and the central directory of the archive `path`, a file of `fileSize`
/// bytes. Every offset and size comes from the archive itself and is checked against the file
/// before anything is read or allocated for it. False when no directory can be read.
bool readArchiveDirectory(const IFileSystem& fs, const std::string& path, std::uint64_t fileSize,
                          ExistingArchive& archive, std::vector<ExistingEntry>& entries);

/// Reads a central directory header as ExistingEntry holds it, Zip64 extra field included. False
/// when the header is cut short or a Zip64 value that it calls for is missing.
bool parseCentralHeader(std::string_view header, EntryRecord& out);

/// Whether an entry name names a place inside the folder it would be extracted to: not empty, no
/// zero byte and no backslash, not absolute (no leading slash, no drive such as "C:"), and no
/// ".." among its parts.
bool safeEntryName(std::string_view name);

/// Reads every entry of `entries` back from the archive `path` whose layout is `archive`: its
/// local header (which must name the entry and lie, with its data, before the directory and
/// after the entry before it), its data decrypted with `password` and inflated, and its size
/// and CRC-32 against the directory. Each byte of the archive is read at most once, and only
/// fixed buffers are allocated. Returns, for each entry of `entries` in its order, what is wrong
/// with it: empty when it reads back whole.
std::vector<std::string> readEntriesBack(const IFileSystem& fs, const std::string& path,
                                         const ExistingArchive& archive,
                                         const std::vector<EntryRecord>& entries,
                                         const std::string& password);

}  // namespace vantle::zip
