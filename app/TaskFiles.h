#pragma once

#include "tasks/TaskFile.h"

#include <string>
#include <vector>

namespace vantle {

class IFileSystem;

/// The task names of the program folder: every entry of `Task` that matches "*.tsk", whatever
/// its attributes, in the order the directory search returns them; folders are skipped. The
/// name is the file name without its ".tsk" (my.data.tsk gives my.data).
std::vector<std::string> listTaskNames(const IFileSystem& fs, const std::string& programFolder);

/// Creates the `Task` and `Log` folders where they are missing. Failures are not reported:
/// the reads and writes that need a folder fail later in their own places.
void createProgramFolders(IFileSystem& fs, const std::string& programFolder);

/// Deletes a task: appends the USB identity of a USB task to an existing `delete.lst`
/// (ignoring any failure), then deletes the task file and the log file (a file that cannot be
/// deleted is left alone).
void deleteTask(IFileSystem& fs, const std::string& programFolder, const std::string& taskName);

}  // namespace vantle
