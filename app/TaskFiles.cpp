/*
 * Keeps the program folder's task files in step: it lists task names from the `.tsk` entries of
 * the Task folder, creates the Task and Log folders, and deletes a task's task file and log file.
 * Deleting reads the task file before removing it, because the USB identity that goes into
 * delete.lst is found only in that file.
 */
#include "app/TaskFiles.h"

#include "platform/FileSystem.h"
#include "platform/LineFile.h"
#include "platform/Values.h"

namespace vantle {

namespace {
const std::string kTaskExtension = ".tsk";
}

std::vector<std::string> listTaskNames(const IFileSystem& fs, const std::string& programFolder)
{
    std::vector<std::string> names;
    std::vector<SearchRec> entries;
    // The folder is joined without a separator, so programFolder must already end with one. A
    // failed search returns the same empty list as a folder with no tasks.
    if (!fs.findFiles(programFolder + "Task\\*" + kTaskExtension, entries))
        return names;
    for (const auto& entry : entries) {
        if (entry.attr & faDirectory)
            continue;
        // The search matches the mask; the check keeps a stray name from losing real characters.
        if (entry.name.size() < kTaskExtension.size()
            || entry.name.compare(entry.name.size() - kTaskExtension.size(), kTaskExtension.size(),
                                  kTaskExtension)
                   != 0)
            continue;
        // Drops the four characters of ".tsk": "a.tsk" (5 characters) keeps 1 and gives "a".
        names.push_back(entry.name.substr(0, entry.name.size() - kTaskExtension.size()));
    }
    return names;
}

void createProgramFolders(IFileSystem& fs, const std::string& programFolder)
{
    for (const char* folder : {"Task", "Log"}) {
        const std::string path = programFolder + folder;
        if (!fs.directoryExists(path))
            fs.createDirectory(path);
    }
}

void deleteTask(IFileSystem& fs, const std::string& programFolder, const std::string& taskName)
{
    const std::string taskFile = taskFilePath(programFolder, taskName);

    // A USB task leaves its identity in delete.lst, when that list exists.
    std::vector<std::string> lines;
    // An unreadable task file only skips the delete.lst step; both files are still deleted below.
    if (readLineFile(fs, taskFile, lines)) {
        const std::optional<std::string> identity = TaskLines(std::move(lines)).usbIdentity();
        // A task with no identity, or with LocalTaskIdentity, adds nothing to the list.
        if (identity && *identity != LocalTaskIdentity) {
            const std::string listPath = programFolder + "delete.lst";
            std::vector<std::string> list;
            // delete.lst is only ever appended to, never created; a failed read leaves it
            // untouched.
            if (fs.fileExists(listPath) && readLineFile(fs, listPath, list)) {
                list.push_back(*identity);
                writeLineFile(fs, listPath, list);
            }
        }
    }

    fs.deleteFile(taskFile);
    fs.deleteFile(logFilePath(programFolder, taskName));
}

}  // namespace vantle
