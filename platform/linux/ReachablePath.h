#pragma once

#include <climits>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace vantle {

/// A host path in a form that every path call of the kernel takes, whatever its length. A path
/// shorter than PATH_MAX stands as it is, at no cost. A longer one is reached a piece at a time:
/// its folders are opened one stretch of names after the other, each relative to the one before,
/// and the path becomes that of the last open folder in the process's descriptor folder followed
/// by the rest, as in /proc/self/fd/7/name. The folder stays open while the object lives, so a
/// call made with c_str() in the same expression reaches the file that the long path names
/// (links on the way are followed, as the kernel follows them in a path).
///
/// Where a folder on the way cannot be opened, c_str() names that folder with a trailing slash,
/// so that a call fails with the error of the folder (no such file, not a folder, no access).
class ReachablePath {
public:
    explicit ReachablePath(const std::string& path) : m_path(path.c_str())
    {
        if (path.size() < PATH_MAX)
            return;
        // Room in front of each stretch for "/proc/self/fd/<number>/".
        constexpr std::size_t kStretch = PATH_MAX - 64;
        std::size_t start = 0;
        while (path.size() - start >= kStretch) {
            std::size_t cut = path.rfind('/', start + kStretch - 1);
            if (cut == std::string::npos || cut <= start) {
                m_short = path;  // a single name longer than a path may be: the call says so
                m_path = m_short.c_str();
                return;
            }
            const std::string stretch = path.substr(start, cut - start);
            const int folder = ::openat(m_folder < 0 ? AT_FDCWD : m_folder, stretch.c_str(),
                                        O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folder < 0) {
                m_short = under(stretch) + "/";
                m_path = m_short.c_str();
                return;
            }
            if (m_folder >= 0)
                ::close(m_folder);
            m_folder = folder;
            start = cut + 1;
        }
        m_short = under(std::string_view(path).substr(start));
        m_path = m_short.c_str();
    }

    ~ReachablePath()
    {
        if (m_folder >= 0)
            ::close(m_folder);
    }

    ReachablePath(const ReachablePath&) = delete;
    ReachablePath& operator=(const ReachablePath&) = delete;

    const char* c_str() const { return m_path; }

private:
    /// `rest` below the open folder, or as it stands while none is open.
    std::string under(std::string_view rest) const
    {
        if (m_folder < 0)
            return std::string(rest);
        return "/proc/self/fd/" + std::to_string(m_folder) + "/" + std::string(rest);
    }

    const char* m_path;
    std::string m_short;
    int m_folder = -1;
};

}  // namespace vantle
