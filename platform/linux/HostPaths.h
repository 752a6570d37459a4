#pragma once

#include "platform/DriveMap.h"

#include <optional>
#include <string>

namespace vantle {

/// IFileSystem::pathWithin on the host: both Windows paths are mapped through `drives` and
/// resolved (links followed, "." and ".." removed; the part of a path that does not exist yet is
/// taken as it stands), then compared name by name. Nothing when a path cannot be mapped or
/// resolved, or when the part below `outer` has a name that the Windows view cannot show.
std::optional<std::string> hostPathWithin(const DriveMap& drives, const std::string& outer, const std::string& inner);

}  // namespace vantle
