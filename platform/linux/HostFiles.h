#pragma once

// The host's files as the host file system handles them: descriptors, temporary files beside a
// destination (named .vantle-tmp-<pid>-<counter>), whole writes and reads, data flushes and
// permission bits. Paths are host paths of any length (see ReachablePath).

#include "platform/FileSystem.h"
#include "platform/linux/ReachablePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::host {

inline constexpr std::string_view kTempPrefix = ".vantle-tmp-";
/// The start of the name of a journal of replaced bytes (see ReplaceJournal.h).
inline constexpr std::string_view kJournalPrefix = ".vantle-journal-";

/// The writer's process id when `name` is one of our temporary files.
std::optional<pid_t> tempFileOwner(std::string_view name);

bool isTempFileName(std::string_view name);

bool isJournalName(std::string_view name);

std::string parentFolder(const std::string& hostPath);

/// Read-only in the Windows view: the owner may not write.
bool readOnlyMode(mode_t mode);

bool writeAll(int fd, const char* data, std::size_t size);

bool pwriteAll(int fd, std::uint64_t offset, const char* data, std::size_t size);

ssize_t readSome(int fd, char* data, std::size_t size);

/// Writes the data of `fd` to the disk and waits for it. Metadata is left to the file system's
/// next commit: the journal commits the file's allocation with or before a rename that follows,
/// so after a crash the name holds the old file or the whole new one, as it would after fsync()
/// (whose rename is not committed at once either) - but without a commit that waits for every
/// other file's data written in the meantime.
bool flushData(int fd);

/// Whether a refused change of permission bits means only that the file system keeps none: the
/// kernel's FAT driver answers EPERM, fusefat ENOSYS, others EOPNOTSUPP or EINVAL.
bool keepsNoPermissions(int error);

/// Sets the permission bits (never set-id bits: the owner is not carried over); a file system
/// that keeps none fails nothing, a real error (such as EIO) does.
bool setPermissions(int fd, mode_t mode);

/// Opens a regular file for reading; O_NONBLOCK keeps a named pipe from blocking the open.
int openRegularFile(const std::string& hostPath, struct stat& info);

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

/// A temporary file open for writing beside its destination; removed unless it was renamed.
class TempFile {
public:
    TempFile() = default;
    TempFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~TempFile() { discard(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    TempFile(TempFile&& other) noexcept : m_fd(other.m_fd.release()), m_path(std::move(other.m_path))
    {
        other.m_path.clear();
    }

    TempFile& operator=(TempFile&& other) noexcept
    {
        if (this != &other) {
            discard();
            m_fd.reset(other.m_fd.release());
            m_path = std::move(other.m_path);
            other.m_path.clear();
        }
        return *this;
    }

    bool valid() const { return m_fd.valid(); }
    /// Whether the file still lies under its temporary name (open or not).
    bool named() const { return !m_path.empty(); }
    int fd() const { return m_fd.get(); }

    /// Closes the file and gives it the name `target` if no file has that name. Otherwise, or
    /// where the host cannot rename on that condition, it keeps its own name (errno EEXIST, or
    /// EINVAL / ENOSYS) for renameOver().
    bool renameToFreeName(const std::string& target)
    {
        if (!valid())
            return false;
        if (::close(m_fd.release()) != 0) {
            discard();
            errno = EIO;
            return false;
        }
        if (::renameat2(AT_FDCWD, ReachablePath(m_path).c_str(), AT_FDCWD, ReachablePath(target).c_str(),
                        RENAME_NOREPLACE) != 0)
            return false;
        m_path.clear();
        return true;
    }

    /// Closes the file and renames it over `target`; `sync` first flushes its data to the disk.
    bool renameOver(const std::string& target, bool sync)
    {
        if (m_path.empty())
            return false;
        if (!valid() && sync)
            m_fd.reset(::open(ReachablePath(m_path).c_str(), O_WRONLY | O_CLOEXEC));  // closed by renameToFreeName
        if (sync && (!valid() || !flushData(m_fd.get()))) {
            discard();
            return false;
        }
        if ((valid() && ::close(m_fd.release()) != 0) || ::rename(ReachablePath(m_path).c_str(), ReachablePath(target).c_str()) != 0) {
            discard();
            return false;
        }
        m_path.clear();
        return true;
    }

    /// Sets the permission bits, by the open file or, once it is closed, by its name.
    bool setMode(mode_t mode)
    {
        if (valid())
            return setPermissions(m_fd.get(), mode);
        return named() && (::chmod(ReachablePath(m_path).c_str(), mode & 0777) == 0 || keepsNoPermissions(errno));
    }

    void discard()
    {
        m_fd.reset();
        if (!m_path.empty()) {
            ::unlink(ReachablePath(m_path).c_str());
            m_path.clear();
        }
    }

private:
    FileDescriptor m_fd;
    std::string m_path;
};

/// What a writer needs to know of the file it is about to replace.
struct Destination {
    std::string hostPath;  ///< the file that is replaced (a final symbolic link resolved)
    bool exists = false;
    struct stat info {};
};

/// Checks a file that a writer is about to replace: not a folder and, as on Windows, not
/// read-only. A final symbolic link is written through, as Windows writes through it.
bool prepareDestination(const std::string& hostPath, Destination& out);

/// A write stream into a temporary file, from `base` on; what commit() does with the file is the
/// subclass's. A failed write fails every later call.
class TempFileStream : public IWriteStream {
public:
    TempFileStream(TempFile temp, std::uint64_t base) : m_temp(std::move(temp)), m_base(base) {}

    bool write(const char* data, std::size_t size) override
    {
        if (m_done || m_failed || !pwriteAll(m_temp.fd(), m_base + m_position, data, size)) {
            m_failed = true;
            return false;
        }
        m_position += size;
        return true;
    }

    bool writeAt(std::uint64_t offset, const char* data, std::size_t size) override
    {
        if (m_done || m_failed || offset + size > m_position)
            return false;  // only bytes already written can be written again
        if (!pwriteAll(m_temp.fd(), m_base + offset, data, size)) {
            m_failed = true;
            return false;
        }
        return true;
    }

    std::uint64_t position() const override { return m_position; }

    bool commit() override
    {
        if (m_done)
            return false;
        m_done = true;
        if (m_failed || !finish(m_temp)) {
            m_temp.discard();
            return false;
        }
        return true;
    }

protected:
    /// Puts the written file in place; the file is discarded when this fails.
    virtual bool finish(TempFile& temp) = 0;

private:
    TempFile m_temp;
    std::uint64_t m_base;
    std::uint64_t m_position = 0;
    bool m_done = false;
    bool m_failed = false;
};

}  // namespace vantle::host
