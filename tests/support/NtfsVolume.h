#pragma once

// A small NTFS volume mounted through ntfs-3g, for tests of what only such a volume keeps (the
// hidden and system attributes).

#include "tests/support/HostFolder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/xattr.h>

namespace vantle::test {

/// An 8 MiB NTFS image made by mkntfs and mounted through ntfs-3g in a temporary folder;
/// unmounted and removed at the end. Where the image cannot be made or mounted (no ntfs-3g, no
/// FUSE), mounted() is false and skipReason() says why.
class NtfsVolume {
public:
    NtfsVolume() : m_folder("vantle-ntfs")
    {
        if (!m_folder.valid()) {
            m_skipReason = "no temporary folder";
            return;
        }
        const std::string image = quoted(m_folder.host("ntfs.img"));
        const std::string mount = quoted(m_folder.host("mnt"));
        if (!run("mkdir " + mount + " && truncate -s 8M " + image)) {
            m_skipReason = "cannot make the image file";
            return;
        }
        if (!run("PATH=\"$PATH:/sbin:/usr/sbin\" mkntfs -F -Q -q " + image)) {
            m_skipReason = "mkntfs (package ntfs-3g) cannot make an NTFS volume here";
            return;
        }
        if (!run("ntfs-3g " + image + " " + mount)) {
            m_skipReason = "ntfs-3g cannot mount a volume here (no FUSE?)";
            return;
        }
        m_mounted = true;
    }
    ~NtfsVolume()
    {
        if (m_mounted && !run("fusermount -u " + quoted(m_folder.host("mnt"))))
            run("umount " + quoted(m_folder.host("mnt")));
    }
    NtfsVolume(const NtfsVolume&) = delete;
    NtfsVolume& operator=(const NtfsVolume&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& skipReason() const { return m_skipReason; }
    /// Host path of `name` on the volume (its root for an empty name).
    std::string host(const std::string& name = {}) const
    {
        return name.empty() ? m_folder.host("mnt") : m_folder.host("mnt/" + name);
    }

    /// Adds NTFS attribute bits (2 hidden, 4 system) to an entry of the volume, as Windows would.
    static bool addAttributes(const std::string& hostPath, std::uint32_t bits)
    {
        unsigned char word[4] = {};
        if (::getxattr(hostPath.c_str(), "system.ntfs_attrib_be", word, sizeof word) != sizeof word)
            return false;
        word[3] = static_cast<unsigned char>(word[3] | (bits & 0xFF));
        return ::setxattr(hostPath.c_str(), "system.ntfs_attrib_be", word, sizeof word, 0) == 0;
    }

private:
    static std::string quoted(const std::string& text)
    {
        std::string out = "'";
        for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    static bool run(const std::string& command)
    {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    TempHostFolder m_folder;
    bool m_mounted = false;
    std::string m_skipReason;
};

}  // namespace vantle::test
