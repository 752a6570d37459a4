#pragma once

#include "formats/TaskFormat.h"
#include "platform/DateTime.h"

#include <string>
#include <vector>

namespace vantle {

class IFileSystem;

// ---- Writing ----

/// Which editor writes: the two differ in a few lines and in the companion log file.
enum class TaskEditor {
    /// Line 14 and the USB flags come from the definition; the log file is created only when it
    /// is missing, with every time line at now.
    PropertyDialog,
    /// Line 14 and the USB flags are "0"; the log file is always written anew, its automatic
    /// time line now minus the days of the definition's interval text.
    Wizard,
};

struct TaskWriteOptions {
    TaskEditor editor = TaskEditor::PropertyDialog;
    /// Whether the USB section is appended (the property dialog: its bind box is enabled; the
    /// wizard: a USB task). The target goes into USB form with it.
    bool writeUsbSection = false;
    /// The property dialog writes its log anew even where one exists: a new task that takes
    /// the name of an old one replaces the old run history with its own.
    bool replaceLog = false;
};

/// The lines of the task file for `definition`, line 0 stamped with `now`.
std::vector<std::string> taskFileLines(const TaskDefinition& definition, const TaskWriteOptions& options,
                                       TDateTime now, const RegionalFormats& formats);

enum class TaskSaveStatus {
    Saved,
    /// A value holds a line break or a zero byte and cannot be stored as one line; nothing was
    /// written.
    BadValue,
    /// The wizard's interval text is not a whole number of days that the log's automatic time
    /// can be moved back by; nothing was written.
    BadInterval,
    TaskFileFailed,  ///< the task file could not be written; the log file was not touched
    /// The companion log file could not be written. The property dialog's task file stays
    /// written; the wizard's is removed again (a task without its log is never scheduled).
    LogFileFailed,
};

/// Reads and writes task files through the file system it is given.
class TaskFile {
public:
    TaskFile(IFileSystem& fs, const IClock& clock, RegionalFormats formats);

    /// Reads the task file at `taskFilePath`.
    TaskReadResult read(const std::string& taskFilePath) const;

    /// What save() would refuse before writing anything: BadValue or BadInterval; nullopt when
    /// it would go on to write. An editor asks before it changes anything else (such as making
    /// the target folder).
    std::optional<TaskSaveStatus> refusal(const TaskDefinition& definition,
                                          const TaskWriteOptions& options) const;

    /// Replaces the task file whole (readable by its owner only: it holds the password), then
    /// writes the companion log file as the editor in `options` does. Refuses, writing nothing,
    /// what refusal() names.
    TaskSaveStatus save(const std::string& taskFilePath, const std::string& logFilePath,
                        const TaskDefinition& definition, const TaskWriteOptions& options);

private:
    IFileSystem& m_fs;
    const IClock& m_clock;
    RegionalFormats m_formats;
};

}  // namespace vantle
