/*
 * Shared ground for the scheduler tests: a date helper for 2024, fakes that record runner starts
 * and device walks, and a fixture that builds a Scheduler over the real host file system. The
 * fixture makes a temporary program folder with Task and Log subfolders. addTask writes task and
 * log files and appends the name to m_names, which the scheduler reads through a lambda, so list
 * changes take effect at its next rebuild. Every driver sets the fake clock before calling the
 * scheduler, so each rebuild, check or tick sees the time the test chose.
 */
#pragma once

#include "app/scheduler/ScheduleRules.h"
#include "app/scheduler/Scheduler.h"
#include "app/scheduler/UsbTaskDevices.h"
#include "engine/RunStarter.h"
#include "platform/DateTime.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskLogHeader.h"
#include "tests/support/HostFolder.h"
#include "tests/support/RecordingNotice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantle::test {

/// A moment in 2024: 1 April 2024 is a Monday and April has 30 days.
inline TDateTime at(int day, int hour, int minute, int second = 0, int month = 4)
{
    // Values count in days, so at(8, 10, 0) is Monday 8 April 10:00, and a tenth of a day is 2 h
    // 24 min.
    return encodeDate(2024, month, day) + encodeTime(hour, minute, second);
}

struct StartedRun {
    std::string taskRef;
    bool interactive = true;
    std::optional<char> drive;
    // Defaulted equality lets tests compare whole vectors of starts member by member.
    bool operator==(const StartedRun&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const StartedRun& run)
{
    // Used by gtest to print mismatched starts; '-' stands for no drive letter.
    return out << run.taskRef << ' ' << run.interactive << ' ' << (run.drive ? *run.drive : '-');
}

class RecordingRunner final : public IRunStarter {
public:
    void StartRun(const std::string& taskRef, bool interactive, std::optional<char> drive) override
    {
        runs.push_back({taskRef, interactive, drive});
    }
    std::vector<StartedRun> runs;
};

/// The device side: records every walk and answers as told; `during` runs inside the walk, as
/// the event loop of a message box that StartOnBoundDrive opens would.
class FakeUsbDevices final : public IUsbTaskDevices {
public:
    // Records the call before running during, then returns answer, so any nested call made from
    // during appears after the outer one.
    bool startOnMatchingDevice(const std::string& taskFile, const std::string& identity) override
    {
        calls.emplace_back(taskFile, identity);
        if (during) during();
        return answer;
    }
    bool answer = false;
    std::function<void()> during;
    std::vector<std::pair<std::string, std::string>> calls;
};

/// A program folder with Task\ and Log\ on the host, seen through the real host file system, and
/// a scheduler over it with recording fakes.
class SchedulerFixture : public ::testing::Test {
protected:
    // m_fs is built in the initializer list from m_drives, which works only because m_drives is
    // declared before m_fs.
    SchedulerFixture() : m_fs(makeHostFileSystem(m_drives))
    {
        m_host = makeCanonicalTempHostFolder("vantle-sched");
        std::filesystem::create_directories(m_host + "Task");
        std::filesystem::create_directories(m_host + "Log");
        m_programFolder = rootWindowsPath(m_host);
        makeScheduler();
    }
    ~SchedulerFixture() override { removeHostFolder(m_host); }

    void makeScheduler()
    {
        m_scheduler = std::make_unique<Scheduler>(
            *m_fs, m_clock, m_formats, m_programFolder, [this] { return m_names; }, m_runner, m_devices,
            m_notice, [this](const std::string& text) { m_statuses.push_back(text); });
    }

    std::string taskFile(const std::string& name) const { return taskFilePath(m_programFolder, name); }
    std::string logFile(const std::string& name) const { return logFilePath(m_programFolder, name); }
    std::string hostLog(const std::string& name) const { return m_host + "Log/" + name + ".log"; }
    std::string hostTask(const std::string& name) const { return m_host + "Task/" + name + ".tsk"; }

    static TaskDefinition scheduledTask(int kind, TDateTime timeOfDay)
    {
        TaskDefinition d = TaskDefinition::newTask();
        d.source = "C:\\Data";
        d.target = "C:\\Backup";
        d.manual = false;
        d.scheduleKind = kind;
        d.timeOfDay = timeOfDay;
        d.intervalText = "1";
        return d;
    }
    static TaskDefinition dailyAt(int hour, int minute, int mask = 0)
    {
        TaskDefinition d = scheduledTask(EveryDay, encodeTime(hour, minute, 0));
        d.exceptMask = mask;
        return d;
    }
    static TaskDefinition usbDailyAt(int hour, int minute, const std::string& identity)
    {
        TaskDefinition d = dailyAt(hour, minute);
        d.typeCode = TaskCodes::Usb;
        d.target = "F:\\Backup";
        d.usbIdentity = identity;
        return d;
    }

    /// Writes the task file as the property dialog does, and a log header whose last automatic
    /// run is `lastAutomatic`; puts the task at the end of the task list.
    void addTask(const std::string& name, const TaskDefinition& d, TDateTime lastAutomatic = at(1, 8, 0))
    {
        // The second option is true only for a definition with a non-empty USB identity. Both
        // times in the log header get lastAutomatic.
        const TaskWriteOptions options{TaskEditor::PropertyDialog, !d.usbIdentity.empty()};
        ASSERT_TRUE(
            writeLineFile(*m_fs, taskFile(name), taskFileLines(d, options, lastAutomatic, m_formats)));
        ASSERT_TRUE(
            writeLineFile(*m_fs, logFile(name),
                          TaskLogHeader::lines(logFile(name), lastAutomatic, lastAutomatic, m_formats)));
        m_names.push_back(name);
    }

    void setLine(const std::string& path, std::size_t index, const std::string& text)
    {
        std::vector<std::string> lines;
        ASSERT_TRUE(readLineFile(*m_fs, path, lines));
        // Pads with empty lines when index lies past the end.
        lines.resize(std::max(lines.size(), index + 1));
        lines[index] = text;
        ASSERT_TRUE(writeLineFile(*m_fs, path, lines));
    }
    void cutLines(const std::string& path, std::size_t count)
    {
        std::vector<std::string> lines;
        ASSERT_TRUE(readLineFile(*m_fs, path, lines));
        // Keeps the first count lines, padding with empty ones if the file is shorter.
        lines.resize(count);
        ASSERT_TRUE(writeLineFile(*m_fs, path, lines));
    }

    static std::string readHost(const std::string& path) { return readHostFile(path); }

    // Returns the scheduler's own list by reference, so its contents change at the next rebuild or
    // check.
    const std::vector<TASKlst>& rebuildAt(TDateTime now)
    {
        m_clock.setNow(now);
        m_scheduler->RebuildPendingRuns();
        return m_scheduler->pendingRuns();
    }
    void checkAt(TDateTime now)
    {
        m_clock.setNow(now);
        // Calls the check directly, leaving the tick counters untouched.
        m_scheduler->minuteCheck();
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) m_scheduler->Timer1Timer();
    }

    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_fs;
    std::string m_host;
    std::string m_programFolder;
    FakeClock m_clock;
    RegionalFormats m_formats;
    std::vector<std::string> m_names;
    RecordingRunner m_runner;
    FakeUsbDevices m_devices;
    RecordingNotice m_notice;
    std::vector<std::string> m_statuses;
    // Declared last, so it is destroyed before every object handed to its constructor.
    std::unique_ptr<Scheduler> m_scheduler;
};

}  // namespace vantle::test
