#pragma once

#include "platform/DateTime.h"
#include "platform/UsbSource.h"
#include "usb/UsbStorage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantle {

class IFileSystem;
class IMessageBox;
class IRunStarter;

/// One known USB storage device.
struct USBlst {
    /// The drive letters that changed in the refresh that added the entry (bit 0 = A:).
    std::uint32_t driveMask = 0;
    /// The device list's value that was new in that refresh (the device instance text).
    std::string deviceText;

    bool operator==(const USBlst&) const = default;
};

/// The scheduler's pending-run list as the device arrival sees it.
class IPendingUsbRuns {
public:
    virtual ~IPendingUsbRuns() = default;
    /// Calls `visit` with every record's task file path, due time and USB identity, in list
    /// order; when `visit` returns true the record's run mark is set.
    virtual void forEachPendingRun(const std::function<bool(const std::string& taskFile, TDateTime due,
                                                            const std::string& identity)>& visit) = 0;
};

/// What the manual run of a USB task says when no known device fits the task.
inline constexpr const char* kNoUsbStorageMessage =
    "There is no respose USB storage!!\nPlease plus the U-disk!";

/// Run modes of StartOnBoundDrive.
enum UsbRunMode : int {
    RunSilent = 0,
    RunWithWindow = 1,
};

/// The main window's USB state: the snapshot of the device list, the drive set, the known
/// devices, and the bound mark and remembered identity with which a task's drive is found.
/// Used on the user-interface thread only.
class UsbDevices {
public:
    /// Starts with an empty snapshot, no known device, and the drive set of the drives that are
    /// not USB volumes, so the first refresh enters the devices present with their letters.
    UsbDevices(const IFileSystem& fs, const IUsbSource& source, IMessageBox& messages, IRunStarter& runner);

    /// Rereads the device list and the drive set and brings the known-device list up to date.
    void RefreshUsbDevices();

    /// A device change: refresh; on an arrival also start the pending runs of USB tasks that fell
    /// due during the last 0.05 day on the devices they match, and set those records' run marks.
    void DeviceChanged(UsbChange change, IPendingUsbRuns& pending, TDateTime now);

    /// True when `identity` accepts `device`: "usb" accepts every device (bound mark off); a
    /// bound identity the device whose digest its device part holds (bound mark on, identity
    /// remembered).
    bool MatchTaskDevice(const std::string& identity, const USBlst& device);

    /// Starts the task on every drive of `driveMask` (bit 0 = A:) that holds the task's bind
    /// file, or on the first drive when the bound mark is off. `runMode` is a UsbRunMode.
    void StartOnBoundDrive(const std::string& task, std::uint32_t driveMask, int runMode);

    /// The Run command for a USB task: finds the device of `identity` (the identity line of the
    /// task file) among the known devices and starts the task with its window there; says so
    /// when there is none.
    void ManualUsbRun(const std::string& taskName, const std::string& identity);

    /// The walk of the manual run without its message: StartOnBoundDrive with `runMode` on the
    /// first known device that `identity` (a task file's identity line) fits. False when none
    /// fits, so nothing was started.
    bool startOnKnownDevice(const std::string& task, const std::string& identity, int runMode);

    /// The scheduler's start of a USB record: StartOnBoundDrive, silent, on the first known
    /// device that the identity matches. False when no device matched.
    bool startOnMatchingDevice(const std::string& taskFile, const std::string& identity);

    const USBSTORlst& snapshot() const { return m_snapshot; }
    std::uint32_t driveSet() const { return m_driveSet; }
    const std::vector<USBlst>& devices() const { return m_devices; }
    bool boundMark() const { return m_bound; }
    const std::string& rememberedIdentity() const { return m_identity; }

private:
    const IFileSystem& m_fs;
    const IUsbSource& m_source;
    IMessageBox& m_messages;
    IRunStarter& m_runner;

    USBSTORlst m_snapshot;
    std::uint32_t m_driveSet = 0;
    std::vector<USBlst> m_devices;
    bool m_bound = false;
    std::string m_identity;
};

}  // namespace vantle
