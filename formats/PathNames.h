#pragma once

// Windows paths as a task's lists read them: a folder with its trailing backslash, and the
// extension of a file's name that the extension lists compare with.

#include <string>
#include <string_view>

namespace vantle {

/// The extension of the last name of `path`: from its last "." to the end, the dot included;
/// empty when the name has no dot. Dots in parent folder names do not count, and ":" is an
/// ordinary character of a name.
inline std::string_view extensionView(std::string_view path)
{
    const std::size_t nameStart = path.rfind('\\');
    const std::size_t from = nameStart == std::string_view::npos ? 0 : nameStart + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < from)
        return {};
    return path.substr(dot);
}

inline std::string extensionOf(const std::string& path)
{
    return std::string(extensionView(path));
}

/// `root` followed by a backslash, unless it already ends with one (a drive root such as D:\).
inline std::string withBackslash(const std::string& root)
{
    if (!root.empty() && root.back() == '\\')
        return root;
    return root + '\\';
}

}  // namespace vantle
