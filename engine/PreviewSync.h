#pragma once

#include "engine/PreviewFileSystem.h"
#include "engine/TSync.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace vantle {

/// The silent engine of a dry run: the run of TSync, step for step, on a PreviewFileSystem, so
/// that every decision is the engine's own while nothing is written. It shows no result box,
/// and a Zip Backup lists the entries it would pack instead of packing them. The steps it would
/// take are the preview file system's actions; the log entries it would write are entries().
class PreviewSync final : public TSync {
public:
    PreviewSync(PreviewFileSystem& fs, const IClock& clock, RegionalFormats formats,
                std::string programFolder);

    /// Zip Backup: the entries of an archive of that name that is there already (a second run
    /// within a minute keeps them and adds the rest).
    std::size_t keptEntries() const { return m_keptEntries; }
    /// Zip Backup: the archive could not be written (its folder is missing, or a file of its
    /// name is not an archive).
    bool archiveFails() const { return m_archiveFails; }

protected:
    void folderLeftOut(const std::string& folder, const std::string& entry) override;
    void copyAttempted(const std::string& from, const std::string& to, const std::string& entry, bool ok,
                       bool replaced) override;
    void zipFileAdded(const std::string& file) override;
    void zipFailed() override;
    bool saveArchive(ZipWriter& writer, std::size_t keptEntries) override;
    void closeArchive(ZipWriter& writer) override;

private:
    PreviewFileSystem& m_preview;
    /// The files handed to the archive writer, by entry name (the first of a name is packed).
    std::map<std::string, std::string> m_handed;
    std::size_t m_keptEntries = 0;
    bool m_archiveFails = false;
};

}  // namespace vantle
