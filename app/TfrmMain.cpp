/*
 * Builds and runs the main window: task icons above a details table in a vertical splitter, with a
 * toolbar, menus, a list menu and a tray icon all routed to shared handlers. The constructor only
 * builds widgets. FormCreate must then run the start steps in order and returns false when the
 * program should stop. SchedulerAndDevices in m_runs does the scheduling, fed by the one-second
 * timer and the USB change handler; every forwarder checks m_runs, which is empty before
 * FormCreate and after ReleaseLists. FormClose saves save.dat and ends the program, while
 * Exit1Click ends it without saving.
 */
#include "app/TfrmMain.h"

#include "platform/qt/LocalText.h"
#include "app/InstanceGuard.h"
#include "app/Links.h"
#include "app/Pictures.h"
#include "app/SaveDat.h"
#include "app/SchedulerAndDevices.h"
#include "app/Shell.h"
#include "app/TaskDetails.h"
#include "app/TaskFiles.h"
#include "app/TaskListView.h"
#include "app/TfrmAbout.h"
#include "app/TfrmLog.h"
#include "app/frmPop.h"
#include "platform/FileSystem.h"
#include "platform/LineFile.h"
#include "platform/MessageBox.h"
#include "platform/qt/WindowPlacement.h"
#include "tasks/TfrmNew.h"
#include "tasks/TfrmProperty.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

namespace vantle {

namespace {

// Pixel height of the details table, applied once in showEvent.
constexpr int kDetailsHeight = 132;

// The action is owned by parent and named so it can be found by object name; the default empty key
// sequence leaves it without a shortcut.
QAction* makeAction(QObject* parent, const char* name, const QString& caption,
                    const QKeySequence& shortcut = {})
{
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

}  // namespace

TfrmMain::TfrmMain(MainServices services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services))
{
    // Checked up front because fileViewDblClick dereferences folderChooser for every property
    // dialog, whereas a missing newTaskEditors only skips the new-task dialog.
    if (!m_services.folderChooser)
        throw std::invalid_argument("The main window needs the task editors' folder chooser.");
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vantle 2.0.1"));
    setWindowIcon(pictures::task());
    // A default WindowState supplies the design place, size and column widths until
    // applyWindowState reads save.dat.
    const WindowState design;
    move(design.left, design.top);
    resize(design.width, design.height);

    m_fileView = new TaskListView(this);
    m_fileView->setObjectName(QStringLiteral("fileView"));

    m_taskView = new QTableWidget(0, 2, this);
    m_taskView->setObjectName(QStringLiteral("taskView"));
    m_taskView->setHorizontalHeaderLabels({QStringLiteral("Items"), QStringLiteral("Value")});
    m_taskView->verticalHeader()->hide();
    // Rows are six pixels taller than a line of the table's font.
    m_taskView->verticalHeader()->setDefaultSectionSize(m_taskView->fontMetrics().height() + 6);
    m_taskView->horizontalHeader()->setStretchLastSection(false);
    // Column widths from save.dat are kept as they are, however narrow.
    m_taskView->horizontalHeader()->setMinimumSectionSize(0);
    m_taskView->horizontalHeader()->setHighlightSections(false);
    m_taskView->setShowGrid(true);
    m_taskView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_taskView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_taskView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_taskView->setWordWrap(false);
    m_taskView->setColumnWidth(0, design.itemsWidth);
    m_taskView->setColumnWidth(1, design.valueWidth);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setHandleWidth(3);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_fileView);
    m_splitter->addWidget(m_taskView);
    // With factors 1 and 0, resizing the window changes only the task list's height.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    setCentralWidget(m_splitter);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(true);
    setStatusBar(m_statusBar);

    buildToolBar();
    buildMenus();
    buildTray();

    connect(m_fileView, &TaskListView::listClicked, this, &TfrmMain::fileViewClick);
    connect(m_fileView, &TaskListView::listMousePressed, this, &TfrmMain::fileViewMouseDown);
    connect(m_fileView, &TaskListView::listDoubleClicked, this, &TfrmMain::fileViewDblClick);

    // The scheduler's timer: it runs from the creation steps until the program ends.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);

