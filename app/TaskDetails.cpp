#include "app/TaskDetails.h"

#include "app/TaskFiles.h"
#include "formats/LogFormat.h"
#include "formats/TaskFormat.h"
#include "platform/LineFile.h"
#include "platform/Values.h"

namespace vantle {

namespace {

/// The "Last run" row shows at most this many characters of the last run's date-time text.
constexpr std::size_t kLastRunLength = 30;

/// Adds a row for a code character of task line 0 (`line0` null: the file has no line 0).
/// Returns false when the rows end here: no line 0, or a character that is not a digit.
bool addCodeRow(std::vector<DetailRow>& rows, const char* caption, const std::string* line0,
                std::size_t position, const std::vector<std::string>& wordings)
{
    rows.push_back({caption, std::nullopt});
    if (!line0 || position >= line0->size())
        return false;
    const char code = (*line0)[position];
    if (code < '0' || code > '9')
        return false;
    const auto index = static_cast<std::size_t>(code - '0');
    if (index < wordings.size())
        rows.back().value = wordings[index];
    return true;
}

void addTaskRows(std::vector<DetailRow>& rows, const TaskLines& task)
{
    const auto line = [&task](std::size_t index) {
        return index < task.size() ? &task.lines()[index] : nullptr;
    };
    // Both code rows come from line 0: the type code is its first character, the mode its second.
    if (!addCodeRow(rows, "Task Type", line(TaskLine::Codes), 0, {"Local Task", "USB Task"}))
        return;
    if (!addCodeRow(rows, "Task Mode", line(TaskLine::Codes), 1,
                    {"Sync Task", "Backup Task", "Compress Backup Task"}))
        return;

    rows.push_back({"Source folder", std::nullopt});
    if (!line(TaskLine::Source))
        return;
    rows.back().value = *line(TaskLine::Source);

    rows.push_back({"Target folder", std::nullopt});
    if (!line(TaskLine::Target))
        return;
    rows.back().value = *line(TaskLine::Target);

    rows.push_back({"Schedule work", std::nullopt});
    const auto manual = task.flag(TaskLine::Manual);
    if (!manual)
        return;
    rows.back().value = *manual ? "Disabled" : "Enabled";
}

}  // namespace

std::vector<DetailRow> emptyDetailRows()
{
    std::vector<DetailRow> rows;
    for (const char* caption : {"Task Type", "Task Mode", "Source Folder", "Target Folder",
                                "Schedule Work", "Last Run"})
        rows.push_back({caption, std::nullopt});
    return rows;
}

std::vector<DetailRow> taskDetailRows(const IFileSystem& fs, const std::string& programFolder,
                                      const std::string& taskName)
{
    std::vector<DetailRow> rows;

    std::vector<std::string> task;
    if (readLineFile(fs, taskFilePath(programFolder, taskName), task))
        addTaskRows(rows, TaskLines(std::move(task)));

    std::vector<std::string> log;
    if (readLineFile(fs, logFilePath(programFolder, taskName), log) && log.size() > LogHeader::LastOperateLine) {
        const std::string& line = log[LogHeader::LastOperateLine];
        const std::string lastRun = line.size() > LogHeader::LastOperateTextStart
                                        ? line.substr(LogHeader::LastOperateTextStart, kLastRunLength)
                                        : std::string();
        rows.push_back({"Last run", lastRun});
    }
    return rows;
}

}  // namespace vantle
