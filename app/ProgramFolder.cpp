/*
 * Gives the program folder's Windows form: trailing slashes are trimmed (a lone "/" stays), the
 * drive map converts the result, and one trailing backslash is ensured.
 */
#include "app/ProgramFolder.h"

#include "platform/DriveMap.h"

namespace vantle {

std::optional<std::string> programFolderFromHost(const DriveMap& drives, const std::string& hostFolder)
{
    std::string host = hostFolder;
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    auto folder = drives.toWindows(host);
    if (!folder)
        return std::nullopt;
    if (folder->empty() || folder->back() != '\\')
        *folder += '\\';
    return folder;
}

}  // namespace vantle