    // Without a parent, so that the notice also shows while this window is hidden.
    m_frmPop = std::make_unique<frmPop>();
}

TfrmMain::~TfrmMain()
{
    // The source outlives the window: it must not call into a window that is gone.
    if (m_runs)
        m_services.usbSource.setChangeHandler({});
}

void TfrmMain::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setFixedHeight(41);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // Each button is a 39 by 38 auto-raised tool button with a 32-pixel icon, connected to the
    // same handler as its menu entry, so toolbar and menu run the same code.
    const auto addButton = [this](const char* name, const char* hint, ToolPicture picture,
                                  void (TfrmMain::*handler)()) {
        auto* button = new QToolButton(m_toolBar);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(QString::fromLatin1(hint));
        button->setIcon(pictures::tool(picture));
        button->setIconSize(QSize(32, 32));
        button->setFixedSize(39, 38);
        button->setAutoRaise(true);
        m_toolBar->addWidget(button);
        connect(button, &QToolButton::clicked, this, handler);
        return button;
    };
    addButton("btnNew", "build new task", ToolPicture::New, &TfrmMain::new1Click);
    auto* remove = addButton("ToolButton2", "delete selected task", ToolPicture::Delete,
                             &TfrmMain::Delete1Click);
    m_toolBar->addSeparator();
    auto* run = addButton("ToolButton4", "run selected task", ToolPicture::Run, &TfrmMain::Run1Click);
    auto* properties = addButton("ToolButton5", "show selected task property",
                                 ToolPicture::Properties, &TfrmMain::fileViewDblClick);
    auto* viewLog = addButton("ToolButton6", "view log of selected task", ToolPicture::ViewLog,
                              &TfrmMain::Viewlog1Click);
    m_toolBar->addSeparator();
    addButton("ToolButton9", "exit program", ToolPicture::Exit, &TfrmMain::Exit1Click);
    // Only these four need a selected task; New and Exit stay enabled.
    m_taskButtons = {remove, run, properties, viewLog};
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* task = bar->addMenu(QStringLiteral("&Task"));
    task->setObjectName(QStringLiteral("Task1"));
    auto* newTask = makeAction(this, "new1", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    auto* remove = makeAction(this, "Delete1", QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete));
    auto* exit = makeAction(this, "Exit1", QStringLiteral("E&xit"));
    task->addAction(newTask);
    task->addAction(remove);
    task->addSeparator();
    task->addAction(exit);

    QMenu* operation = bar->addMenu(QStringLiteral("&Operation"));
    operation->setObjectName(QStringLiteral("Operation1"));
    auto* run = makeAction(this, "Run1", QStringLiteral("R&un"), QKeySequence(Qt::CTRL | Qt::Key_R));
    auto* properties = makeAction(this, "Properties1", QStringLiteral("&Properties"),
                                  QKeySequence(Qt::CTRL | Qt::Key_P));
    auto* viewLog = makeAction(this, "Viewlog1", QStringLiteral("&View log"));
    operation->addAction(run);
    operation->addAction(properties);
    operation->addAction(viewLog);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    auto* homePage = makeAction(this, "GoToHomepage1", QStringLiteral("Go To Homepage"));
    auto* index = makeAction(this, "about1", QStringLiteral("&Index"), QKeySequence(Qt::Key_F1));
    auto* about = makeAction(this, "About2", QStringLiteral("&About..."));
    help->addAction(homePage);
    help->addSeparator();
    help->addAction(index);
    help->addAction(about);

    connect(newTask, &QAction::triggered, this, &TfrmMain::new1Click);
    connect(remove, &QAction::triggered, this, &TfrmMain::Delete1Click);
    connect(exit, &QAction::triggered, this, &TfrmMain::Exit1Click);
    connect(run, &QAction::triggered, this, &TfrmMain::Run1Click);
    connect(properties, &QAction::triggered, this, &TfrmMain::fileViewDblClick);
    connect(viewLog, &QAction::triggered, this, &TfrmMain::Viewlog1Click);
    connect(homePage, &QAction::triggered, this, &TfrmMain::GoToHomepage1Click);
    connect(index, &QAction::triggered, this, &TfrmMain::about1Click);
    connect(about, &QAction::triggered, this, &TfrmMain::About2Click);
    // Only the menu entries that need a task are kept here; New, Exit and the Help entries stay
    // enabled.
    m_taskActions = {run, viewLog, properties, remove};

    // The task list's own menu: always enabled, offered only when a task is selected.
    m_viewPop = new QMenu(this);
    m_viewPop->setObjectName(QStringLiteral("viewPop"));
    auto* popRun = makeAction(m_viewPop, "Run2", QStringLiteral("&Run"));
    auto* popProperties = makeAction(m_viewPop, "Properties2", QStringLiteral("&Properties"));
    auto* popViewLog = makeAction(m_viewPop, "Viewlog2", QStringLiteral("&View log"));
    auto* popDelete = makeAction(m_viewPop, "Delete2", QStringLiteral("&Delete"));
    m_viewPop->addAction(popRun);
    m_viewPop->addAction(popProperties);
    m_viewPop->addAction(popViewLog);
    m_viewPop->addSeparator();
    m_viewPop->addAction(popDelete);
    connect(popRun, &QAction::triggered, this, &TfrmMain::Run1Click);
    connect(popProperties, &QAction::triggered, this, &TfrmMain::fileViewDblClick);
    connect(popViewLog, &QAction::triggered, this, &TfrmMain::Viewlog1Click);
    connect(popDelete, &QAction::triggered, this, &TfrmMain::Delete1Click);

    // Runs after buildToolBar has filled m_taskButtons, so both sets start disabled while no task
    // is selected.
    setTaskCommandsEnabled(false);
}

