/*
 * Finds the host's USB storage volumes by listing udev block devices on the USB bus and matching
 * them to root mounts in the mount table, then hands them to the drive map. The constructor scans
 * once and sets up two notifiers: udev block events and mount-table exceptions both restart one
 * single-shot settle timer, so a burst of events leads to a single rescan. rescan compares the
 * map's USB drives before and after the update, and settled passes any change to the handler. The
 * udev context, monitor and mount-table descriptor belong to the object and are released in the
 * destructor.
 */
#include "platform/linux/UdevUsbSource.h"

#include "platform/HostPlatform.h"
#include "platform/linux/MountTable.h"

#include <QSocketNotifier>
#include <QTimer>

#include <libudev.h>

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace vantle {

namespace {

// A missing property comes back as an empty string, so callers compare and concatenate without
// null checks.
std::string property(struct udev_device* device, const char* name)
{
    const char* value = udev_device_get_property_value(device, name);
    return value ? std::string(value) : std::string();
}

// The stand-in serial keeps only characters that cannot be taken for the separators of the
// instance text.
std::string tidyStandIn(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == ':' || c == '_';
        if (!plain) c = '_';
    }
    return out;
}

// A USB disk or partition: its own device number and node, but the instance text of its whole
// disk.
struct BlockDevice {
    dev_t number = 0;
    std::string node;
    std::string instance;
};

// Empty when the udev context or the enumeration cannot be had; each device made from a syspath is
// unreferenced at the end of its turn.
std::vector<BlockDevice> usbBlockDevices(struct udev* udev)
{
    std::vector<BlockDevice> found;
    if (!udev) return found;
    struct udev_enumerate* enumerate = udev_enumerate_new(udev);
    if (!enumerate) return found;
    udev_enumerate_add_match_subsystem(enumerate, "block");
    udev_enumerate_scan_devices(enumerate);
    struct udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        struct udev_device* device = udev_device_new_from_syspath(udev, udev_list_entry_get_name(entry));
        if (!device) continue;
        if (property(device, "ID_BUS") == "usb") {
            const char* type = udev_device_get_devtype(device);
            struct udev_device* disk = nullptr;
            // A partition takes its identity from its parent disk, so all partitions of one stick
            // share one instance text; other device types are skipped.
            if (type && std::string(type) == "disk")
                disk = device;
            else if (type && std::string(type) == "partition")
                disk = udev_device_get_parent_with_subsystem_devtype(device, "block", "disk");
            if (disk) {
                // Without ID_PATH the disk's devpath stands in; tidyStandIn turns its slashes into
                // '_'.
                std::string standIn = property(disk, "ID_PATH");
                if (standIn.empty()) {
                    const char* path = udev_device_get_devpath(disk);
                    standIn = path ? path : "";
                }
                BlockDevice block;
                // Number and node come from the partition itself, so the mount match finds the
                // partition that is actually mounted.
                block.number = udev_device_get_devnum(device);
                const char* node = udev_device_get_devnode(device);
                block.node = node ? node : "";
                block.instance = usbInstanceText(property(disk, "ID_VENDOR"), property(disk, "ID_MODEL"),
                                                 property(disk, "ID_REVISION"),
                                                 property(disk, "ID_SERIAL_SHORT"), tidyStandIn(standIn));
                found.push_back(std::move(block));
            }
        }
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    return found;
}

}  // namespace

std::string usbInstanceText(const std::string& vendor, const std::string& model, const std::string& revision,
                            const std::string& serial, const std::string& standIn)
{
    return "USBSTOR\\Disk&Ven_" + vendor + "&Prod_" + model + "&Rev_" + revision + "\\" +
           (serial.empty() ? standIn : serial) + "&0";
}

std::unique_ptr<IUsbSource> makeHostUsbSource(DriveMap& drives)
{
    return std::make_unique<UdevUsbSource>(drives);
}

UdevUsbSource::UdevUsbSource(DriveMap& drives, std::string mountInfoPath, int settleMs, QObject* parent)
    : QObject(parent), m_drives(drives), m_mountInfoPath(std::move(mountInfoPath))
{
    // A null context means no monitor and empty scans; watching() then reports false, though
    // mount-table events still trigger rescans.
    m_udev = udev_new();
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(settleMs);
    connect(m_settle, &QTimer::timeout, this, &UdevUsbSource::settled);

    if (m_udev) {
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        // Only block-subsystem events are kept; if any setup step fails the monitor is dropped
        // again.
        if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", nullptr) >= 0 &&
            udev_monitor_enable_receiving(m_monitor) >= 0) {
            m_deviceNotifier =
                new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
            connect(m_deviceNotifier, &QSocketNotifier::activated, this, &UdevUsbSource::deviceEvent);
        } else if (m_monitor) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
    }
    // The mount table signals a mount or an unmount as an exceptional condition; it never
    // becomes "readable" in a way that would tell anything.
    m_mountFd = ::open(m_mountInfoPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_mountFd >= 0) {
        m_mountNotifier = new QSocketNotifier(m_mountFd, QSocketNotifier::Exception, this);
        connect(m_mountNotifier, &QSocketNotifier::activated, this, &UdevUsbSource::mountTableEvent);
    }
    rescan();
}

