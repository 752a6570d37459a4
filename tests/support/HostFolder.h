#pragma once

// Temporary host folders and whole host files for tests that work on real files.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantle::test {

/// Makes a fresh folder `<prefix>-XXXXXX` under $TMPDIR (else /tmp); its host path, or empty
/// when it cannot be made.
inline std::string makeTempHostFolder(const std::string& prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

/// A fresh folder as makeTempHostFolder makes it, as its canonical path with a trailing slash;
/// throws when it cannot be made.
inline std::string makeCanonicalTempHostFolder(const std::string& prefix)
{
    const std::string made = makeTempHostFolder(prefix);
    if (made.empty()) throw std::runtime_error("no temporary folder");
    return std::filesystem::canonical(made).string() + "/";
}

/// Removes everything in the open folder `folder` (which it closes), one name at a time, so that
/// trees deeper than a path may be long go too.
inline void removeFolderContents(int folder)
{
    DIR* dir = ::fdopendir(folder);
    if (!dir) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
            ::fchmodat(folder, name.c_str(), 0700, 0);
            const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0)
                removeFolderContents(inner);
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
    ::closedir(dir);
}

/// Removes a host folder with everything in it, also what a test made read-only; nothing for an
/// empty path.
inline void removeHostFolder(const std::filesystem::path& folder)
{
    if (folder.empty()) return;
    std::error_code ignored;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(folder, ignored))) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            removeFolderContents(fd);
    }
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink())
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(folder, ignored);
}

/// `path` with every '/' turned into a backslash.
inline std::string backslashed(std::string path)
{
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

/// The Windows path of a host path on the root file system, which is drive C: when no USB drive
/// is mapped: /x/y is C:\x\y.
inline std::string rootWindowsPath(const std::string& hostPath) { return "C:" + backslashed(hostPath); }

/// Writes a whole host file, making its folders.
inline void writeHostFile(const std::string& path, const std::string& data)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

/// The bytes of a host file; empty when it cannot be read.
inline std::string readHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Names in a host folder (not below it).
inline std::set<std::string> folderNames(const std::string& path)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.insert(entry.path().filename().string());
    return names;
}

/// A fresh host folder under $TMPDIR, removed with everything in it.
class TempHostFolder {
public:
    /// `prefix` names the folder, so a left-over one tells which tests made it.
    explicit TempHostFolder(const std::string& prefix) : m_path(makeTempHostFolder(prefix)) {}
    ~TempHostFolder() { removeHostFolder(m_path); }
    TempHostFolder(const TempHostFolder&) = delete;
    TempHostFolder& operator=(const TempHostFolder&) = delete;

    bool valid() const { return !m_path.empty(); }
    /// Host path of `name` inside the folder (the folder itself for an empty name).
    std::string host(const std::string& name = {}) const
    {
        return name.empty() ? m_path : m_path + "/" + name;
    }
    /// The same path in the Windows view, where C: is the root file system.
    std::string win(const std::string& name = {}) const { return rootWindowsPath(host(name)); }

private:
    std::string m_path;
};

}  // namespace vantle::test
