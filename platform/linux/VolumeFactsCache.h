#pragma once

// What a mounted volume keeps of the metadata that a copy sets, measured on the volume itself.
//
// The file system's name cannot tell it: every FUSE driver (fusefat, exfat-fuse, ntfs-3g, the
// drivers many desktops mount sticks with) reports FUSE's magic number, and one FAT volume keeps
// write times in 2 s steps through one driver and another step through the next. So the first
// time a volume's facts are asked for, a probe file of our own is made on it, given known times
// and permission bits, and read back.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/statfs.h>

namespace vantle {

/// What a volume keeps of a file's metadata.
struct VolumeFacts {
    /// The coarsest step in which the volume stores write times (0: exact).
    std::int64_t timeStepNs = 0;
    /// Whether the volume keeps permission bits as they are set (FAT, exFAT and NTFS without
    /// permission support show fixed bits, often 0777, whatever a file had).
    bool keepsPermissions = true;
};

/// Tells one mounted volume from another, also a volume mounted after another on the same loop
/// device or at the same place, where the device number and the mount id come round again.
struct VolumeKey {
    std::uint64_t device = 0;     ///< st_dev
    std::uint64_t mount = 0;      ///< mount id: unique for the boot where the kernel has such ids
    std::int64_t type = 0;        ///< the file system's magic number
    std::uint64_t blocks = 0;     ///< size in blocks
    std::uint64_t blockSize = 0;  ///< and block size: another volume behind one device differs
};

bool operator<(const VolumeKey& a, const VolumeKey& b);

/// The statx mask bits that volumeKeyOf needs besides those of the caller.
unsigned volumeKeyStatxMask();

/// The key of the volume of a file from a statx that asked for volumeKeyStatxMask() and the
/// statfs of the same file.
VolumeKey volumeKeyOf(const struct statx& info, const struct statfs& fsInfo);

/// The write-time step that a probe file's times show: `set` are two times written to it,
/// `got` what the volume gave back. The times set are chosen so that their remainders in every
/// step add up to the step, so the larger difference is at least half the step: the step is the
/// smallest usual step (2 s, 1 s and the powers of ten below) above the larger difference.
/// None when the volume did not keep the times at all.
std::optional<std::int64_t> timeStepFromProbe(const std::int64_t set[2], const std::int64_t got[2]);

/// The facts of each volume, measured once per volume for the life of the object (the host
/// file system lives as long as the process) on a probe file in a folder of the volume.
class VolumeFactsCache {
public:
    /// `tempName` gives a fresh bare name that follows the temporary-file naming rule of the
    /// writers, so no directory search ever returns the probe and a leftover of a crash is
    /// removed like any other writer's.
    /// With `probe` false no probe file is ever made: a volume's facts are those of
    /// withoutProbe().
    explicit VolumeFactsCache(std::function<std::string()> tempName, bool probe = true);

    /// The facts of volume `key`; when not known yet, measured on a probe file made in the open
    /// folder `folderFd` of that volume.
    VolumeFacts factsOf(const VolumeKey& key, int folderFd);
    /// The same, the folder given by its host path and opened only when a probe is needed.
    VolumeFacts factsOf(const VolumeKey& key, const std::string& folder);

    /// What the file system's magic number says: the fall-back where no probe can be made, such
    /// as on a read-only volume.
    static VolumeFacts byType(std::int64_t type);
    /// What a view that writes nothing takes a volume's facts to be: byType(), but a volume
    /// mounted through FUSE, whose driver its type cannot tell, keeps write times in the coarsest
    /// step of a stick's file systems (2 s) and no permission bits.
    static VolumeFacts withoutProbe(std::int64_t type);

    /// The times a probe is given: an odd second with nanoseconds, and the time that adds up
    /// with it to a whole even second.
    static constexpr std::int64_t kProbeTimes[2] = {1'234'567'891'123'456'789, 1'234'567'892'876'543'211};

private:
    /// The facts measured in `folderFd`; none where no probe could be made there. `lasting`
    /// tells whether that holds for the whole volume (read-only, or it refuses times) rather
    /// than for that folder alone (no right to write there).
    std::optional<VolumeFacts> measure(const VolumeKey& key, int folderFd, bool& lasting) const;
    std::optional<VolumeFacts> known(const VolumeKey& key) const;
    VolumeFacts settle(const VolumeKey& key, std::optional<VolumeFacts> measured, bool lasting);

    /// Folders of one volume that may refuse the probe before the fall-back stands for it.
    static constexpr int kMostRefusals = 16;

    std::function<std::string()> m_tempName;
    bool m_probe;
    mutable std::mutex m_mutex;
    std::map<VolumeKey, VolumeFacts> m_facts;
    std::map<VolumeKey, int> m_refusals;  ///< probes refused by a folder, per volume
};

}  // namespace vantle
