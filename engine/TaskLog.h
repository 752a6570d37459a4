#pragma once

#include "formats/LogFormat.h"
#include "platform/DateTime.h"

#include <string>
#include <vector>

namespace vantle {

class IFileSystem;

/// The outcome of a log header stamp: ok, or the message that the runner shows in its error box.
struct StampResult {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

/// The task's log file: the records that runs append and the header stamp after each run.
/// Every line is written followed by CR LF. A flush rewrites only what follows the settled
/// start of the file (the newest record, as a rule) and a stamp of a header that keeps its length
/// only the header, each in a way that a crash leaves the old file or the new one.
class TaskLog {
public:
    TaskLog(IFileSystem& fs, const IClock& clock, RegionalFormats formats);

    /// The log file of a task file: `programFolder` (with its trailing backslash), "Log\", and
    /// the task file's name with its extension replaced by ".log".
    static std::string logPathFor(const std::string& programFolder, const std::string& taskFile);

    /// Appends one run's record: the existing lines (older records thereby normalised to CR LF
    /// lines), every entry as one line (LFs inside an entry are written unchanged) and a
    /// separator line holding a single LF. A missing file is created with the entries alone,
    /// without header and separator. False when reading or writing failed; the record is then
    /// lost and the file stays as it was.
    bool FlushLog(const std::string& logPath, const std::vector<std::string>& entries);

    /// After a run: adds 1 to the run counter (line 4), sets "Last operate time : " (line 2)
    /// and, for a silent run, "Last automatic operate time : " (line 3) to now. Fails with a
    /// message when the file cannot be read or written, has fewer than five lines, or its
    /// counter is not a number. The lines after the header keep their bytes.
    StampResult StampLogHeader(const std::string& logPath, bool silent);

private:
    IFileSystem& m_fs;
    const IClock& m_clock;
    RegionalFormats m_formats;
};

}  // namespace vantle