UdevUsbSource::~UdevUsbSource()
{
    // The notifiers go before their descriptors are closed and the monitor is unreferenced.
    delete m_deviceNotifier;
    delete m_mountNotifier;
    if (m_mountFd >= 0) ::close(m_mountFd);
    if (m_monitor) udev_monitor_unref(m_monitor);
    if (m_udev) udev_unref(m_udev);
}

std::vector<UsbVolume> UdevUsbSource::volumes() const { return m_volumes; }

std::vector<UsbVolume> UdevUsbSource::mappedVolumes() const
{
    std::vector<UsbVolume> mapped;
    // Taken from the drive map's USB drives, not from m_volumes.
    for (const auto& drive : m_drives.usbDrives()) mapped.push_back(drive.second);
    return mapped;
}

bool UdevUsbSource::storageList(std::vector<UsbStorValue>& out) const
{
    out = usbStorageListOf(mappedVolumes());
    // False when no USB drive is mapped.
    return !out.empty();
}

UsbVolumeCounts UdevUsbSource::volumeCounts() const
{
    const int usb = static_cast<int>(m_drives.usbDrives().size());
    // The first count is the USB drive count plus one: with two USB drives the pair is {3, 2}.
    return {usb + 1, usb};
}

void UdevUsbSource::setChangeHandler(std::function<void(UsbChange)> handler)
{
    m_handler = std::move(handler);
}

bool UdevUsbSource::watching() const { return m_monitor != nullptr; }

void UdevUsbSource::deviceEvent()
{
    // Drain every queued event; the rescan looks at the whole picture once they settle.
    while (struct udev_device* device = udev_monitor_receive_device(m_monitor)) udev_device_unref(device);
    // Each new event restarts the timer, so the rescan waits until events pause for settleMs (300
    // ms by default).
    m_settle->start();
}

void UdevUsbSource::mountTableEvent() { m_settle->start(); }

void UdevUsbSource::settled()
{
    const std::optional<UsbChange> change = rescan();
    // Only a real change reaches the handler; the constructor's own rescan never does.
    if (change && m_handler) m_handler(*change);
}

std::vector<UsbVolume> UdevUsbSource::scanVolumes() const
{
    const std::vector<BlockDevice> devices = usbBlockDevices(m_udev);
    std::vector<MountEntry> mounts;
    // No USB devices or an unreadable mount table gives an empty list, which the drive map then
    // receives as every volume gone.
    if (devices.empty() || !readMountInfo(m_mountInfoPath, mounts)) return {};
    std::vector<UsbVolume> found;
    std::set<const BlockDevice*> mounted;
    for (const auto& mount : mounts) {
        if (mount.root != "/")
            continue;  // a bind mount of a folder inside a volume is not a volume of its own
        // A device matches by major/minor number, or by its node against the mount source.
        const dev_t number = makedev(mount.major, mount.minor);
        for (const auto& device : devices) {
            const bool same = (device.number != 0 && device.number == number) ||
                              (!device.node.empty() && device.node == mount.source);
            // A device already taken by an earlier line is passed over, so a partition mounted in
            // two places yields one volume, at its first mount point in the table.
            if (same && !mounted.contains(&device)) {
                mounted.insert(&device);
                found.push_back({mount.mountPoint, device.instance});
                break;
            }
        }
    }
    return found;
}

std::optional<UsbChange> UdevUsbSource::rescan()
{
    using Drive = std::tuple<char, std::string, std::string>;
    // Each drive is a tuple of letter, mount point and device text, so a letter that moves to
    // another volume counts as both a loss and a gain.
    auto lettersOf = [this] {
        std::set<Drive> letters;
        for (const auto& [letter, volume] : m_drives.usbDrives())
            letters.emplace(letter, volume.mountPoint, volume.device);
        return letters;
    };
    const std::set<Drive> before = lettersOf();
    m_volumes = scanVolumes();
    m_drives.update(m_volumes);
    const std::set<Drive> after = lettersOf();
    const bool gained =
        std::any_of(after.begin(), after.end(), [&](const Drive& d) { return !before.contains(d); });
    const bool lost =
        std::any_of(before.begin(), before.end(), [&](const Drive& d) { return !after.contains(d); });
    // Arrival wins when both happened, such as one stick swapped for another within a single
    // settle pause.
    if (gained) return UsbChange::Arrival;
    if (lost) return UsbChange::Removal;
    return std::nullopt;
}

}  // namespace vantle