void TfrmMain::buildTray()
{
    m_sysPop = new QMenu(this);
    m_sysPop->setObjectName(QStringLiteral("sysPop"));
    auto* restore = makeAction(m_sysPop, "Restroe1", QStringLiteral("&Restroe"));
    auto* exit = makeAction(m_sysPop, "Exit2", QStringLiteral("E&xit"));
    m_sysPop->addAction(restore);
    m_sysPop->addAction(exit);
    connect(restore, &QAction::triggered, this, &TfrmMain::Restroe1Click);
    connect(exit, &QAction::triggered, this, &TfrmMain::Exit2Click);

    m_trayIcon = new QSystemTrayIcon(pictures::tray(), this);
    m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    m_trayIcon->setToolTip(QStringLiteral("Vantle"));
    m_trayIcon->setContextMenu(m_sysPop);
    // A single click keeps a normal window at its size, while a double click always restores it.
    // Other activation reasons are left to Qt, which shows the context menu itself.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    TrayIcon1Click();
                else if (reason == QSystemTrayIcon::DoubleClick)
                    TrayIcon1DblClick();
            });
}

bool TfrmMain::FormCreate()
{
    // 1. Only one copy runs at a time.
    m_instanceHeld = m_services.instance.acquire();
    // When another copy holds the instance, m_instanceHeld stays false, so FormClose will not
    // release it.
    if (!m_instanceHeld) {
        m_services.messages.show("Vantle has already been run.\nClick OK to return.", {},
                                 MsgKind::Information, MsgButtons::Ok);
        return false;
    }

    // 2. Empty scheduler and USB state.
    CreateSchedulerAndUsbState();

    // 3. and 4. The program folder with its Task and Log folders.
    createProgramFolders(m_services.fs, m_services.programFolder);

    // 5. The window's place and size and the column widths.
    if (!applyWindowState()) {
        // Whatever applySaveDat took from the file has already moved and sized the window; the
        // start steps stop after the message.
        m_services.messages.show("File error, please check file save.dat or reinstall Vantle!");
        return false;
    }

    // 6. to 8.
    FillTaskList();
    ShowEmptyDetails();
    RebuildPendingRuns();
    RefreshUsbDevices();

    // Without a tray the icon never shows, and showAtStart and changeEvent then never hide the
    // window.
    if (m_services.trayAvailable)
        m_trayIcon->show();
    return true;
}

