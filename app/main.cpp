// The program entry: splash, main window, event loop.

#include "app/ArgumentText.h"
#include "app/DesktopShell.h"
#include "app/InstanceGuard.h"
#include "app/NewTaskEditors.h"
#include "app/ProgramFolder.h"
#include "app/TfrmAbout.h"
#include "app/TfrmMain.h"
#include "app/runner/RunWindow.h"
#include "app/runner/Runner.h"
#include "engine/TfrmSync.h"
#include "platform/DateTime.h"
#include "platform/Digest.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/qt/QtFolderChooser.h"
#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include <exception>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

/// Shows an error that escaped every handler in the standard error box and ends the program.
class VantleApplication final : public QApplication {
public:
    VantleApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            fail(error.what());
        } catch (...) {
            fail("Unknown error");
        }
        return false;
    }

    static void fail(const char* message)
    {
        vantle::QtMessageBox box;
        box.show(message, {}, vantle::MsgKind::Error);
        QCoreApplication::exit(1);
    }
};

int runProgram(VantleApplication& application)
{
    using namespace vantle;

    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(all[i].toLocal8Bit().toStdString());
    const bool hidden = startsHidden(argumentText(arguments));

    // The USB source gives the mounted sticks their letters before any path is formed.
    DriveMap drives;
    const auto usbSource = makeHostUsbSource(drives);
    DesktopShell shell(drives);
    {
        TfrmAbout splash(shell, true);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            splash.placeAsSplash(screen->geometry().size());
        splash.exec();
    }

    // The application title. Not the display name: the platform would add that to every
    // window caption ("Vantle 2.0.1 - Vantle").
    QCoreApplication::setApplicationName(QStringLiteral("Vantle"));

    const auto programFolder = programFolderFromHost(drives, hostExecutableFolder());
    if (!programFolder)
        throw std::runtime_error("The program folder cannot be shown as a Windows path.");

    auto fs = makeHostFileSystem(drives);
    SystemClock clock;
    const RegionalFormats formats = RegionalFormats::system();
    QtMessageBox messages;
    LockInstanceGuard instance("Vantle");
    RunWindowFactoryOf<TfrmSync> runWindows;
    // A silent Backup run's result box belongs to no window.
    QtMessageBox resultBoxes(nullptr, QtMessageBox::Owner::None);
    RunnerServices runnerServices{*fs, clock, formats, *programFolder, messages};
    runnerServices.runWindows = &runWindows;
    runnerServices.resultBox = &resultBoxes;
    // Made before the window and destroyed after it: the window hands every run to it.
    Runner runner(std::move(runnerServices));
    MainServices services{*fs,
                          clock,
                          messages,
                          instance,
                          shell,
                          runner,
                          *usbSource,
                          *programFolder,
                          QSystemTrayIcon::isSystemTrayAvailable(),
                          [](int code) { QCoreApplication::exit(code); },
                          formats};
    // The folder browser of the task editors (Properties and New) shows the sticks' folders
    // through the drive map.
    QtFolderChooser folderChooser(drives);
    services.folderChooser = &folderChooser;
    // The editors of New.
    Random random(std::random_device{}());
    NewTaskEditors newTaskEditors(
        WizardServices{*fs, clock, formats, messages, folderChooser, *usbSource, random, *programFolder});
    services.newTaskEditors = &newTaskEditors;

    TfrmMain window(std::move(services));
    if (!window.FormCreate())
        return 0;
    window.showAtStart(hidden);
    return application.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    VantleApplication application(argc, argv);
    // The window lives on in the notification area; only Exit and closing it end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        return runProgram(application);
    } catch (const std::exception& error) {
        VantleApplication::fail(error.what());
    } catch (...) {
        VantleApplication::fail("Unknown error");
    }
    return 1;
}
