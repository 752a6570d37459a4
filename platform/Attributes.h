#pragma once

#include <cstdint>

namespace vantle {

/// Windows file attribute values, as the directory search reports them.
enum FileAttribute : std::uint32_t {
    faReadOnly = 1,
    faHidden = 2,
    faSysFile = 4,
    faDirectory = 16,
    faArchive = 32,
    faReparsePoint = 1024,
};

/// Windows drive types (GetDriveType).
enum class DriveType : int {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

}  // namespace vantle