// Reads the live geometry, so FormClose saves the place, size and column widths the user last
// left.
WindowState TfrmMain::currentWindowState() const
{
    WindowState state;
    state.top = y();
    state.left = x();
    state.width = width();
    state.height = height();
    state.itemsWidth = m_taskView->columnWidth(0);
    state.valueWidth = m_taskView->columnWidth(1);
    return state;
}

bool TfrmMain::applyWindowState()
{
    const SaveDatValues read = readSaveDat(m_services.fs, saveDatPath(m_services.programFolder));
    // Starts from the current geometry, which applySaveDat updates from the values read.
    WindowState state = currentWindowState();
    applySaveDat(read, state);
    move(state.left, state.top);
    resize(state.width, state.height);
    m_taskView->setColumnWidth(0, state.itemsWidth);
    m_taskView->setColumnWidth(1, state.valueWidth);
    // The window is moved and sized even when this returns false.
    return read.complete;
}

void TfrmMain::showAtStart(bool hidden)
{
    // A hidden start with a tray shows nothing; only the tray icon can then bring the window up.
    if (!hidden)
        show();
    else if (!m_services.trayAvailable)
        showMinimized();  // no icon could bring a hidden window back
}

void TfrmMain::FormClose()
{
    // ReleaseLists runs first so that no timer tick or USB change reaches the scheduler during
    // shutdown.
    ReleaseLists();
    if (m_instanceHeld) {
        m_services.instance.release();
        m_instanceHeld = false;
    }
    // Saved on every close, from the geometry the window has at this moment.
    writeSaveDat(m_services.fs, saveDatPath(m_services.programFolder), currentWindowState());
    m_services.endProgram(0);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Every close request is accepted and ends the whole program through FormClose, rather than
    // just closing the window.
    event->accept();
    FormClose();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The details list starts 132 pixels high; the task list takes the rest. The splitter
    // knows its own height only once the window is laid out for showing.
    if (!m_splitterPlaced) {
        // Set before anything else so that later shows, such as from the tray, keep the sizes the
        // user dragged.
        m_splitterPlaced = true;
        // Activating the layout gives the central widget its real size before the splitter height
        // is read.
        if (QLayout* frame = layout())
            frame->activate();
        const int total = m_splitter->height() - m_splitter->handleWidth();
        // A 600-pixel splitter minus its 3-pixel handle gives 597, split as 465 and 132; max keeps
        // a small window from asking for a negative size.
        m_splitter->setSizes({std::max(total - kDetailsHeight, 0), kDetailsHeight});
    }
}

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Minimised, the program lives on in the notification area only.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_services.trayAvailable)
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

void TfrmMain::FillTaskList()
{
    // Rebuilt from disk each time, which drops the selection; items follow the order listTaskNames
    // returns.
    m_fileView->clear();
    const QIcon picture = pictures::task();
    for (const auto& name : listTaskNames(m_services.fs, m_services.programFolder))
        new QListWidgetItem(picture, fromLocal(name), m_fileView);
}

void TfrmMain::showRows(const std::vector<DetailRow>& rows)
{
    m_taskView->clearContents();
    // clearContents keeps the header labels, and setRowCount trims or adds rows to match.
    m_taskView->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const DetailRow& detail = rows[static_cast<std::size_t>(row)];
        m_taskView->setItem(row, 0, new QTableWidgetItem(fromLocal(detail.caption)));
        // A row without a value gets no item in column 1, so its cell stays empty.
        if (detail.value)
            m_taskView->setItem(row, 1, new QTableWidgetItem(fromLocal(*detail.value)));
    }
}

void TfrmMain::ShowEmptyDetails()
{
    showRows(emptyDetailRows());
}

void TfrmMain::ShowTaskDetails(const std::string& taskName)
{
    showRows(taskDetailRows(m_services.fs, m_services.programFolder, taskName));
}

std::string TfrmMain::selectedTask() const
{
    const auto selected = m_fileView->selectedItems();
    // Converts the item's text back with toLocal, the reverse of how FillTaskList wrote it;
    // returns an empty name when nothing is selected.
    return selected.isEmpty() ? std::string() : toLocal(selected.first()->text());
}

