#pragma once

// The task file's layout: its lines, value forms and sections, the task name and log path of a
// task file, and the reading of a task definition. Every reader of a task file goes through here.

#include "platform/DateTime.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantle {

class IFileSystem;

/// The USB identity of a task without a USB section, as the scheduler's records and the device
/// handling carry it.
inline constexpr const char* LocalTaskIdentity = "0";
/// The USB identity of a USB task that is not bound to one device.
inline constexpr const char* AnyUsbIdentity = "usb";

/// The codes of line 0 of a task file: the first character is the task type, the second the mode.
struct TaskCodes {
    static constexpr char Local = '0';
    static constexpr char Usb = '1';
    static constexpr char Sync = '0';
    static constexpr char Backup = '1';
    static constexpr char ZipBackup = '2';
};

/// Fixed line indexes of a task file. The sections after the schedule block are found through
/// the pointer lines UsbPointer, FilterPointer and BackupNamePointer.
struct TaskLine {
    static constexpr std::size_t Codes = 0;
    static constexpr std::size_t Source = 1;
    static constexpr std::size_t Target = 2;
    static constexpr std::size_t IncludeSubfolders = 3;
    static constexpr std::size_t Manual = 4;
    static constexpr std::size_t UsbPointer = 5;
    static constexpr std::size_t FilterPointer = 6;
    static constexpr std::size_t BackupNamePointer = 7;
    // The schedule block, present only for scheduled tasks.
    static constexpr std::size_t ScheduleMarker = 8;
    static constexpr std::size_t ScheduleKind = 9;
    static constexpr std::size_t TimeOfDay = 10;
    static constexpr std::size_t Interval = 11;
    static constexpr std::size_t DayChoice = 12;
    static constexpr std::size_t ExceptMask = 13;
    static constexpr std::size_t WorkWhenShutDown = 14;
    /// Lines of a manual task's head; a scheduled task's head ends at WorkWhenShutDown.
    static constexpr std::size_t ManualHeadSize = 8;
    static constexpr std::size_t ScheduledHeadSize = 15;
};

/// The schedule kinds of line 9.
enum ScheduleKind : int {
    EveryDay = 0,
    EveryFewDays = 1,
    EveryWeek = 2,
    EveryMonth = 3,
};

/// Every setting of one task, as the task file stores it. The defaults are those of an editor
/// before anything is loaded: a manual Local Backup task with neither schedule kind nor name
/// pattern chosen.
struct TaskDefinition {
    char typeCode = TaskCodes::Local;   ///< TaskCodes::Local or TaskCodes::Usb
    char modeCode = TaskCodes::Backup;  ///< TaskCodes::Sync, Backup or ZipBackup
    std::string source;
    /// As entered; the writer puts it into USB form when it writes the USB section.
    std::string target;
    bool includeSubfolders = false;
    bool manual = true;

    // Schedule block, written only for a scheduled task (manual false).
    int scheduleKind = -1;      ///< ScheduleKind, -1 when none is chosen
    TDateTime timeOfDay = 0.5;  ///< the fraction of a day; 12:00:00 unless set
    /// Days of "Every few days", exactly as typed. The wizard also takes the days of its log
    /// file's automatic time from it, whatever the schedule: it must hold its field's text.
    std::string intervalText;
    int dayChoice = -1;             ///< weekday (0 Sunday) or day of month minus one; -1 none
    int exceptMask = 0;             ///< bit n set: no run on weekday n (0 Sunday .. 6 Saturday)
    bool workWhenShutDown = false;  ///< "Work when the program shut down"

    // USB section.
    bool usbSection = false;         ///< the file held a USB section (set by the reader)
    std::string usbIdentity;         ///< "usb" when unbound, the bound identity otherwise
    bool autoWorkOnPlug = false;     ///< "Auto work when bid USB storage pluged at time Setuped "
    bool remindWhenMissing = false;  ///< "Remind me plus the storage at the time"

    // Filter section.
    bool filterEnabled = false;
    std::vector<std::string> folderInclusion;
    std::vector<std::string> folderExclusion;
    std::vector<std::string> extensionInclusion;  ///< ".txt"; "" for files without extension
    std::vector<std::string> extensionExclusion;

