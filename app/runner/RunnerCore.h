#pragma once

// The runner's inner parts, shared by the runner and its worker threads.

#include "app/runner/Runner.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>

namespace vantle {

/// One request as the user-interface thread performs it.
struct RunRequest {
    std::string taskFile;
    bool interactive = false;
    std::optional<char> drive;  ///< none: no drive known
};

/// What performing a request on the user-interface thread came to.
struct RunResult {
    RunOutcome outcome = RunOutcome::Performed;  ///< NotLoaded, Performed, Incomplete or RunFailed
    std::string error;
};

/// The user-interface side of the runner: lives on that thread and performs what the worker
/// threads hand over to it.
class RunDesk final : public QObject {
public:
    explicit RunDesk(const RunnerServices& services) : m_services(services) {}

    /// The run steps of one request: make the engine (or the run window), load the task,
    /// prepare the folders, run. No exception leaves it.
    RunResult perform(const RunRequest& request);
    /// The end of a request: its error box, then the observer.
    void finish(const std::string& taskFile, RunOutcome outcome, const std::string& error);

private:
    RunResult performSteps(const RunRequest& request);

    const RunnerServices& m_services;
};

/// State shared by the runner and its threads; it outlives the runner as long as a thread
/// holds it.
struct RunnerCore {
    explicit RunnerCore(RunnerServices services) : services(std::move(services)) {}

    /// The references in here are valid only while `open` is set.
    RunnerServices services;

    /// A worker holds the gate shared while it uses the services or posts to the desk; the
    /// runner's destructor takes it exclusively to close it. Nobody waits for the user-interface
    /// thread while holding it, so that destructor never waits long.
    std::shared_mutex gate;
    bool open = true;
    RunDesk* desk = nullptr;

    /// Task files with a request in progress in this process.
    std::mutex busyMutex;
    std::condition_variable busyChanged;
    std::set<std::string> busy;

    /// Queues `work` for the user-interface thread. False when the runner has gone; a queued
    /// work that the runner's end drops is destroyed without being called.
    bool post(std::function<void(RunDesk&)> work);
};

}  // namespace vantle
