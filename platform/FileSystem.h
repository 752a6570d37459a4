#pragma once

#include "platform/Attributes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantle {

/// A point in time as a file system keeps it: nanoseconds since 1970-01-01 UTC.
using FileTime = std::int64_t;

/// One entry of a directory search.
struct SearchRec {
    std::string name;        ///< bare name, in the system code page
    std::uint32_t attr = 0;  ///< Windows attribute value
    std::uint64_t size = 0;
    FileTime writeTime = 0;
    /// The volume that holds what the entry names (for a link, what it points to); 0 unknown.
    std::uint64_t volumeId = 0;
};

/// What a directory search tells of the folder that it searched.
struct FolderInfo {
    std::uint64_t volumeId = 0;  ///< the volume that holds the folder; 0 unknown
    std::uint64_t folderId = 0;  ///< the folder's identity on its volume; 0 unknown
    /// Names in this folder compare byte for byte: a name that the search did not return names
    /// nothing there (false where names are case-folded, or where that is not known).
    bool exactNames = false;
    /// FileStat::timeStepNs of the files of this folder's volume.
    std::int64_t timeStepNs = 0;
};

/// What a file's metadata says in the Windows view.
struct FileStat {
    std::uint32_t attr = 0;
    std::uint64_t size = 0;
    FileTime creationTime = 0;
    FileTime writeTime = 0;
    /// The coarsest step in which the holding volume stores write times (0: exact), as measured
    /// on the volume.
    std::int64_t timeStepNs = 0;
};

/// Sequential reading of one file.
class IReadStream {
public:
    virtual ~IReadStream() = default;
    /// Reads up to `size` bytes; returns the count, 0 at the end, -1 on an error.
    virtual std::int64_t read(char* data, std::size_t size) = 0;
};

/// A file written whole: the bytes go to a temporary file beside the target, which replaces the
/// target only on commit(). Destroyed without commit(), it removes the temporary file and leaves
/// any old target untouched.
class IWriteStream {
public:
    virtual ~IWriteStream() = default;
    virtual bool write(const char* data, std::size_t size) = 0;
    /// Rewrites bytes already written at `offset` (for sizes known only at the end).
    virtual bool writeAt(std::uint64_t offset, const char* data, std::size_t size) = 0;
    virtual std::uint64_t position() const = 0;
    /// Flushes and renames the temporary file over the target.
    virtual bool commit() = 0;
};

