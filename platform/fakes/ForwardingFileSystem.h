#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantle {

/// What a ForwardingFileSystem does with the methods to which IFileSystem gives default bodies
/// (searchFolder, concurrentSearches, concurrentCopies).
enum class Forwarding {
    Everything,  ///< hands them on like all the others
    /// Answers them with the interface's default bodies, which are built on findFiles and copyFile:
    /// every search and copy then passes through those (and through a wrapper's own versions of
    /// them), nothing is known of searched folders, and one thing is done at a time.
    PlainOnly,
};

/// A file system that hands every question to another one. Tests derive from it to change a few
/// answers of a real file system and override only those.
class ForwardingFileSystem : public IFileSystem {
public:
    explicit ForwardingFileSystem(IFileSystem& real, Forwarding forwarding = Forwarding::Everything)
        : m_real(real), m_plainOnly(forwarding == Forwarding::PlainOnly)
    {
    }

    bool findFiles(const std::string& pattern, std::vector<SearchRec>& out) const override
    {
        return m_real.findFiles(pattern, out);
    }
    bool searchFolder(const std::string& pattern, std::vector<SearchRec>& out,
                      FolderInfo& folder) const override
    {
        if (m_plainOnly) return IFileSystem::searchFolder(pattern, out, folder);
        return m_real.searchFolder(pattern, out, folder);
    }
    bool concurrentSearches() const override
    {
        return m_plainOnly ? IFileSystem::concurrentSearches() : m_real.concurrentSearches();
    }

    bool fileExists(const std::string& path) const override { return m_real.fileExists(path); }
    bool directoryExists(const std::string& path) const override { return m_real.directoryExists(path); }
    bool stat(const std::string& path, FileStat& out) const override { return m_real.stat(path, out); }

    bool createDirectory(const std::string& path) override { return m_real.createDirectory(path); }
    bool copyFolderPermissions(const std::string& from, const std::string& to) override
    {
        return m_real.copyFolderPermissions(from, to);
    }
    bool deleteFile(const std::string& path) override { return m_real.deleteFile(path); }
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override
    {
        return m_real.copyFile(from, to, failIfExists);
    }
    bool concurrentCopies() const override
    {
        return m_plainOnly ? IFileSystem::concurrentCopies() : m_real.concurrentCopies();
    }

    bool readFile(const std::string& path, std::string& out) const override
    {
        return m_real.readFile(path, out);
    }
    bool writeFile(const std::string& path, const std::string& data, bool ownerOnly = false) override
    {
        return m_real.writeFile(path, data, ownerOnly);
    }

    std::unique_ptr<IReadStream> openRead(const std::string& path) const override
    {
        return m_real.openRead(path);
    }
    std::unique_ptr<IWriteStream> createWhole(const std::string& path) override
    {
        return m_real.createWhole(path);
    }
    bool replaceBytes(const std::string& path, std::uint64_t offset, std::uint64_t length,
                      const std::string& bytes) override
    {
        return m_real.replaceBytes(path, offset, length, bytes);
    }
    std::unique_ptr<IWriteStream> replaceTail(const std::string& path, std::uint64_t offset) override
    {
        return m_real.replaceTail(path, offset);
    }
    bool finishReplacement(const std::string& path) override { return m_real.finishReplacement(path); }

    /// Handed on in both forwardings: it is no search or copy.
    std::optional<std::string> pathWithin(const std::string& outer, const std::string& inner) const override
    {
        return m_real.pathWithin(outer, inner);
    }

    std::uint32_t logicalDrives() const override { return m_real.logicalDrives(); }
    DriveType driveType(const std::string& root) const override { return m_real.driveType(root); }

private:
    IFileSystem& m_real;
    bool m_plainOnly;
};

}  // namespace vantle