void TfrmMain::setTaskCommandsEnabled(bool enabled)
{
    for (auto* action : m_taskActions)
        action->setEnabled(enabled);
    for (auto* button : m_taskButtons)
        button->setEnabled(enabled);
}

void TfrmMain::fileViewClick()
{
    // A click on empty space leaves no selection, so the details already showing stay as they are.
    if (!m_fileView->selectedItems().isEmpty())
        ShowTaskDetails(selectedTask());
}

void TfrmMain::fileViewMouseDown(Qt::MouseButton button, const QPoint& position)
{
    // The selection has already been updated by the press. A right press opens the menu only over
    // a selected task, a left press matches the command state to the selection, and other buttons
    // change nothing.
    const bool selected = !m_fileView->selectedItems().isEmpty();
    if (button == Qt::RightButton && selected)
        m_viewPop->popup(m_fileView->viewport()->mapToGlobal(position));
    else if (button == Qt::LeftButton)
        setTaskCommandsEnabled(selected);
}

void TfrmMain::new1Click()
{
    // Without new-task editors the dialog is skipped, but the lists are still refreshed.
    if (m_services.newTaskEditors) {
        TfrmNew dialog(m_services.fs, m_services.messages, m_services.programFolder, *m_services.newTaskEditors,
                       this);
        centreOnScreen(dialog);
        dialog.exec();
    }
    // The task list and the pending-run list follow whatever the editors wrote.
    FillTaskList();
    RebuildPendingRuns();
}

void TfrmMain::Delete1Click()
{
    if (m_fileView->selectedItems().isEmpty())
        return;
    const std::string name = selectedTask();
    deleteTask(m_services.fs, m_services.programFolder, name);
    // The name was read before the item is deleted. Afterwards nothing is selected, so the details
    // go back to the empty rows and the task commands are disabled.
    delete m_fileView->selectedItems().first();
    ShowEmptyDetails();
    FillTaskList();
    setTaskCommandsEnabled(false);
}

void TfrmMain::Run1Click()
{
    // Nothing runs before FormCreate has created m_runs or after ReleaseLists.
    if (m_fileView->selectedItems().isEmpty() || !m_runs)
        return;
    m_runs->RunTask(selectedTask());
}

void TfrmMain::fileViewDblClick()
{
    // With or without a selection the pending-run list is rebuilt afterwards; the task list
    // and the details stay as they are.
    if (!m_fileView->selectedItems().isEmpty()) {
        const std::string name = selectedTask();
        // folderChooser was checked in the constructor, so the dereference holds.
        PropertyServices services{m_services.fs,       m_services.clock,          m_services.formats,
                                  m_services.messages, *m_services.folderChooser, m_services.usbSource,
                                  m_services.programFolder};
        TfrmProperty dialog(std::move(services), taskFilePath(m_services.programFolder, name), this);
        dialog.setWindowTitle(fromLocal("Property - " + name));
        if (const QScreen* display = screen()) {
            const QRect area = display->geometry();
            // Puts the top-left 200 pixels left of and 250 above the screen centre; on a 1920 by
            // 1080 screen at the origin that is (760, 290).
            dialog.move(area.x() + area.width() / 2 - 200, area.y() + area.height() / 2 - 250);
        }
        dialog.exec();
    }
    RebuildPendingRuns();
}

void TfrmMain::Viewlog1Click()
{
    if (m_fileView->selectedItems().isEmpty())
        return;
    const std::string path = logFilePath(m_services.programFolder, selectedTask());
    std::string content;
    // A missing file and a failed read give the same message. The content is moved into the
    // dialog, which picks the editor or the line view by its size.
    if (!m_services.fs.fileExists(path) || !m_services.fs.readFile(path, content)) {
        m_services.messages.show("There is no corresp log file");
        return;
    }
    TfrmLog log(fromLocal(path), std::move(content), this);
    if (const QScreen* display = screen()) {
        // Centres the dialog using the geometry it has before it is shown.
        QRect place = log.frameGeometry();
        place.moveCenter(display->geometry().center());
        log.move(place.topLeft());
    }
    log.exec();
}

void TfrmMain::Exit1Click()
{
    // Ends at once: no close steps, so save.dat keeps what it held.
    m_services.endProgram(0);
}

