#include "tasks/TaskFile.h"

#include "platform/FileSystem.h"
#include "platform/LineFile.h"
#include "platform/Values.h"
#include "tasks/TaskLogHeader.h"

#include <string_view>

namespace vantle {

namespace {

constexpr std::string_view TaskExtension = ".tsk";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

/// Reads typed values by index into a read result; the first failure marks the result with its
/// line and leaves the value untouched, so everything read before it stays.
class LineReader {
public:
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
        if (!value) return fail(index);
        out = *value;
        return true;
    }

    bool fail(std::size_t index)
    {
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

    if (!d.manual) {
        if (!in.integer(TaskLine::ScheduleKind, d.scheduleKind) ||
            !in.integer(TaskLine::DayChoice, d.dayChoice) || !in.time(TaskLine::TimeOfDay, d.timeOfDay) ||
            !in.text(TaskLine::Interval, d.intervalText) || !in.integer(TaskLine::ExceptMask, d.exceptMask) ||
            !in.flag(TaskLine::WorkWhenShutDown, d.workWhenShutDown))
            return false;
    }

    if (backupNameAt > 0) {
        const auto b = static_cast<std::size_t>(backupNameAt);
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

bool isNotOneLine(const std::string& value)
{
    return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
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
    if (weekday < 0 || weekday > 6) return false;
    return (static_cast<unsigned>(exceptMask) >> weekday) & 1U;
}

std::string usbFormOfTarget(const std::string& target)
{
    if (target.compare(0, 3, "USB") == 0) return target;
    return "USB" + (target.empty() ? std::string() : target.substr(1));
}

std::string taskFilePath(const std::string& programFolder, const std::string& taskName)
{
    return programFolder + "Task\\" + taskName + std::string(TaskExtension);
}

std::string logFilePath(const std::string& programFolder, const std::string& taskName)
{
    return programFolder + "Log\\" + taskName + ".log";
}

std::string taskNameOfFile(const std::string& taskFilePath)
{
    std::size_t start = taskFilePath.size();
    while (start > 0 && !isSeparator(taskFilePath[start - 1])) --start;
    std::string name = taskFilePath.substr(start);
    if (name.size() >= TaskExtension.size() && std::string_view(name).ends_with(TaskExtension))
        name.resize(name.size() - TaskExtension.size());
    return name;
}

std::string logFilePathOfTaskFile(const std::string& taskFilePath)
{
    // The task file lies in <program folder>Task\: step over its name and its folder.
    std::size_t end = taskFilePath.size();
    for (int level = 0; level < 2 && end > 0; ++level) {
        --end;
        while (end > 0 && !isSeparator(taskFilePath[end - 1])) --end;
    }
    return logFilePath(taskFilePath.substr(0, end), taskNameOfFile(taskFilePath));
}

// ---- Reading ----

std::optional<std::string> TaskLines::text(std::size_t index) const
{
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

TaskReadResult parseTaskLines(const std::vector<std::string>& lines, const RegionalFormats& formats)
{
    TaskReadResult result;
    const TaskLines taskLines(lines);
    LineReader in(taskLines, formats, result);
    readSections(in, result);
    return result;
}

// ---- Writing ----

std::vector<std::string> taskFileLines(const TaskDefinition& d, const TaskWriteOptions& options,
                                       TDateTime now, const RegionalFormats& formats)
{
    const bool wizard = options.editor == TaskEditor::Wizard;
    std::vector<std::string> lines;
    lines.push_back(std::string{d.typeCode, d.modeCode, ' '} + dateTimeText(now, formats));
    lines.push_back(d.source);
    lines.push_back(d.target);
    lines.push_back(flagText(d.includeSubfolders));
    lines.push_back(flagText(d.manual));
    lines.insert(lines.end(), {"0", "0", "0"});

    if (!d.manual) {
        lines.push_back("7");
        lines.push_back(std::to_string(d.scheduleKind));
        lines.push_back(timeText(d.timeOfDay, formats));
        lines.push_back(d.intervalText);
        lines.push_back(std::to_string(d.dayChoice));
        lines.push_back(std::to_string(d.exceptMask));
        lines.push_back(flagText(!wizard && d.workWhenShutDown));
    }

    if (options.writeUsbSection) {
        lines[TaskLine::Target] = usbFormOfTarget(d.target);
        lines[TaskLine::UsbPointer] = std::to_string(lines.size());
        lines.push_back("3");
        lines.push_back(d.usbIdentity);
        lines.push_back(flagText(!wizard && d.autoWorkOnPlug));
        lines.push_back(flagText(!wizard && d.remindWhenMissing));
    }

    if (d.filterEnabled) {
        lines[TaskLine::FilterPointer] = std::to_string(lines.size());
        const std::vector<std::string>* const lists[4] = {&d.folderInclusion, &d.folderExclusion,
                                                          &d.extensionInclusion, &d.extensionExclusion};
        for (const auto* list : lists) lines.push_back(std::to_string(list->size()));
        for (const auto* list : lists) lines.insert(lines.end(), list->begin(), list->end());
    }

    if (d.modeCode != TaskCodes::Sync) {
        lines[TaskLine::BackupNamePointer] = std::to_string(lines.size());
        lines.push_back(std::to_string(d.namePattern));
        lines.push_back(d.password);
    }
    return lines;
}

// ---- TaskFile ----

TaskFile::TaskFile(IFileSystem& fs, const IClock& clock, RegionalFormats formats)
    : m_fs(fs), m_clock(clock), m_formats(std::move(formats))
{
}

TaskReadResult TaskFile::read(const std::string& taskFilePath) const
{
    std::vector<std::string> lines;
    if (!readLineFile(m_fs, taskFilePath, lines)) {
        TaskReadResult result;
        const bool missing = !m_fs.fileExists(taskFilePath) && !m_fs.directoryExists(taskFilePath);
        result.status = missing ? TaskReadStatus::Missing : TaskReadStatus::Unreadable;
        return result;
    }
    return parseTaskLines(lines, m_formats);
}

TaskSaveStatus TaskFile::save(const std::string& taskFilePath, const std::string& logFilePath,
                              const TaskDefinition& definition, const TaskWriteOptions& options)
{
    const TDateTime now = m_clock.now();
    const std::vector<std::string> lines = taskFileLines(definition, options, now, m_formats);
    // A value that is not one line would shift every line after it: refuse rather than store
    // a file that reads back as another task.
    for (const auto& line : lines) {
        if (isNotOneLine(line)) return TaskSaveStatus::BadValue;
    }
    if (!writeLineFile(m_fs, taskFilePath, lines, /*ownerOnly=*/true)) return TaskSaveStatus::TaskFileFailed;

    if (options.editor == TaskEditor::PropertyDialog) {
        if (m_fs.fileExists(logFilePath)) return TaskSaveStatus::Saved;
        return TaskLogHeader::write(m_fs, logFilePath, now, now, m_formats) ? TaskSaveStatus::Saved
                                                                            : TaskSaveStatus::LogFileFailed;
    }
    const std::optional<TDateTime> automatic =
        TaskLogHeader::wizardAutomaticTime(now, definition.intervalText);
    if (!automatic || !TaskLogHeader::write(m_fs, logFilePath, now, *automatic, m_formats))
        return TaskSaveStatus::LogFileFailed;
    return TaskSaveStatus::Saved;
}

}  // namespace vantle
