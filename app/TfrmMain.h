#pragma once

#include "platform/DateTime.h"
#include "platform/UsbSource.h"

#include <QMainWindow>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QToolBar;
class QTimer;
class QToolButton;

namespace vantle {

class IClock;
class IFileSystem;
class IFolderChooser;
class IInstanceGuard;
class IMessageBox;
class INewTaskEditors;
class IRunStarter;
class IShell;
class Scheduler;
class SchedulerAndDevices;
class TaskListView;
class UsbDevices;
class frmPop;
struct DetailRow;
struct WindowState;

/// The services the main window works with, built once by the program entry.
struct MainServices {
    IFileSystem& fs;
    IClock& clock;
    IMessageBox& messages;
    IInstanceGuard& instance;
    IShell& shell;
    /// Every run request goes here: the Run command's, the scheduler's and the device arrival's.
    IRunStarter& runner;
    /// The USB storage devices and their volumes, and the device-change events.
    IUsbSource& usbSource;
    /// Windows path of the program folder, with its trailing backslash.
    std::string programFolder;
    /// Whether the desktop has a notification area; without one the window never hides itself.
    bool trayAvailable = false;
    /// Ends the program at once with an exit code (the event loop returns).
    std::function<void(int)> endProgram;
    /// The regional formats of the times in task and log files.
    RegionalFormats formats = {};
    /// The folder browser of the task editors; required.
    IFolderChooser* folderChooser = nullptr;
    /// The property dialog and the wizard, to which New hands a new task; none: New only
    /// rereads the task list.
    INewTaskEditors* newTaskEditors = nullptr;
};

/// The program's main window: the task list, the details of the selected task, the commands,
/// and the notification-area icon.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain(MainServices services, QWidget* parent = nullptr);
    ~TfrmMain() override;

    /// The creation steps. False when the program is to end without showing the window (another
    /// copy runs, or the state file is bad); the message has been shown then.
    bool FormCreate();
    /// Shows the window after a successful creation, unless the program starts hidden.
    void showAtStart(bool hidden);

    /// The close steps: writes the state file and ends the program.
    void FormClose();

    void FillTaskList();
    void ShowEmptyDetails();
    void ShowTaskDetails(const std::string& taskName);

    // Commands and events, by the controls' handler names.
    void new1Click();
    void Delete1Click();
    void Run1Click();
    void fileViewDblClick();
    void Viewlog1Click();
    void Exit1Click();
    void Exit2Click();
    void about1Click();
    void GoToHomepage1Click();
    void About2Click();
    void Restroe1Click();
    void fileViewClick();
    void fileViewMouseDown(Qt::MouseButton button, const QPoint& position);
    void TrayIcon1Click();
    void TrayIcon1DblClick();

    /// The timer handler, once a second: the scheduler's tick.
    void Timer1Timer();
    /// The device-change handler: a USB volume gained or lost its letter.
    void DeviceChanged(UsbChange change);

    /// The selected task's name; empty when none is selected.
    std::string selectedTask() const;

    /// The scheduler and the USB state; null before the creation steps made them and after
    /// the close steps released them.
    const Scheduler* scheduler() const;
    const UsbDevices* usbDevices() const;
    /// The pop-up notice of the scheduler's reminders (a window of its own, owned here).
    frmPop& popup() const { return *m_frmPop; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildTray();
    void setTaskCommandsEnabled(bool enabled);
    void showRows(const std::vector<DetailRow>& rows);
    bool applyWindowState();
    WindowState currentWindowState() const;

    // The scheduler and the USB device tracking, which live in this window.
    void CreateSchedulerAndUsbState();
    void ReleaseLists();
    void RebuildPendingRuns();
    void RefreshUsbDevices();
    void showStatus(const std::string& text);
    std::vector<std::string> taskNames() const;

    MainServices m_services;
    bool m_instanceHeld = false;
    bool m_splitterPlaced = false;

    QToolBar* m_toolBar = nullptr;
    TaskListView* m_fileView = nullptr;
    QSplitter* m_splitter = nullptr;
    QTableWidget* m_taskView = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QMenu* m_viewPop = nullptr;
    QMenu* m_sysPop = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QTimer* m_timer1 = nullptr;
    std::unique_ptr<frmPop> m_frmPop;
    std::unique_ptr<SchedulerAndDevices> m_runs;

    /// The eight controls of the task commands, enabled and disabled together.
    std::vector<QAction*> m_taskActions;
    std::vector<QToolButton*> m_taskButtons;
};

}  // namespace vantle
