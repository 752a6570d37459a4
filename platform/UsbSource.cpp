/*
 * Builds the USB storage driver's device list from the mounted volumes, with one entry per
 * distinct device.
 */
#include "platform/UsbSource.h"

#include <algorithm>

namespace vantle {

std::vector<UsbStorValue> usbStorageListOf(const std::vector<UsbVolume>& volumes)
{
    std::vector<std::string> devices;
    for (const auto& volume : volumes) {
        // Devices keep the order of their first volume; two volumes on one stick give Count 1 and
        // a single value "0".
        if (std::find(devices.begin(), devices.end(), volume.device) == devices.end())
            devices.push_back(volume.device);
    }
    if (devices.empty()) return {};
    const auto count = static_cast<std::uint32_t>(devices.size());
    std::vector<UsbStorValue> values;
    values.push_back({"Count", {}, count});
    values.push_back({"NextInstance", {}, count});
    for (std::size_t i = 0; i < devices.size(); ++i) values.push_back({std::to_string(i), devices[i], 0});
    return values;
}

}  // namespace vantle