/// The Windows view of the host's file system. Paths are Windows paths (`E:\Backup\Docs`) in the
/// system code page; the implementation maps them to the host through the drive map.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    /// Directory search: `pattern` is a folder, a backslash and a mask ("*.*", "*.tsk").
    /// Never returns "." and "..", or temporary files of copies and writes; every other host
    /// name is returned (a backslash in it shown as U+F05C). Returns false when the folder
    /// cannot be searched.
    virtual bool findFiles(const std::string& pattern, std::vector<SearchRec>& out) const = 0;

    /// The directory search of findFiles that also describes the searched folder, so that a
    /// caller may answer later questions about the folder from what it returned. The write time
    /// of an entry is what stat() gives for it. By default nothing is known of the folder.
    virtual bool searchFolder(const std::string& pattern, std::vector<SearchRec>& out, FolderInfo& folder) const
    {
        folder = FolderInfo();
        return findFiles(pattern, out);
    }

    /// Whether searchFolder may run on several threads at once.
    virtual bool concurrentSearches() const { return false; }

    virtual bool fileExists(const std::string& path) const = 0;       ///< a file, not a folder
    virtual bool directoryExists(const std::string& path) const = 0;
    virtual bool stat(const std::string& path, FileStat& out) const = 0;

    /// Creates one folder level; the parent must exist.
    virtual bool createDirectory(const std::string& path) = 0;
    /// Gives folder `to` the permission bits of folder `from`, where `to`'s file system keeps
    /// such bits; true also where it keeps none. A run calls it for the folders it made, once
    /// their files are in place, so a read-only folder can still be filled.
    virtual bool copyFolderPermissions(const std::string& from, const std::string& to)
    {
        (void)from;
        (void)to;
        return true;
    }
    virtual bool deleteFile(const std::string& path) = 0;

    /// The platform copy: data (keeping the holes of a sparse file), times and permission bits
    /// (where both volumes keep them); written to a temporary name and renamed over `to`. With
    /// `failIfExists`, an existing `to` fails the copy. A read-only destination fails.
    virtual bool copyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;

    /// The copy of a run that found `to` missing or older than `from`: copyFile, but an existing
    /// destination is replaced only while it is not newer than `from`, checked again at the
    /// moment of replacing it, so that two runs writing one file at once leave the newer one.
    /// True also when the destination turned out newer: there is nothing to copy then.
    virtual bool copyNewerFile(const std::string& from, const std::string& to) { return copyFile(from, to, false); }

    /// Whether copyFile may run on several threads at once (and beside other calls).
    virtual bool concurrentCopies() const { return false; }

    /// Reads a whole file.
    virtual bool readFile(const std::string& path, std::string& out) const = 0;
    /// Replaces a file whole (temporary file and rename). `ownerOnly` makes a new file readable
    /// by its owner only where the file system keeps permissions.
    virtual bool writeFile(const std::string& path, const std::string& data, bool ownerOnly = false) = 0;

    virtual std::unique_ptr<IReadStream> openRead(const std::string& path) const = 0;
    virtual std::unique_ptr<IWriteStream> createWhole(const std::string& path) = 0;

    /// Replaces the `length` bytes of an existing file that begin at `offset` with `bytes`; the
    /// bytes before and after them stay. A file that grows only at its end, or keeps its size,
    /// costs what changes; other changes rewrite it whole. After a crash or a failure at any
    /// moment the file holds its old bytes or its new ones in full, once finishReplacement() (which
    /// readFile, writeFile, replaceBytes and replaceTail call themselves) has seen it. False when the file is
    /// missing, read-only, or shorter than the range.
    virtual bool replaceBytes(const std::string& path, std::uint64_t offset, std::uint64_t length,
                              const std::string& bytes);
    /// Replaces everything from `offset` to the end of an existing file with what is written to
    /// the stream, which commit() puts in place with the guarantee of replaceBytes. Null when the
    /// file is missing, read-only or shorter than `offset`.
    virtual std::unique_ptr<IWriteStream> replaceTail(const std::string& path, std::uint64_t offset);
    /// Completes a replaceBytes or replaceTail of `path` that a crash cut short, before the file is read another
    /// way (openRead). False when one was cut short and cannot be completed now.
    virtual bool finishReplacement(const std::string& path) { static_cast<void>(path); return true; }

    /// Where the folder `inner` lies within the folder `outer`, both taken as the host sees them
    /// (through the drive map, every link resolved; a path that does not exist yet as far as it
    /// exists): the path of `inner` below `outer` in Windows form (sub\deeper), "" when the
    /// two are one folder, nothing when `inner` lies elsewhere or that cannot be told. By
    /// default the Windows paths are compared as they stand.
    virtual std::optional<std::string> pathWithin(const std::string& outer, const std::string& inner) const;

    /// Bit n set for every mapped drive letter ('A' + n).
    virtual std::uint32_t logicalDrives() const = 0;
    /// `root` is like "D:\".
    virtual DriveType driveType(const std::string& root) const = 0;
};

/// A Windows path as a key that names one place: without a trailing backslash, a drive root as
/// "D:\" (also when given as "D:").
std::string windowsPathKey(std::string path);
/// The folder that holds `path`, as a key; empty for a drive root or a path without a backslash.
std::string windowsParentFolder(const std::string& path);
/// The last name of `path`: the text after its last backslash.
std::string windowsLastName(const std::string& path);

/// Windows mask matching of a directory search: "*" any run of characters, "?" exactly one,
/// everything else itself, case-sensitively. "*.*" matches every name, with or without a dot.
bool windowsMaskMatches(std::string_view mask, std::string_view name);

/// IFileSystem::pathWithin on Windows paths as they stand: no drive map, no links; a trailing
/// backslash does not count, and letters compare exactly.
std::optional<std::string> windowsPathWithin(const std::string& outer, const std::string& inner);

inline std::optional<std::string> IFileSystem::pathWithin(const std::string& outer, const std::string& inner) const
{
    return windowsPathWithin(outer, inner);
}

}  // namespace vantle
