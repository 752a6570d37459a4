#include "engine/PreviewSync.h"

#include "engine/ZipRecords.h"
#include "engine/ZipWriter.h"

#include <utility>

namespace vantle {

PreviewSync::PreviewSync(PreviewFileSystem& fs, const IClock& clock, RegionalFormats formats,
                         std::string programFolder)
    : TSync(EngineContext{fs, clock, std::move(formats), std::move(programFolder)}), m_preview(fs)
{
}

void PreviewSync::folderLeftOut(const std::string& folder, const std::string& entry)
{
    TSync::folderLeftOut(folder, entry);
    m_preview.record(
        PreviewAction::of(PreviewAction::Kind::LeaveOut, entry.substr(0, entry.find('\n')), folder));
}

void PreviewSync::copyAttempted(const std::string& from, const std::string& to, const std::string& entry,
                                bool ok, bool replaced)
{
    TSync::copyAttempted(from, to, entry, ok, replaced);
    // A copy that the file system was asked for is noted there already. The run also logs as
    // failed copies the folders that its walks could not search.
    const std::optional<PreviewAction> last = m_preview.lastAction();
    if (last && last->kind == PreviewAction::Kind::Copy && last->from == from && last->to == to) return;
    PreviewAction unreadable = PreviewAction::of(PreviewAction::Kind::Unreadable, from, to);
    unreadable.failure = "the folder cannot be searched";
    m_preview.record(std::move(unreadable));
}

void PreviewSync::zipFileAdded(const std::string& file)
{
    TSync::zipFileAdded(file);
    m_handed.emplace(zip::entryName(file), file);
}

void PreviewSync::zipFailed()
{
    TSync::zipFailed();
    m_archiveFails = true;
}

bool PreviewSync::saveArchive(ZipWriter& writer, std::size_t keptEntries)
{
    m_keptEntries = keptEntries;
    const std::vector<std::string> names = writer.entryNames();
    const IFileSystem& fs = fileSystem();
    for (std::size_t i = keptEntries; i < names.size(); ++i) {
        PreviewAction action = PreviewAction::of(PreviewAction::Kind::Pack, {}, names[i]);
        if (const auto handed = m_handed.find(names[i]); handed != m_handed.end())
            action.from = handed->second;
        FileStat stat;
        // The writer leaves out a file that it cannot read when it saves.
        if (action.from.empty() || !fs.stat(action.from, stat) || !fs.openRead(action.from))
            action.failure = "the file cannot be read";
        else
            action.bytes = stat.size;
        m_preview.record(std::move(action));
    }
    return true;
}

void PreviewSync::closeArchive(ZipWriter& /*writer*/)
{
    // Nothing to save: the writer's set-up made nothing, and it drops what it holds.
}

}  // namespace vantle
