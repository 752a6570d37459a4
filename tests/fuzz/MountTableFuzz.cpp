// The mount table as the USB source takes it: parsed, its whole-volume mounts given drive
// letters, and paths through the drive map and back.
#include "platform/DriveMap.h"
#include "platform/linux/MountTable.h"
#include "tests/fuzz/FuzzSupport.h"

#include <set>

namespace {

/// A host path that the drive map can show: absolute, without backslashes, "//", "." or ".."
/// steps and without a trailing slash.
bool plainPath(const std::string& path)
{
    if (path.size() < 2 || path[0] != '/' || path.back() == '/' || path.find('\\') != std::string::npos ||
        path.find("//") != std::string::npos)
        return false;
    const std::string steps = path + "/";
    return steps.find("/./") == std::string::npos && steps.find("/../") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantle;
    const std::vector<MountEntry> entries = parseMountInfo(fuzz::textOf(data, size));
    // As the USB source takes them: mounts of whole volumes, each device at its first one.
    std::vector<UsbVolume> volumes;
    std::set<std::string> devices;
    for (const MountEntry& entry : entries) {
        VANTLE_FUZZ_CHECK(entry.mountPoint.size() <= size && entry.source.size() <= size);
        if (entry.root == "/" && devices.insert(entry.source).second)
            volumes.push_back({entry.mountPoint, entry.source});
    }

    DriveMap drives;
    drives.update(volumes);
    const auto mapped = drives.usbDrives();
    VANTLE_FUZZ_CHECK(mapped.size() == std::min<std::size_t>(volumes.size(), 23));
    std::set<char> letters;
    for (const auto& [letter, volume] : mapped) {
        VANTLE_FUZZ_CHECK(letter >= 'D' && letter <= 'Z' && letters.insert(letter).second);
        VANTLE_FUZZ_CHECK(drives.driveType(letter) == DriveType::Removable);
        VANTLE_FUZZ_CHECK(drives.mountPoint(letter) == volume.mountPoint);
        VANTLE_FUZZ_CHECK(drives.toHost(std::string(1, letter) + ":\\") == volume.mountPoint + "/");
        // A file below a volume's mount point is shown on a drive whose mount point holds it,
        // and that Windows path leads back to the file.
        if (plainPath(volume.mountPoint)) {
            const std::string file = volume.mountPoint + "/f";
            const std::optional<std::string> windows = drives.toWindows(file);
            VANTLE_FUZZ_CHECK(windows.has_value());
            // (A file that is itself a mount point comes back as its drive's root, "/media/f/",
            // with the mount point's own trailing slashes, if any.)
            std::optional<std::string> host = drives.toHost(*windows);
            VANTLE_FUZZ_CHECK(host.has_value());
            while (host->size() > file.size() && host->back() == '/')
                host->pop_back();
            VANTLE_FUZZ_CHECK(*host == file);
        }
    }

    // Mounted again in the other order, every volume keeps its letter.
    std::vector<UsbVolume> reversed(volumes.rbegin(), volumes.rend());
    drives.update(reversed);
    if (volumes.size() <= 23) {
        const auto again = drives.usbDrives();
        VANTLE_FUZZ_CHECK(again.size() == mapped.size());
        for (std::size_t i = 0; i < again.size(); ++i)
            VANTLE_FUZZ_CHECK(again[i].first == mapped[i].first &&
                              again[i].second.mountPoint == mapped[i].second.mountPoint);
    }
    return 0;
}
