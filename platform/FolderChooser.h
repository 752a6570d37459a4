#pragma once

#include <optional>
#include <string>

namespace vantle {

class DriveMap;

/// The system folder browser of the task editors and the wizard, and the reading of a folder
/// that the user types into a field. Folders come back in Windows form.
class IFolderChooser {
public:
    virtual ~IFolderChooser() = default;
    /// Lets the user pick a folder (folders only). `title` is the browser's caption, `start` the
    /// folder (Windows form) where it opens; an empty or unknown one opens where the system
    /// decides. The chosen folder in Windows form; nullopt when the user cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) = 0;
    /// A folder as typed: one in host form (beginning with "/") in its Windows form, as the
    /// browser would give it; any other text as typed.
    virtual std::string typedFolder(const std::string& text) const = 0;
};

/// What `IFolderChooser::typedFolder` gives through the drive map `drives`: `/media/me/STICK/Backup`
/// becomes `D:\Backup` when that volume is D:; a host path that the drive map cannot show, and
/// any text not beginning with "/", stays as typed.
std::string typedFolderInWindowsForm(const DriveMap& drives, const std::string& text);

}  // namespace vantle
