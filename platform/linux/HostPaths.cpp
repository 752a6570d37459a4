#include "platform/linux/HostPaths.h"

#include <filesystem>
#include <system_error>

namespace vantle {

namespace {

/// The host path of a Windows path with every link resolved, without a trailing slash ("/" for
/// the root); nothing when it cannot be mapped or resolved (a link cycle, a folder that may not be
/// looked into).
std::optional<std::string> resolvedHostPath(const DriveMap& drives, const std::string& windowsPath)
{
    const std::optional<std::string> host = drives.toHost(windowsPath);
    if (!host)
        return std::nullopt;
    std::error_code error;
    std::string resolved = std::filesystem::weakly_canonical(*host, error).string();
    if (error || resolved.empty() || resolved[0] != '/')
        return std::nullopt;
    while (resolved.size() > 1 && resolved.back() == '/')
        resolved.pop_back();
    return resolved;
}

}  // namespace

std::optional<std::string> hostPathWithin(const DriveMap& drives, const std::string& outer, const std::string& inner)
{
    const std::optional<std::string> from = resolvedHostPath(drives, outer);
    const std::optional<std::string> path = resolvedHostPath(drives, inner);
    if (!from || !path)
        return std::nullopt;
    if (*path == *from)
        return std::string();
    const std::string prefix = *from == "/" ? *from : *from + "/";
    if (path->size() <= prefix.size() || path->compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::string below = path->substr(prefix.size());
    // A host name holding a backslash has no Windows form here: directory searches leave such
    // names out, so no walk could meet the folder by that name.
    if (below.find('\\') != std::string::npos)
        return std::nullopt;
    for (char& c : below) {
        if (c == '/')
            c = '\\';
    }
    return below;
}

}  // namespace vantle
