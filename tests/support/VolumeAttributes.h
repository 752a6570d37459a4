#pragma once

// The hidden and system attributes on stick volumes, set as Windows sets them, for tests of what
// only such volumes keep.

#include "tests/support/StickVolume.h"

#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vantle::test {

/// The kinds whose drivers let a program read and set the hidden and system attributes: NTFS
/// through its attribute word (ntfs-3g and the kernel's ntfs3), FAT and exFAT through the kernel
/// driver's attribute ioctl. The FUSE FAT and exFAT drivers offer neither.
inline std::vector<StickKind> attributeKeepingKinds()
{
    std::vector<StickKind> kinds;
    for (const StickKind& kind : kStickKinds) {
        if (kind.format == StickFormat::Ntfs || !kind.fuse) kinds.push_back(kind);
    }
    return kinds;
}

/// Adds attribute bits (2 hidden, 4 system) to an entry of a mounted volume of `kind`; false
/// when its driver does not let them be set.
inline bool addVolumeAttributes(const StickKind& kind, const std::string& hostPath, std::uint32_t bits)
{
    if (kind.format == StickFormat::Ntfs) {
        unsigned char word[4] = {};  // big-endian
        if (::getxattr(hostPath.c_str(), "system.ntfs_attrib_be", word, sizeof word) != sizeof word)
            return false;
        word[3] = static_cast<unsigned char>(word[3] | (bits & 0xFF));
        return ::setxattr(hostPath.c_str(), "system.ntfs_attrib_be", word, sizeof word, 0) == 0;
    }
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    __u32 attr = 0;
    bool done = ::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attr) == 0;
    attr |= bits;
    done = done && ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &attr) == 0;
    ::close(fd);
    return done;
}

}  // namespace vantle::test
