#pragma once

#include "engine/RunStarter.h"
#include "platform/DateTime.h"

#include <memory>
#include <set>
#include <string>

namespace vantle {

class IFileSystem;
class IMessageBox;
class TSync;
class IRunProgress;
class IRunWindowFactory;
struct RunnerCore;
class RunDesk;
class syncThread;

/// The steps of a run before the run itself, as the runner takes them: `LoadTask` with the task
/// file, then `PrepareFolders` with the run's folders on `drive` (RunFoldersOf), creating what
/// is missing. False when the task cannot be loaded: nothing else
/// was done.
bool prepareRun(TSync& engine, const std::string& taskFile, std::optional<char> drive);

/// How a run request ended.
enum class RunOutcome {
    /// The task file could not be loaded: nothing was run, stamped or shown.
    NotLoaded,
    /// The run took place, did all it set out to do, and the log header was stamped.
    Performed,
    /// The run took place and the log header was stamped, but some of its work failed: a copy,
    /// a folder, the archive or the log record.
    Incomplete,
    /// The run took place; the stamp failed and its error was shown.
    StampFailed,
    /// An error escaped the run; it was shown and nothing was stamped.
    RunFailed,
};

/// Told when a request has ended, on the user-interface thread (after its error box, if any).
/// The main window needs none; vantle-cli and tests wait for it.
class IRunObserver {
public:
    virtual ~IRunObserver() = default;
    virtual void runEnded(const std::string& taskFile, RunOutcome outcome, const std::string& error) = 0;
};

/// What the runner works with. Every reference must outlive the runner.
struct RunnerServices {
    IFileSystem& fs;
    const IClock& clock;
    RegionalFormats formats;
    /// The program folder in Windows form, with its trailing backslash.
    std::string programFolder;
    /// The standard error box of a failed request, and the result box of a silent Backup run
    /// where there is no `resultBox`.
    IMessageBox& messages;
    /// The run windows of interactive runs; without it an interactive request fails with an
    /// error box.
    IRunWindowFactory* runWindows = nullptr;
    /// Progress of silent runs, for a caller that shows it.
    IRunProgress* progress = nullptr;
    IRunObserver* observer = nullptr;
    /// Folder of the run locks; empty: the user's runtime folder.
    std::string lockFolder = {};
    /// The result box of a silent Backup run, which belongs to no window.
    IMessageBox* resultBox = nullptr;
};

/// The task runner: every run request, whoever makes it, becomes one worker thread
/// (`syncThread`) that hands the run over to the user-interface thread, waits until it is over
/// and then stamps the task's log header.
///
/// Make, call and destroy the runner on the user-interface thread (destroy it outside its runs).
/// The run itself is performed there whenever that thread processes events, also inside a run
/// window or a message box. Two requests for one task file (by name or by path) never run at the
/// same time, in this process or in another copy of the program (vantle-cli): the later one
/// waits on its worker thread.
///
/// Destroying the runner neither waits for nor stops the requests in progress: a request that
/// has not been performed yet is dropped, and its thread parks until the process ends. Threads
/// whose request has ended are collected.
class Runner final : public IRunStarter {
public:
    explicit Runner(RunnerServices services);
    ~Runner() override;
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    /// Starts one `syncThread` for the request and returns at once.
    void StartRun(const std::string& taskRef, bool interactive, std::optional<char> drive) override;

    /// The task file of a task reference: a reference holding a backslash is the task file's
    /// full path; otherwise it is a task name in the program folder's Task folder.
    static std::string resolveTaskRef(const std::string& programFolder, const std::string& taskRef);

private:
    std::shared_ptr<RunnerCore> m_core;
    std::unique_ptr<RunDesk> m_desk;
    /// Threads not deleted yet; used on the user-interface thread only.
    std::set<syncThread*> m_threads;
};

}  // namespace vantle
