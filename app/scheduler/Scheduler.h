#pragma once

#include "app/scheduler/PopupNotice.h"
#include "app/scheduler/TASKlst.h"
#include "app/scheduler/UsbTaskDevices.h"
#include "platform/DateTime.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantle {

class IFileSystem;
class IRunStarter;

/// Starts scheduled tasks at their time. It has no timer of its own: the main window calls
/// Timer1Timer once a second and RebuildPendingRuns at start-up and after its editors closed.
/// Everything here runs on the user-interface thread.
class Scheduler {
public:
    /// The names of the tasks in the main window's task list, in list order.
    using TaskNames = std::function<std::vector<std::string>()>;
    /// Receives the status bar text.
    using StatusSink = std::function<void(const std::string&)>;

    /// `programFolder` is a Windows path with its trailing backslash. Every reference must
    /// outlive the scheduler.
    Scheduler(IFileSystem& fs, const IClock& clock, RegionalFormats formats, std::string programFolder,
              TaskNames taskNames, IRunStarter& runner, IUsbTaskDevices& usbDevices, IPopupNotice& notice,
              StatusSink status);

    /// Empties the pending-run list and makes one record for every scheduled task whose run falls
    /// due less than 0.1 day from now (today, or tomorrow shortly after midnight). A task whose
    /// files cannot be read or hold a value that does not convert gets no record.
    void RebuildPendingRuns();

    /// The timer handler, once per tick: status text every tick, the minute check every 60th
    /// tick, a rebuild every 3601st. A tick that arrives while the scheduler is busy (a box
    /// opened by a start runs its own event loop) is not counted.
    void Timer1Timer();

    /// The minute check: drops marked records, starts the runs that fell due during the last
    /// 0.001 day, reminds of missing devices, starts overdue USB runs late or gives them up.
    void minuteCheck();

    /// The pending-run list, in order.
    const std::vector<TASKlst>& pendingRuns() const { return m_pendingRuns; }
    /// Sets the run mark of the record at `index` (out of range: nothing).
    void setRunMark(std::size_t index);
    /// Calls `start` for every record in list order and sets the run mark of those for which it
    /// returns true. The list keeps its records meanwhile: ticks that arrive are not counted and
    /// a rebuild asked for waits until the walk is over.
    void markPendingRuns(const std::function<bool(const TASKlst&)>& start);

    int hourCounter() const { return m_hourCounter; }
    int minuteCounter() const { return m_minuteCounter; }

private:
    std::optional<TASKlst> pendingRunOf(const std::string& taskName, TDateTime now) const;
    std::optional<TASKlst> makeRecord(const std::string& taskFile, TDateTime due) const;
    void rebuild();
    void checkRecord(std::size_t index, TDateTime now);
    bool startOnDevice(std::size_t index);
    void remind(const TASKlst& record);
    void giveUp(std::size_t index, TDateTime now);
    /// Runs `work` with the list held: nested ticks are dropped and rebuilds deferred.
    void holdList(const std::function<void()>& work);

    IFileSystem& m_fs;
    const IClock& m_clock;
    RegionalFormats m_formats;
    std::string m_programFolder;
    TaskNames m_taskNames;
    IRunStarter& m_runner;
    IUsbTaskDevices& m_usbDevices;
    IPopupNotice& m_notice;
    StatusSink m_status;

    std::vector<TASKlst> m_pendingRuns;
    int m_hourCounter = 0;
    int m_minuteCounter = 0;
    int m_holdDepth = 0;
    bool m_rebuildWanted = false;
};

}  // namespace vantle
