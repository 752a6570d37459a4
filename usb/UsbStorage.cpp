/*
 * Works with the snapshot of the USB storage driver's list, up to 24 slots. A read fills at most
 * 16 slots but records the full count. walkSize limits how far holds and removeText look.
 * IsCounterText lets a refresh skip the two counter values, and IsUsbStoragePath judges a folder
 * from the volume counts.
 */
#include "usb/UsbStorage.h"

#include "platform/UsbSource.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vantle {

std::size_t USBSTORlst::walkSize() const
{
    // A count of zero or less walks nothing, and a count of 30 walks 24 slots.
    return count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), kSlots);
}

bool USBSTORlst::holds(const std::string& text) const
{
    const auto end = items.begin() + static_cast<std::ptrdiff_t>(walkSize());
    return std::find(items.begin(), end, text) != end;
}

void USBSTORlst::removeText(const std::string& text)
{
    std::size_t i = 0;
    // The walk limit shrinks as count drops. Because i does not advance after a removal, adjacent
    // duplicates are caught too.
    while (i < walkSize()) {
        if (items[i] == text) {
            std::move(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end(),
                      items.begin() + static_cast<std::ptrdiff_t>(i));
            // After the shift, the last slot holds a stale copy, so it is emptied.
            items.back().clear();
            --count;
        } else {
            ++i;
        }
    }
}

bool IsCounterText(const std::string& text)
{
    for (int n = 0; n <= 25; ++n) {
        // Only the exact decimal form matches, so "7" counts but "07" and "26" do not.
        if (text == std::to_string(n)) return true;
    }
    return false;
}

bool ReadUsbStorList(const IUsbSource& source, USBSTORlst& list)
{
    std::vector<UsbStorValue> values;
    if (!source.storageList(values)) return false;
    USBSTORlst fresh;
    // Count includes every value, so with 20 values slots 16 to 23 stay empty while count is 20.
    fresh.count = static_cast<int>(values.size());
    const std::size_t filled = std::min(values.size(), USBSTORlst::kFilledSlots);
    for (std::size_t i = 0; i < filled; ++i) {
        const UsbStorValue& value = values[i];
        if (value.name == "Count" || value.name == "NextInstance")
            fresh.items[i] = std::to_string(static_cast<std::int32_t>(value.number));
        else
            fresh.items[i] = value.text;
    }
    // The list is replaced only after a successful read, so a failure leaves the caller's snapshot
    // unchanged.
    list = fresh;
    return true;
}

bool IsUsbStoragePath(const IUsbSource& source, const std::string& path)
{
    const UsbVolumeCounts counts = source.volumeCounts();
    if (counts.usbVolumes < 1) return false;
    // An empty path gives 0, which is never above the threshold.
    const int letter = path.empty() ? 0 : static_cast<signed char>(path[0]);
    // With 4 volumes, 1 of them USB, the threshold is 'B'+3 = 'E', so F: and later letters count
    // as USB.
    return letter > 'B' + counts.volumes - counts.usbVolumes;
}

}  // namespace vantle
