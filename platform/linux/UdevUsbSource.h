#pragma once

#include "platform/DriveMap.h"
#include "platform/UsbSource.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;
class QSocketNotifier;
class QTimer;

namespace vantle {

/// The instance text of a USB storage device, shaped like the Windows driver's:
/// USBSTOR\Disk&Ven_<vendor>&Prod_<model>&Rev_<revision>\<serial>&0. A device without a serial
/// number gets `standIn` in its place.
std::string usbInstanceText(const std::string& vendor, const std::string& model, const std::string& revision,
                            const std::string& serial, const std::string& standIn);

/// The USB storage devices of the host from libudev (block devices on the USB bus, disks and
/// partitions) and their volumes from the mount table, mapped to drive letters through `drives`.
/// Watches udev's block events and the mount table; each settled change updates the drive map
/// and then tells the change handler, on the thread that created the source, once.
class UdevUsbSource final : public QObject, public IUsbSource {
    Q_OBJECT
public:
    /// Scans once at once (without telling the handler) and starts watching. `drives` must
    /// outlive the source. `settleMs` is how long events must pause before the rescan.
    explicit UdevUsbSource(DriveMap& drives, std::string mountInfoPath = "/proc/self/mountinfo",
                           int settleMs = 300, QObject* parent = nullptr);
    ~UdevUsbSource() override;
    UdevUsbSource(const UdevUsbSource&) = delete;
    UdevUsbSource& operator=(const UdevUsbSource&) = delete;

    std::vector<UsbVolume> volumes() const override;
    bool storageList(std::vector<UsbStorValue>& out) const override;
    UsbVolumeCounts volumeCounts() const override;
    void setChangeHandler(std::function<void(UsbChange)> handler) override;

    /// True when the udev monitor is listening (false when libudev could not give one).
    bool watching() const;

private:
    void deviceEvent();
    void mountTableEvent();
    void settled();
    /// Reads udev and the mount table and updates the drive map; says what changed for USB letters.
    std::optional<UsbChange> rescan();
    std::vector<UsbVolume> scanVolumes() const;
    std::vector<UsbVolume> mappedVolumes() const;

    DriveMap& m_drives;
    std::string m_mountInfoPath;
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    int m_mountFd = -1;
    QSocketNotifier* m_deviceNotifier = nullptr;
    QSocketNotifier* m_mountNotifier = nullptr;
    QTimer* m_settle = nullptr;
    std::vector<UsbVolume> m_volumes;
    std::function<void(UsbChange)> m_handler;
};

}  // namespace vantle
