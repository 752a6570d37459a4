/*
 * Proposes a free task name by probing for existing task files, and checks a typed name for
 * characters that a file name cannot hold.
 */
#include "tasks/NewTaskName.h"

#include "platform/FileSystem.h"
#include "tasks/TaskFile.h"

namespace vantle {

std::string proposedTaskName(const IFileSystem& fs, const std::string& programFolder)
{
    // Tries Task0, Task1 and so on; the loop returns only at a name with no task file.
    for (unsigned n = 0;; ++n) {
        const std::string name = "Task" + std::to_string(n);
        if (!fs.fileExists(taskFilePath(programFolder, name))) return name;
    }
}

std::string taskNameProblem(const std::string& name)
{
    if (name.find_first_of("\\/:*?<>|\"") != std::string::npos)
        return "Task name can't include such char:\n  / \\ : * ? < > | \"";
    if (name.empty()) return "There is no name can be used!";
    return {};
}

}  // namespace vantle
