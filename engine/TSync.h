#pragma once

#include "engine/Selection.h"
#include "platform/DateTime.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantle {

class IMessageBox;
class IZipProgress;
class ZipWriter;

/// What a task does when it runs.
enum class SyncMode { Sync, Backup, ZipBackup };

/// Something a run could not do; its log records each one.
struct RunProblem {
    enum class Kind {
        Folder,   ///< a folder could not be made: `path`
        Copy,     ///< `path` could not be copied or packed to `to` (a folder: what it holds)
        Archive,  ///< the archive `path` could not be written
        Log,      ///< the run's record could not be written to the log `path`
    };
    Kind kind = Kind::Copy;
    std::string path;
    std::string to;
};

/// The folders that the walks of a run leave out because one of its roots lies inside the other,
/// so that a run never copies or packs its own results.
struct NestedRoots {
    /// The root of a walk and the folder that its walks leave out, with everything below it.
    std::vector<std::pair<std::string, std::string>> leftOut;
    /// The folder that the log entry names, and the entry (with its LF); empty when the roots
    /// lie apart.
    std::string folder;
    std::string entry;
};

/// What a run of `mode` from `source` to the run target `target` leaves out. Backup and Zip
/// Backup compare the target folder as stored (`storedTarget`, its "USB" taken as the drive
/// of `target`), so that earlier dated folders and archives stay out as well.
NestedRoots nestedRoots(const IFileSystem& fs, SyncMode mode, const std::string& source, const std::string& target,
                        const std::string& storedTarget);

/// The services and settings an engine works with, handed in by whoever creates it.
struct EngineContext {
    IFileSystem& fs;
    const IClock& clock;
    RegionalFormats formats;
    /// The program folder in Windows form, with its trailing backslash; the log lies below it.
    std::string programFolder;
    /// Seed of the random bytes of the archive's encryption headers; none: a fresh random seed.
    std::optional<std::uint32_t> zipSeed = std::nullopt;
};

/// The silent engine: runs one task in Sync, Backup or Zip Backup mode and records the run's
/// entries for the task's log. One object serves exactly one run: create, `LoadTask`,
/// `PrepareFolders`, `RunTask`, discard.
///
/// The engine of the run window is this same algorithm: it derives from TSync and overrides the
/// protected hooks where its texts, its folder rules and its output differ. Problems inside a run
/// become log entries and counters, never exceptions.
class TSync {
public:
    /// A silent engine; `messages` shows the result box of a Backup run.
    TSync(EngineContext context, IMessageBox& messages);
    virtual ~TSync();
    TSync(const TSync&) = delete;
    TSync& operator=(const TSync&) = delete;

    /// Reads the task file: mode, log path, filters, naming block, zip password; makes the
    /// provisional folders of the task (without entries) and turns the log on. False when the
    /// file cannot be read or a value does not convert; what was read so far stays set.
    bool LoadTask(const std::string& taskFile);

    /// Sets the roots of the run and, with `create`, makes a missing source folder and a missing
    /// target folder (one level each; never a "USB" target or a Zip Backup target).
    void PrepareFolders(const std::string& source, const std::string& target, bool create);

    /// Performs the run by mode, then writes the run's record to the log.
    void RunTask();

    /// The target root of a run of the task with these file lines: the stored target with a
    /// backslash, the dated name for Backup and Zip Backup tasks (from the clock, read now), and
    /// `driveLetter` in place of a leading "USB".
    std::string RunTarget(const std::vector<std::string>& taskLines, const std::string& taskName,
                          std::optional<char> driveLetter) const;

    /// The source and target folders of a run of the loaded task, as the run steps work them out:
    /// the task file `taskFile` is read again (a task may have changed since it was loaded) and
    /// each value that can no longer be read is "0"; the target is RunTarget's.
    struct RunFolders {
        std::string source;
        std::string target;
    };
    RunFolders RunFoldersOf(const std::string& taskFile, std::optional<char> driveLetter) const;

    /// The dated folder or archive name of a Backup or Zip Backup run; a format index other than
    /// 0 to 3 gives the name of format 0.
    static std::string DatedName(const std::string& taskName, int format, TDateTime when);
    /// The moment (to the minute) that a dated name of `taskName` in `format` stands for; nothing
    /// when `name` is no such name.
    static std::optional<TDateTime> DatedNameTime(const std::string& taskName, int format, const std::string& name);

