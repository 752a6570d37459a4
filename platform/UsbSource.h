#pragma once

#include <string>
#include <vector>

namespace vantle {

/// One mounted volume of a USB storage device, as the host sees it.
struct UsbVolume {
    std::string mountPoint;  ///< host path of the mount point, e.g. /media/alice/STICK
    std::string device;      ///< the device's instance text (USBSTOR\Disk&Ven_...\serial&0)
};

/// Where the USB storage devices and their volumes come from. The real source reads udev and
/// the mount table; tests hand in fakes.
class IUsbSource {
public:
    virtual ~IUsbSource() = default;
    /// Mounted volumes of USB storage devices, in a stable order.
    virtual std::vector<UsbVolume> volumes() const = 0;
};

/// A source that knows no USB device.
class NullUsbSource final : public IUsbSource {
public:
    std::vector<UsbVolume> volumes() const override { return {}; }
};

}  // namespace vantle
