#pragma once

#include <QMainWindow>
#include <QSystemTrayIcon>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace vantle {

class IClock;
class IFileSystem;
class IInstanceGuard;
class IMessageBox;
class IShell;
class TaskListView;
struct DetailRow;
struct WindowState;

/// The services the main window works with, built once by the program entry.
struct MainServices {
    IFileSystem& fs;
    IClock& clock;
    IMessageBox& messages;
    IInstanceGuard& instance;
    IShell& shell;
    /// Windows path of the program folder, with its trailing backslash.
    std::string programFolder;
    /// Whether the desktop has a notification area; without one the window never hides itself.
    bool trayAvailable = false;
    /// Ends the program at once with an exit code (the event loop returns).
    std::function<void(int)> endProgram;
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

    /// The selected task's name; empty when none is selected.
    std::string selectedTask() const;

protected:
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

    // Hooks of the scheduler and the USB device tracking, which live in this window.
    void CreateSchedulerState();
    void CreateUsbState();
    void ReleaseLists();
    void RebuildPendingRuns();
    void RefreshUsbDevices();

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

    /// The eight controls of the task commands, enabled and disabled together.
    std::vector<QAction*> m_taskActions;
    std::vector<QToolButton*> m_taskButtons;
};

}  // namespace vantle
