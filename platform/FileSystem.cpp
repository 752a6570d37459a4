#include "platform/FileSystem.h"

namespace vantle {

namespace {

std::string withoutTrailingBackslashes(std::string path)
{
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

}  // namespace

bool IFileSystem::replaceBytes(const std::string& path, std::uint64_t offset, std::uint64_t length,
                               const std::string& bytes)
{
    std::string text;
    if (!readFile(path, text) || offset > text.size() || length > text.size() - offset)
        return false;
    text.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(length), bytes);
    return writeFile(path, text);
}

std::optional<std::string> windowsPathWithin(const std::string& outer, const std::string& inner)
{
    const std::string from = withoutTrailingBackslashes(outer);
    const std::string path = withoutTrailingBackslashes(inner);
    if (from.empty() || path.empty())
        return std::nullopt;
    if (path == from)
        return std::string();
    if (path.size() > from.size() + 1 && path.compare(0, from.size(), from) == 0 && path[from.size()] == '\\')
        return path.substr(from.size() + 1);
    return std::nullopt;
}

}  // namespace vantle
