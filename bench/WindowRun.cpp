// vantle-window-run PROGRAM-FOLDER TASK: one run of a task through the runner and the real run
// window, as the Run command makes it, for the benchmark. The window starts its run as soon as
// it shows and closes when the run is over, so the time measured is the run's and not the
// second the window waits before it starts nor the user's time to close it.

#include "app/ProgramFolder.h"
#include "app/runner/RunWindow.h"
#include "app/runner/Runner.h"
#include "engine/TfrmSync.h"
#include "platform/DateTime.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace vantle;

class PromptWindow final : public TfrmSync {
public:
    using TfrmSync::TfrmSync;

protected:
    void showEvent(QShowEvent* event) override
    {
        TfrmSync::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            Timer1Timer();
            close();
        });
    }
};

class RunEnd final : public IRunObserver {
public:
    void runEnded(const std::string&, RunOutcome outcome, const std::string&) override
    {
        performed = outcome == RunOutcome::Performed;
        loop.quit();
    }
    QEventLoop loop;
    bool performed = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantle-window-run PROGRAM-FOLDER TASK\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantle"));

    DriveMap drives;
    const auto usbSource = makeHostUsbSource(drives);
    const auto programFolder = programFolderFromHost(drives, argv[1]);
    if (!programFolder) {
        std::fprintf(stderr, "vantle-window-run: %s has no Windows form\n", argv[1]);
        return 2;
    }
    auto fs = makeHostFileSystem(drives);
    SystemClock clock;
    QtMessageBox messages;
    RunWindowFactoryOf<PromptWindow> windows;
    RunEnd end;
    RunnerServices services{*fs, clock, RegionalFormats::system(), *programFolder, messages};
    services.runWindows = &windows;
    services.observer = &end;
    QElapsedTimer elapsed;
    elapsed.start();
    {
        Runner runner(std::move(services));
        runner.StartRun(argv[2], true, 'x');
        end.loop.exec();
    }
    std::fprintf(stderr, "window run: %.3f s\n", static_cast<double>(elapsed.nsecsElapsed()) / 1e9);
    return end.performed ? 0 : 1;
}
