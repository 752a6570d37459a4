#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantle {

/// One mounted volume of a USB storage device, as the host sees it.
struct UsbVolume {
    std::string mountPoint;  ///< host path of the mount point, e.g. /media/alice/STICK
    std::string device;      ///< the device's instance text (USBSTOR\Disk&Ven_...\serial&0)
};

/// One value of the USB storage driver's device list: the counters "Count" and "NextInstance"
/// carry a number, every other value ("0", "1", ...) the instance text of one device.
struct UsbStorValue {
    std::string name;
    std::string text;          ///< string data (the device instance text)
    std::uint32_t number = 0;  ///< integer data of the two counters
};

/// The counts behind the path test: volumes with a drive letter, and how many of them lie on
/// USB storage devices.
struct UsbVolumeCounts {
    int volumes = 0;
    int usbVolumes = 0;
};

/// What a settled device change did to the drive letters of USB volumes.
enum class UsbChange {
    Arrival,  ///< a USB volume gained its letter (and maybe another lost one)
    Removal,  ///< a USB volume lost its letter
};

/// The device list of the given volumes, as the driver's list would hold it: "Count" and
/// "NextInstance" (both the number of devices), then one value per device in the order of the
/// device's first volume. Empty when there is no device: no list to read.
std::vector<UsbStorValue> usbStorageListOf(const std::vector<UsbVolume>& volumes);

/// Where the USB storage devices and their volumes come from. The real source reads udev and
/// the mount table; tests hand in fakes.
class IUsbSource {
public:
    virtual ~IUsbSource() = default;
    /// Mounted volumes of USB storage devices, in a stable order.
    virtual std::vector<UsbVolume> volumes() const = 0;

    /// The USB storage driver's device list: one value per USB storage device that has a mapped
    /// volume, plus the two counters. False when no such device is present (there is no list).
    virtual bool storageList(std::vector<UsbStorValue>& out) const
    {
        out = usbStorageListOf(volumes());
        return !out.empty();
    }

    /// Volumes with a letter: the system drive plus every USB volume.
    virtual UsbVolumeCounts volumeCounts() const
    {
        const int usb = static_cast<int>(volumes().size());
        return {usb + 1, usb};
    }

    /// Sets the handler told of every settled change, on the thread that owns the source. A
    /// source without device events never calls it.
    virtual void setChangeHandler(std::function<void(UsbChange)> handler) { static_cast<void>(handler); }
};

/// A source that knows no USB device.
class NullUsbSource final : public IUsbSource {
public:
    std::vector<UsbVolume> volumes() const override { return {}; }
};

}  // namespace vantle