    /// The copy pass: copies every file of `files` (below `fromRoot`) to the same place below
    /// `toRoot` unless a file there is as new or newer.
    void CopyNewer(const std::string& fromRoot, const std::string& toRoot, const std::vector<std::string>& files);
    void CopyNewer(const std::string& fromRoot, const std::string& toRoot, const PathList& files);

    /// Last-write time of `first` against `second`: 1 later, 0 equal, -1 earlier; 5 when a file
    /// cannot be opened (or is missing), 4 when its time cannot be read.
    int CompareWriteTimes(const std::string& first, const std::string& second) const;

    /// Appends the run's entries to the log file when the log is on; failures are silent.
    void FlushLog();

    /// The steps of the file selection, walking with the loaded task's include-subfolders
    /// setting (see FileSelection).
    void ListFolders(const std::string& root, const std::vector<std::string>& inclusion,
                     std::vector<std::string>& out) const;
    void ListFiles(const std::string& root, const std::vector<std::string>& inclusion,
                   std::vector<std::string>& out) const;
    static void ExcludeByExtension(const std::vector<std::string>& in, const std::vector<std::string>& exclusion,
                                   std::vector<std::string>& out);
    static void ExcludeByPrefix(const std::vector<std::string>& in, const std::vector<std::string>& exclusion,
                                std::vector<std::string>& out);

    SyncMode mode() const { return m_mode; }
    const std::string& logPath() const { return m_logPath; }
    bool logOn() const { return m_logOn; }
    const std::string& sourceRoot() const { return m_sourceRoot; }
    const std::string& targetRoot() const { return m_targetRoot; }
    bool includeSubfolders() const { return m_filters.includeSubfolders; }
    const SelectionFilters& filters() const { return m_filters; }
    const std::string& zipPassword() const { return m_zipPassword; }
    /// The task's target folder as stored (line 2): for a USB task with "USB" for its drive.
    const std::string& storedTarget() const { return m_storedTarget; }
    /// The task's target folder on the task's device: `driveLetter` in place of a leading "USB".
    std::string targetFolderOn(std::optional<char> driveLetter) const;
    /// The backup name pattern of a Backup or Zip Backup task (see DatedName).
    int namePattern() const { return m_namePattern; }
    const std::vector<std::string>& entries() const { return m_entries; }
    int copied() const { return m_copied; }
    int failed() const { return m_failed; }
    /// Whether the run did all it set out to do: every folder made, every copy made, the
    /// archive saved and the log written.
    bool complete() const { return m_failed == 0 && m_problems == 0; }
    /// What the run could not do, in the order it happened.
    const std::vector<RunProblem>& problems() const { return m_problemList; }

protected:
    /// For engines that report a Backup result themselves (no message box).
    explicit TSync(EngineContext context);

    /// Adds a run entry once the log is on.
    void addEntry(std::string entry);
    IFileSystem& fileSystem() const { return m_context.fs; }

    // Texts of the entries that differ between the engines.
    virtual std::string failureEntry(const std::string& path) const;
    virtual std::string openingEntry(const std::string& dateTime) const;
    virtual std::string copyEntry(const std::string& from, const std::string& to, bool ok) const;

    /// Whether `PrepareFolders` goes on to the target after it made the missing source folder.
    virtual bool preparesTargetAfterNewSource() const { return false; }

    /// One root of the run lies inside the other, so `folder` is left out of a walk of the run;
    /// `entry` is the log entry that says so, already added.
    virtual void folderLeftOut(const std::string& folder, const std::string& entry);

    /// Sync mode: a missing folder was (or could not be) made on the other side.
    virtual void syncFolderAttempted(const std::string& folder, bool made);

    /// Backup mode: whether the source folders are made in the dated folder.
    virtual bool backupMakesFolders() const { return true; }
    /// Backup mode: a folder is about to be made.
    virtual void backupFolderStarting(const std::string& folder);
    /// Backup mode: the outcome of making a folder.
    virtual void backupFolderAttempted(const std::string& folder, bool made);
    /// Backup mode, at the end: the counters, after the log is written.
    virtual void reportBackupResult();

