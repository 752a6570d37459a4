#pragma once

// Runs of the silent engine on real folders as the runner drives them, for tests that look at
// what runs did to the files rather than at their entries.

#include "engine/TSync.h"
#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/SparseFile.h"
#include "tests/support/TaskFileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vantle::test {

/// Writes an unfiltered manual task of `mode` ('0' Sync, '1' Backup, '2' Zip Backup) from
/// `source` to `target` (Windows paths) with every subfolder, the first naming pattern and no
/// password.
inline void writePlainTask(IFileSystem& fs, const std::string& taskFile, char mode, const std::string& source,
                           const std::string& target)
{
    TaskFileText task;
    task.mode = mode;
    task.source = source;
    task.target = target;
    ASSERT_TRUE(writeLineFile(fs, taskFile, task.lines())) << taskFile;
}

/// What one run did.
struct RunOutcome {
    int copied = 0;
    int failed = 0;
    std::string target;  ///< the run's target root (the dated folder or archive of a Backup)
};

/// Runs the task file `taskFile` once with the silent engine: load, target, prepare, run. The
/// result box of a Backup is answered.
inline RunOutcome runSilently(IFileSystem& fs, const IClock& clock, const std::string& programFolder,
                              const std::string& taskFile)
{
    ScriptedMessageBox boxes{MsgAnswer::Ok};
    TSync engine(EngineContext{fs, clock, RegionalFormats(), programFolder, 1234u}, boxes);
    RunOutcome outcome;
    std::vector<std::string> lines;
    if (!engine.LoadTask(taskFile) || !readLineFile(fs, taskFile, lines)) {
        ADD_FAILURE() << "cannot load " << taskFile;
        return outcome;
    }
    const std::string file = taskFile.substr(taskFile.rfind('\\') + 1);
    outcome.target = engine.RunTarget(lines, file.substr(0, file.size() - 4), std::nullopt);
    engine.PrepareFolders(lines[1], outcome.target, true);
    engine.RunTask();
    outcome.copied = engine.copied();
    outcome.failed = engine.failed();
    return outcome;
}

/// The files below a host folder, as paths relative to it.
inline std::set<std::string> filesBelow(const std::string& folder)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return files;
}

/// Expects the host folder `copy` to hold exactly the files of `original`, byte for byte.
inline void expectSameFiles(const std::string& original, const std::string& copy)
{
    const std::set<std::string> files = filesBelow(original);
    EXPECT_EQ(filesBelow(copy), files);
    for (const std::string& file : files)
        EXPECT_TRUE(sameHostBytes(original + "/" + file, copy + "/" + file)) << file;
}

}  // namespace vantle::test
