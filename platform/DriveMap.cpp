/*
 * Translates between Windows drive-letter paths and host paths. C: is always the host root "/",
 * and USB volumes take letters from D to Z. update rebuilds the letter table under an exclusive
 * lock, and every reader takes a shared lock. On conversion, backslashes and slashes swap places.
 * A host backslash travels through a Windows path as kBackslashStandIn, so converting there and
 * back restores it.
 */
#include "platform/DriveMap.h"

#include "platform/FolderChooser.h"

#include <mutex>
#include <string_view>

namespace vantle {

namespace {

constexpr char kSystemDrive = 'C';

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True when `path` is `folder` itself or lies below it.
bool holds(const std::string& folder, const std::string& path)
{
    // The host root holds every absolute path.
    if (folder == "/")
        return true;
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    // The match must end at a slash or at the path's end, so /media/usb does not hold /media/usb2.
    return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string withoutTrailingSlashes(std::string path)
{
    // A lone "/" is kept, so the root stays the root.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

/// Appends the host form of the Windows path part `windows`: backslashes become slashes and
/// every kBackslashStandIn a backslash.
void appendHostForm(std::string& out, std::string_view windows)
{
    while (!windows.empty()) {
        if (windows.substr(0, kBackslashStandIn.size()) == kBackslashStandIn) {
            out.push_back('\\');
            windows.remove_prefix(kBackslashStandIn.size());
            continue;
        }
        out.push_back(windows.front() == '\\' ? '/' : windows.front());
        windows.remove_prefix(1);
    }
}

/// Appends the Windows form of the host path part `host`: slashes become backslashes and
/// every backslash kBackslashStandIn.
void appendWindowsForm(std::string& out, std::string_view host)
{
    for (const char c : host) {
        if (c == '\\')
            out.append(kBackslashStandIn);
        else
            out.push_back(c == '/' ? '\\' : c);
    }
}

}  // namespace

std::string windowsName(std::string_view hostName)
{
    std::string name;
    name.reserve(hostName.size());
    appendWindowsForm(name, hostName);
    return name;
}

void DriveMap::update(const std::vector<UsbVolume>& volumes)
{
    std::unique_lock lock(m_mutex);
    std::map<char, UsbVolume> kept;
    std::vector<const UsbVolume*> fresh;
    for (const auto& volume : volumes) {
        bool found = false;
        for (const auto& [letter, known] : m_usb) {
            // A volume seen before, with the same mount point and device, keeps its letter, so
            // paths stored with that letter stay valid across updates. A volume missing from
            // `volumes` loses its letter.
            if (known.mountPoint == volume.mountPoint && known.device == volume.device) {
                kept.emplace(letter, volume);
                found = true;
                break;
            }
        }
        if (!found)
            fresh.push_back(&volume);
    }
    for (const UsbVolume* volume : fresh) {
        // New volumes take the lowest letters still free, in the order of `volumes`. Only 23
        // letters exist from D to Z, so a volume beyond those gets no letter and is not mapped.
        for (char letter = 'D'; letter <= 'Z'; ++letter) {
            if (!kept.contains(letter)) {
                kept.emplace(letter, *volume);
                break;
            }
        }
    }
    m_usb = std::move(kept);
}

std::optional<std::string> DriveMap::toHost(const std::string& windowsPath) const
{
    // Only X: or X:\... is taken; UNC, relative and drive-relative paths give nullopt.
    if (windowsPath.size() < 2 || windowsPath[1] != ':')
        return std::nullopt;
    const char letter = upper(windowsPath[0]);
    if (letter < 'A' || letter > 'Z')
        return std::nullopt;
    const std::string_view rest = std::string_view(windowsPath).substr(2);
    if (!rest.empty() && rest[0] != '\\')
        return std::nullopt;  // a drive-relative path has no meaning here
    // The rest of the path in host form, after `prefix`.
    const auto hostForm = [&rest](std::string_view prefix) {
        std::string host;
        host.reserve(prefix.size() + rest.size());
        host.append(prefix);
        appendHostForm(host, rest);
        return host;
    };
    // C: is fixed, so a path on it needs no look at the USB letters.
    if (letter == kSystemDrive)
        return rest.empty() ? std::string("/") : hostForm({});
    std::shared_lock lock(m_mutex);
    const auto it = m_usb.find(letter);
    if (it == m_usb.end())
        return std::nullopt;
    const std::string& root = it->second.mountPoint;
    // A drive root maps to its mount point plus a slash: E: on /media/stick gives /media/stick/.
    if (rest.empty() || rest == "\\")
        return root + "/";
    std::string_view mount = root;
    // Trailing slashes are dropped because the rest begins with its own backslash: E:\a on
    // /media/stick/ gives /media/stick/a.
    while (mount.size() > 1 && mount.back() == '/')
        mount.remove_suffix(1);
    return hostForm(mount);
}

std::optional<std::string> DriveMap::toWindows(const std::string& hostPath) const
{
    if (hostPath.empty() || hostPath[0] != '/')
        return std::nullopt;
    char letter = kSystemDrive;
    std::string root = "/";
    {
        std::shared_lock lock(m_mutex);
        for (const auto& [usbLetter, volume] : m_usb) {
            const std::string mount = withoutTrailingSlashes(volume.mountPoint);
            // The longest mount point that holds the path wins, so a volume mounted inside another
            // still gets its own letter. A path under no mount point falls to C:.
            if (holds(mount, hostPath) && (root == "/" || mount.size() > root.size())) {
                root = mount;
                letter = usbLetter;
            }
        }
    }
    std::string_view rest = hostPath;
    if (root != "/")
        rest.remove_prefix(root.size());
    // Doubled leading slashes shrink to one, so E: is followed by a single backslash. For example,
    // /media/stick/docs on E gives E:\docs, and the mount point itself gives E:\.
    while (rest.size() > 1 && rest[0] == '/' && rest[1] == '/')
        rest.remove_prefix(1);
    std::string windows = std::string(1, letter) + ":";
    appendWindowsForm(windows, rest.empty() ? std::string_view("/") : rest);
    return windows;
}

std::uint32_t DriveMap::logicalDrives() const
{
    std::shared_lock lock(m_mutex);
    // Bit n stands for letter 'A' + n; C: is always set, and each mapped USB letter adds its bit.
    std::uint32_t mask = 1u << (kSystemDrive - 'A');
    for (const auto& entry : m_usb)
        mask |= 1u << (entry.first - 'A');
    return mask;
}

DriveType DriveMap::driveType(char letter) const
{
    letter = upper(letter);
    if (letter == kSystemDrive)
        return DriveType::Fixed;
    std::shared_lock lock(m_mutex);
    // A letter with no mapped volume reports NoRootDir.
    return m_usb.contains(letter) ? DriveType::Removable : DriveType::NoRootDir;
}

std::optional<std::string> DriveMap::mountPoint(char letter) const
{
    letter = upper(letter);
    if (letter == kSystemDrive)
        return std::string("/");
    std::shared_lock lock(m_mutex);
    const auto it = m_usb.find(letter);
    if (it == m_usb.end())
        return std::nullopt;
    return it->second.mountPoint;
}

std::vector<std::pair<char, UsbVolume>> DriveMap::usbDrives() const
{
    std::shared_lock lock(m_mutex);
    // The copy lets the caller walk the drives after the lock is released.
    return {m_usb.begin(), m_usb.end()};
}

std::string typedFolderInWindowsForm(const DriveMap& drives, const std::string& text)
{
    // Only text starting with a slash is converted; anything else comes back unchanged.
    if (text.empty() || text[0] != '/') return text;
    // Trailing slashes are removed first, so /home/a/ gives C:\home\a rather than C:\home\a\.
    std::string host = text;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return drives.toWindows(host).value_or(text);
}

}  // namespace vantle
