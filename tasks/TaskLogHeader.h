#pragma once

#include "formats/LogFormat.h"
#include "platform/DateTime.h"

#include <optional>
#include <string>
#include <vector>

namespace vantle {

class IFileSystem;

/// The five header lines with which the task editors create a task's log file.
struct TaskLogHeader {

    /// The log file's own path; "build time : " and "Last operate time : " with `now`;
    /// "Last automatic operate time : " with `automaticTime`; the run counter "0".
    static std::vector<std::string> lines(const std::string& logFilePath, TDateTime now,
                                          TDateTime automaticTime, const RegionalFormats& formats);

    /// The wizard's automatic time: `now` minus the whole number of days in `intervalText`;
    /// nullopt when the text is not a whole number or the moment would leave the calendar
    /// (years 1 to 9999).
    static std::optional<TDateTime> wizardAutomaticTime(TDateTime now, const std::string& intervalText);

    /// Writes a new log file with the header lines (CR LF after every line), replacing any file.
    static bool write(IFileSystem& fs, const std::string& logFilePath, TDateTime now, TDateTime automaticTime,
                      const RegionalFormats& formats);
};

}  // namespace vantle
