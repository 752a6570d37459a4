#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vantle {

/// A file system held in memory, for tests and fuzz targets that need files without a disk.
/// Paths are Windows paths compared byte for byte; a path's folder is the text before its last
/// backslash ("C:\a" for "C:\a\b.txt", "C:\" for "C:\b.txt"). Drive roots exist for every
/// drive given to the constructor. Whole writes keep their bytes apart until commit, as the
/// host's temporary files do. Safe to use from several threads.
class MemoryFileSystem final : public IFileSystem {
public:
    /// `drives` maps letters ('C') to their drive types; C: alone, fixed, by default.
    explicit MemoryFileSystem(std::map<char, DriveType> drives = {{'C', DriveType::Fixed}});

    /// Puts a file in place, making its folders as needed.
    void putFile(const std::string& path, std::string data, std::uint32_t attr = faArchive);
    /// Makes a folder and every folder above it.
    void putFolder(const std::string& path);
    /// The bytes of a file; empty when there is none.
    std::string contents(const std::string& path) const;
    /// Bytes handed out by readFile and by read streams since the start.
    std::uint64_t bytesRead() const;

    bool findFiles(const std::string& pattern, std::vector<SearchRec>& out) const override;
    bool fileExists(const std::string& path) const override;
    bool directoryExists(const std::string& path) const override;
    bool stat(const std::string& path, FileStat& out) const override;
    bool createDirectory(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool readFile(const std::string& path, std::string& out) const override;
    bool writeFile(const std::string& path, const std::string& data, bool ownerOnly = false) override;
    std::unique_ptr<IReadStream> openRead(const std::string& path) const override;
    std::unique_ptr<IWriteStream> createWhole(const std::string& path) override;
    std::uint32_t logicalDrives() const override;
    DriveType driveType(const std::string& root) const override;

private:
    struct File {
        std::shared_ptr<const std::string> data;
        std::uint32_t attr = faArchive;
        FileTime writeTime = 0;
    };
    class ReadStream;
    class WriteStream;

    bool folderExistsLocked(const std::string& path) const;
    bool storeLocked(const std::string& path, std::string data);
    void countRead(std::uint64_t bytes) const;

    mutable std::mutex m_mutex;
    std::map<char, DriveType> m_drives;
    std::map<std::string, File> m_files;
    std::set<std::string> m_folders;
    FileTime m_clock = 0;
    mutable std::uint64_t m_bytesRead = 0;
};

}  // namespace vantle
