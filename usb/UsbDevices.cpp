/*
 * Keeps track of USB storage devices by comparing successive snapshots of the driver's device list
 * and of the drive-letter bitmask. Each known device keeps the letters that changed in the refresh
 * that first showed it. DeviceChanged refreshes and, on an arrival, starts scheduled runs that are
 * slightly late. ManualUsbRun and the two startOn methods look up the known devices instead.
 * MatchTaskDevice and startOnKnownDevice set the bound mark and the remembered identity, which
 * StartOnBoundDrive reads. For that reason they must run just before it.
 */
#include "usb/UsbDevices.h"

#include "engine/RunStarter.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "usb/UsbIdentity.h"

#include <algorithm>

namespace vantle {

namespace {

// One bit for each letter A: to Z:, with bit 0 standing for A:.
constexpr int kDriveLetters = 26;
// How late an arrival may come for a scheduled run, in days.
constexpr double kArrivalWindow = 0.05;

// For example, 'E' gives "E:\\".
std::string rootOf(char letter) { return std::string(1, letter) + ":\\"; }

}  // namespace

UsbDevices::UsbDevices(const IFileSystem& fs, const IUsbSource& source, IMessageBox& messages,
                       IRunStarter& runner)
    : m_fs(fs), m_source(source), m_messages(messages), m_runner(runner)
{
    // The baseline leaves the USB letters out: the devices present now are entered by the
    // first refresh with their letters, as if they had just arrived together.
    const std::uint32_t drives = m_fs.logicalDrives();
    // Example: C: is fixed and E: is removable. The baseline holds only bit 2. The first refresh
    // then sees bit 4 (E:) as changed and gives that mask to the devices it finds.
    for (int bit = 0; bit < kDriveLetters; ++bit) {
        const std::uint32_t mask = 1u << bit;
        if ((drives & mask) != 0 &&
            m_fs.driveType(rootOf(static_cast<char>('A' + bit))) != DriveType::Removable)
            m_driveSet |= mask;
    }
}

void UsbDevices::RefreshUsbDevices()
{
    // The old snapshot is copied first because ReadUsbStorList overwrites m_snapshot. When the
    // read fails, the snapshot stays the same, so only the drive-change branch can act.
    const USBSTORlst old = m_snapshot;
    ReadUsbStorList(m_source, m_snapshot);
    const std::uint32_t previous = m_driveSet;
    m_driveSet = m_fs.logicalDrives();
    // The XOR keeps the letters that appeared or disappeared since the last refresh. For example,
    // previous 0x0C and now 0x1C gives 0x10 (E:).
    const std::uint32_t changed = previous ^ m_driveSet;

    // On growth, every new non-counter text gets the whole changed mask. Two devices that arrive
    // in the same refresh therefore share their letters.
    if (m_snapshot.count > old.count) {
        for (std::size_t i = 0; i < m_snapshot.walkSize(); ++i) {
            const std::string& text = m_snapshot.items[i];
            // Slots past the 16th of a long list stay empty: they name no device.
            if (!text.empty() && !old.holds(text) && !IsCounterText(text))
                m_devices.push_back({changed, text});
        }
    } else if (m_snapshot.count < old.count) {
        // On shrinkage, each vanished text drops every known device that carries it.
        for (std::size_t i = 0; i < old.walkSize(); ++i) {
            const std::string& text = old.items[i];
            if (!m_snapshot.holds(text))
                std::erase_if(m_devices, [&](const USBlst& device) { return device.deviceText == text; });
        }
    } else if (changed != 0) {
        // Letters came or went while the list kept its size: the devices that had them are
        // forgotten, and count as new when the list shows them again.
        std::vector<USBlst> kept;
        // Removing the text from the snapshot lowers its count. The next read's count is then
        // larger, so the growth branch enters the device again with that refresh's changed
        // letters.
        for (const auto& device : m_devices) {
            if ((device.driveMask & changed) != 0)
                m_snapshot.removeText(device.deviceText);
            else
                kept.push_back(device);
        }
        m_devices = std::move(kept);
    }
}

void UsbDevices::DeviceChanged(UsbChange change, IPendingUsbRuns& pending, TDateTime now)
{
    // The refresh runs for every kind of change, so removals are recorded even though only
    // arrivals start runs.
    RefreshUsbDevices();
    if (change != UsbChange::Arrival) return;
    pending.forEachPendingRun([&](const std::string& taskFile, TDateTime due, const std::string& identity) {
        const double late = now - due;
        // Lateness is measured in days, so 0.05 is 72 minutes. Due at 10:00 and arriving at 10:30
        // gives about 0.021, so the run starts. Arriving at 11:20 gives about 0.056, so it is
        // skipped. A due time that has not come yet (late ≤ 0) is also skipped.
        if (!(late > 0 && late < kArrivalWindow)) return false;
        bool matched = false;
        // A box shown by a start lets events in; walk a copy in case they change the list.
        const std::vector<USBlst> devices = m_devices;
        // Unlike startOnMatchingDevice, this loop starts the task on every matching device, not
        // just the first.
        for (const auto& device : devices) {
            if (MatchTaskDevice(identity, device)) {
                StartOnBoundDrive(taskFile, device.driveMask, RunSilent);
                matched = true;
            }
        }
        // A true result sets the record's run mark. A record that no device matched stays pending.
        return matched;
    });
}

bool UsbDevices::MatchTaskDevice(const std::string& identity, const USBlst& device)
{
    // The plain "usb" identity accepts any device and clears the bound mark, so StartOnBoundDrive
    // starts on the device's first letter without looking for bind files.
    if (identity == "usb") {
        m_bound = false;
        return true;
    }
    // Only the part from byte offset 24 on is compared with the digest of the device's instance
    // text.
    if (DevicePartOf(identity) != DigestText(device.deviceText)) return false;
    m_identity = identity;
    m_bound = true;
    return true;
}

void UsbDevices::StartOnBoundDrive(const std::string& task, std::uint32_t driveMask, int runMode)
{
    // Only RunWithWindow starts interactively. Any other value runs silently.
    const bool interactive = runMode == RunWithWindow;
    // Letters are tried from A: upward, so with mask 0x30 E: is handled before F:.
    for (int bit = 0; bit < kDriveLetters; ++bit) {
        if ((driveMask & (1u << bit)) == 0) continue;
        const char letter = static_cast<char>('A' + bit);
        const std::string root = rootOf(letter);
        // A letter with no root directory shows the message and ends the whole call, so no later
        // letter is tried.
        if (m_fs.driveType(root) == DriveType::NoRootDir) {
            m_messages.show("There is no responsible driver", {}, MsgKind::Information, MsgButtons::Ok);
            return;
        }
        // An unbound identity runs on the first present letter only.
        if (!m_bound) {
            m_runner.StartRun(task, interactive, letter);
            return;
        }
        std::vector<SearchRec> files;
        // A drive where the search finds nothing is skipped and the next letter is tried.
        if (!m_fs.findFiles(root + "*.bid", files)) continue;
        for (const auto& file : files) {
            const std::string created = CreationTimeText(m_fs, root + file.name);
            if (created.empty()) continue;
            // The task starts once for each .bid file whose creation-time digest appears in the
            // remembered identity. A drive holding two such files starts it twice.
            if (m_identity.find(DigestText(created)) != std::string::npos)
                m_runner.StartRun(task, interactive, letter);
        }
    }
}

void UsbDevices::ManualUsbRun(const std::string& taskName, const std::string& identity)
{
    // The task starts with its window. The message appears only when no known device fits.
    if (!startOnKnownDevice(taskName, identity, RunWithWindow))
        m_messages.show(kNoUsbStorageMessage, {}, MsgKind::Information, MsgButtons::Ok);
}

bool UsbDevices::startOnKnownDevice(const std::string& task, const std::string& identity, int runMode)
{
    m_identity = identity;
    std::string devicePart = identity;
    // Identities of 18 bytes or less, such as "usb", are used whole. Longer ones are cut down to
    // their device part.
    if (identity.size() > 18) devicePart = DevicePartOf(identity);
    m_bound = devicePart != "usb";

    // The copy guards against a message box letting events change m_devices during the walk.
    const std::vector<USBlst> devices = m_devices;
    for (const auto& device : devices) {
        // Unbound means the first known device is taken. Bound means the first whose digest equals
        // the device part.
        if (!m_bound || DigestText(device.deviceText) == devicePart) {
            StartOnBoundDrive(task, device.driveMask, runMode);
            return true;
        }
    }
    return false;
}

bool UsbDevices::startOnMatchingDevice(const std::string& taskFile, const std::string& identity)
{
    // This is the same copy as above, for the same reason.
    const std::vector<USBlst> devices = m_devices;
    for (const auto& device : devices) {
        // MatchTaskDevice sets the bound mark and identity, which the following StartOnBoundDrive
        // call reads.
        if (MatchTaskDevice(identity, device)) {
            StartOnBoundDrive(taskFile, device.driveMask, RunSilent);
            return true;
        }
    }
    return false;
}

}  // namespace vantle
