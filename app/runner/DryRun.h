#pragma once

#include "engine/PreviewFileSystem.h"
#include "engine/TSync.h"
#include "platform/DateTime.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantle {

/// What a run of a task would do, found by running it without writing (previewRun).
struct RunPreview {
    /// False when the task file cannot be loaded: a run would do nothing.
    bool loaded = false;
    SyncMode mode = SyncMode::Sync;
    std::string source;
    std::string target;  ///< the run target: a Backup's dated folder, a Zip Backup's archive without ".zip"
    /// The folders it would make or leave out, the files it would copy or pack, in the order it
    /// would.
    std::vector<PreviewAction> actions;
    /// Zip Backup: the archive it would write; how many entries of an archive of that name
    /// it would keep; whether the archive cannot be written.
    std::string archive;
    std::size_t keptEntries = 0;
    bool archiveFails = false;
    /// The entries that the run would add to the task's log.
    std::vector<std::string> entries;
};

/// A dry run of a silent run of the task `taskRef` (a name or a task file's path) on `drive`: the
/// runner's steps and the silent engine's run, taken on `fs` through a PreviewFileSystem, so
/// that every decision is a real run's while nothing is written anywhere (no folder, copy,
/// archive, log record or header stamp) and no run lock is taken.
RunPreview previewRun(const IFileSystem& fs, const IClock& clock, const RegionalFormats& formats,
                      const std::string& programFolder, const std::string& taskRef, std::optional<char> drive);

}  // namespace vantle
