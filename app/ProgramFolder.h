#pragma once

#include <optional>
#include <string>

namespace vantle {

class DriveMap;

/// The program folder in Windows form with its trailing backslash, for a host folder
/// (`/opt/vantle/` gives `C:\opt\vantle\`). Nullopt when the folder cannot be shown in
/// Windows form.
std::optional<std::string> programFolderFromHost(const DriveMap& drives, const std::string& hostFolder);

}  // namespace vantle
