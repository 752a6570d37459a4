/*
 * Extends the silent engine through its hooks. Each override first calls TSync's version, so the
 * run and its log entries stay the same, and then reports to the IRunProgress. Packing progress
 * reaches the report through ZipRelay, which the engine gets from zipProgress.
 */
#include "app/runner/ReportingSync.h"

#include "app/runner/RunProgress.h"
#include "engine/ZipProgress.h"
#include "platform/FileSystem.h"

namespace vantle {

class ReportingSync::ZipRelay final : public IZipProgress {
public:
    explicit ZipRelay(IRunProgress& progress) : m_progress(progress) {}
    // Per-entry progress is dropped; only the totals over the whole archive are passed on.
    void entryProgress(std::uint64_t, std::uint64_t) override {}
    void archiveProgress(std::uint64_t done, std::uint64_t total) override
    {
        m_progress.archiveProgress(done, total);
    }
    // A silent run lets no events through while it packs, as without a report.
    void processEvents() override {}

private:
    IRunProgress& m_progress;
};

ReportingSync::ReportingSync(EngineContext context, IMessageBox& messages, IRunProgress& progress)
    : TSync(std::move(context), messages),
      m_progress(progress),
      m_zipRelay(std::make_unique<ZipRelay>(progress))
{
}

ReportingSync::~ReportingSync() = default;

void ReportingSync::folderLeftOut(const std::string& folder, const std::string& entry)
{
    TSync::folderLeftOut(folder, entry);
    // Keeps only the text before the first line feed: "Left out X\n" becomes "Left out X". Without
    // a line feed, the whole entry is passed.
    m_progress.folderLeftOut(entry.substr(0, entry.find('\n')));
}

void ReportingSync::copyPassStarting(std::size_t count)
{
    TSync::copyPassStarting(count);
    m_progress.copyPassStarting(count);
}

void ReportingSync::copyAttempted(const std::string& from, const std::string& to, const std::string& entry,
                                  bool ok, bool replaced)
{
    TSync::copyAttempted(from, to, entry, ok, replaced);
    FileStat stat;
    // The size is read only after a successful copy. A failed copy, or a stat that fails, reports
    // 0 bytes.
    const bool sized = ok && fileSystem().stat(to, stat);
    m_progress.fileCopied(sized ? stat.size : 0, ok);
}

// The relay is owned by this engine and lives as long as it does.
IZipProgress* ReportingSync::zipProgress() { return m_zipRelay.get(); }

}  // namespace vantle
