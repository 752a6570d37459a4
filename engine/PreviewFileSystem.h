#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vantle {

/// One thing that a dry run found a run would do, in the order the run would do it.
struct PreviewAction {
    enum class Kind {
        Folder,      ///< make the folder `to`
        Copy,        ///< copy the file `from` to `to`
        Pack,        ///< pack the file `from` into the archive as the entry `to`
        Unreadable,  ///< the folder `from` cannot be searched: what it holds is not copied to `to`
        LeaveOut,    ///< the walks leave the folder `to` out; `from` is the log entry that says why
    };
    Kind kind = Kind::Copy;
    std::string from;
    std::string to;
    /// Copy: a file is at `to` already, older than `from` by `newerByNs`.
    bool replaces = false;
    std::int64_t newerByNs = 0;
    /// Copy and Pack: the size of `from`.
    std::uint64_t bytes = 0;
    /// Empty when the step is expected to work; otherwise why it is expected to fail.
    std::string failure;

    static PreviewAction of(Kind kind, std::string from, std::string to)
    {
        PreviewAction action;
        action.kind = kind;
        action.from = std::move(from);
        action.to = std::move(to);
        return action;
    }
};

/// A file system for a dry run: it answers every question from the real file system, but makes
/// no change there. Where the run would write, it notes what it would do and from then on answers
/// as if it had happened: a folder it "made" exists (and is empty), a file it "copied" exists
/// with the source's size, attributes and times, and reads of it read the source. So an engine
/// that runs on it takes, step for step, the decisions that it would take on the real files.
///
/// Whole-file writes (the log, an archive) are taken and dropped; nothing is ever deleted. The
/// real file system is only read, through its const methods. A write is expected to fail where
/// the real one would for a reason that can be seen beforehand: a folder that is missing or in
/// the way, a read-only destination, a source that cannot be opened. What cannot be seen (a
/// full disk, a folder this user may not write to) is expected to work.
class PreviewFileSystem final : public IFileSystem {
public:
    explicit PreviewFileSystem(const IFileSystem& real);
    ~PreviewFileSystem() override;

    /// The folders made and the files copied, in the order they were asked for; others may add
    /// their own steps in between (record()).
    std::vector<PreviewAction> actions() const;
    /// The last of the actions, if any.
    std::optional<PreviewAction> lastAction() const;
    void record(PreviewAction action);

    bool findFiles(const std::string& pattern, std::vector<SearchRec>& out) const override;
    bool searchFolder(const std::string& pattern, std::vector<SearchRec>& out,
                      FolderInfo& folder) const override;
    bool concurrentSearches() const override { return m_real.concurrentSearches(); }

    bool fileExists(const std::string& path) const override;
    bool directoryExists(const std::string& path) const override;
    bool stat(const std::string& path, FileStat& out) const override;

    bool createDirectory(const std::string& path) override;
    bool copyFolderPermissions(const std::string& from, const std::string& to) override;
    bool deleteFile(const std::string& path) override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool copyNewerFile(const std::string& from, const std::string& to) override;
    /// One copy at a time, so that each is noted in its place.
    bool concurrentCopies() const override { return false; }

    bool readFile(const std::string& path, std::string& out) const override;
    bool writeFile(const std::string& path, const std::string& data, bool ownerOnly = false) override;
    std::unique_ptr<IReadStream> openRead(const std::string& path) const override;
    std::unique_ptr<IWriteStream> createWhole(const std::string& path) override;
    bool replaceBytes(const std::string& path, std::uint64_t offset, std::uint64_t length,
                      const std::string& bytes) override;
    std::unique_ptr<IWriteStream> replaceTail(const std::string& path, std::uint64_t offset) override;
    bool finishReplacement(const std::string& path) override;

    std::optional<std::string> pathWithin(const std::string& outer, const std::string& inner) const override;
    std::uint32_t logicalDrives() const override { return m_real.logicalDrives(); }
    DriveType driveType(const std::string& root) const override { return m_real.driveType(root); }

private:
    /// A file that the dry run copied: it reads as `source`, with `stat`.
    struct CopiedFile {
        std::string source;
        FileStat stat;
    };
    /// What is at a path as the dry run sees it: nothing known of it (ask the real file system),
    /// a folder it made, or a file it copied.
    enum class Made { Nothing, Folder, File };
    Made madeAt(const std::string& key) const;
    /// Why a whole-file write to `path` would fail; empty when it would work.
    std::string writeFailure(const std::string& path) const;
    bool copy(const std::string& from, const std::string& to, bool failIfExists);
    void addMadeEntries(const std::string& folder, const std::string& mask, std::uint64_t volumeId,
                        std::vector<SearchRec>& out) const;

    const IFileSystem& m_real;
    mutable std::mutex m_mutex;
    std::set<std::string> m_folders;
    std::map<std::string, CopiedFile> m_files;
    /// Folders that hold something the dry run made.
    std::set<std::string> m_filled;
    std::vector<PreviewAction> m_actions;
};

}  // namespace vantle
