/*
 * Turns the steps of a TSync run into what the run window shows and the log entries it keeps. Each
 * hook builds its text, records it with addEntry where the log needs it, and passes it to the
 * IRunView. setOperation keeps the last operation line in m_operation, so later hooks can repeat
 * it in the message list. Archive progress reaches the meters through a ProgressRelay that the
 * engine owns and zipProgress hands out.
 */
#include "engine/TInteractiveEngine.h"

#include "engine/ZipProgress.h"

#include <utility>

namespace vantle {

namespace {

// Whole percent of done over total, rounded down, e.g. 1 of 3 gives 33. A zero total gives 100 and
// needs no division, and a done at or past total also gives 100, so a meter never passes full.
int percentOf(std::uint64_t done, std::uint64_t total)
{
    if (total == 0)
        return 100;
    if (done >= total)
        return 100;
    return static_cast<int>(done * 100 / total);
}

}  // namespace

/// Hands the archive writer's progress to the window's meters.
class TInteractiveEngine::ProgressRelay final : public IZipProgress {
public:
    explicit ProgressRelay(IRunView& view) : m_view(view) {}
    void entryProgress(std::uint64_t done, std::uint64_t total) override { m_view.itemProgress(percentOf(done, total)); }
    // Byte progress of the whole archive is dropped: the archive meter follows entriesWritten
    // instead.
    void archiveProgress(std::uint64_t, std::uint64_t) override {}
    /// The archive meter shows the share of the archive's entries already written.
    void entriesWritten(std::uint64_t done, std::uint64_t total) override
    {
        m_view.archiveProgress(percentOf(done, total));
    }
    void processEvents() override { m_view.processEvents(); }

private:
    IRunView& m_view;
};

TInteractiveEngine::TInteractiveEngine(EngineContext context, IRunView& view)
    : TSync(std::move(context)), m_view(view), m_progress(std::make_unique<ProgressRelay>(view))
{
}

TInteractiveEngine::~TInteractiveEngine() = default;

void TInteractiveEngine::setOperation(std::string text)
{
    m_operation = std::move(text);
    m_view.setOperation(m_operation);
}

std::string TInteractiveEngine::failureEntry(const std::string& path) const
{
    return "Failed to build " + path + "!\n";
}

std::string TInteractiveEngine::openingEntry(const std::string& dateTime) const
{
    return "Operate time : " + dateTime + "\n";
}

std::string TInteractiveEngine::copyEntry(const std::string& from, const std::string& to, bool ok) const
{
    return "copy from :" + from + " \ncopy to :" + to + " \n" + (ok ? "completed" : "failed") + "\n";
}

// Only the text up to the first line feed is shown; with no line feed, find gives npos and substr
// keeps the whole entry.
void TInteractiveEngine::folderLeftOut(const std::string& /*folder*/, const std::string& entry)
{
    m_view.addLine(entry.substr(0, entry.find('\n')));
}

// A folder that was not made leaves neither a log entry nor a line.
void TInteractiveEngine::syncFolderAttempted(const std::string& folder, bool made)
{
    if (!made)
        return;
    addEntry("Add directory :" + folder + "\n");
    setOperation("Creating " + folder);
    m_view.addLine(m_operation);
}

void TInteractiveEngine::backupFolderStarting(const std::string& folder)
{
    setOperation("Creating " + folder);
}

void TInteractiveEngine::backupFolderAttempted(const std::string& folder, bool made)
{
    // On failure the line repeats the operation line from backupFolderStarting, e.g. "Creating
    // D:\x" + "failed.". The entry is added whether the folder was made or not.
    m_view.addLine(made ? folder + "created." : m_operation + "failed.");
    addEntry("Add directory :" + folder + "\n");
}

void TInteractiveEngine::reportBackupResult()
{
    m_view.addLine(std::to_string(copied()) + " files copied succeed , " + std::to_string(failed()) +
                   " files copied failed !");
    m_view.addLine(" ");
}

void TInteractiveEngine::copyPassStarting(std::size_t count)
{
    m_view.addLine("There are " + std::to_string(count) + " files to check . ");
}

void TInteractiveEngine::copyAttempted(const std::string& from, const std::string& to, const std::string& entry,
                                       bool ok, bool replaced)
{
    // The entry becomes the operation line; only a successful copy that replaced a file repeats it
    // in the list.
    setOperation(entry);
    m_view.addLine("Copy from :" + from);
    m_view.addLine("Copy to :" + to);
    m_view.addLine(ok ? "completed!" : "failed!");
    m_view.addLine(" ");
    if (ok && replaced)
        m_view.addLine(m_operation);
}

void TInteractiveEngine::zipStarting()
{
    m_view.showZipMeters();
}

void TInteractiveEngine::zipPacking()
{
    setOperation("Compressing files... ");
}

void TInteractiveEngine::zipFolderAdded(const std::string& /*folder*/) {}

void TInteractiveEngine::zipFileAdded(const std::string& file)
{
    const std::string text = "Compress add file: " + file;
    addEntry(text);
    m_view.addLine(text);
}

void TInteractiveEngine::zipSaved(const std::string& archive)
{
    const std::string text = "Backup zip file: " + archive;
    addEntry(text);
    m_view.addLine(text);
}

void TInteractiveEngine::zipFailed()
{
    addEntry("Compress zip file error.");
    m_view.addLine("Compress zip file error.");
}

void TInteractiveEngine::zipFinished()
{
    setOperation("Finish compression.");
}

// The relay stays owned by the engine and lives as long as it does.
IZipProgress* TInteractiveEngine::zipProgress()
{
    return m_progress.get();
}

}  // namespace vantle
