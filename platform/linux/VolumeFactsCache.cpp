#include "platform/linux/VolumeFactsCache.h"
#include "platform/linux/ReachablePath.h"

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vantle {

namespace {

// statfs f_type values of the file systems that keep write times coarsely or keep no
// permission bits.
constexpr std::int64_t kMsdosMagic = 0x4d44;       // FAT (vfat, msdos)
constexpr std::int64_t kExfatMagic = 0x2011BAB0;   // exFAT
constexpr std::int64_t kNtfs3Magic = 0x7366746e;   // NTFS (ntfs3 driver)
constexpr std::int64_t kNtfsOldMagic = 0x5346544e; // NTFS (old read-mostly driver)
constexpr std::int64_t kFuseMagic = 0x65735546;    // every FUSE volume

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// STATX_MNT_ID_UNIQUE (Linux 6.8) asks for a mount id that no later mount of the boot gets
// again; older kernels give the reusable id of STATX_MNT_ID.
constexpr unsigned kStatxMountIdUnique = 0x4000U;

std::uint64_t mountIdOf(const struct statx& info)
{
    return (info.stx_mask & (STATX_MNT_ID | kStatxMountIdUnique)) != 0 ? info.stx_mnt_id : 0;
}

/// A probe file: closed and removed when it goes out of scope.
class ProbeFile {
public:
    ProbeFile(int folderFd, std::string name, int fd) : m_folderFd(folderFd), m_name(std::move(name)), m_fd(fd) {}
    ~ProbeFile()
    {
        ::close(m_fd);
        ::unlinkat(m_folderFd, m_name.c_str(), 0);
    }
    ProbeFile(const ProbeFile&) = delete;
    ProbeFile& operator=(const ProbeFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_folderFd;
    std::string m_name;
    int m_fd;
};

/// Metadata of an open file as its volume has it now: past any cache of a FUSE mount, so that
/// what comes back is what the driver kept.
bool freshStat(int fd, unsigned mask, struct statx& out)
{
    return ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, mask, &out) == 0 && (out.stx_mask & mask) == mask;
}

}  // namespace

bool operator<(const VolumeKey& a, const VolumeKey& b)
{
    return std::tie(a.device, a.mount, a.type, a.blocks, a.blockSize) <
           std::tie(b.device, b.mount, b.type, b.blocks, b.blockSize);
}

unsigned volumeKeyStatxMask()
{
    return STATX_MNT_ID | kStatxMountIdUnique;
}

VolumeKey volumeKeyOf(const struct statx& info, const struct statfs& fsInfo)
{
    VolumeKey key;
    key.device = static_cast<std::uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor));
    key.mount = mountIdOf(info);
    key.type = static_cast<std::int64_t>(fsInfo.f_type);
    key.blocks = static_cast<std::uint64_t>(fsInfo.f_blocks);
    key.blockSize = static_cast<std::uint64_t>(fsInfo.f_bsize);
    return key;
}

std::optional<std::int64_t> timeStepFromProbe(const std::int64_t set[2], const std::int64_t got[2])
{
    std::int64_t largest = 0;
    for (int i = 0; i < 2; ++i) {
        const std::int64_t difference = got[i] > set[i] ? got[i] - set[i] : set[i] - got[i];
        largest = std::max(largest, difference);
    }
    if (largest == 0)
        return 0;
    static constexpr std::int64_t kSteps[] = {10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000,
                                              100'000'000, kNsPerSecond, 2 * kNsPerSecond};
    for (const std::int64_t step : kSteps) {
        if (largest < step)
            return step;
    }
    return std::nullopt;
}

VolumeFactsCache::VolumeFactsCache(std::function<std::string()> tempName, bool probe)
    : m_tempName(std::move(tempName)), m_probe(probe)
{
}

VolumeFacts VolumeFactsCache::byType(std::int64_t type)
{
    switch (type) {
    case kMsdosMagic:
        return {2 * kNsPerSecond, false};
    case kExfatMagic:
        return {10'000'000, false};
    case kNtfs3Magic:
    case kNtfsOldMagic:
        return {100, false};  // NTFS keeps 100-nanosecond steps
    default:
        return {0, true};
    }
}

VolumeFacts VolumeFactsCache::withoutProbe(std::int64_t type)
{
    if (type == kFuseMagic)
        return {2 * kNsPerSecond, false};
    return byType(type);
}

std::optional<VolumeFacts> VolumeFactsCache::known(const VolumeKey& key) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_facts.find(key);
    if (found == m_facts.end())
        return std::nullopt;
    return found->second;
}

VolumeFacts VolumeFactsCache::settle(const VolumeKey& key, std::optional<VolumeFacts> measured, bool lasting)
{
    const VolumeFacts facts = measured.value_or(byType(key.type));
    std::lock_guard lock(m_mutex);
    // A folder that this user may not write to says nothing of the volume: a folder met later
    // may take the probe. But a tree of such folders (a backup of system files) is not tried
    // folder by folder to its end.
    if (measured || lasting || ++m_refusals[key] >= kMostRefusals)
        m_facts.emplace(key, facts);
    return facts;
}

VolumeFacts VolumeFactsCache::factsOf(const VolumeKey& key, int folderFd)
{
    if (const auto facts = known(key))
        return *facts;
    if (!m_probe)
        return withoutProbe(key.type);
    bool lasting = false;
    const auto measured = measure(key, folderFd, lasting);
    return settle(key, measured, lasting);
}

VolumeFacts VolumeFactsCache::factsOf(const VolumeKey& key, const std::string& folder)
{
    if (const auto facts = known(key))
        return *facts;
    if (!m_probe)
        return withoutProbe(key.type);
    const int folderFd = ::open(ReachablePath(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return settle(key, std::nullopt, false);
    bool lasting = false;
    const auto measured = measure(key, folderFd, lasting);
    ::close(folderFd);
    return settle(key, measured, lasting);
}

std::optional<VolumeFacts> VolumeFactsCache::measure(const VolumeKey& key, int folderFd, bool& lasting) const
{
    lasting = false;
    const std::string name = m_tempName();
    const int fd = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        lasting = errno == EROFS;
        return std::nullopt;
    }
    const ProbeFile probe(folderFd, name, fd);
    struct stat own {};
    if (::fstat(fd, &own) != 0 || static_cast<std::uint64_t>(own.st_dev) != key.device)
        return std::nullopt;  // the folder lies on another volume (a link led away)
    // The volume took a file: whatever it does with its times and bits is the volume's nature.
    lasting = true;
    std::int64_t got[2] = {};
    for (int i = 0; i < 2; ++i) {
        const timespec time = {static_cast<time_t>(kProbeTimes[i] / kNsPerSecond),
                               static_cast<long>(kProbeTimes[i] % kNsPerSecond)};
        const timespec times[2] = {time, time};
        struct statx back {};
        if (::futimens(fd, times) != 0 || !freshStat(fd, STATX_MTIME, back))
            return std::nullopt;
        got[i] = static_cast<std::int64_t>(back.stx_mtime.tv_sec) * kNsPerSecond + back.stx_mtime.tv_nsec;
    }
    const auto step = timeStepFromProbe(kProbeTimes, got);
    if (!step)
        return std::nullopt;
    VolumeFacts facts;
    facts.timeStepNs = *step;
    constexpr mode_t kProbeMode = 0640;
    struct statx back {};
    facts.keepsPermissions =
        ::fchmod(fd, kProbeMode) == 0 && freshStat(fd, STATX_MODE, back) && (back.stx_mode & 0777) == kProbeMode;
    return facts;
}

}  // namespace vantle
