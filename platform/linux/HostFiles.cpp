#include "platform/linux/HostFiles.h"

#include "platform/linux/ReachablePath.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace vantle::host {

namespace {

bool allDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

/// Hands the bytes of `data` to `write(rest, left, written)` until it has taken them all, going
/// on after an interrupt; `written` counts what the earlier calls took. False on an error.
template <typename Write>
bool writeEvery(const char* data, std::size_t size, Write write)
{
    std::size_t written = 0;
    while (written < size) {
        const ssize_t done = write(data + written, size - written, written);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace

/// The writer's process id when `name` is one of our temporary files.
std::optional<pid_t> tempFileOwner(std::string_view name)
{
    if (name.substr(0, kTempPrefix.size()) != kTempPrefix)
        return std::nullopt;
    const std::string_view rest = name.substr(kTempPrefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view pidText = rest.substr(0, dash);
    if (!allDigits(pidText) || !allDigits(rest.substr(dash + 1)) || pidText.size() > 9)
        return std::nullopt;
    pid_t pid = 0;
    for (char c : pidText)
        pid = pid * 10 + (c - '0');
    return pid;
}

bool isTempFileName(std::string_view name)
{
    return tempFileOwner(name).has_value();
}

bool isJournalName(std::string_view name)
{
    return name.substr(0, kJournalPrefix.size()) == kJournalPrefix;
}

std::string parentFolder(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return hostPath.substr(0, slash);
}

/// Read-only in the Windows view: the owner may not write.
bool readOnlyMode(mode_t mode)
{
    return (mode & S_IWUSR) == 0;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    return writeEvery(data, size, [fd](const char* rest, std::size_t left, std::size_t) {
        return ::write(fd, rest, left);
    });
}

bool pwriteAll(int fd, std::uint64_t offset, const char* data, std::size_t size)
{
    return writeEvery(data, size, [fd, offset](const char* rest, std::size_t left, std::size_t written) {
        return ::pwrite(fd, rest, left, static_cast<off_t>(offset + written));
    });
}

ssize_t readSome(int fd, char* data, std::size_t size)
{
    for (;;) {
        const ssize_t done = ::read(fd, data, size);
        if (done >= 0 || errno != EINTR)
            return done;
    }
}

/// Writes the data of `fd` to the disk and waits for it. Metadata is left to the file system's
/// next commit: the journal commits the file's allocation with or before a rename that follows,
/// so after a crash the name holds the old file or the whole new one, as it would after fsync()
/// (whose rename is not committed at once either) - but without a commit that waits for every
/// other file's data written in the meantime.
bool flushData(int fd)
{
    if (::sync_file_range(fd, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ESPIPE && errno != EOPNOTSUPP)
        return false;
    return ::fsync(fd) == 0;
}

/// Whether a refused change of permission bits means only that the file system keeps none: the
/// kernel's FAT driver answers EPERM, fusefat ENOSYS, others EOPNOTSUPP or EINVAL.
bool keepsNoPermissions(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

/// Sets the permission bits (never set-id bits: the owner is not carried over); a file system
/// that keeps none fails nothing, a real error (such as EIO) does.
bool setPermissions(int fd, mode_t mode)
{
    return ::fchmod(fd, mode & 0777) == 0 || keepsNoPermissions(errno);
}

/// Opens a regular file for reading; O_NONBLOCK keeps a named pipe from blocking the open.
int openRegularFile(const std::string& hostPath, struct stat& info)
{
    const int fd = ::open(ReachablePath(hostPath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    // The file was opened with no status flag but O_NONBLOCK, so clearing them all clears it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool prepareDestination(const std::string& hostPath, Destination& out)
{
    out.hostPath = hostPath;
    struct stat own {};
    if (::lstat(ReachablePath(hostPath).c_str(), &own) != 0) {
        out.exists = false;
        return errno == ENOENT;
    }
    if (S_ISLNK(own.st_mode)) {
        char* resolved = ::realpath(ReachablePath(hostPath).c_str(), nullptr);
        if (resolved) {
            out.hostPath = resolved;
            std::free(resolved);
        }
        if (::stat(ReachablePath(out.hostPath).c_str(), &out.info) != 0) {
            // A dangling link: the new file takes the link's place.
            out.hostPath = hostPath;
            out.exists = false;
            return true;
        }
    } else {
        out.info = own;
    }
    out.exists = true;
    return !S_ISDIR(out.info.st_mode) && !readOnlyMode(out.info.st_mode);
}

}  // namespace vantle::host
