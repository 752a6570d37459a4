#pragma once

#include "engine/TSync.h"

#include <memory>
#include <string>

namespace vantle {

/// What the run window shows of a run: the operation line, the message list and, for Zip Backup
/// runs, the two progress meters. The engine calls it on the thread that performs the run.
class IRunView {
public:
    virtual ~IRunView() = default;
    /// Replaces the operation line (`Label1`).
    virtual void setOperation(const std::string& text) = 0;
    /// Adds one line to the message list (`Memo1`).
    virtual void addLine(const std::string& text) = 0;
    /// Shows the two progress meters and their captions (the Zip Backup layout).
    virtual void showZipMeters() = 0;
    /// Share of the current archive entry already processed, in percent (`AbMeter1`).
    virtual void itemProgress(int percent) = 0;
    /// Share of the whole archive already written, in percent (`AbMeter2`).
    virtual void archiveProgress(int percent) = 0;
    /// Lets the window handle pending events while the archive writer works.
    virtual void processEvents() = 0;
};

/// The engine of the run window: the algorithm of TSync with the window's texts and rules —
/// "Failed to build " entries, an "Operate time : " opening entry, copy entries with a blank
/// before their line feeds, folders made in Sync mode logged only when made, Backup folders made
/// only with include subfolders on, and every step shown through an IRunView instead of a
/// message box.
class TInteractiveEngine : public TSync {
public:
    TInteractiveEngine(EngineContext context, IRunView& view);
    ~TInteractiveEngine() override;

protected:
    std::string failureEntry(const std::string& path) const override;
    std::string openingEntry(const std::string& dateTime) const override;
    std::string copyEntry(const std::string& from, const std::string& to, bool ok) const override;
    bool preparesTargetAfterNewSource() const override { return true; }
    void folderLeftOut(const std::string& folder, const std::string& entry) override;
    void syncFolderAttempted(const std::string& folder, bool made) override;
    bool backupMakesFolders() const override { return includeSubfolders(); }
    void backupFolderStarting(const std::string& folder) override;
    void backupFolderAttempted(const std::string& folder, bool made) override;
    void reportBackupResult() override;
    void copyPassStarting(std::size_t count) override;
    void copyAttempted(const std::string& from, const std::string& to, const std::string& entry, bool ok,
                       bool replaced) override;
    void zipStarting() override;
    void zipPacking() override;
    void zipFolderAdded(const std::string& folder) override;
    void zipFileAdded(const std::string& file) override;
    void zipSaved(const std::string& archive) override;
    void zipFailed() override;
    void zipFinished() override;
    IZipProgress* zipProgress() override;

private:
    class ProgressRelay;

    IRunView& m_view;
    std::string m_operation;  ///< the operation line's text, as last set
    std::unique_ptr<ProgressRelay> m_progress;

    void setOperation(std::string text);
};

}  // namespace vantle