void TfrmMain::Exit2Click()
{
    // The tray menu's Exit behaves exactly like the main menu's, including leaving save.dat
    // unwritten.
    Exit1Click();
}

void TfrmMain::about1Click()
{
    // Help Index opens Vantle.html from the program folder through the shell.
    m_services.shell.openFile(m_services.programFolder + "Vantle.html");
}

void TfrmMain::GoToHomepage1Click()
{
    m_services.shell.openUrl(kHomePageUrl);
}

void TfrmMain::About2Click()
{
    // Built with splash false, so no timer starts and only a click on the dialog closes it.
    TfrmAbout about(m_services.shell, false, this);
    about.exec();
}

void TfrmMain::Restroe1Click()
{
    // Restore from the tray menu behaves like a double click on the icon.
    TrayIcon1DblClick();
}

void TfrmMain::TrayIcon1Click()
{
    // Visible means in front of the user: a window minimised to the notification area comes
    // back at its normal size.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TfrmMain::TrayIcon1DblClick()
{
    // showNormal also undoes a maximised state, not just a minimised one.
    showNormal();
    raise();
    activateWindow();
}

bool TfrmMain::event(QEvent* event)
{
    // The status bar holds the scheduler's text alone: the empty tips of menu items passing
    // under the mouse must not wipe it.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void TfrmMain::CreateSchedulerAndUsbState()
{
    // Dereferences m_frmPop, which the constructor creates before FormCreate can run.
    RunSourceServices services{
        m_services.fs,       m_services.clock,  m_services.formats,   m_services.programFolder,
        m_services.messages, m_services.runner, m_services.usbSource, *m_frmPop};
    // The callbacks give the scheduler the current task names and a way to write the status bar.
    // Both capture this, which stays valid while m_runs lives because m_runs is a member of the
    // window.
    m_runs = std::make_unique<SchedulerAndDevices>(
        std::move(services), [this] { return taskNames(); },
        [this](const std::string& text) { showStatus(text); });
    // Installed after m_runs exists, so DeviceChanged can forward at once; ReleaseLists and the
    // destructor clear it again.
    m_services.usbSource.setChangeHandler([this](UsbChange change) { DeviceChanged(change); });
    // The timer starts only here, so no tick reaches the scheduler before FormCreate.
    m_timer1->start();
}

void TfrmMain::ReleaseLists()
{
    // The timer stops and the handler is cleared before m_runs is destroyed, so no late tick or
    // device change reaches a deleted scheduler.
    m_timer1->stop();
    if (m_runs)
        m_services.usbSource.setChangeHandler({});
    // Once m_runs is empty, the destructor skips clearing the handler and every forwarding method
    // does nothing.
    m_runs.reset();
}

void TfrmMain::RebuildPendingRuns()
{
    if (m_runs)
        m_runs->RebuildPendingRuns();
}

void TfrmMain::RefreshUsbDevices()
{
    if (m_runs)
        m_runs->RefreshUsbDevices();
}

void TfrmMain::Timer1Timer()
{
    if (m_runs)
        m_runs->Timer1Timer();
}

void TfrmMain::DeviceChanged(UsbChange change)
{
    if (m_runs)
        m_runs->DeviceChanged(change);
}

const Scheduler* TfrmMain::scheduler() const
{
    // Null before FormCreate and after ReleaseLists; otherwise the pointer points into m_runs and
    // is valid until m_runs is released.
    return m_runs ? &m_runs->scheduler() : nullptr;
}

const UsbDevices* TfrmMain::usbDevices() const
{
    return m_runs ? &m_runs->usbDevices() : nullptr;
}

void TfrmMain::showStatus(const std::string& text)
{
    m_statusBar->showMessage(fromLocal(text));
}

std::vector<std::string> TfrmMain::taskNames() const
{
    // Names are read back from the list's text in list order, so they follow the last FillTaskList
    // rather than the disk.
    std::vector<std::string> names;
    for (int row = 0; row < m_fileView->count(); ++row)
        names.push_back(toLocal(m_fileView->item(row)->text()));
    return names;
}

}  // namespace vantle