    /// A copy pass of `count` files begins.
    virtual void copyPassStarting(std::size_t count);
    /// One copy attempt ended; `entry` is its log entry, `replaced` says whether an older
    /// existing file was the destination.
    virtual void copyAttempted(const std::string& from, const std::string& to, const std::string& entry, bool ok,
                               bool replaced);

    // Zip Backup mode, in the order of the run.
    virtual void zipStarting();
    virtual void zipPacking();
    virtual void zipFolderAdded(const std::string& folder);
    virtual void zipFileAdded(const std::string& file);
    virtual void zipSaved(const std::string& archive);
    virtual void zipFailed();
    virtual void zipFinished();
    /// Progress observer handed to the archive writer; none by default.
    virtual IZipProgress* zipProgress() { return nullptr; }
    /// Saves the archive that `writer` was set up and fed for; true when it was saved.
    /// `keptEntries` of the writer's entries are those of an archive of this name that was
    /// already there (the second run of a minute); the rest are new.
    virtual bool saveArchive(ZipWriter& writer, std::size_t keptEntries);
    /// Releases the writer, saving again if anything changed since.
    virtual void closeArchive(ZipWriter& writer);

private:
    void runSync();
    void runBackup();
    void runZipBackup();
    bool packArchive(const SideSelection& source);
    template <typename Paths>
    void copyNewer(const std::string& fromRoot, const std::string& toRoot, const Paths& files);
    /// Counts and logs a file or folder that the run could not copy from `from` to `to` as a
    /// failed copy.
    void copyFailed(const std::string& from, const std::string& to);
    /// Notes something the run could not do (the counters are kept by the callers).
    void noteProblem(RunProblem::Kind kind, const std::string& path, const std::string& to = {});
    /// Logs as failed every folder below `fromRoot` that the walk of `side` could not search,
    /// with its place below `toRoot`: what it holds was not copied.
    void unreadableFoldersFailed(const SideSelection& side, const std::string& fromRoot, const std::string& toRoot);
    /// Where one root of the run lies inside the other, leaves the inner one out of the outer
    /// one's walks and logs it.
    void leaveOutNestedRoots();
    /// The walks of the run, with the folders they leave out.
    FileSelection selection() const;
    SideSelection selectSide(const std::string& root, WalkIndex* index) const;
    /// Makes the folder `path` that mirrors `model`; it gets `model`'s permission bits at the
    /// end of the run.
    bool createFolder(const std::string& path, const std::string& model);
    /// Gives the folders the run made their models' permission bits, deepest first.
    void keepFolderPermissions();
    bool folderExists(const std::string& path) const;
    /// Whether the walks' times alone show that `from` is not to be copied over the existing
    /// file `to` (CompareWriteTimes would not give 1).
    bool walkRulesOutCopy(const std::string& from, const std::string& to) const;

    EngineContext m_context;
    IMessageBox* m_messages = nullptr;

    SyncMode m_mode = SyncMode::Sync;
    std::string m_logPath;
    bool m_logOn = false;
    std::string m_sourceRoot;
    std::string m_targetRoot;
    /// The task's target folder as stored (line 2); a Backup or Zip Backup run adds its dated
    /// name to it.
    std::string m_storedTarget;
    int m_namePattern = 0;
    /// Folders the run made, each with the folder it mirrors, in the order they were made.
    std::vector<std::pair<std::string, std::string>> m_madeFolders;
    /// Folders that the walks of this run leave out: the root of the walk and the folder.
    std::vector<std::pair<std::string, std::string>> m_leftOut;
    SelectionFilters m_filters;
    std::string m_zipPassword;
    std::vector<std::string> m_entries;
    int m_copied = 0;
    int m_failed = 0;
    int m_problems = 0;  ///< failures other than copies: folders, the archive, the log
    std::vector<RunProblem> m_problemList;
    /// What the walks of the current Sync or Backup run saw; none outside such a run.
    WalkIndex* m_index = nullptr;
};

/// Equality of two last-write times on file systems that store them in steps of `stepNs`
/// nanoseconds (the coarser of the two; 0 when both are exact): 1 when `first` is later, 0 when
/// they differ by less than the step, -1 when `first` is earlier.
int compareFileTimes(FileTime first, FileTime second, std::int64_t stepNs);

}  // namespace vantle