    // Backup-name section, written for Backup and Zip Backup tasks.
    int namePattern = -1;  ///< 0 to 3, -1 when none is chosen
    std::string password;  ///< plain text; empty: no encryption

    /// The settings of a task that is new to an editor: "Every day" and the first name pattern.
    static TaskDefinition newTask();

    bool operator==(const TaskDefinition&) const = default;
};

/// True when the weekday exclusion mask keeps a task from running on `weekday` (0 Sunday).
bool weekdayExcluded(int exceptMask, int weekday);

/// True when `path` is in USB form: it begins with "USB" (letter case counts), which stands for
/// the drive letter of the task's device.
bool inUsbForm(const std::string& path);

/// The target as the USB section stores it: "USB" followed by the text from its second character
/// on, so F:\Backup becomes USB:\Backup; a text already in USB form stays as it is.
std::string usbFormOfTarget(const std::string& target);

/// `programFolder` (with its trailing backslash) + "Task\" + name + ".tsk".
std::string taskFilePath(const std::string& programFolder, const std::string& taskName);
/// `programFolder` (with its trailing backslash) + "Log\" + name + ".log".
std::string logFilePath(const std::string& programFolder, const std::string& taskName);
/// The task name of a task file path: its file name (after the last backslash) without its
/// extension (from the last ".").
std::string taskNameOfFile(const std::string& taskFilePath);
/// The log file that the runner stamps for a task file, worked out from the task file's path
/// alone: its folder without the last five characters (the "Task\" of the program folder) +
/// "Log\" + the task name + ".log". It differs from `logFilePath` for a task file outside the
/// program's Task folder, where the engine, which knows the program folder, writes the record.
std::string logFileBesideTaskFolder(const std::string& taskFilePath);

// ---- Reading ----

enum class TaskReadStatus {
    Ok,
    Missing,     ///< no file (nor folder) at the path: a new task for the property dialog
    Unreadable,  ///< the path cannot be read as a file (a folder, no permission, an I/O error)
    BadLine,     ///< a line is missing or does not hold a value of its form; see failedLine
};

struct TaskReadResult {
    TaskReadStatus status = TaskReadStatus::Ok;
    /// What was read, in the order in which the property dialog applies it; after a BadLine it
    /// holds every value read before the failing line and the defaults for the rest.
    TaskDefinition definition;
    /// The line at which reading stopped (BadLine only).
    std::optional<std::size_t> failedLine;
    /// Line 0 held a type or mode code outside the table (or no such character): the
    /// definition keeps the default for it.
    bool unknownTypeCode = false;
    bool unknownModeCode = false;

    bool ok() const { return status == TaskReadStatus::Ok; }
};

/// Typed access to the lines of a task file by index, for readers that need a few lines only.
/// Every getter gives nullopt for an index beyond the end or a value not of its form.
class TaskLines {
public:
    explicit TaskLines(std::vector<std::string> lines) : m_lines(std::move(lines)) {}

    std::size_t size() const { return m_lines.size(); }
    const std::vector<std::string>& lines() const { return m_lines; }

    std::optional<std::string> text(std::size_t index) const;
    std::optional<bool> flag(std::size_t index) const;
    std::optional<int> integer(std::size_t index) const;
    std::optional<TDateTime> time(std::size_t index, const RegionalFormats& formats) const;

    /// The type code (first character of line 0) and the mode code (second character);
    /// '\0' where line 0 is missing or shorter.
    char typeCode() const;
    char modeCode() const;
    /// The task's USB identity: LocalTaskIdentity for a task without a USB section (line 5 holds
    /// 0 or less), else the identity line of its USB section; nullopt when line 5 or that line
    /// cannot be read.
    std::optional<std::string> usbIdentity() const;

private:
    std::vector<std::string> m_lines;
};

/// Reads a task definition from the lines of a task file. Never fails on the file's contents
/// with anything but BadLine.
TaskReadResult parseTaskLines(const std::vector<std::string>& lines, const RegionalFormats& formats);

}  // namespace vantle
