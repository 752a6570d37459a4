#pragma once

#include "platform/Attributes.h"
#include "platform/UsbSource.h"

#include <cstdint>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vantle {

/// What a backslash inside a host name is in the Windows view, where the backslash separates
/// names: the private-use character U+F05C (0xF000 + the character, as Cygwin and WSL show it),
/// in UTF-8.
inline constexpr std::string_view kBackslashStandIn = "\xEF\x81\x9C";

/// A host name in the Windows view: every backslash becomes kBackslashStandIn.
std::string windowsName(std::string_view hostName);

/// The drive letters of the Windows view. C: is the root file system "/"; every mounted USB
/// volume gets its own letter from D: upward, the lowest free one when it is first seen, kept
/// while it stays mounted. Safe to read from several threads while the UI thread updates it.
class DriveMap {
public:
    /// Takes the current USB volumes: keeps the letters of volumes still mounted, frees those
    /// of volumes gone and gives new volumes the lowest free letters, in the given order.
    void update(const std::vector<UsbVolume>& volumes);

    /// Windows path (`D:\Backup`) to host path; nullopt for an unmapped letter or a path that is
    /// not absolute with a drive letter. Every kBackslashStandIn becomes a backslash of a name.
    std::optional<std::string> toHost(const std::string& windowsPath) const;
    /// Host path to Windows path through the most specific volume that holds it; nullopt for a
    /// relative path. A backslash of a name becomes kBackslashStandIn.
    std::optional<std::string> toWindows(const std::string& hostPath) const;

    std::uint32_t logicalDrives() const;
    DriveType driveType(char letter) const;
    /// Host mount point of a letter ("/" for C).
    std::optional<std::string> mountPoint(char letter) const;
    /// The letter and device of every USB volume, in letter order.
    std::vector<std::pair<char, UsbVolume>> usbDrives() const;

private:
    mutable std::shared_mutex m_mutex;
    std::map<char, UsbVolume> m_usb;
};

}  // namespace vantle
