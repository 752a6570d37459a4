#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace vantle {

class IUsbSource;

/// The snapshot of the USB storage driver's device list.
struct USBSTORlst {
    static constexpr std::size_t kSlots = 24;
    /// A read fills no more than this many slots.
    static constexpr std::size_t kFilledSlots = 16;

    /// Number of values the list held at the last successful read, counters included.
    int count = 0;
    /// The values' data in the list's own order, one value per slot.
    std::array<std::string, kSlots> items;

    /// How many slots a walk looks at: count, but never past the last slot.
    std::size_t walkSize() const;
    /// True when `text` equals one of the slots a walk looks at.
    bool holds(const std::string& text) const;
    /// Takes every slot equal to `text` out; later slots move down and count drops by one each.
    void removeText(const std::string& text);

    bool operator==(const USBSTORlst&) const = default;
};

/// True when `text` is the decimal text of an integer from 0 to 25, as an integer-to-text
/// conversion writes it; it tells the two counters from device instance texts.
bool IsCounterText(const std::string& text);

/// Refills `list` from the source's device list. False when there is no list to read; `list`
/// is then left as it was.
bool ReadUsbStorList(const IUsbSource& source, USBSTORlst& list);

/// True when the folder's drive letter (its first character) belongs to a USB storage volume.
/// The computer's own volumes hold the letters from C: upward; every letter after them counts
/// as USB storage.
bool IsUsbStoragePath(const IUsbSource& source, const std::string& path);

}  // namespace vantle
