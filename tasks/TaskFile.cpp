/*
 * Turns a task definition into the lines of a task file, stores it with its companion log, and
 * reads task files back through the shared parser. taskFileLines lays out a fixed head followed by
 * optional schedule, USB, filter and backup-name sections. Each optional section after the
 * schedule writes the index of its first line into a pointer line of the head. refusal() builds
 * those lines and checks the wizard's interval before anything is written. save() runs that check,
 * writes the task file, then writes or keeps the log as the chosen editor requires.
 */
#include "tasks/TaskFile.h"

#include "platform/FileSystem.h"
#include "platform/LineFile.h"
#include "platform/Values.h"
#include "tasks/TaskLogHeader.h"

#include <string_view>

namespace vantle {

namespace {

bool isNotOneLine(const std::string& value)
{
    // The view is given length 3 so the zero byte is part of the set; a plain C string would end
    // before it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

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
    // Three "0" lines. The sections below overwrite their TaskLine pointer entries, and a pointer
    // left untouched stays "0".
    lines.insert(lines.end(), {"0", "0", "0"});

    // Only automatic tasks carry the schedule section, which opens with the fixed line "7".
    if (!d.manual) {
        lines.push_back("7");
        lines.push_back(std::to_string(d.scheduleKind));
        lines.push_back(timeText(d.timeOfDay, formats));
        lines.push_back(d.intervalText);
        lines.push_back(std::to_string(d.dayChoice));
        lines.push_back(std::to_string(d.exceptMask));
        // The wizard always stores 0 here, whatever the definition holds.
        lines.push_back(flagText(!wizard && d.workWhenShutDown));
    }

    if (options.writeUsbSection) {
        lines[TaskLine::Target] = usbFormOfTarget(d.target);
        // lines.size() is the index the section's first line is about to take. For an automatic
        // task, the 8 head lines plus 7 schedule lines make this "15".
        lines[TaskLine::UsbPointer] = std::to_string(lines.size());
        lines.push_back("3");
        lines.push_back(d.usbIdentity);
        lines.push_back(flagText(!wizard && d.autoWorkOnPlug));
        lines.push_back(flagText(!wizard && d.remindWhenMissing));
    }

    if (d.filterEnabled) {
        lines[TaskLine::FilterPointer] = std::to_string(lines.size());
        // The four counts come first, then the entries of the four lists back to back in the same
        // order, so a reader splits the entries by the counts. For example, lists of sizes 2, 0,
        // 1, 0 give those four counts followed by three entries.
        const std::vector<std::string>* const lists[4] = {&d.folderInclusion, &d.folderExclusion,
                                                          &d.extensionInclusion, &d.extensionExclusion};
        for (const auto* list : lists) lines.push_back(std::to_string(list->size()));
        for (const auto* list : lists) lines.insert(lines.end(), list->begin(), list->end());
    }

    // Sync tasks have no backup-name section; every other mode stores its name pattern and
    // password.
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
        // Probes the path to tell a missing file from one that exists but cannot be read; a folder
        // at that path counts as unreadable.
        const bool missing = !m_fs.fileExists(taskFilePath) && !m_fs.directoryExists(taskFilePath);
        result.status = missing ? TaskReadStatus::Missing : TaskReadStatus::Unreadable;
        return result;
    }
    return parseTaskLines(lines, m_formats);
}

namespace {

/// Whether a value cannot be stored as one line.
bool holdsALineThatIsNotOne(const std::vector<std::string>& lines)
{
    for (const auto& line : lines) {
        if (isNotOneLine(line)) return true;
    }
    return false;
}

}  // namespace

std::optional<TaskSaveStatus> TaskFile::refusal(const TaskDefinition& definition,
                                                const TaskWriteOptions& options) const
{
    // These lines are built only so their values can be inspected; save() builds its own.
    const TDateTime now = m_clock.now();
    // A value that is not one line would shift every line after it: refuse rather than store
    // a file that reads back as another task.
    if (holdsALineThatIsNotOne(taskFileLines(definition, options, now, m_formats)))
        return TaskSaveStatus::BadValue;
    // The wizard's log needs its automatic time; finding that out after the task file was
    // written would leave a task without a log.
    if (options.editor == TaskEditor::Wizard &&
        !TaskLogHeader::wizardAutomaticTime(now, definition.intervalText))
        return TaskSaveStatus::BadInterval;
    return std::nullopt;
}

TaskSaveStatus TaskFile::save(const std::string& taskFilePath, const std::string& logFilePath,
                              const TaskDefinition& definition, const TaskWriteOptions& options)
{
    // Nothing is written when refusal names a status.
    if (const auto refused = refusal(definition, options)) return *refused;
    const TDateTime now = m_clock.now();
    const std::vector<std::string> lines = taskFileLines(definition, options, now, m_formats);
    // The file is written owner-only because it holds the password. On failure the log is left
    // untouched.
    if (!writeLineFile(m_fs, taskFilePath, lines, /*ownerOnly=*/true)) return TaskSaveStatus::TaskFileFailed;

    if (options.editor == TaskEditor::PropertyDialog) {
        // The property dialog keeps an existing log unless replaceLog is set; a new log takes now
        // for both of its times.
        if (!options.replaceLog && m_fs.fileExists(logFilePath)) return TaskSaveStatus::Saved;
        return TaskLogHeader::write(m_fs, logFilePath, now, now, m_formats) ? TaskSaveStatus::Saved
                                                                            : TaskSaveStatus::LogFileFailed;
    }
    // The wizard's automatic time is now moved back by the interval's whole days.
    const std::optional<TDateTime> automatic =
        TaskLogHeader::wizardAutomaticTime(now, definition.intervalText);
    if (!automatic || !TaskLogHeader::write(m_fs, logFilePath, now, *automatic, m_formats)) {
        // The wizard's task is whole only with its log.
        m_fs.deleteFile(taskFilePath);
        return TaskSaveStatus::LogFileFailed;
    }
    return TaskSaveStatus::Saved;
}

}  // namespace vantle
