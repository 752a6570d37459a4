#pragma once

#include <QThread>

#include <atomic>
#include <memory>
#include <string>

namespace vantle {

struct RunnerCore;

/// The worker thread of one run request. It works out the task's log path, waits until no other
/// run of the task is in progress, hands the run over to the user-interface thread and blocks
/// until it is over, stamps the log header and reports a failure in the error box.
///
/// It starts work the moment it is made (`start` follows at once) and is deleted on the
/// user-interface thread after it has finished.
class syncThread final : public QThread {
    Q_OBJECT

public:
    syncThread(std::shared_ptr<RunnerCore> core, std::string taskFile, bool interactive, std::optional<char> drive);
    ~syncThread() override;

    /// The log file of a task file: its folder (with the trailing backslash) without the last
    /// five characters (the "Task\" of the task folder), "Log\", and the task file's name with
    /// its extension replaced by ".log".
    static std::string logPathOf(const std::string& taskFile);

    /// Set once the request has ended (its end reported): the thread then only returns.
    bool served() const { return m_served; }

protected:
    void run() override;

private:
    std::shared_ptr<RunnerCore> m_core;
    std::string m_taskFile;
    bool m_interactive;
    std::optional<char> m_drive;
    std::string m_logFile;
    std::atomic<bool> m_served = false;
};

}  // namespace vantle
