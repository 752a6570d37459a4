#pragma once

#include "app/runner/RunWindow.h"
#include "app/runner/Runner.h"
#include "engine/TInteractiveEngine.h"
#include "platform/DateTime.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/NullRunView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantle::test {

/// Lets the event loop run until `done` holds or `timeoutMs` has passed; false on the timeout.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

/// Lets the event loop run for `ms` milliseconds.
inline void spinFor(int ms)
{
    waitUntil([] { return false; }, ms);
}

inline const char* outcomeName(RunOutcome outcome)
{
    switch (outcome) {
        case RunOutcome::NotLoaded:
            return "NotLoaded";
        case RunOutcome::Performed:
            return "Performed";
        case RunOutcome::Incomplete:
            return "Incomplete";
        case RunOutcome::StampFailed:
            return "StampFailed";
        case RunOutcome::RunFailed:
            return "RunFailed";
    }
    return "?";
}

/// The name of a task file: "C:\p\Task\Docs.tsk" gives "Docs".
inline std::string nameOf(const std::string& taskFile)
{
    std::string name = taskFile.substr(taskFile.find_last_of('\\') + 1);
    return name.substr(0, name.rfind('.'));
}

/// What happened, in order: windows opened and closed, requests ended.
using Events = std::vector<std::string>;

/// Run windows that behave like the real one without widgets: the interactive engine runs as
/// soon as the window is shown; `whileOpen` then runs on the user-interface thread while the
/// finished window is still open (as the user would leave it), and the window closes.
class FakeRunWindows final : public IRunWindowFactory {
public:
    explicit FakeRunWindows(Events& events) : m_events(events) {}

    std::unique_ptr<IRunWindow> createRunWindow(EngineContext context) override
    {
        return std::make_unique<Window>(std::move(context), *this, created++);
    }

    /// Called with the window's number while it is open.
    std::function<void(int)> whileOpen;
    /// The error that showing a window raises, if any.
    std::string failure;
    int created = 0;
    int shown = 0;

private:
    class Window final : public IRunWindow {
    public:
        Window(EngineContext context, FakeRunWindows& owner, int number)
            : m_owner(owner), m_number(number), m_engine(std::move(context), m_view)
        {
        }
        TSync& engine() override { return m_engine; }
        void showRun() override
        {
            ++m_owner.shown;
            if (!m_owner.failure.empty()) throw std::runtime_error(m_owner.failure);
            m_owner.m_events.push_back("open " + std::to_string(m_number));
            m_engine.RunTask();
            if (m_owner.whileOpen) m_owner.whileOpen(m_number);
            m_owner.m_events.push_back("close " + std::to_string(m_number));
        }

    private:
        FakeRunWindows& m_owner;
        int m_number;
        NullRunView m_view;
        TInteractiveEngine m_engine;
    };

    Events& m_events;
};

/// Records the end of every request as "end <task name> <outcome>".
class EndRecorder final : public IRunObserver {
public:
    explicit EndRecorder(Events& events) : m_events(events) {}
    void runEnded(const std::string& taskFile, RunOutcome outcome, const std::string& error) override
    {
        m_events.push_back("end " + nameOf(taskFile) + " " + outcomeName(outcome));
        ends.push_back({taskFile, outcome, error});
    }
    struct End {
        std::string taskFile;
        RunOutcome outcome;
        std::string error;
    };
    std::vector<End> ends;

private:
    Events& m_events;
};

/// A program folder with Task and Log, folders for the runs beside them, and a runner over it
/// with a fixed clock, scripted boxes and fake run windows.
class RunnerFixture : public ::testing::Test {
protected:
    RunnerFixture()
    {
        folder.makeFolder("Task");
        folder.makeFolder("Log");
        m_runner = std::make_unique<Runner>(RunnerServices{folder.fs(), clock, formats, folder.windows(),
                                                           messages, &windows, nullptr, &ends});
    }
    ~RunnerFixture() override
    {
        // Every request of a test has ended before the runner goes.
        m_runner.reset();
    }

    Runner& runner() { return *m_runner; }

    /// The Windows path of a name in the program folder ("data/src" gives ...\data\src).
    std::string win(const std::string& relative) const
    {
        std::string path = folder.windows() + relative;
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        return path;
    }
    std::string taskFile(const std::string& name) const { return win("Task/" + name + ".tsk"); }
    std::string logFile(const std::string& name) const { return win("Log/" + name + ".log"); }

    /// A manual Local Sync task from data/<name>/src to data/<name>/dst (as stored), with one
    /// file a.txt in the source, and its log header.
    void addSyncTask(const std::string& name, const std::string& storedTarget = {})
    {
        folder.makeFolder("data/" + name + "/dst");
        folder.write("data/" + name + "/src/a.txt", "hello");
        const std::string target = storedTarget.empty() ? win("data/" + name + "/dst") : storedTarget;
        folder.write("Task/" + name + ".tsk", "00 3/5/2010 14:07:09\r\n" + win("data/" + name + "/src") +
                                                  "\r\n" + target + "\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n");
        folder.write("Log/" + name + ".log", header(name));
    }

    /// The log header a task dialog wrote: built on 3/1, last runs 3/2 and 3/3, no runs.
    std::string header(const std::string& name) const
    {
        return logFile(name) +
               "\r\nbuild time : 3/1/2010\r\nLast operate time : 3/2/2010\r\n"
               "Last automatic operate time : 3/3/2010\r\n0\r\n";
    }

    std::string log(const std::string& name) const { return folder.read("Log/" + name + ".log"); }

    /// Waits until `count` requests have ended.
    bool waitForEnds(std::size_t count)
    {
        return waitUntil([&] { return ends.ends.size() >= count; });
    }

    static constexpr const char* kNow = "4/1/2024 10:00:00";

    TempProgramFolder folder;
    FakeClock clock{encodeDate(2024, 4, 1) + encodeTime(10, 0, 0)};
    RegionalFormats formats;
    ScriptedMessageBox messages;
    Events events;
    FakeRunWindows windows{events};
    EndRecorder ends{events};

private:
    std::unique_ptr<Runner> m_runner;
};

}  // namespace vantle::test
