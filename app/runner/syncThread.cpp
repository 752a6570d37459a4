#include "app/runner/syncThread.h"

#include "app/runner/RunnerCore.h"
#include "engine/TaskLog.h"
#include "formats/TaskFormat.h"
#include "platform/HostPlatform.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace vantle {

namespace {

/// The hand-over of one request: settled once, by the user-interface thread with the result of
/// the run, or with nothing when the runner went before performing it.
class HandOver {
public:
    void settle(std::optional<RunResult> result)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_settled) return;
            m_settled = true;
            m_result = std::move(result);
        }
        m_changed.notify_all();
    }
    std::optional<RunResult> wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_settled; });
        return m_result;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_settled = false;
    std::optional<RunResult> m_result;
};

/// Travels with the queued call: if the call is destroyed without being made, the hand-over is
/// settled with nothing, so the waiting thread does not wait for ever.
struct HandOverGuard {
    explicit HandOverGuard(std::shared_ptr<HandOver> made) : handOver(std::move(made)) {}
    ~HandOverGuard() { handOver->settle(std::nullopt); }
    HandOverGuard(const HandOverGuard&) = delete;
    HandOverGuard& operator=(const HandOverGuard&) = delete;

    std::shared_ptr<HandOver> handOver;
};

/// A task file's place among the runs in progress of this process: made, it waits until no
/// other request of the task file is in progress.
class BusyTask {
public:
    BusyTask(RunnerCore& core, std::string taskFile) : m_core(core), m_taskFile(std::move(taskFile))
    {
        std::unique_lock lock(m_core.busyMutex);
        m_core.busyChanged.wait(lock, [this] { return m_core.busy.count(m_taskFile) == 0; });
        m_core.busy.insert(m_taskFile);
    }
    ~BusyTask()
    {
        {
            std::lock_guard lock(m_core.busyMutex);
            m_core.busy.erase(m_taskFile);
        }
        m_core.busyChanged.notify_all();
    }
    BusyTask(const BusyTask&) = delete;
    BusyTask& operator=(const BusyTask&) = delete;

private:
    RunnerCore& m_core;
    std::string m_taskFile;
};

/// A thread whose runner has gone stays here until the process ends: it touches nothing, and no
/// thread ends (and no Qt thread bookkeeping runs) while the process is shutting down.
[[noreturn]] void parkUntilProcessEnds()
{
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    for (;;) never.wait(lock);
}

}  // namespace

syncThread::syncThread(std::shared_ptr<RunnerCore> core, std::string taskFile, bool interactive, std::optional<char> drive)
    : m_core(std::move(core)), m_taskFile(std::move(taskFile)), m_interactive(interactive), m_drive(drive)
{
}

syncThread::~syncThread() = default;

std::string syncThread::logPathOf(const std::string& taskFile) { return logFileBesideTaskFolder(taskFile); }

namespace {

/// The body of one request; sets `served` once the request has ended. False when the runner
/// went before that.
bool serveRequest(RunnerCore& core, const std::string& taskFile, const std::string& logFile, bool interactive,
                  std::optional<char> drive, std::atomic<bool>& served)
{
    // Runs of one task never overlap: first within this process, then between processes. The
    // wait happens here, on the worker thread, never on the user-interface thread.
    BusyTask busy(core, taskFile);
    TaskRunLock runLock(taskFile, core.services.lockFolder);
    // A lock file that cannot be made does not keep the run from happening.
    runLock.acquire();

    auto handOver = std::make_shared<HandOver>();
    const bool posted = core.post([guard = std::make_shared<HandOverGuard>(handOver),
                                   request = RunRequest{taskFile, interactive, drive}](RunDesk& desk) {
        guard->handOver->settle(desk.perform(request));
    });
    if (!posted) return false;
    const std::optional<RunResult> result = handOver->wait();
    if (!result) return false;

    RunOutcome outcome = result->outcome;
    std::string error = result->error;
    if (outcome == RunOutcome::Performed || outcome == RunOutcome::Incomplete) {
        std::shared_lock gate(core.gate);
        if (!core.open) return false;
        const RunnerServices& s = core.services;
        const StampResult stamp = TaskLog(s.fs, s.clock, s.formats).StampLogHeader(logFile, !interactive);
        if (!stamp) {
            outcome = RunOutcome::StampFailed;
            error = stamp.error;
        }
    }
    runLock.release();
    // From here on the thread only returns, so the runner's end may wait for it.
    served = true;
    core.post([taskFile, outcome, error](RunDesk& desk) { desk.finish(taskFile, outcome, error); });
    return true;
}

}  // namespace

void syncThread::run()
{
    m_logFile = logPathOf(m_taskFile);
    if (!serveRequest(*m_core, m_taskFile, m_logFile, m_interactive, m_drive, m_served))
        parkUntilProcessEnds();
}

}  // namespace vantle
