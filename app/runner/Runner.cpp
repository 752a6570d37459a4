#include "app/runner/Runner.h"

#include "app/runner/ReportingSync.h"
#include "app/runner/RunProgress.h"
#include "app/runner/RunWindow.h"
#include "app/runner/RunnerCore.h"
#include "app/runner/syncThread.h"
#include "engine/TSync.h"
#include "formats/TaskFormat.h"
#include "platform/LineFile.h"
#include "platform/MessageBox.h"
#include "platform/Values.h"

#include <QMetaObject>

#include <exception>
#include <utility>

namespace vantle {

bool prepareRun(TSync& engine, const std::string& taskFile, std::optional<char> drive)
{
    if (!engine.LoadTask(taskFile)) return false;
    const TSync::RunFolders folders = engine.RunFoldersOf(taskFile, drive);
    engine.PrepareFolders(folders.source, folders.target, true);
    return true;
}

RunResult RunDesk::perform(const RunRequest& request)
{
    // Whatever escapes the run goes to the error box; nothing crosses into the event loop.
    try {
        return performSteps(request);
    } catch (const std::exception& error) {
        return {RunOutcome::RunFailed, error.what()};
    } catch (...) {
        return {RunOutcome::RunFailed, "Unknown error"};
    }
}

RunResult RunDesk::performSteps(const RunRequest& request)
{
    const RunnerServices& s = m_services;
    EngineContext context{s.fs, s.clock, s.formats, s.programFolder};
    std::unique_ptr<IRunWindow> window;
    std::unique_ptr<TSync> silent;
    TSync* engine = nullptr;
    if (request.interactive) {
        if (!s.runWindows) return {RunOutcome::RunFailed, "There is no run window for an interactive run."};
        window = s.runWindows->createRunWindow(std::move(context));
        engine = &window->engine();
    } else {
        IMessageBox& resultBox = s.resultBox ? *s.resultBox : s.messages;
        if (s.progress)
            silent = std::make_unique<ReportingSync>(std::move(context), resultBox, *s.progress);
        else
            silent = std::make_unique<TSync>(std::move(context), resultBox);
        engine = silent.get();
    }

    if (!prepareRun(*engine, request.taskFile, request.drive)) return {RunOutcome::NotLoaded, {}};
    if (window) {
        window->showRun();
    } else {
        engine->RunTask();
        if (s.progress) s.progress->runFinished(*engine);
    }
    return {engine->complete() ? RunOutcome::Performed : RunOutcome::Incomplete, {}};
}

void RunDesk::finish(const std::string& taskFile, RunOutcome outcome, const std::string& error)
{
    if (outcome == RunOutcome::StampFailed || outcome == RunOutcome::RunFailed)
        m_services.messages.show(error, {}, MsgKind::Error);
    if (m_services.observer) m_services.observer->runEnded(taskFile, outcome, error);
}

bool RunnerCore::post(std::function<void(RunDesk&)> work)
{
    std::shared_lock lock(gate);
    if (!open || !desk) return false;
    RunDesk* target = desk;
    // Queued on the desk: performed whenever the user-interface thread processes events. When
    // the desk goes first, Qt destroys the queued call without calling it.
    QMetaObject::invokeMethod(
        target, [target, work = std::move(work)] { work(*target); }, Qt::QueuedConnection);
    return true;
}

Runner::Runner(RunnerServices services)
    : m_core(std::make_shared<RunnerCore>(std::move(services))),
      m_desk(std::make_unique<RunDesk>(m_core->services))
{
    m_core->desk = m_desk.get();
}

Runner::~Runner()
{
    {
        std::unique_lock lock(m_core->gate);
        m_core->open = false;
        m_core->desk = nullptr;
    }
    // A thread whose request has ended is about to return: collect it. The others are left
    // alone (deleting a running QThread aborts the program); they park until the process ends.
    for (syncThread* thread : m_threads) {
        if (thread->served()) {
            thread->wait();
            delete thread;
        }
    }
    // Drops the hand-overs not performed yet (their threads learn that the runner has gone) and
    // the pending deletions of the threads collected above.
    m_desk.reset();
}

void Runner::StartRun(const std::string& taskRef, bool interactive, std::optional<char> drive)
{
    auto* thread =
        new syncThread(m_core, resolveTaskRef(m_core->services.programFolder, taskRef), interactive, drive);
    m_threads.insert(thread);
    // A thread is deleted here once it has finished (its last steps end at once).
    QObject::connect(thread, &QThread::finished, m_desk.get(), [this, thread] {
        m_threads.erase(thread);
        thread->wait();
        delete thread;
    });
    thread->start();
}

std::string Runner::resolveTaskRef(const std::string& programFolder, const std::string& taskRef)
{
    if (taskRef.find('\\') != std::string::npos) return taskRef;
    return programFolder + "Task\\" + taskRef + ".tsk";
}

}  // namespace vantle
