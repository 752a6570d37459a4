/*
 * Reads a task file's lines into a TaskDefinition and builds the paths of task and log files.
 * TaskLines gives bounds-checked, typed access to the raw lines. LineReader wraps it so that a
 * failed read records TaskReadStatus::BadLine and the line index in the TaskReadResult.
 * readSections walks the fixed lines, then the USB, filter and backup-name sections found through
 * their pointer lines, and stops at the first failure. parseTaskLines ties these together and
 * returns whatever was read, complete or not.
 */
#include "formats/TaskFormat.h"

#include "platform/Values.h"

#include <string_view>

namespace vantle {

namespace {

constexpr std::string_view TaskExtension = ".tsk";

/// Reads typed values by index into a read result; the first failure marks the result with its
/// line and leaves the value untouched, so everything read before it stays.
class LineReader {
public:
    // Holds references only: the lines, formats and result must outlive the reader.
    LineReader(const TaskLines& lines, const RegionalFormats& formats, TaskReadResult& result)
        : m_lines(lines), m_formats(formats), m_result(result)
    {
    }

    bool text(std::size_t index, std::string& out) { return take(index, m_lines.text(index), out); }
    /// A line that may be missing without failing the read.
    std::optional<std::string> optionalText(std::size_t index) const { return m_lines.text(index); }
    bool flag(std::size_t index, bool& out) { return take(index, m_lines.flag(index), out); }
    bool integer(std::size_t index, int& out) { return take(index, m_lines.integer(index), out); }
    bool time(std::size_t index, TDateTime& out) { return take(index, m_lines.time(index, m_formats), out); }

    /// A count of list entries: an integer that is not negative.
    bool count(std::size_t index, int& out)
    {
        int value = 0;
        if (!integer(index, value)) return false;
        // A negative count fails at its own line, so no list is ever sized from it.
        if (value < 0) return fail(index);
        out = value;
        return true;
    }

    /// `size` lines starting at `first`; entries read so far are kept when one is missing.
    bool list(std::size_t first, int size, std::vector<std::string>& out)
    {
        out.clear();
        for (std::size_t i = 0; i < static_cast<std::size_t>(size); ++i) {
            std::string entry;
            if (!text(first + i, entry)) return false;
            out.push_back(std::move(entry));
        }
        return true;
    }

private:
    template <typename T>
    bool take(std::size_t index, const std::optional<T>& value, T& out)
    {
        // On failure `out` keeps its previous value, which is the default or an earlier read.
        if (!value) return fail(index);
        out = *value;
        return true;
    }

    bool fail(std::size_t index)
    {
        // readSections stops at the first false, so the first failing line is the one recorded.
        m_result.status = TaskReadStatus::BadLine;
        m_result.failedLine = index;
        return false;
    }

    const TaskLines& m_lines;
    const RegionalFormats& m_formats;
    TaskReadResult& m_result;
};

// The steps below follow the order in which the property dialog applies a loaded file, so a
// failed read keeps exactly what the dialog would have kept.

bool readSections(LineReader& in, TaskReadResult& result)
{
    TaskDefinition& d = result.definition;

    std::string codes;
    if (!in.text(TaskLine::Codes, codes)) return false;
    // A codes line shorter than two characters yields '\0', which matches no code, so it is
    // flagged as unknown while reading goes on.
    const char type = codes.size() > 0 ? codes[0] : '\0';
    const char mode = codes.size() > 1 ? codes[1] : '\0';
    if (type == TaskCodes::Local || type == TaskCodes::Usb)
        d.typeCode = type;
    else
        result.unknownTypeCode = true;
    if (mode == TaskCodes::Sync || mode == TaskCodes::Backup || mode == TaskCodes::ZipBackup)
        d.modeCode = mode;
    else
        result.unknownModeCode = true;

    // Short-circuit evaluation stops at the first bad line, in the same order the dialog applies
    // them.
    if (!in.text(TaskLine::Source, d.source) || !in.text(TaskLine::Target, d.target) ||
        !in.flag(TaskLine::IncludeSubfolders, d.includeSubfolders) || !in.flag(TaskLine::Manual, d.manual))
        return false;

    int usbAt = 0;
    int filterAt = 0;
    int backupNameAt = 0;
    if (!in.integer(TaskLine::UsbPointer, usbAt) || !in.integer(TaskLine::FilterPointer, filterAt) ||
        !in.integer(TaskLine::BackupNamePointer, backupNameAt))
        return false;

    if (usbAt > 0) {
        const auto u = static_cast<std::size_t>(usbAt);
        d.usbSection = true;
        if (!in.text(u + 1, d.usbIdentity)) return false;
        // An unbound task ("usb") keeps its two flags off, whatever the file holds.
        if (d.usbIdentity != "usb" &&
            (!in.flag(u + 2, d.autoWorkOnPlug) || !in.flag(u + 3, d.remindWhenMissing)))
            return false;
    }

    if (filterAt > 0) {
        const auto f = static_cast<std::size_t>(filterAt);
        d.filterEnabled = true;
        int counts[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!in.count(f + i, counts[i])) return false;
        }
        std::size_t next = f + 4;
        std::vector<std::string>* const lists[4] = {&d.folderInclusion, &d.folderExclusion,
                                                    &d.extensionInclusion, &d.extensionExclusion};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!in.list(next, counts[i], *lists[i])) return false;
            next += static_cast<std::size_t>(counts[i]);
        }
    }

    // Manual tasks skip the schedule lines and keep the defaults in d.
    if (!d.manual) {
        if (!in.integer(TaskLine::ScheduleKind, d.scheduleKind) ||
            !in.integer(TaskLine::DayChoice, d.dayChoice) || !in.time(TaskLine::TimeOfDay, d.timeOfDay) ||
            !in.text(TaskLine::Interval, d.intervalText) || !in.integer(TaskLine::ExceptMask, d.exceptMask) ||
            !in.flag(TaskLine::WorkWhenShutDown, d.workWhenShutDown))
            return false;
    }

    if (backupNameAt > 0) {
        const auto b = static_cast<std::size_t>(backupNameAt);
        // The name pattern sits on the pointer line itself, and the password is on the line after
        // it.
        if (!in.integer(b, d.namePattern)) return false;
        // The password line is taken only for a Zip Backup task; for the other modes it is kept
        // where the file has it, and a file without it still reads whole.
        if (mode == TaskCodes::ZipBackup) {
            if (!in.text(b + 1, d.password)) return false;
        } else if (const std::optional<std::string> password = in.optionalText(b + 1)) {
            d.password = *password;
        }
    }
    return true;
}

}  // namespace

