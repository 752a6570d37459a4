#include "app/scheduler/Scheduler.h"

#include "app/scheduler/ScheduleRules.h"
#include "engine/RunStarter.h"
#include "platform/FileSystem.h"
#include "platform/LineFile.h"
#include "formats/LogFormat.h"
#include "formats/TaskFormat.h"

#include <cmath>
#include <utility>

namespace vantle {

namespace {

constexpr int TicksPerMinuteCheck = 59;  // the check runs when the counter exceeds this
constexpr int TicksPerRebuild = 3600;

bool isLocal(const TASKlst& record) { return record.usbIdentity == LocalTaskIdentity; }

// The file name with its extension: Docs.tsk for C:\Vantle\Task\Docs.tsk.
std::string fileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class HoldScope {
public:
    explicit HoldScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~HoldScope() { --m_depth; }
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;

private:
    int& m_depth;
};

}  // namespace

Scheduler::Scheduler(IFileSystem& fs, const IClock& clock, RegionalFormats formats, std::string programFolder,
                     TaskNames taskNames, IRunStarter& runner, IUsbTaskDevices& usbDevices,
                     IPopupNotice& notice, StatusSink status)
    : m_fs(fs),
      m_clock(clock),
      m_formats(std::move(formats)),
      m_programFolder(std::move(programFolder)),
      m_taskNames(std::move(taskNames)),
      m_runner(runner),
      m_usbDevices(usbDevices),
      m_notice(notice),
      m_status(std::move(status))
{
}

void Scheduler::holdList(const std::function<void()>& work)
{
    {
        HoldScope hold(m_holdDepth);
        work();
    }
    // A rebuild asked for while the list was held happens once the outermost walk is over.
    while (m_holdDepth == 0 && m_rebuildWanted) {
        m_rebuildWanted = false;
        HoldScope hold(m_holdDepth);
        rebuild();
    }
}

void Scheduler::Timer1Timer()
{
    // A start may open a message box whose event loop delivers ticks while the list is walked:
    // such ticks do not arrive for the scheduler, as none arrive while a silent run is busy.
    if (m_holdDepth > 0) return;
    ++m_hourCounter;
    ++m_minuteCounter;
    if (!m_pendingRuns.empty() && m_status)
        m_status("Total " + std::to_string(m_pendingRuns.size()) + " task(s) run in 2 hours.");
    if (m_minuteCounter > TicksPerMinuteCheck) {
        minuteCheck();
        m_minuteCounter = 0;
    }
    if (m_hourCounter > TicksPerRebuild) {
        RebuildPendingRuns();
        m_hourCounter = 0;
    }
}

void Scheduler::RebuildPendingRuns()
{
    if (m_holdDepth > 0) {
        m_rebuildWanted = true;
        return;
    }
    holdList([this] { rebuild(); });
}

void Scheduler::rebuild()
{
    m_pendingRuns.clear();
    const TDateTime now = m_clock.now();
    const std::vector<std::string> names = m_taskNames ? m_taskNames() : std::vector<std::string>();
    for (const std::string& name : names) {
        if (auto record = pendingRunOf(name, now)) m_pendingRuns.push_back(std::move(*record));
    }
}

std::optional<TASKlst> Scheduler::pendingRunOf(const std::string& taskName, TDateTime now) const
{
    const std::string taskFile = taskFilePath(m_programFolder, taskName);
    std::vector<std::string> lines;
    if (!readLineFile(m_fs, taskFile, lines)) return std::nullopt;
    const TaskLines task(std::move(lines));
    const std::optional<bool> manual = task.flag(TaskLine::Manual);
    if (!manual || *manual) return std::nullopt;
    const std::optional<TDateTime> timeOfDay = task.time(TaskLine::TimeOfDay, m_formats);
    const std::optional<int> kind = task.integer(TaskLine::ScheduleKind);
    if (!timeOfDay || !kind) return std::nullopt;

    std::vector<std::string> logLines;
    if (!readLineFile(m_fs, logFilePath(m_programFolder, taskName), logLines) ||
        logLines.size() <= LogHeader::LastAutomaticLine)
        return std::nullopt;
    const std::string& automaticLine = logLines[LogHeader::LastAutomaticLine];
    const std::optional<TDateTime> lastAutomatic = parseDateTime(
        automaticLine.size() > LogHeader::LastAutomaticTextStart
            ? automaticLine.substr(LogHeader::LastAutomaticTextStart)
            : std::string(),
        m_formats);
    if (!lastAutomatic) return std::nullopt;

    // The run of today, or of tomorrow when now is late enough for it to lie within 0.1 day.
    // Every rule applies to the day on which the run falls.
    const TDateTime today = std::floor(now);
    for (const TDateTime day : {today, today + 1}) {
        const TDateTime due = day + *timeOfDay;
        const std::int64_t ahead = DaySpan::msecs(due - now);
        if (ahead <= 0 || ahead >= DaySpan::Tenth) continue;

        bool runs = false;
        switch (*kind) {
            case EveryDay: {
                const std::optional<int> mask = task.integer(TaskLine::ExceptMask);
                if (!mask) return std::nullopt;
                runs = !IsExcludedDay(*mask, day);
                break;
            }
            case EveryFewDays: {
                const std::optional<int> interval = task.integer(TaskLine::Interval);
                const std::optional<int> mask = task.integer(TaskLine::ExceptMask);
                if (!interval || !mask) return std::nullopt;
                runs = dueByInterval(*lastAutomatic, *interval, day) && !IsExcludedDay(*mask, day);
                break;
            }
            case EveryWeek: {
                // The weekday exclusion mask is not consulted for a weekly task.
                const std::optional<int> weekday = task.integer(TaskLine::DayChoice);
                if (!weekday) return std::nullopt;
                runs = dayOfWeek(day) - 1 == *weekday;
                break;
            }
            case EveryMonth: {
                const std::optional<int> dayChoice = task.integer(TaskLine::DayChoice);
                const std::optional<int> mask = task.integer(TaskLine::ExceptMask);
                if (!dayChoice || !mask) return std::nullopt;
                runs = decodeDateTime(day).day == *dayChoice + 1 && !IsExcludedDay(*mask, day);
                break;
            }
            default:
                return std::nullopt;
        }
        return runs ? makeRecord(taskFile, due) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<TASKlst> Scheduler::makeRecord(const std::string& taskFile, TDateTime due) const
{
    std::vector<std::string> lines;
    if (!readLineFile(m_fs, taskFile, lines)) return std::nullopt;
    std::optional<std::string> identity = TaskLines(std::move(lines)).usbIdentity();
    if (!identity) return std::nullopt;
    TASKlst record;
    record.taskFile = taskFile;
    record.dueTime = due;
    record.usbIdentity = std::move(*identity);
    return record;
}

void Scheduler::minuteCheck()
{
    if (m_holdDepth > 0) return;
    holdList([this] {
        std::erase_if(m_pendingRuns, [](const TASKlst& record) { return record.runMark; });
        const TDateTime now = m_clock.now();
        // By index: a start may open a box whose event loop marks records meanwhile (the list
        // itself keeps its records while it is held).
        for (std::size_t i = 0; i < m_pendingRuns.size(); ++i) checkRecord(i, now);
    });
}

void Scheduler::checkRecord(std::size_t index, TDateTime now)
{
    const std::int64_t elapsed = DaySpan::msecs(now - m_pendingRuns[index].dueTime);
    if (elapsed > 0 && elapsed < DaySpan::Thousandth) {
        if (isLocal(m_pendingRuns[index])) {
            if (!m_pendingRuns[index].runMark) {
                const std::string taskFile = m_pendingRuns[index].taskFile;
                m_runner.StartRun(taskFile, false, std::nullopt);
                m_pendingRuns[index].runMark = true;
            }
        } else if (!m_pendingRuns[index].runMark && !startOnDevice(index) && !m_pendingRuns[index].runMark) {
            // No reminder for a run that a device arrival started while the walk was on.
            remind(m_pendingRuns[index]);
        }
    }
    const TASKlst& record = m_pendingRuns[index];
    if (elapsed > 0 && !isLocal(record) && !record.runMark) {
        if (elapsed > DaySpan::Tenth)
            giveUp(index, now);
        else if (elapsed > DaySpan::Hundredth)
            startOnDevice(index);
    }
}

bool Scheduler::startOnDevice(std::size_t index)
{
    const std::string taskFile = m_pendingRuns[index].taskFile;
    const std::string identity = m_pendingRuns[index].usbIdentity;
    if (!m_usbDevices.startOnMatchingDevice(taskFile, identity)) return false;
    m_pendingRuns[index].runMark = true;
    return true;
}

void Scheduler::remind(const TASKlst& record)
{
    const char* tail = record.usbIdentity == AnyUsbIdentity
                           ? " time up!\n Please plus USB storage to sync."
                           : " time up!\n Please plus the bound USB storage to sync.";
    m_notice.show("Vantle", "Task " + fileNameOf(record.taskFile) + tail);
}

void Scheduler::giveUp(std::size_t index, TDateTime now)
{
    const std::string logFile = logFilePath(m_programFolder, taskNameOfFile(m_pendingRuns[index].taskFile));
    // Only a log file that could be read is written back: a missing one (the task was deleted)
    // is not made anew, an unreadable one is not overwritten.
    std::vector<std::string> lines;
    if (readLineFile(m_fs, logFile, lines)) {
        lines.push_back(dateTimeText(now, m_formats) + "\nWith out usb storage, task failed!\n");
        writeLineFile(m_fs, logFile, lines);
    }
    // Marked whether or not the line could be written, so that it is not tried every minute.
    m_pendingRuns[index].runMark = true;
}

void Scheduler::setRunMark(std::size_t index)
{
    if (index < m_pendingRuns.size()) m_pendingRuns[index].runMark = true;
}

void Scheduler::markPendingRuns(const std::function<bool(const TASKlst&)>& start)
{
    holdList([&] {
        for (std::size_t i = 0; i < m_pendingRuns.size(); ++i) {
            const TASKlst record = m_pendingRuns[i];
            if (start(record)) m_pendingRuns[i].runMark = true;
        }
    });
}

}  // namespace vantle
