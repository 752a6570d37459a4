#pragma once

#include "engine/ArchiveBuilder.h"
#include "engine/ZipProgress.h"
#include "engine/ZipRecords.h"
#include "platform/Digest.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vantle {

/// The comment that a Zip Backup run gives its archives.
inline constexpr char kZipBackupComment[] = "Vantle Zip Backup";

/// The archive writer of a Zip Backup run: set up, fed, saved, closed. Used on one thread; the
/// compression runs on worker threads inside save().
///
/// The archive is written to a temporary file beside its target and takes the target's name
/// only when it is complete, so a failed save leaves no partial archive and any earlier
/// archive of that name whole.
class ZipWriter {
public:
    /// `seed` starts the generator of the encryption headers' random bytes; `threads` 0 means
    /// one per processor core.
    ZipWriter(IFileSystem& fs, std::uint32_t seed, unsigned threads = 0);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    /// Files larger than this are deflated in pieces of this size in parallel.
    void setChunkSize(std::size_t bytes);
    /// Deflate parameters, within normal strength (zlib levels 4 to 7, libdeflate 4 to 9); for
    /// measurements.
    void setDeflateSettings(const zip::DeflateSettings& settings);

    /// Prepares `archivePath`. An existing archive of that name is read, and the next save
    /// keeps its entries. Fails when the target folder does not exist, the archive cannot be
    /// created there, or an existing file of that name is not a readable archive.
    /// `baseFolder` plays no part in entry names (every path handed over is absolute).
    bool setUp(const std::string& archivePath, const std::string& baseFolder);

    /// Lists the one file that `path` names, exactly as given: ";", "*" and "?" are ordinary
    /// characters and blanks are kept (the engine hands over file paths, never mask lists).
    /// Folders, hidden and system files, missing files and names the archive already holds add
    /// nothing. Nothing is read yet.
    /// `searchAttr` is the directory search attribute the caller hands over (16 for folders,
    /// 0 for files); folders never become entries whatever it says.
    void add(const std::string& path, std::uint32_t searchAttr);

    void setPassword(std::string password);
    void setComment(std::string comment);

    /// Writes the archive: the existing entries as they stand, then every listed file that can
    /// be read (those that cannot are left out without a message). False when the archive
    /// cannot be written (for example a full disk), set-up failed, or no set-up was made.
    bool save(IZipProgress* progress = nullptr);
    /// Saves again if anything changed since the last save, then releases the archive.
    bool close(IZipProgress* progress = nullptr);

    /// The files listed for the last save that could not be read and are not in the archive,
    /// in the order they were listed.
    const std::vector<std::string>& leftOutFiles() const { return m_leftOut; }

    /// Names of the entries the archive holds or will hold after the next save, in order.
    std::vector<std::string> entryNames() const;

private:
    void reset();
    bool readExistingSafely(std::uint64_t fileSize);
    bool readExisting(std::uint64_t fileSize);

    IFileSystem& m_fs;
    Random m_random;
    unsigned m_threads;
    std::size_t m_chunkSize = 1 << 20;
    zip::DeflateSettings m_deflate;

    bool m_ready = false;
    bool m_changed = false;
    std::vector<std::string> m_leftOut;
    std::string m_archivePath;
    bool m_spanMarker = false;
    std::string m_password;
    std::string m_comment;
    /// The temporary file made at set-up, which proves the archive can be created.
    std::unique_ptr<IWriteStream> m_pending;
    zip::ExistingArchive m_existing;
    std::vector<zip::ExistingEntry> m_existingEntries;
    std::vector<zip::PendingFile> m_files;
    std::set<std::string> m_names;
};

}  // namespace vantle
