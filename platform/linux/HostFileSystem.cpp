// The Windows view of a Linux host's file system.
//
// Every writer (copies, whole-file writes, write streams) first writes a temporary file in the
// destination folder and renames it over the destination, so a failed or interrupted write leaves
// the old file whole. Temporary files are named
//
//     .vantle-tmp-<pid>-<counter>
//
// where <pid> is the writing process's id and <counter> a decimal number. Directory searches never
// return such names, and a writer that meets one in a folder it writes to removes it when the
// process that wrote it has ended.
//
// A replacement of some bytes of a file (replaceBytes) is first written whole to a journal beside
// the file, .vantle-journal-<name>, and only then into the file; the journal goes once the file
// holds the new bytes. A journal found later (after a crash) is applied again before the file is
// read or written. Searches never return journals either.

#include "platform/HostPlatform.h"
#include "platform/linux/HostPaths.h"
#include "platform/linux/HostFiles.h"
#include "platform/linux/ReachablePath.h"
#include "platform/linux/ReplaceJournal.h"
#include "platform/linux/VolumeFactsCache.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <dirent.h>
#include <linux/fs.h>
#include <linux/msdos_fs.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vantle {

namespace {

using namespace host;

// statfs f_type values of the volumes that keep FAT or NTFS attributes.
constexpr long kMsdosMagic = 0x4d44;       // FAT (vfat, msdos)
constexpr long kExfatMagic = 0x2011BAB0;   // exFAT
constexpr long kNtfs3Magic = 0x7366746e;   // NTFS (ntfs3 driver)
constexpr long kNtfsOldMagic = 0x5346544e; // NTFS (old read-mostly driver)
constexpr long kFuseMagic = 0x65735546;    // every FUSE volume (ntfs-3g among them)

// statfs f_type values of file systems whose names compare byte for byte, apart from folders
// marked case-insensitive on those that can fold case per folder.
constexpr long kExt4Magic = 0xEF53;        // ext2, ext3, ext4 (case folding per folder)
constexpr long kF2fsMagic = 0xF2F52010;    // F2FS (case folding per folder)
constexpr long kTmpfsMagic = 0x01021994;   // tmpfs (case folding per folder)
constexpr long kBtrfsMagic = 0x9123683E;   // Btrfs

// The inode flag of a folder whose names are looked up case-insensitively.
constexpr int kCasefoldFlag = 0x40000000;

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

FileTime toFileTime(const timespec& t)
{
    return static_cast<FileTime>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

FileTime toFileTime(const statx_timestamp& t)
{
    return static_cast<FileTime>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

/// Attribute value of an entry from its own mode and, when that is a symbolic link's, the mode of
/// what the link points to (nullopt: a dangling link). `volumeBits` are the hidden and system
/// attributes that the entry's volume keeps for it; a name never makes an entry hidden.
std::uint32_t attributesOf(mode_t ownMode, std::optional<mode_t> targetMode, std::uint32_t volumeBits)
{
    std::uint32_t attr = volumeBits & (faHidden | faSysFile);
    if (S_ISLNK(ownMode)) {
        attr |= faReparsePoint;
        if (!targetMode)
            return attr | faArchive;
        ownMode = *targetMode;
    }
    attr |= S_ISDIR(ownMode) ? faDirectory : faArchive;
    if (readOnlyMode(ownMode))
        attr |= faReadOnly;
    return attr;
}

/// Where a volume keeps the hidden and system attributes of its entries.
enum class AttributeSource {
    None,        ///< nowhere: no entry is hidden
    FatIoctl,    ///< the FAT attribute byte, through the kernel driver's ioctl (FAT, exFAT)
    NtfsXattr,   ///< the NTFS attribute word, as ntfs-3g and the kernel's ntfs3 driver offer it
};

AttributeSource attributeSourceOf(long fsType)
{
    switch (fsType) {
    case kMsdosMagic:
    case kExfatMagic:
        return AttributeSource::FatIoctl;
    case kNtfs3Magic:
    case kNtfsOldMagic:
    case kFuseMagic:  // ntfs-3g; other FUSE drivers have no such attribute and answer nothing
        return AttributeSource::NtfsXattr;
    default:
        return AttributeSource::None;
    }
}

/// Where the volume of the open folder or file `fd` keeps attributes.
AttributeSource attributeSourceOfOpen(int fd)
{
    struct statfs fsInfo {};
    return ::fstatfs(fd, &fsInfo) == 0 ? attributeSourceOf(static_cast<long>(fsInfo.f_type)) : AttributeSource::None;
}

/// The hidden and system attributes that the volume keeps for the entry `hostPath` (a link's
/// own, not its target's); none where the volume or its driver does not tell. `source` becomes
/// None when the driver shows that it offers no such attribute at all, so a caller that asks for
/// many entries of one volume stops asking.
std::uint32_t volumeAttributes(AttributeSource& source, const std::string& hostPath)
{
    constexpr std::uint32_t kept = faHidden | faSysFile;
    switch (source) {
    case AttributeSource::None:
        return 0;
    case AttributeSource::FatIoctl: {
        const int fd = ::open(ReachablePath(hostPath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        __u32 attr = 0;
        const int done = ::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attr);
        const int error = errno;
        ::close(fd);
        if (done == 0)
            return attr & kept;
        if (error == ENOTTY || error == EINVAL || error == EOPNOTSUPP)
            source = AttributeSource::None;
        return 0;
    }
    case AttributeSource::NtfsXattr: {
        // Big-endian, whatever the processor (the other name of the word is in its own order).
        unsigned char word[4] = {};
        if (::lgetxattr(ReachablePath(hostPath).c_str(), "system.ntfs_attrib_be", word, sizeof word) == sizeof word) {
            const std::uint32_t attr = (std::uint32_t{word[0]} << 24) | (std::uint32_t{word[1]} << 16) |
                                       (std::uint32_t{word[2]} << 8) | word[3];
            return attr & kept;
        }
        if (errno == EOPNOTSUPP || errno == ENOSYS)
            source = AttributeSource::None;
        return 0;
    }
    }
    return 0;
}

/// Whether an error of copy_file_range means only that the kernel cannot copy between these
/// files, so that reading and writing must do it.
bool kernelCannotCopy(int error)
{
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == EBADF ||
           error == EPERM;
}

/// Copies up to `length` bytes of `in` at `offset` to the same offset of `out`. Returns the
/// count copied, less where `in` ends sooner; -1 on an error.
std::int64_t copyRange(int in, int out, std::uint64_t offset, std::uint64_t length)
{
    std::uint64_t copied = 0;
    bool kernelCopy = true;
    std::string buffer;
    while (copied < length) {
        const std::uint64_t left = std::min<std::uint64_t>(length - copied, std::uint64_t{1} << 30);
        loff_t inOffset = static_cast<loff_t>(offset + copied);
        loff_t outOffset = inOffset;
        ssize_t done = 0;
        if (kernelCopy) {
            done = ::copy_file_range(in, &inOffset, out, &outOffset, static_cast<std::size_t>(left), 0);
            // Nothing copied may also mean a file whose size the kernel does not trust: reading
            // tells whether the source really ends here.
            if (done == 0 || (done < 0 && errno != EINTR && kernelCannotCopy(errno))) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buffer.empty())
                buffer.resize(std::size_t{1} << 17);
            done = ::pread(in, buffer.data(), std::min<std::uint64_t>(left, buffer.size()), inOffset);
            if (done > 0 && !pwriteAll(out, static_cast<std::uint64_t>(inOffset), buffer.data(),
                                       static_cast<std::size_t>(done)))
                return -1;
        }
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (done == 0)
            break;  // the source is shorter than it was
        copied += static_cast<std::uint64_t>(done);
    }
    return static_cast<std::int64_t>(copied);
}

/// Makes `out`, which holds `from` bytes, `to` bytes long, the new bytes zero: a hole where the
/// file system keeps holes. A file system that cannot lengthen a file that way (fusefat
/// refuses with EPERM) gets the zeros written.
bool extendTo(int out, std::uint64_t from, std::uint64_t to)
{
    if (to <= from || ::ftruncate(out, static_cast<off_t>(to)) == 0)
        return true;
    if (errno != EPERM && errno != EINVAL && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    const std::string zeros(std::size_t{1} << 17, '\0');
    for (std::uint64_t at = from; at < to;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(to - at, zeros.size()));
        if (!pwriteAll(out, at, zeros.data(), piece))
            return false;
        at += piece;
    }
    return true;
}

/// Copies the `size` bytes that `in` had when it was opened into the empty file `out`, keeping
/// its holes: only the data that SEEK_DATA and SEEK_HOLE find is copied, so a disk image of a
/// few kilobytes of data in gigabytes of holes stays that small and is copied in a moment. A
/// file whose `allocated` bytes cover its size has no holes to look for. A file that shows no
/// size (such as those of /proc) is read to its end.
bool copyData(int in, int out, std::uint64_t size, std::uint64_t allocated)
{
    if (size == 0) {
        std::string buffer(std::size_t{1} << 17, '\0');
        for (;;) {
            const ssize_t done = readSome(in, buffer.data(), buffer.size());
            if (done <= 0)
                return done == 0;
            if (!writeAll(out, buffer.data(), static_cast<std::size_t>(done)))
                return false;
        }
    }
    if (allocated >= size) {
        const std::int64_t copied = copyRange(in, out, 0, size);
        return copied >= 0;
    }
    std::uint64_t written = 0;  // what `out` holds
    std::uint64_t at = 0;
    while (at < size) {
        off_t data = ::lseek(in, static_cast<off_t>(at), SEEK_DATA);
        off_t hole = -1;
        if (data < 0) {
            if (errno == ENXIO)
                break;  // nothing but a hole up to the end
            data = static_cast<off_t>(at);  // a file system that tells no holes: all data
        } else {
            hole = ::lseek(in, data, SEEK_HOLE);
        }
        const std::uint64_t first = static_cast<std::uint64_t>(data);
        if (first >= size)
            break;
        const std::uint64_t last = hole < 0 ? size : std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), size);
        if (!extendTo(out, written, first))
            return false;
        written = std::max(written, first);
        const std::int64_t copied = copyRange(in, out, first, last - first);
        if (copied < 0)
            return false;
        written = first + static_cast<std::uint64_t>(copied);
        if (static_cast<std::uint64_t>(copied) < last - first)
            return true;  // the source became shorter: the copy ends where it does
        at = last;
    }
    return extendTo(out, written, size);
}

/// An exclusive lock on a folder, held while it lives; none where the volume offers no locks.
class FolderLock {
public:
    void take(const std::string& hostFolder)
    {
        m_fd.reset(::open(ReachablePath(hostFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (m_fd.valid()) {
            while (::flock(m_fd.get(), LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }

private:
    FileDescriptor m_fd;  // closing it drops the lock
};

bool laterThan(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

class DirHandle {
public:
    explicit DirHandle(const std::string& hostPath) : m_dir(::opendir(ReachablePath(hostPath).c_str())) {}
    ~DirHandle()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* get() const { return m_dir; }

private:
    DIR* m_dir;
};

class HostReadStream final : public IReadStream {
public:
    explicit HostReadStream(int fd) : m_fd(fd) {}
    std::int64_t read(char* data, std::size_t size) override
    {
        const ssize_t done = readSome(m_fd.get(), data, size);
        return done < 0 ? -1 : static_cast<std::int64_t>(done);
    }

private:
    FileDescriptor m_fd;
};

class HostWriteStream final : public TempFileStream {
public:
    HostWriteStream(TempFile temp, Destination target) : TempFileStream(std::move(temp), 0), m_target(std::move(target))
    {
    }

private:
    bool finish(TempFile& temp) override
    {
        if (m_target.exists && !setPermissions(temp.fd(), m_target.info.st_mode))
            return false;
        return temp.renameOver(m_target.hostPath, true);
    }

    Destination m_target;
};

class HostFileSystem final : public IFileSystem {
public:
    HostFileSystem(const DriveMap& drives, HostAccess access)
        : m_drives(drives),
          m_writes(access == HostAccess::ReadWrite),
          m_umask(currentUmask()),
          m_volumes([this] { return freshTempName(); }, m_writes)
    {
    }

    bool findFiles(const std::string& pattern, std::vector<SearchRec>& out) const override
    {
        FolderInfo ignored;
        return search(pattern, out, ignored, false);
    }

    bool searchFolder(const std::string& pattern, std::vector<SearchRec>& out, FolderInfo& folderInfo) const override
    {
        return search(pattern, out, folderInfo, true);
    }

    bool concurrentSearches() const override { return true; }

private:
    /// The directory search; `describe` fills `folderInfo`, which may measure the folder's
    /// volume with a probe file.
    bool search(const std::string& pattern, std::vector<SearchRec>& out, FolderInfo& folderInfo, bool describe) const
    {
        out.clear();
        folderInfo = FolderInfo();
        const std::size_t split = pattern.rfind('\\');
        if (split == std::string::npos)
            return false;
        std::string folder = pattern.substr(0, split);
        if (folder.size() == 2 && folder[1] == ':')
            folder += '\\';
        const std::string_view mask = std::string_view(pattern).substr(split + 1);
        const auto host = m_drives.toHost(folder);
        if (!host)
            return false;
        DirHandle dir(*host);
        if (!dir.get())
            return false;
        const int dirFd = ::dirfd(dir.get());
        AttributeSource attributes = attributeSourceOfOpen(dirFd);
        if (describe)
            describeFolder(dirFd, folderInfo);
        const std::string hostFolder = *host == "/" ? std::string() : *host;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir.get());
            if (!entry) {
                if (errno != 0) {
                    out.clear();
                    folderInfo = FolderInfo();
                    return false;
                }
                break;
            }
            const std::string_view hostName = entry->d_name;
            if (hostName == "." || hostName == ".." || isTempFileName(hostName) || isJournalName(hostName))
                continue;
            // A backslash of a host name is shown as its stand-in, which the mask then sees.
            std::string name = hostName.find('\\') == std::string_view::npos ? std::string(hostName)
                                                                             : windowsName(hostName);
            if (!windowsMaskMatches(mask, name))
                continue;
            struct stat own {};
            if (::fstatat(dirFd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // gone since the directory was read
            const std::uint32_t volumeBits =
                attributes == AttributeSource::None
                    ? 0
                    : volumeAttributes(attributes, hostFolder + "/" + entry->d_name);
            SearchRec& rec = out.emplace_back();
            rec.name = std::move(name);
            const struct stat* info = &own;
            struct stat target {};
            if (S_ISLNK(own.st_mode)) {
                if (::fstatat(dirFd, entry->d_name, &target, 0) == 0) {
                    rec.attr = attributesOf(own.st_mode, target.st_mode, volumeBits);
                    info = &target;
                } else {
                    rec.attr = attributesOf(own.st_mode, std::nullopt, volumeBits);
                    rec.writeTime = toFileTime(own.st_mtim);
                    rec.volumeId = static_cast<std::uint64_t>(own.st_dev);
                    continue;
                }
            } else {
                rec.attr = attributesOf(own.st_mode, std::nullopt, volumeBits);
            }
            rec.size = S_ISDIR(info->st_mode) ? 0 : static_cast<std::uint64_t>(info->st_size);
            rec.writeTime = toFileTime(info->st_mtim);
            rec.volumeId = static_cast<std::uint64_t>(info->st_dev);
        }
        return true;
    }

public:
    bool fileExists(const std::string& path) const override
    {
        const auto host = m_drives.toHost(path);
        if (!host)
            return false;
        const ReachablePath reach(*host);
        struct stat info {};
        if (::stat(reach.c_str(), &info) == 0)
            return !S_ISDIR(info.st_mode);
        // A dangling link is a file in the Windows view, as the directory search shows it.
        return ::lstat(reach.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }

    bool directoryExists(const std::string& path) const override
    {
        const auto host = m_drives.toHost(path);
        struct stat info {};
        return host && ::stat(ReachablePath(*host).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    bool stat(const std::string& path, FileStat& out) const override
    {
        const auto host = m_drives.toHost(path);
        if (!host)
            return false;
        const unsigned wanted = STATX_BASIC_STATS | STATX_BTIME | volumeKeyStatxMask();
        const ReachablePath reach(*host);
        struct statx own {};
        if (::statx(AT_FDCWD, reach.c_str(), AT_SYMLINK_NOFOLLOW, wanted, &own) != 0)
            return false;
        AttributeSource attributes = AttributeSource::None;
        struct statfs fsInfo {};
        const bool volumeKnown = ::statfs(reach.c_str(), &fsInfo) == 0;
        if (volumeKnown)
            attributes = attributeSourceOf(static_cast<long>(fsInfo.f_type));
        const std::uint32_t volumeBits = volumeAttributes(attributes, *host);
        const struct statx* info = &own;
        struct statx target {};
        bool dangling = false;
        if (S_ISLNK(own.stx_mode)) {
            if (::statx(AT_FDCWD, reach.c_str(), 0, wanted, &target) == 0) {
                info = &target;
                out.attr = attributesOf(own.stx_mode, target.stx_mode, volumeBits);
            } else {
                dangling = true;
                out.attr = attributesOf(own.stx_mode, std::nullopt, volumeBits);
            }
        } else {
            out.attr = attributesOf(own.stx_mode, std::nullopt, volumeBits);
        }
        out.size = dangling || S_ISDIR(info->stx_mode) ? 0 : info->stx_size;
        out.writeTime = toFileTime(info->stx_mtime);
        // A file system without birth times gives the write time, which a bind file never changes.
        out.creationTime = (info->stx_mask & STATX_BTIME) != 0 ? toFileTime(info->stx_btime) : out.writeTime;
        out.timeStepNs = 0;
        if (!dangling && volumeKnown) {
            // The probe goes into the folder that holds the file, or into the folder itself.
            const std::string folder = S_ISDIR(info->stx_mode) ? *host : parentFolder(*host);
            out.timeStepNs = m_volumes.factsOf(volumeKeyOf(*info, fsInfo), folder).timeStepNs;
        }
        return true;
    }

    bool createDirectory(const std::string& path) override
    {
        if (!m_writes)
            return false;
        const auto host = m_drives.toHost(path);
        return host && ::mkdir(ReachablePath(*host).c_str(), 0777) == 0;
    }

    bool copyFolderPermissions(const std::string& from, const std::string& to) override
    {
        if (!m_writes)
            return false;
        const auto source = m_drives.toHost(from);
        const auto target = m_drives.toHost(to);
        if (!source || !target)
            return false;
        const FileDescriptor folder(::open(ReachablePath(*source).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (!folder.valid() || ::fstat(folder.get(), &info) != 0)
            return false;
        // The bits that a volume without permissions shows (every folder 0777 on an exFAT
        // stick) are nobody's choice: the new folder keeps the bits it was made with.
        if (!keepsPermissions(folder.get(), *source))
            return true;
        return ::chmod(ReachablePath(*target).c_str(), info.st_mode & 07777) == 0 || keepsNoPermissions(errno);
    }

    bool deleteFile(const std::string& path) override
    {
        if (!m_writes)
            return false;
        const auto host = m_drives.toHost(path);
        struct stat info {};
        if (!host)
            return false;
        const ReachablePath reach(*host);
        if (::lstat(reach.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            return false;
        return ::unlink(reach.c_str()) == 0;
    }

    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override
    {
        return m_writes && copy(from, to, failIfExists ? Replace::Never : Replace::Always);
    }

    bool copyNewerFile(const std::string& from, const std::string& to) override
    {
        return m_writes && copy(from, to, Replace::WhenNotNewer);
    }

    bool concurrentCopies() const override { return true; }

    bool readFile(const std::string& path, std::string& out) const override
    {
        out.clear();
        const auto host = m_drives.toHost(path);
        if (!host)
            return false;
        if (m_writes)
            finishJournal(*host);  // where it cannot be finished, the file is read as it stands
        struct stat info {};
        FileDescriptor file(openRegularFile(*host, info));
        if (!file.valid())
            return false;
        std::string data;
        data.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t done = readSome(file.get(), buffer, sizeof buffer);
            if (done < 0)
                return false;
            if (done == 0)
                break;
            data.append(buffer, static_cast<std::size_t>(done));
        }
        out = std::move(data);
        return true;
    }

    bool writeFile(const std::string& path, const std::string& data, bool ownerOnly) override
    {
        if (!m_writes)
            return false;
        const auto host = m_drives.toHost(path);
        Destination target;
        if (!host || !finishJournal(*host) || !prepareDestination(*host, target))
            return false;
        TempFile temp = createTemp(target.hostPath, newFileMode(target, ownerOnly));
        if (!temp.valid() || !writeAll(temp.fd(), data.data(), data.size()))
            return false;
        if (target.exists && !setPermissions(temp.fd(), target.info.st_mode))
            return false;
        return temp.renameOver(target.hostPath, true);
    }

    std::unique_ptr<IReadStream> openRead(const std::string& path) const override
    {
        const auto host = m_drives.toHost(path);
        if (!host)
            return nullptr;
        struct stat info {};
        FileDescriptor file(openRegularFile(*host, info));
        if (!file.valid())
            return nullptr;
        return std::make_unique<HostReadStream>(file.release());
    }

    std::unique_ptr<IWriteStream> createWhole(const std::string& path) override
    {
        if (!m_writes)
            return nullptr;
        const auto host = m_drives.toHost(path);
        Destination target;
        if (!host || !prepareDestination(*host, target))
            return nullptr;
        TempFile temp = createTemp(target.hostPath, newFileMode(target, false));
        if (!temp.valid())
            return nullptr;
        return std::make_unique<HostWriteStream>(std::move(temp), std::move(target));
    }

    std::optional<std::string> pathWithin(const std::string& outer, const std::string& inner) const override
    {
        return hostPathWithin(m_drives, outer, inner);
    }

    bool replaceBytes(const std::string& path, std::uint64_t offset, std::uint64_t length,
                      const std::string& bytes) override
    {
        if (!m_writes)
            return false;
        const auto host = m_drives.toHost(path);
        Destination target;
        if (!host || !finishJournal(*host) || !prepareDestination(*host, target) || !target.exists)
            return false;
        const auto oldSize = static_cast<std::uint64_t>(target.info.st_size);
        if (!S_ISREG(target.info.st_mode) || offset > oldSize || length > oldSize - offset)
            return false;
        // A change that moves the bytes after it is a whole rewrite anyway.
        std::unique_ptr<IWriteStream> out;
        if (offset + length == oldSize || bytes.size() == length)
            out = beginReplacement(target, offset, length, tempFileMaker());
        if (!out)
            return IFileSystem::replaceBytes(path, offset, length, bytes);
        return out->write(bytes.data(), bytes.size()) && out->commit();
    }

    std::unique_ptr<IWriteStream> replaceTail(const std::string& path, std::uint64_t offset) override
    {
        if (!m_writes)
            return nullptr;
        const auto host = m_drives.toHost(path);
        Destination target;
        if (!host || !finishJournal(*host) || !prepareDestination(*host, target) || !target.exists ||
            !S_ISREG(target.info.st_mode))
            return nullptr;
        const auto oldSize = static_cast<std::uint64_t>(target.info.st_size);
        if (offset > oldSize)
            return nullptr;
        auto out = beginReplacement(target, offset, oldSize - offset, tempFileMaker());
        return out ? std::move(out) : IFileSystem::replaceTail(path, offset);
    }

    bool finishReplacement(const std::string& path) override
    {
        if (!m_writes)
            return true;  // read as it stands
        const auto host = m_drives.toHost(path);
        return !host || finishJournal(*host);
    }

    std::uint32_t logicalDrives() const override { return m_drives.logicalDrives(); }

    DriveType driveType(const std::string& root) const override
    {
        if (root.size() < 2 || root[1] != ':')
            return DriveType::NoRootDir;
        char letter = root[0];
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z')
            return DriveType::NoRootDir;
        return m_drives.driveType(letter);
    }

private:
    /// Identity, time step and name comparison of an open folder; left unknown where the host
    /// does not tell.
    void describeFolder(int dirFd, FolderInfo& out) const
    {
        struct statx info {};
        struct statfs fsInfo {};
        if (::statx(dirFd, "", AT_EMPTY_PATH, STATX_INO | volumeKeyStatxMask(), &info) != 0 ||
            (info.stx_mask & STATX_INO) == 0 || ::fstatfs(dirFd, &fsInfo) != 0)
            return;
        const long type = static_cast<long>(fsInfo.f_type);
        bool exact = false;
        switch (type) {
        case kBtrfsMagic:
            exact = true;
            break;
        case kExt4Magic:
        case kF2fsMagic:
        case kTmpfsMagic: {
            int flags = 0;
            if (::ioctl(dirFd, FS_IOC_GETFLAGS, &flags) == 0)
                exact = (flags & kCasefoldFlag) == 0;
            else
                exact = errno == ENOTTY;  // a host that keeps no folder flags folds no case
            break;
        }
        default:
            break;
        }
        const VolumeKey volume = volumeKeyOf(info, fsInfo);
        out.volumeId = volume.device;
        out.folderId = info.stx_ino;
        out.exactNames = exact;
        out.timeStepNs = m_volumes.factsOf(volume, dirFd).timeStepNs;
    }

    /// Whether the volume of the open file `fd` (at `hostPath`) keeps permission bits.
    bool keepsPermissions(int fd, const std::string& hostPath)
    {
        struct statx info {};
        struct statfs fsInfo {};
        if (::statx(fd, "", AT_EMPTY_PATH, volumeKeyStatxMask(), &info) != 0 || ::fstatfs(fd, &fsInfo) != 0)
            return true;
        return m_volumes.factsOf(volumeKeyOf(info, fsInfo), parentFolder(hostPath)).keepsPermissions;
    }

    /// The bits of a new file of this process (0666 less the umask), read-only like a source of
    /// mode `sourceMode` that its owner may not write.
    mode_t defaultCopyMode(mode_t sourceMode) const
    {
        const mode_t mode = 0666 & ~m_umask.value_or(022);
        return readOnlyMode(sourceMode) ? mode & 0555 : mode;
    }

    /// Mode for creating a temporary file: the process's default (0666 less the umask, which
    /// the kernel applies) unless the file is for its owner only or takes bits set later.
    static mode_t newFileMode(const Destination& target, bool ownerOnly)
    {
        return target.exists || ownerOnly ? 0600 : 0666;
    }

    TempFileMaker tempFileMaker()
    {
        return [this](const std::string& destination, mode_t mode) { return createTemp(destination, mode); };
    }

    /// Gives the unnamed file `fd` the name `path`; fails with EEXIST when the name is taken.
    static bool linkInto(int fd, const std::string& path)
    {
        if (::linkat(fd, "", AT_FDCWD, ReachablePath(path).c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        // Without the right to link by descriptor, the process's own descriptor folder serves.
        const std::string byNumber = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, byNumber.c_str(), AT_FDCWD, ReachablePath(path).c_str(), AT_SYMLINK_FOLLOW) == 0;
    }

    /// Creates a new temporary file in the folder of `destination`, after removing the leftovers
    /// of ended writers there (once per folder).
    TempFile createTemp(const std::string& destination, mode_t mode)
    {
        const std::string folder = parentFolder(destination);
        removeLeftovers(folder);
        const std::string prefix = tempPrefix(folder);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = prefix + std::to_string(m_counter.fetch_add(1));
            const int fd = ::open(ReachablePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0)
                return TempFile(fd, std::move(path));
            if (errno != EEXIST)
                break;
        }
        return TempFile();
    }

    /// The process's umask as the kernel reports it; none where it does not tell. Read once, when
    /// the file system is made (the program sets no umask of its own): the umask() call that
    /// would tell it sets it too, which other threads could see.
    static std::optional<mode_t> currentUmask()
    {
        FileDescriptor file(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
        if (!file.valid())
            return std::nullopt;
        std::string status;
        char buffer[4096];
        ssize_t done = 0;
        while ((done = readSome(file.get(), buffer, sizeof buffer)) > 0)
            status.append(buffer, static_cast<std::size_t>(done));
        const std::string_view key = "\nUmask:";
        const std::size_t at = status.find(key);
        if (at == std::string::npos)
            return std::nullopt;
        const char* first = status.c_str() + at + key.size();
        char* last = nullptr;
        const unsigned long value = std::strtoul(first, &last, 8);
        if (last == first || value > 0777)
            return std::nullopt;
        return static_cast<mode_t>(value);
    }

    /// Whether a file created in `folder` with the permission bits `mode` gets them all: the
    /// umask leaves them as they are and no default access list of the folder takes its place.
    bool createdWithMode(const std::string& folder, mode_t mode)
    {
        if (!m_umask || (mode & *m_umask) != 0)
            return false;
        {
            std::lock_guard lock(m_mutex);
            const auto known = m_plainFolders.find(folder);
            if (known != m_plainFolders.end())
                return known->second;
        }
        const bool plain = ::getxattr(ReachablePath(folder).c_str(), "system.posix_acl_default", nullptr, 0) < 0 &&
                           (errno == ENODATA || errno == EOPNOTSUPP);
        std::lock_guard lock(m_mutex);
        m_plainFolders.emplace(folder, plain);
        return plain;
    }

    void removeLeftovers(const std::string& folder)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_cleanedFolders.insert(folder).second)
                return;
        }
        DirHandle dir(folder);
        if (!dir.get())
            return;
        const pid_t self = ::getpid();
        while (const dirent* entry = ::readdir(dir.get())) {
            const auto owner = tempFileOwner(entry->d_name);
            if (owner && *owner != self && *owner > 0 && ::kill(*owner, 0) != 0 && errno == ESRCH)
                ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
        }
    }

    /// One platform copy in two steps. prepare() opens the source and, where the host can make
    /// unnamed files, writes the copy into one in the destination folder, where nothing is seen
    /// of it yet. finish() puts the copy in place: it links a new file in, or takes the road of a
    /// named temporary file renamed over an existing destination, and does all the work itself
    /// when prepare() did not get to write.
    /// When a copy replaces an existing destination.
    enum class Replace { Never, Always, WhenNotNewer };

    bool copy(const std::string& from, const std::string& to, Replace replace)
    {
        const auto hostFrom = m_drives.toHost(from);
        const auto hostTo = m_drives.toHost(to);
        if (!hostFrom || !hostTo)
            return false;
        CopyJob job(*this, *hostFrom, *hostTo);
        job.prepare();
        return job.finish(replace);
    }

    class CopyJob {
    public:
        CopyJob(HostFileSystem& owner, std::string hostFrom, std::string hostTo)
            : m_owner(owner), m_from(std::move(hostFrom)), m_to(std::move(hostTo))
        {
        }

        void prepare()
        {
            m_source.reset(openRegularFile(m_from, m_sourceInfo));
            if (!m_source.valid())
                return;
            m_sourceBits = m_owner.keepsPermissions(m_source.get(), m_from);
            m_mode = m_sourceBits ? m_sourceInfo.st_mode & 0777 : m_owner.defaultCopyMode(m_sourceInfo.st_mode);
            // A new file is written without a name and linked in once complete, so it can never
            // show half-made and a failed copy leaves nothing behind.
            const std::string folder = parentFolder(m_to);
            m_owner.removeLeftovers(folder);
            // Created with its permission bits, the file needs no change of mode where the umask
            // and the folder leave them whole.
            m_unnamed.reset(::open(ReachablePath(folder).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, m_mode));
            if (m_unnamed.valid() && !fill(m_unnamed.get(), !m_owner.createdWithMode(folder, m_mode)))
                m_failed = true;
        }

        bool finish(Replace replace)
        {
            if (!m_source.valid() || m_failed)
                return false;
            const std::string folder = parentFolder(m_to);
            TempFile temp;
            if (m_unnamed.valid()) {
                if (linkInto(m_unnamed.get(), m_to))
                    return true;
            } else {
                // Where the host makes no unnamed files, a named temporary file takes the name,
                // but only while the name is free.
                temp = m_owner.createTemp(m_to, 0600);
                if (!temp.valid() || !fill(temp.fd()))
                    return false;
                if (temp.renameToFreeName(m_to))
                    return timesKept(m_to);
            }
            if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
                return false;
            // The name is taken: only now is the destination looked at.
            Destination target;
            if (!prepareDestination(m_to, target))
                return false;
            if (target.exists) {
                // Copying a file onto itself fails, as on Windows, and leaves it alone.
                if (replace == Replace::Never || (target.info.st_dev == m_sourceInfo.st_dev &&
                                                  target.info.st_ino == m_sourceInfo.st_ino))
                    return false;
            }
            const std::string targetFolder = parentFolder(target.hostPath);
            if (m_unnamed.valid() && targetFolder == folder)
                temp = m_owner.nameUnnamed(m_unnamed, m_to);
            if (!temp.named() || targetFolder != folder) {
                // A link leads into another folder, where the temporary file belongs beside its
                // target; or the unnamed copy could not be given a temporary name.
                temp = m_owner.createTemp(target.hostPath, 0600);
                if (!temp.valid() || ::lseek(m_source.get(), 0, SEEK_SET) != 0 || !fill(temp.fd()))
                    return false;
            }
            if (target.exists && !m_sourceBits) {
                // The source's bits mean nothing: the file replaced keeps its own, so a private
                // file stays private; a read-only source still makes it read-only.
                const mode_t kept = target.info.st_mode & (readOnlyMode(m_sourceInfo.st_mode) ? 0555 : 0777);
                if (!temp.setMode(kept))
                    return false;
            }
            // Another run may have put a newer file there since the copy was decided: the check
            // and the replacement go together under a lock on the folder that every run's copy
            // into it takes (where the volume offers no locks, the check alone stays).
            FolderLock lock;
            if (target.exists && replace == Replace::WhenNotNewer) {
                lock.take(targetFolder);
                struct stat now {};
                if (::stat(ReachablePath(target.hostPath).c_str(), &now) == 0 && laterThan(now.st_mtim, m_sourceInfo.st_mtim))
                    return true;
            }
            // Flushing every new file would make a copy of many small files crawl; an old
            // destination that is replaced, though, must never become an empty file after a crash.
            return temp.renameOver(target.hostPath, target.exists) && timesKept(target.hostPath);
        }

    private:
        /// Data, permission bits and times of the source into `fd`.
        bool fill(int fd, bool setMode = true) const
        {
            const timespec times[2] = {m_sourceInfo.st_atim, m_sourceInfo.st_mtim};
            return copyData(m_source.get(), fd, static_cast<std::uint64_t>(m_sourceInfo.st_size),
                            static_cast<std::uint64_t>(m_sourceInfo.st_blocks) * 512) &&
                   (!setMode || setPermissions(fd, m_mode)) && ::futimens(fd, times) == 0;
        }

        /// Whether the copy renamed to `placed` has the write time that it was given: some
        /// drivers (fusefat) give a renamed file the time of the rename, and then the times are
        /// set again, or every later run would take the copy for a newer file. A volume that
        /// keeps times coarsely shows another time anyway; setting it again does no harm there.
        bool timesKept(const std::string& placed) const
        {
            struct stat info {};
            if (::stat(ReachablePath(placed).c_str(), &info) != 0)
                return false;
            if (info.st_mtim.tv_sec == m_sourceInfo.st_mtim.tv_sec && info.st_mtim.tv_nsec == m_sourceInfo.st_mtim.tv_nsec)
                return true;
            const timespec times[2] = {m_sourceInfo.st_atim, m_sourceInfo.st_mtim};
            return ::utimensat(AT_FDCWD, ReachablePath(placed).c_str(), times, 0) == 0;
        }

        HostFileSystem& m_owner;
        std::string m_from;
        std::string m_to;
        FileDescriptor m_source;
        struct stat m_sourceInfo {};
        /// Whether the source's volume keeps permission bits, so that its bits are the copy's.
        bool m_sourceBits = true;
        /// The permission bits of the copy.
        mode_t m_mode = 0600;
        FileDescriptor m_unnamed;
        bool m_failed = false;
    };

    /// Gives the unnamed file `unnamed` a temporary name beside `destination`; the result owns
    /// it then. An invalid result when that cannot be done (`unnamed` stays as it was).
    TempFile nameUnnamed(FileDescriptor& unnamed, const std::string& destination)
    {
        const std::string prefix = tempPrefix(parentFolder(destination));
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = prefix + std::to_string(m_counter.fetch_add(1));
            if (linkInto(unnamed.get(), path))
                return TempFile(unnamed.release(), std::move(path));
            if (errno != EEXIST)
                break;
        }
        return TempFile();
    }

    /// The start of the temporary names of this process in `folder`.
    static std::string tempPrefix(const std::string& folder)
    {
        return (folder == "/" ? std::string("/") : folder + "/") + std::string(kTempPrefix) +
               std::to_string(::getpid()) + "-";
    }

    /// A bare temporary name of this process that no writer of it has used.
    std::string freshTempName()
    {
        return std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(m_counter.fetch_add(1));
    }

    const DriveMap& m_drives;
    /// False: the read-only view, which changes nothing on the host (HostAccess::ReadOnly).
    const bool m_writes;
    std::atomic<std::uint64_t> m_counter{0};
    std::mutex m_mutex;
    std::unordered_set<std::string> m_cleanedFolders;
    std::unordered_map<std::string, bool> m_plainFolders;  // folder: created files keep their mode
    const std::optional<mode_t> m_umask;
    /// What each volume keeps of times and permission bits; asked for by searches and stat().
    mutable VolumeFactsCache m_volumes;
};

}  // namespace

std::unique_ptr<IFileSystem> makeHostFileSystem(const DriveMap& drives, HostAccess access)
{
    return std::make_unique<HostFileSystem>(drives, access);
}

std::string hostExecutableFolder()
{
    std::string buffer(4096, '\0');
    const ssize_t size = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= buffer.size())
        return {};
    buffer.resize(static_cast<std::size_t>(size));
    return buffer.substr(0, buffer.rfind('/') + 1);
}

}  // namespace vantle
