/*
 * Finds out what a silent run of a task would do. The real engine runs over a preview file system
 * that records actions instead of writing, and its findings are then copied into a RunPreview.
 */
#include "app/runner/DryRun.h"

#include "app/runner/Runner.h"
#include "engine/PreviewSync.h"

namespace vantle {

RunPreview previewRun(const IFileSystem& fs, const IClock& clock, const RegionalFormats& formats,
                      const std::string& programFolder, const std::string& taskRef, std::optional<char> drive)
{
    PreviewFileSystem preview(fs);
    PreviewSync engine(preview, clock, formats, programFolder);
    RunPreview result;
    // The reference resolves as Runner does. A plain name "Docs" with program folder "C:\V\"
    // becomes "C:\V\Task\Docs.tsk"; a reference containing a backslash is kept as it is.
    result.loaded = prepareRun(engine, Runner::resolveTaskRef(programFolder, taskRef), drive);
    if (!result.loaded) return result;
    engine.RunTask();
    result.mode = engine.mode();
    result.source = engine.sourceRoot();
    result.target = engine.targetRoot();
    result.actions = preview.actions();
    // Built from the target: a target of "E:\Bak\Docs" gives "E:\Bak\Docs.zip".
    if (result.mode == SyncMode::ZipBackup) result.archive = result.target + ".zip";
    result.keptEntries = engine.keptEntries();
    result.archiveFails = engine.archiveFails();
    result.entries = engine.entries();
    return result;
}

}  // namespace vantle