TaskDefinition TaskDefinition::newTask()
{
    TaskDefinition d;
    d.scheduleKind = EveryDay;
    d.namePattern = 0;
    return d;
}

bool weekdayExcluded(int exceptMask, int weekday)
{
    // A weekday outside 0 to 6 is never excluded. Mask 65 sets bits 0 and 6, so it excludes those
    // two days.
    if (weekday < 0 || weekday > 6) return false;
    return (static_cast<unsigned>(exceptMask) >> weekday) & 1U;
}

// compare with a length past the end compares the whole string, so "US" or "" give false.
bool inUsbForm(const std::string& path) { return path.compare(0, 3, "USB") == 0; }

std::string usbFormOfTarget(const std::string& target)
{
    if (inUsbForm(target)) return target;
    // The first character, the drive letter, is replaced: "E:\Backup" gives "USB:\Backup", and an
    // empty target gives "USB".
    return "USB" + (target.empty() ? std::string() : target.substr(1));
}

std::string taskFilePath(const std::string& programFolder, const std::string& taskName)
{
    // programFolder must already end with a backslash, since it is joined directly.
    return programFolder + "Task\\" + taskName + std::string(TaskExtension);
}

std::string logFilePath(const std::string& programFolder, const std::string& taskName)
{
    return programFolder + "Log\\" + taskName + ".log";
}

std::string taskNameOfFile(const std::string& taskFilePath)
{
    // Removes the folder and then everything from the last dot: "C:\P\Task\daily.v2.tsk" gives
    // "daily.v2".
    const std::size_t slash = taskFilePath.find_last_of('\\');
    std::string name = slash == std::string::npos ? taskFilePath : taskFilePath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string logFileBesideTaskFolder(const std::string& taskFilePath)
{
    const std::size_t slash = taskFilePath.find_last_of('\\');
    std::string folder = slash == std::string::npos ? std::string() : taskFilePath.substr(0, slash + 1);
    // Drops the last five characters, the length of "Task\": "C:\P\Task\a.tsk" gives
    // "C:\P\Log\a.log". A folder shorter than five becomes empty.
    folder.resize(folder.size() >= 5 ? folder.size() - 5 : 0);
    return folder + "Log\\" + taskNameOfFile(taskFilePath) + ".log";
}

// ---- Reading ----

std::optional<std::string> TaskLines::text(std::size_t index) const
{
    // A missing line gives nullopt, which LineReader records as a bad line.
    if (index >= m_lines.size()) return std::nullopt;
    return m_lines[index];
}

std::optional<bool> TaskLines::flag(std::size_t index) const
{
    if (index >= m_lines.size()) return std::nullopt;
    return parseFlag(m_lines[index]);
}

std::optional<int> TaskLines::integer(std::size_t index) const
{
    if (index >= m_lines.size()) return std::nullopt;
    return parseInt(m_lines[index]);
}

std::optional<TDateTime> TaskLines::time(std::size_t index, const RegionalFormats& formats) const
{
    if (index >= m_lines.size()) return std::nullopt;
    return parseTime(m_lines[index], formats);
}

char TaskLines::typeCode() const
{
    // An empty file or empty codes line gives '\0' rather than an out-of-range read.
    return !m_lines.empty() && !m_lines[TaskLine::Codes].empty() ? m_lines[TaskLine::Codes][0] : '\0';
}

char TaskLines::modeCode() const
{
    return !m_lines.empty() && m_lines[TaskLine::Codes].size() > 1 ? m_lines[TaskLine::Codes][1] : '\0';
}

std::optional<std::string> TaskLines::usbIdentity() const
{
    const std::optional<int> usbSection = integer(TaskLine::UsbPointer);
    if (!usbSection) return std::nullopt;
    // A zero or negative pointer means a local task. A missing or unreadable pointer, or a missing
    // identity line, gives nullopt.
    if (*usbSection <= 0) return std::string(LocalTaskIdentity);
    return text(static_cast<std::size_t>(*usbSection) + 1);
}

TaskReadResult parseTaskLines(const std::vector<std::string>& lines, const RegionalFormats& formats)
{
    TaskReadResult result;
    const TaskLines taskLines(lines);
    LineReader in(taskLines, formats, result);
    // The boolean result is dropped; callers read result.status and failedLine instead.
    readSections(in, result);
    return result;
}

}  // namespace vantle
