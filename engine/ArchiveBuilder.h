#pragma once

#include "engine/DeflateJobs.h"
#include "engine/ZipProgress.h"
#include "engine/ZipRecords.h"
#include "platform/Digest.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantle::zip {

/// A file to pack, as the writer lists it before saving.
struct PendingFile {
    std::string name;              ///< entry name
    std::string path;              ///< the file's absolute Windows path
    std::uint64_t sizeHint = 0;    ///< the size when it was added, for progress totals
    bool dropped = false;          ///< could not be read: left out
};

/// What one save needs besides the files.
struct BuildSettings {
    std::string archivePath;
    /// The archive as it stands (entryCount 0 and an empty list for a new archive).
    const ExistingArchive* existing = nullptr;
    const std::vector<ExistingEntry>* existingEntries = nullptr;
    bool spanMarker = false;  ///< a new archive on a removable drive begins with "PK00"
    std::string password;
    std::string comment;
    unsigned threads = 1;
    std::size_t chunkSize = 1 << 20;
    DeflateSettings deflate;
    IZipProgress* progress = nullptr;
};

enum class BuildOutcome {
    Done,
    Failed,  ///< the archive cannot be written (write error, old archive unreadable)
    Retry,   ///< a file failed after part of it was written: it is now dropped, build again
};

/// The archive as a build left it, so that a later save can extend it.
struct BuiltArchive {
    ExistingArchive layout;
    std::vector<ExistingEntry> newEntries;
};

/// One pass of writing a whole archive into `out`: the existing archive's entries as they
/// stand, then every file of `files` that can be read, then the central directory and the end
/// records. Files are read and written on the calling thread in entry order; their chunks are
/// deflated on worker threads. `random` gives the encryption headers' bytes in entry order.
BuildOutcome buildArchive(IFileSystem& fs, const BuildSettings& settings, std::vector<PendingFile>& files,
                          Random& random, IWriteStream& out, BuiltArchive& built);

}  // namespace vantle::zip
