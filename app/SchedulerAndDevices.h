#pragma once

#include "app/scheduler/Scheduler.h"
#include "platform/DateTime.h"
#include "platform/UsbSource.h"
#include "usb/UsbDevices.h"

#include <string>

namespace vantle {

class IFileSystem;
class IMessageBox;
class IPopupNotice;
class IRunStarter;

/// What the scheduler and the USB state work with. Every reference must outlive the object.
struct RunSourceServices {
    IFileSystem& fs;
    const IClock& clock;
    RegionalFormats formats;
    /// Windows path of the program folder, with its trailing backslash.
    std::string programFolder;
    IMessageBox& messages;
    IRunStarter& runner;
    const IUsbSource& usbSource;
    /// The reminder of a USB task whose device is missing at its time.
    IPopupNotice& notice;
};

/// The lasting state of the main window that starts runs by itself: the scheduler with its
/// counters and pending-run list, and the USB state with the known-device list. The two are
/// wired to each other here (a minute check finds a USB task's device; a device arrival starts
/// and marks pending runs) and both start their runs through the runner. No widgets: the window
/// drives it from its timer, its device-change handler and its Run command.
class SchedulerAndDevices {
public:
    /// The scheduler's counters at 0 with an empty pending-run list; an empty USB snapshot and
    /// known-device list, with the drive set of the drives that are not USB volumes.
    SchedulerAndDevices(RunSourceServices services, Scheduler::TaskNames taskNames,
                        Scheduler::StatusSink status);
    SchedulerAndDevices(const SchedulerAndDevices&) = delete;
    SchedulerAndDevices& operator=(const SchedulerAndDevices&) = delete;

    void RebuildPendingRuns() { m_scheduler.RebuildPendingRuns(); }
    void Timer1Timer() { m_scheduler.Timer1Timer(); }
    void RefreshUsbDevices() { m_devices.RefreshUsbDevices(); }

    /// A settled device change: refresh, and on an arrival start the pending USB runs that fell
    /// due during the last 0.05 day on the devices they match.
    void DeviceChanged(UsbChange change);

    /// The Run command for the task `taskName`: a USB task (more than 6 lines, line 5 above 0)
    /// is started with its window on its device, or the user is told that none is there; any
    /// other task is started with its window through the runner. Nothing happens when the task
    /// file cannot be read or its line 5 is not a number.
    void RunTask(const std::string& taskName);

    Scheduler& scheduler() { return m_scheduler; }
    const Scheduler& scheduler() const { return m_scheduler; }
    UsbDevices& usbDevices() { return m_devices; }
    const UsbDevices& usbDevices() const { return m_devices; }

private:
    /// The scheduler's view of the known devices.
    class DevicesForScheduler final : public IUsbTaskDevices {
    public:
        explicit DevicesForScheduler(UsbDevices& devices) : m_devices(devices) {}
        bool startOnMatchingDevice(const std::string& taskFile, const std::string& identity) override
        {
            return m_devices.startOnMatchingDevice(taskFile, identity);
        }

    private:
        UsbDevices& m_devices;
    };

    /// The device arrival's view of the pending-run list.
    class PendingRunsForDevices final : public IPendingUsbRuns {
    public:
        explicit PendingRunsForDevices(Scheduler& scheduler) : m_scheduler(scheduler) {}
        void forEachPendingRun(const std::function<bool(const std::string& taskFile, TDateTime due,
                                                        const std::string& identity)>& visit) override
        {
            m_scheduler.markPendingRuns([&](const TASKlst& record) {
                return visit(record.taskFile, record.dueTime, record.usbIdentity);
            });
        }

    private:
        Scheduler& m_scheduler;
    };

    RunSourceServices m_services;
    UsbDevices m_devices;
    DevicesForScheduler m_devicesForScheduler;
    Scheduler m_scheduler;
    PendingRunsForDevices m_pendingForDevices;
};

}  // namespace vantle
