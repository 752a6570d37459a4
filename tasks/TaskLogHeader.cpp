/*
 * Builds and writes the five-line header of a task's log. The lines are the log's own path, the
 * build, last-operate and last-automatic times, and a closing "0". wizardAutomaticTime derives the
 * automatic time from an interval text and refuses moments outside the calendar that a date-time
 * text can show.
 */
#include "tasks/TaskLogHeader.h"

#include "platform/LineFile.h"
#include "platform/Values.h"

namespace vantle {

namespace {

// 1 January of the year 1 and 1 January of the year 10000, in days since 30 December 1899:
// the calendar a date-time text can show.
constexpr TDateTime FirstDay = -693593.0;
constexpr TDateTime PastLastDay = 2958466.0;

}  // namespace

std::vector<std::string> TaskLogHeader::lines(const std::string& logFilePath, TDateTime now,
                                              TDateTime automaticTime, const RegionalFormats& formats)
{
    return {
        logFilePath,
        std::string(LogHeader::BuildTimePrefix) + dateTimeText(now, formats),
        std::string(LogHeader::LastOperatePrefix) + dateTimeText(now, formats),
        std::string(LogHeader::LastAutomaticPrefix) + dateTimeText(automaticTime, formats),
        "0",
    };
}

std::optional<TDateTime> TaskLogHeader::wizardAutomaticTime(TDateTime now, const std::string& intervalText)
{
    // The interval must parse as a whole number; a negative one moves the time forward.
    const std::optional<int> days = parseInt(intervalText);
    if (!days) return std::nullopt;
    const TDateTime moment = now - *days;
    // The result must lie in [FirstDay, PastLastDay). For example, now 45000 with "7" gives 44993,
    // which is kept, while "800000" gives -755000, which is refused.
    if (moment < FirstDay || moment >= PastLastDay) return std::nullopt;
    return moment;
}

bool TaskLogHeader::write(IFileSystem& fs, const std::string& logFilePath, TDateTime now,
                          TDateTime automaticTime, const RegionalFormats& formats)
{
    return writeLineFile(fs, logFilePath, lines(logFilePath, now, automaticTime, formats));
}

}  // namespace vantle
