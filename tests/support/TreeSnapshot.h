#pragma once

// Everything a host folder holds, so a test can tell that nothing in it changed at all.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>

#include "tests/support/HostFolder.h"

namespace vantle::test {

/// Every entry below the host folder `root` (the folder itself included), by its path relative
/// to `root`: its kind, permission bits, last-write time to the nanosecond, and a file's bytes
/// (a link's target). Two snapshots are equal only when nothing was made, removed, written,
/// touched or re-moded, also inside folders (a file made and removed again changes the
/// folder's time).
inline std::map<std::string, std::string> treeSnapshot(const std::string& root)
{
    std::map<std::string, std::string> entries;
    const auto describe = [&](const std::filesystem::path& path, const std::string& key) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            entries[key] = "unreadable";
            return;
        }
        std::string text = std::to_string(info.st_mode) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                           std::to_string(info.st_mtim.tv_nsec);
        if (S_ISREG(info.st_mode))
            text += " file " + readHostFile(path.string());
        else if (S_ISLNK(info.st_mode))
            text += " link " + std::filesystem::read_symlink(path).string();
        else if (S_ISDIR(info.st_mode))
            text += " folder";
        entries[key] = text;
    };
    describe(root, ".");
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        describe(it->path(), std::filesystem::relative(it->path(), root).string());
    return entries;
}

}  // namespace vantle::test
