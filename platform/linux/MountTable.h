#pragma once

#include <string>
#include <vector>

namespace vantle {

/// One line of a mount table in the form of /proc/self/mountinfo.
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;        ///< the folder of the file system mounted here ("/" for all of it)
    std::string mountPoint;  ///< unescaped
    std::string fsType;
    std::string source;  ///< unescaped, e.g. /dev/sdb1
};

/// Undoes the octal escapes of the kernel's mount table (\040 for a blank, \011, \012, \134).
std::string unescapeMountField(const std::string& field);

/// Parses mountinfo text; lines that do not have the form are skipped.
std::vector<MountEntry> parseMountInfo(const std::string& text);

/// Reads and parses the mount table at `path`. False when it cannot be read.
bool readMountInfo(const std::string& path, std::vector<MountEntry>& out);

}  // namespace vantle
