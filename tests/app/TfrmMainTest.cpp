// The main window, driven offscreen with fakes and a temporary program folder.

#include "app/Links.h"
#include "app/NewTaskEditors.h"
#include "app/TaskListView.h"
#include "app/TfrmAbout.h"
#include "app/TfrmLog.h"
#include "app/TfrmMain.h"
#include "platform/Digest.h"
#include "platform/fakes/Fakes.h"
#include "tasks/TfrmNew.h"
#include "tasks/TfrmProperty.h"
#include "tests/support/TaskFileText.h"
#include "tests/support/ProgramFolder.h"
#include "tests/app/WindowTestSupport.h"
#include "tests/usb/UsbTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

namespace vantle {

namespace {

// A save.dat as the window's own layout would write it: after the header line come top, left,
// width, height and the two detail column widths (see creationAppliesSaveDat). These values match
// the design layout checked in controlsHaveTheirDesignNamesCaptionsAndStates: left 245, top 115,
// 539x405, columns 100 and 300. Loading it therefore leaves that layout unchanged.
const std::string kDesignSaveDat = "File Properties:\r\n115\r\n245\r\n539\r\n405\r\n100\r\n300\r\n";
// A Local task that clickingATaskShowsItsRowsAndEnablesCommands expects to show as a Local Sync
// task from C:\Docs to C:\Backup, with its schedule disabled.
const std::string kLocalTask = "00 3/5/2010 14:07:09\r\nC:\\Docs\r\nC:\\Backup\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n";
// A USB task whose identity line holds "usb". deleteRemovesTheTaskAndNotesUsbIdentity expects
// deleting it to append that same line to delete.lst, and
// keyboardSelectionChangesNeitherDetailsNorCommands uses it as a second listed task.
const std::string kUsbTask =
    "12 3/5/2010\r\nC:\\Photos\r\nUSB:\\Backup\r\n0\r\n0\r\n15\r\n0\r\n19\r\n7\r\n0\r\n10:00:00\r\n"
    "1\r\n-1\r\n0\r\n0\r\n3\r\nusb\r\n0\r\n0\r\n0\r\n\r\n";
// A log whose header is its own path, then the build time, the last operate time, the last
// automatic operate time and a count. viewLogShowsTheWholeLog checks that the viewer shows it with
// each line end reduced to a plain \n.
const std::string kLog =
    "C:\\x\\Log\\Docs.log\r\nbuild time : 3/1/2010 09:00:00\r\nLast operate time : 3/5/2010 14:07:09\r\n"
    "Last automatic operate time : 3/1/2010\r\n2\r\n";

/// One main window on a temporary program folder, with its fakes.
struct Harness {
    // Passing false makes the fake instance guard report a copy already running. FormCreate
    // answers that with the "already been run" box and stops before making or reading anything
    // (secondCopyShowsTheBoxAndStops).
    explicit Harness(bool instanceFree = true) : instance(instanceFree) {}

    // Builds the window only. FormCreate, which reads save.dat, takes the instance and lists the
    // tasks, is left to each test, so the controls test can see the design layout before save.dat
    // applies. trayAvailable decides whether minimising may hide the window
    // (minimisingHidesOnlyWhereATrayIconCanBringItBack).
    TfrmMain& make(bool trayAvailable = false)
    {
        // The fakes passed here stay members of the harness, and the window keeps using them. The
        // end callback records each exit code in endings rather than ending the process, so a test
        // can check both that the program ended and with which code.
        MainServices services{folder.fs(),   clock,
                              messages,      instance,
                              shell,         runs,
                              usb,           folder.windows(),
                              trayAvailable, [this](int code) { endings.push_back(code); }};
        // Both extra services are set after the aggregate is built. newTaskEditors stays null
        // unless a test assigns h.newTaskEditors before calling make.
        services.folderChooser = &folderChooser;
        services.newTaskEditors = newTaskEditors;
        // window is the last member, so it is destroyed first and never outlives the fakes it was
        // given.
        window = std::make_unique<TfrmMain>(std::move(services));
        return *window;
    }

    // Looks the control up by object name among the window's descendants. findChild gives null for
    // an unknown name or a different type, and exitEndsAtOnceWithoutWritingSaveDat relies on that
    // to tell buttons from actions.
    template <typename T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    QTableWidget* taskView() const { return child<QTableWidget>("taskView"); }
    TaskListView* fileView() const { return child<TaskListView>("fileView"); }

    /// The details rows as "caption=value", "caption" alone for a row without a value.
    QStringList rows() const
    {
        QStringList result;
        QTableWidget* view = taskView();
        for (int row = 0; row < view->rowCount(); ++row) {
            // A row with no caption item shows as "?", so a missing item fails a comparison
            // instead of crashing.
            QString text = view->item(row, 0) ? view->item(row, 0)->text() : QStringLiteral("?");
            // A row without a value item stays as its caption alone. That is how an empty or
            // unloadable task shows, for example "Task Type" alone for Bad.tsk.
            if (QTableWidgetItem* value = view->item(row, 1))
                text += QLatin1Char('=') + value->text();
            result << text;
        }
        return result;
    }

    // Returns null when no item has exactly this text. clickTask and the visualItemRect callers
    // pass that on, so they must name a listed task.
    QListWidgetItem* item(const QString& name) const
    {
        const auto found = fileView()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Presses and releases on the viewport, where the list receives mouse input, so the window
    // sees a whole click at that point.
    void press(Qt::MouseButton button, const QPoint& position) const
    {
        QTest::mousePress(fileView()->viewport(), button, {}, position);
        QTest::mouseRelease(fileView()->viewport(), button, {}, position);
    }
    void clickTask(const QString& name) const
    {
        press(Qt::LeftButton, fileView()->visualItemRect(item(name)).center());
    }
    // A point three pixels in from the viewport's bottom-right corner. The tests that use it list
    // only one or two tasks, and they rely on no icon covering this point.
    QPoint emptySpot() const { return fileView()->viewport()->rect().bottomRight() - QPoint(3, 3); }

    /// The enabled state of the eight task commands.
    std::vector<bool> taskCommands() const
    {
        std::vector<bool> states;
        for (const char* name : {"Delete1", "Run1", "Properties1", "Viewlog1"})
            states.push_back(child<QAction>(name)->isEnabled());
        for (const char* name : {"ToolButton2", "ToolButton4", "ToolButton5", "ToolButton6"})
            states.push_back(child<QToolButton>(name)->isEnabled());
        return states;
    }

    // A real temporary folder. folder.windows() is its path in the Windows form that the window
    // shows and writes, for example in the log viewer's title.
    test::TempProgramFolder folder;
    FakeClock clock;
    ScriptedMessageBox messages;
    test::FakeInstanceGuard instance;
    test::RecordingShell shell;
    test::RecordingRunStarter runs;
    // A bare fake USB source. Unlike the run tests' mounted sticks, no device is present here, so
    // USB tasks only show and delete.
    FakeUsbSource usb;
    ScriptedFolderChooser folderChooser;
    std::vector<int> endings;
    // Null means the window gets no editors. The tests that go through New set this first to
    // WritingEditors or to the real NewTaskEditors.
    INewTaskEditors* newTaskEditors = nullptr;
    std::unique_ptr<TfrmMain> window;
};

/// Writes the task that an editor would write for a name, and records the name.
class WritingEditors final : public INewTaskEditors {
public:
    // Keeps a reference, so the folder must outlive these editors. Each test declares both in the
    // same scope, after the harness.
    explicit WritingEditors(test::TempProgramFolder& folder) : m_folder(folder) {}
    // Records the name and writes nothing, so a task is listed only when the wizard path ran.
    void expressSetup(const std::string& name, const std::string&, bool) override { names.push_back(name); }
    void wizardSetup(const std::string& name) override
    {
        names.push_back(name);
        // Writes the same Local task under the chosen name, giving the main window a file to list
        // after New.
        m_folder.write("Task/" + name + ".tsk", kLocalTask);
    }
    std::vector<std::string> names;

private:
    test::TempProgramFolder& m_folder;
};

// Eight entries, one for each value returned by Harness::taskCommands.
const std::vector<bool> kAllEnabled(8, true);
const std::vector<bool> kAllDisabled(8, false);

}  // namespace

// Each slot builds its own harness and folder, so no state passes from one test to the next.
class TfrmMainTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controlsHaveTheirDesignNamesCaptionsAndStates();
    void creationListsTasksShowsEmptyRowsAndMakesFolders();
    void creationAppliesSaveDat();
    void badSaveDatEndsTheProgramAfterItsMessage_data();
    void badSaveDatEndsTheProgramAfterItsMessage();
    void secondCopyShowsTheBoxAndStops();
    void clickingATaskShowsItsRowsAndEnablesCommands();
    void pressOnEmptySpaceDisablesCommandsAndKeepsDetails();
    void keyboardSelectionChangesNeitherDetailsNorCommands();
    void rightPressOffersTheMenuOnlyWithATaskSelected();
    void formCloseWritesSevenLinesOfCurrentState();
    void exitEndsAtOnceWithoutWritingSaveDat();
    void viewLogWithoutLogFileShowsTheMessage();
    void viewLogShowsTheWholeLog();
    void deleteRemovesTheTaskAndNotesUsbIdentity();
    void propertiesEditsTheSelectedTask();
    void newListsTheTaskThatTheEditorWrote();
    void newCreatesATaskThroughTheWizardThatRuns();
    void expressSetupReplacesAnOldTaskOnlyWhenConfirmed();
    void helpCommandsOpenTheHelpFileAndHomePage();
    void aboutBoxLinksAndClickClose();
    void splashClosesOnTheSecondTickAndSitsAtItsPlace();
    void minimisingHidesOnlyWhereATrayIconCanBringItBack();
};

// make() alone: the checks below see the design values, because no save.dat has been read yet.
void TfrmMainTest::controlsHaveTheirDesignNamesCaptionsAndStates()
{
    Harness h;
    TfrmMain& window = h.make();
    QCOMPARE(window.windowTitle(), QStringLiteral("Vantle 2.0.1"));
    // QPoint is (x, y): left 245, top 115.
    QCOMPARE(window.pos(), QPoint(245, 115));
    QCOMPARE(window.size(), QSize(539, 405));

    auto* toolBar = h.child<QToolBar>("ToolBar1");
    QVERIFY(toolBar);
    QCOMPARE(toolBar->height(), 41);
    struct Button {
        const char* name;
        const char* hint;
        bool enabled;
    };
    // Only New and Exit are usable at start; the four task buttons wait for a task to be clicked.
    const Button buttons[] = {{"btnNew", "build new task", true},
                              {"ToolButton2", "delete selected task", false},
                              {"ToolButton4", "run selected task", false},
                              {"ToolButton5", "show selected task property", false},
                              {"ToolButton6", "view log of selected task", false},
                              {"ToolButton9", "exit program", true}};
    // Buttons in order, with the separators after Delete and View log.
    QStringList order;
    // A separator becomes "|". widgetForAction gives the tool button placed for an action, and an
    // action without a widget adds nothing.
    for (QAction* action : toolBar->actions()) {
        if (action->isSeparator())
            order << QStringLiteral("|");
        else if (QWidget* widget = toolBar->widgetForAction(action))
            order << widget->objectName();
    }
    QCOMPARE(order.join(QLatin1Char(' ')),
             QStringLiteral("btnNew ToolButton2 | ToolButton4 ToolButton5 ToolButton6 | ToolButton9"));
    for (const auto& b : buttons) {
        auto* button = h.child<QToolButton>(b.name);
        QVERIFY2(button, b.name);
        QCOMPARE(button->toolTip(), QString::fromLatin1(b.hint));
        QCOMPARE(button->isEnabled(), b.enabled);
        QCOMPARE(button->size(), QSize(39, 38));
    }

    // The main menu: captions, shortcuts and the enabled state at start.
    QStringList menus;
    // Each top-level menu is flattened into one string: "-" for a separator, the shortcut in
    // brackets and "(off)" when disabled. One comparison then covers captions, order, shortcuts
    // and start states.
    for (QAction* menu : window.menuBar()->actions()) {
        QStringList items;
        for (QAction* action : menu->menu()->actions()) {
            if (action->isSeparator()) {
                items << QStringLiteral("-");
                continue;
            }
            QString text = action->text();
            if (!action->shortcut().isEmpty())
                text += QLatin1Char('[') + action->shortcut().toString() + QLatin1Char(']');
            if (!action->isEnabled())
                text += QStringLiteral("(off)");
            items << text;
        }
        menus << menu->text() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    QCOMPARE(menus, QStringList({QStringLiteral("&Task: &New[Ctrl+N], &Delete[Del](off), -, E&xit"),
                                 QStringLiteral("&Operation: R&un[Ctrl+R](off), &Properties[Ctrl+P](off), &View log(off)"),
                                 QStringLiteral("&Help: Go To Homepage, -, &Index[F1], &About...")}));

    // The task list's menu shows no "(off)". Its entries are enabled from the start, unlike their
    // main menu twins, and it is only offered when a task is under the right press.
    QStringList popup;
    for (QAction* action : h.child<QMenu>("viewPop")->actions())
        popup << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isEnabled() ? "" : "(off)"));
    QCOMPARE(popup.join(QLatin1Char(' ')), QStringLiteral("&Run &Properties &View log - &Delete"));
    QStringList tray;
    for (QAction* action : h.child<QMenu>("sysPop")->actions())
        tray << action->text();
    QCOMPARE(tray, QStringList({QStringLiteral("&Restroe"), QStringLiteral("E&xit")}));
    // The tray icon exists even when trayAvailable is false; only the minimise behaviour depends
    // on that flag.
    auto* trayIcon = h.child<QSystemTrayIcon>("TrayIcon1");
    QVERIFY(trayIcon);
    QCOMPARE(trayIcon->toolTip(), QStringLiteral("Vantle"));

    TaskListView* fileView = h.fileView();
    QVERIFY(fileView);
    // Icon mode with editing and sorting off, so a click or double click never starts renaming a
    // task.
    QCOMPARE(fileView->viewMode(), QListView::IconMode);
    QCOMPARE(fileView->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!fileView->isSortingEnabled());
    QVERIFY(h.child<QSplitter>("Splitter1"));
    QVERIFY(h.child<QStatusBar>("StatusBar1"));
    QTableWidget* taskView = h.taskView();
    QVERIFY(taskView);
    QVERIFY(taskView->showGrid());
    QCOMPARE(taskView->columnCount(), 2);
    QCOMPARE(taskView->horizontalHeaderItem(0)->text(), QStringLiteral("Items"));
    QCOMPARE(taskView->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    QCOMPARE(taskView->columnWidth(0), 100);
    QCOMPARE(taskView->columnWidth(1), 300);
    // Splitter sizes are only settled once the window is laid out and shown, so the 132-pixel
    // lower pane is checked after exposure.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(h.child<QSplitter>("Splitter1")->sizes().value(1), 132);
    QCOMPARE(h.child<QSplitter>("Splitter1")->handleWidth(), 3);
}

void TfrmMainTest::creationListsTasksShowsEmptyRowsAndMakesFolders()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    h.folder.write("Task/Docs.tsk", kLocalTask);
    h.folder.write("Task/my.data.tsk", kLocalTask);
    // A folder whose name ends in .tsk must not be listed: only the two files appear.
    h.folder.makeFolder("Task/folder.tsk");
    TfrmMain& window = h.make();
    // True means creation got past the instance check and save.dat.
    QVERIFY(window.FormCreate());

    // Creation makes the Log folder when it is missing.
    QVERIFY(std::filesystem::is_directory(h.folder.host("Log")));
    QCOMPARE(h.instance.acquired, 1);
    QStringList names;
    for (int i = 0; i < h.fileView()->count(); ++i)
        names << h.fileView()->item(i)->text();
    // Sorted, because this checks which names are listed and not their order. "my.data" shows that
    // only the .tsk ending is cut from the name.
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("Docs"), QStringLiteral("my.data")}));
    // With nothing selected the details show six captions without values.
    QCOMPARE(h.rows(), QStringList({QStringLiteral("Task Type"), QStringLiteral("Task Mode"),
                                    QStringLiteral("Source Folder"), QStringLiteral("Target Folder"),
                                    QStringLiteral("Schedule Work"), QStringLiteral("Last Run")}));
    QVERIFY(h.messages.shown().empty());
    QVERIFY(h.endings.empty());
    QCOMPARE(h.taskCommands(), kAllDisabled);
}

void TfrmMainTest::creationAppliesSaveDat()
{
    Harness h;
    h.folder.write("Task/save.dat", "File Properties:\r\n-6\r\n-20\r\n700\r\n500\r\n150\r\n250\r\nextra\r\n");
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    QCOMPARE(window.pos(), QPoint(-20, -6));
    QCOMPARE(window.size(), QSize(700, 500));
    QCOMPARE(h.taskView()->columnWidth(0), 150);
    QCOMPARE(h.taskView()->columnWidth(1), 250);

    // Narrow columns stay as narrow as save.dat says.
    Harness narrow;
    // Column widths of 5 and 0 are applied as they stand, with no minimum.
    narrow.folder.write("Task/save.dat", "File Properties:\r\n10\r\n10\r\n600\r\n400\r\n5\r\n0\r\n");
    TfrmMain& second = narrow.make();
    QVERIFY(second.FormCreate());
    QCOMPARE(narrow.taskView()->columnWidth(0), 5);
    QCOMPARE(narrow.taskView()->columnWidth(1), 0);
}

void TfrmMainTest::badSaveDatEndsTheProgramAfterItsMessage_data()
{
    // A null content means no save.dat is written at all.
    QTest::addColumn<QString>("content");
    // Values read before the bad line are already applied when loading stops.
    QTest::addColumn<QPoint>("position");  // what the values before the bad line made of it
    // No file: nothing is applied, so the design position (245, 115) remains.
    QTest::newRow("missing") << QString() << QPoint(245, 115);
    // Top -3 and left -9 are applied, then the file ends before the height. The result is (-9,
    // -3).
    QTest::newRow("short") << QStringLiteral("File Properties:\r\n-3\r\n-9\r\n600\r\n") << QPoint(-9, -3);
    // Top 40 is applied and loading stops at the left line, so the design left 245 stays: (245,
    // 40).
    QTest::newRow("left not numeric") << QStringLiteral("File Properties:\r\n40\r\nleft\r\n600\r\n400\r\n100\r\n300\r\n")
                                      << QPoint(245, 40);
    // Every position value is valid and only the last width fails, so the window sits at (50, 40)
    // and still fails.
    QTest::newRow("last width not numeric")
        << QStringLiteral("File Properties:\r\n40\r\n50\r\n600\r\n400\r\n100\r\nwide\r\n") << QPoint(50, 40);
}

void TfrmMainTest::badSaveDatEndsTheProgramAfterItsMessage()
{
    QFETCH(QString, content);
    QFETCH(QPoint, position);
    Harness h;
    // The Task folder exists, so the only fault is the missing or bad save.dat.
    h.folder.makeFolder("Task");
    if (!content.isNull())
        h.folder.write("Task/save.dat", content.toStdString());
    h.folder.write("Task/Docs.tsk", kLocalTask);
    TfrmMain& window = h.make();

    // FormCreate returns false after the plain message. The caller must then end without showing
    // the window.
    QVERIFY(!window.FormCreate());
    QCOMPARE(h.messages.texts(),
             std::vector<std::string>{"File error, please check file save.dat or reinstall Vantle!"});
    QCOMPARE(h.messages.shown().front().kind, MsgKind::Plain);
    QCOMPARE(window.pos(), position);
    QVERIFY(!window.isVisible());
    // A task file is present, yet nothing is listed: save.dat is read before the task list is
    // filled.
    QCOMPARE(h.fileView()->count(), 0);  // the task list is never filled
}

void TfrmMainTest::secondCopyShowsTheBoxAndStops()
{
    // A guard that reports another copy already running.
    Harness h(false);
    h.folder.write("Task/save.dat", kDesignSaveDat);
    TfrmMain& window = h.make();
    QVERIFY(!window.FormCreate());
    QCOMPARE(h.messages.texts(), std::vector<std::string>{"Vantle has already been run.\nClick OK to return."});
    QCOMPARE(h.messages.shown().front().kind, MsgKind::Information);
    QCOMPARE(h.messages.shown().front().buttons, MsgButtons::Ok);
    QCOMPARE(h.messages.shown().front().caption, std::string("Vantle"));
    // Nothing is made or written.
    QVERIFY(!h.folder.exists("Log"));
    QCOMPARE(h.folder.read("Task/save.dat"), kDesignSaveDat);
    QCOMPARE(h.fileView()->count(), 0);
    QVERIFY(!window.isVisible());
}

void TfrmMainTest::clickingATaskShowsItsRowsAndEnablesCommands()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    h.folder.write("Task/my.data.tsk", kLocalTask);
    h.folder.write("Log/my.data.log", kLog);
    // A task file too short to read. The test below expects the details to show only the first
    // caption for it.
    h.folder.write("Task/Bad.tsk", "x0\r\n");
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    h.clickTask(QStringLiteral("my.data"));
    // The selected name is the file name without ".tsk", dots inside the name kept.
    QCOMPARE(window.selectedTask(), std::string("my.data"));
    QCOMPARE(h.rows(), QStringList({QStringLiteral("Task Type=Local Task"), QStringLiteral("Task Mode=Sync Task"),
                                    QStringLiteral("Source folder=C:\\Docs"), QStringLiteral("Target folder=C:\\Backup"),
                                    QStringLiteral("Schedule work=Disabled"),
                                    QStringLiteral("Last run=3/5/2010 14:07:09")}));
    // A left click on a task enables all eight task commands.
    QCOMPARE(h.taskCommands(), kAllEnabled);

    h.clickTask(QStringLiteral("Bad"));
    // The rows are rebuilt from the clicked file. An unreadable one leaves just the first caption,
    // not the previous task's rows.
    QCOMPARE(h.rows(), QStringList({QStringLiteral("Task Type")}));
}

void TfrmMainTest::pressOnEmptySpaceDisablesCommandsAndKeepsDetails()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    h.folder.write("Task/Docs.tsk", kLocalTask);
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    h.clickTask(QStringLiteral("Docs"));
    const QStringList shown = h.rows();
    QCOMPARE(h.taskCommands(), kAllEnabled);

    // A press on empty space clears the selection and disables the commands.
    h.press(Qt::LeftButton, h.emptySpot());
    QCOMPARE(window.selectedTask(), std::string());
    QCOMPARE(h.taskCommands(), kAllDisabled);
    // The details table is not cleared: the last task's rows stay on show.
    QCOMPARE(h.rows(), shown);  // a click with nothing selected changes nothing
}

void TfrmMainTest::keyboardSelectionChangesNeitherDetailsNorCommands()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    h.folder.write("Task/A.tsk", kLocalTask);
    h.folder.write("Task/B.tsk", kUsbTask);
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The list needs focus for the arrow keys to reach it.
    h.fileView()->setFocus();
    QTest::keyClick(h.fileView(), Qt::Key_Right);
    QTest::keyClick(h.fileView(), Qt::Key_Left);
    // The keys move the current item, so a task counts as selected.
    QVERIFY(!window.selectedTask().empty());
    // The details and commands change only through a mouse press and click, so the six empty
    // captions and the disabled commands remain.
    QCOMPARE(h.rows().size(), 6);
    QCOMPARE(h.rows().first(), QStringLiteral("Task Type"));
    QCOMPARE(h.taskCommands(), kAllDisabled);
}

void TfrmMainTest::rightPressOffersTheMenuOnlyWithATaskSelected()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    h.folder.write("Task/Docs.tsk", kLocalTask);
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* viewPop = h.child<QMenu>("viewPop");

    // A right press with no task under it opens no menu.
    h.press(Qt::RightButton, h.emptySpot());
    QVERIFY(!viewPop->isVisible());

    // A right press on a task opens the task list's menu there.
    h.press(Qt::RightButton, h.fileView()->visualItemRect(h.item(QStringLiteral("Docs"))).center());
    QVERIFY(viewPop->isVisible());
    for (QAction* action : viewPop->actions())
        QVERIFY(action->isEnabled());
    // Hidden so the open menu does not capture the input of later steps.
    viewPop->hide();
    // The right button leaves the task commands as they were.
    QCOMPARE(h.taskCommands(), kAllDisabled);
}

// Closing, unlike Exit, saves the current layout and releases the instance.
void TfrmMainTest::formCloseWritesSevenLinesOfCurrentState()
{
    Harness h;
    h.folder.write("Task/save.dat", "File Properties:\r\n1\r\n2\r\n300\r\n200\r\n50\r\n60\r\nextra\r\n");
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Worked example: left -7, top -3, 640x480, columns 111 and 222. The file written below holds
    // top first, then left, size and widths, and drops the old eighth line.
    window.move(-7, -3);
    window.resize(640, 480);
    h.taskView()->setColumnWidth(0, 111);
    h.taskView()->setColumnWidth(1, 222);

    window.close();
    QCOMPARE(h.folder.read("Task/save.dat"),
             std::string("File Properties:\r\n-3\r\n-7\r\n640\r\n480\r\n111\r\n222\r\n"));
    // Close ends the program with code 0 through the recorded callback.
    QCOMPARE(h.endings, std::vector<int>{0});
    QCOMPARE(h.instance.released, 1);
}

void TfrmMainTest::exitEndsAtOnceWithoutWritingSaveDat()
{
    // The File menu's Exit1, the tray menu's Exit2 and the tool bar's ToolButton9 must all behave
    // the same.
    for (const char* control : {"Exit1", "Exit2", "ToolButton9"}) {
        Harness h;
        h.folder.write("Task/save.dat", kDesignSaveDat);
        TfrmMain& window = h.make();
        QVERIFY(window.FormCreate());
        // A move that close would have saved; Exit must not write it.
        window.move(10, 20);
        // For an action name the button lookup returns null, so the branch triggers the action
        // instead.
        if (auto* button = h.child<QToolButton>(control))
            button->click();
        else
            h.child<QAction>(control)->trigger();
        QCOMPARE(h.endings, std::vector<int>{0});
        QCOMPARE(h.folder.read("Task/save.dat"), kDesignSaveDat);
        // Unlike close, Exit does not release the instance guard.
        QCOMPARE(h.instance.released, 0);
    }
}

void TfrmMainTest::viewLogWithoutLogFileShowsTheMessage()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    h.folder.write("Task/Docs.tsk", kLocalTask);
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Viewlog2, from the task list's menu, does nothing without a selected task.
    h.child<QAction>("Viewlog2")->trigger();  // nothing selected: nothing happens
    QVERIFY(h.messages.shown().empty());

    h.clickTask(QStringLiteral("Docs"));
    h.child<QAction>("Viewlog1")->trigger();
    // A selected task without a log file gives this box and no viewer.
    QCOMPARE(h.messages.texts(), std::vector<std::string>{"There is no corresp log file"});
    QCOMPARE(h.messages.shown().front().caption, std::string("Vantle"));
}

void TfrmMainTest::viewLogShowsTheWholeLog()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    h.folder.write("Task/Docs.tsk", kLocalTask);
    // Extra lines end in bare \n, and the file ends in "\n\r\n". The check on the ending expects
    // that tail to show as a single \n.
    h.folder.write("Log/Docs.log", kLog + "copy from :a\ncopy to :b\ncompleted\n\r\n");
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    h.clickTask(QStringLiteral("Docs"));

    QString title;
    QString text;
    QSize size;
    // Starts far off centre, so the check fails if the handler never sees the viewer.
    QPoint centreOffset(100, 100);
    test::ModalHandler handler([&](QWidget* modal) {
        auto* log = qobject_cast<TfrmLog*>(modal);
        if (!log)
            return;
        title = log->windowTitle();
        size = log->size();
        // The frame geometry is used, so the window frame counts when judging centring.
        centreOffset = log->frameGeometry().center() - log->screen()->geometry().center();
        text = log->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        auto* ok = log->findChild<QPushButton*>(QStringLiteral("btnOK"));
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        ok->click();
    });
    h.child<QToolButton>("ToolButton6")->click();
    QVERIFY(handler.handled());
    // The title is the log's full Windows path, built from the program folder.
    QCOMPARE(title, QString::fromStdString(h.folder.windows() + "Log\\Docs.log"));
    QCOMPARE(size, QSize(444, 308));
    // A few pixels are allowed, because the frame size is only known once the window shows.
    QVERIFY2(centreOffset.manhattanLength() <= 4, "the log viewer is centred on the screen");
    QVERIFY(text.startsWith(QStringLiteral("C:\\x\\Log\\Docs.log\nbuild time : 3/1/2010 09:00:00\n")));
    QVERIFY(text.endsWith(QStringLiteral("\n2\ncopy from :a\ncopy to :b\ncompleted\n")));
    QVERIFY(h.messages.shown().empty());
}

void TfrmMainTest::deleteRemovesTheTaskAndNotesUsbIdentity()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    h.folder.write("Task/Docs.tsk", kLocalTask);
    h.folder.write("Task/Stick.tsk", kUsbTask);
    h.folder.write("Log/Stick.log", kLog);
    // delete.lst exists and is empty, so its content afterwards is exactly what the delete added.
    h.folder.write("delete.lst", "");
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Six rows show that the USB task's details loaded before it is deleted.
    h.clickTask(QStringLiteral("Stick"));
    QCOMPARE(h.rows().size(), 6);
    h.child<QAction>("Delete1")->trigger();

    // Delete removes the task file and its log.
    QVERIFY(!h.folder.exists("Task/Stick.tsk"));
    QVERIFY(!h.folder.exists("Log/Stick.log"));
    // Deleting a USB task appends its identity line, "usb" here, to delete.lst.
    QCOMPARE(h.folder.read("delete.lst"), std::string("usb\r\n"));
    QCOMPARE(h.fileView()->count(), 1);
    QCOMPARE(h.fileView()->item(0)->text(), QStringLiteral("Docs"));
    // After a delete the details return to the empty captions and the commands are disabled.
    QCOMPARE(h.rows().at(2), QStringLiteral("Source Folder"));
    QCOMPARE(h.taskCommands(), kAllDisabled);

    // A local task leaves delete.lst alone.
    h.clickTask(QStringLiteral("Docs"));
    h.child<QToolButton>("ToolButton2")->click();
    // A Local task adds nothing to delete.lst.
    QCOMPARE(h.folder.read("delete.lst"), std::string("usb\r\n"));
    QCOMPARE(h.fileView()->count(), 0);
}

void TfrmMainTest::newListsTheTaskThatTheEditorWrote()
{
    Harness h;
    WritingEditors editors(h.folder);
    h.newTaskEditors = &editors;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    h.folder.write("Task/Docs.tsk", kLocalTask);
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    h.clickTask(QStringLiteral("Docs"));
    const QStringList details = h.rows();

    // Starts far off centre, so a dialog that never opened fails the check.
    QPoint offCentre(1000, 1000);
    bool modal = false;
    test::ModalHandler dialog([&](QWidget* shown) {
        auto* frmNew = qobject_cast<TfrmNew*>(shown);
        QVERIFY(frmNew);
        modal = frmNew->isModal();
        offCentre = frmNew->geometry().center() - frmNew->screen()->geometry().center();
        auto* name = frmNew->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        // The name box offers "Task0" by default.
        QCOMPARE(name->text(), QStringLiteral("Task0"));
        name->setText(QStringLiteral("Photos"));
        frmNew->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    h.child<QAction>("new1")->trigger();
    QVERIFY(dialog.handled());
    QVERIFY(modal);
    // Within a few pixels: the frame is not known before the window shows.
    QVERIFY2(std::abs(offCentre.x()) <= 4 && std::abs(offCentre.y()) <= 4,
             qPrintable(QStringLiteral("off the centre by %1, %2").arg(offCentre.x()).arg(offCentre.y())));
    // The dialog handed the typed name to the editors, and that path wrote the file.
    QCOMPARE(editors.names, std::vector<std::string>{"Photos"});
    // The new task's file is listed right after the editor returns.
    QVERIFY(h.item(QStringLiteral("Photos")));
    QCOMPARE(h.fileView()->count(), 2);
    // The details and the task commands are left as they were.
    QCOMPARE(h.rows(), details);
    // Adding a task leaves the existing selection and its commands alone.
    QCOMPARE(h.taskCommands(), kAllEnabled);
}

void TfrmMainTest::newCreatesATaskThroughTheWizardThatRuns()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    h.folder.makeFolder("src");
    h.folder.makeFolder("dst");
    // A fixed seed, so whatever the wizard draws from it is the same in each run.
    Random random(1);
    // The real editors, given the same fakes as the window, so the wizard's folders and messages
    // come back to this harness.
    NewTaskEditors editors(WizardServices{h.folder.fs(), h.clock, {}, h.messages, h.folderChooser, h.usb, random,
                                          h.folder.windows()});
    h.newTaskEditors = &editors;
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();

    std::unique_ptr<test::ModalHandler> wizardHandler;
    bool wizardShown = false;
    test::ModalHandler dialog([&](QWidget* shown) {
        shown->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Docs"));
        // The wizard opens over the new task dialog; Finish writes the task.
        wizardHandler = std::make_unique<test::ModalHandler>([&](QWidget* wizard) {
            wizardShown = wizard->windowTitle() == QStringLiteral("New Task Wizard");
            auto* next = wizard->findChild<QPushButton*>(QStringLiteral("btnNext"));
            // The mode is chosen on the first page, before the first Next.
            wizard->findChild<QComboBox*>(QStringLiteral("cmMode"))->setCurrentIndex(1);
            next->click();
            wizard->findChild<QLineEdit*>(QStringLiteral("edSource"))
                ->setText(QString::fromStdString(h.folder.win("src")));
            wizard->findChild<QLineEdit*>(QStringLiteral("edTarget"))
                ->setText(QString::fromStdString(h.folder.win("dst")));
            // Five more Next clicks take the wizard from step 2 through its last page, where
            // Finish writes the task.
            for (int step = 2; step <= 6; ++step) next->click();
        });
        shown->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    h.child<QToolButton>("btnNew")->click();
    QVERIFY(dialog.handled());
    QVERIFY(wizardShown);
    QVERIFY(h.messages.shown().empty());
    // The wizard writes both the task file and its log.
    QVERIFY(h.folder.exists("Task/Docs.tsk"));
    QVERIFY(h.folder.exists("Log/Docs.log"));
    QVERIFY(h.item(QStringLiteral("Docs")));

    // The new task runs from the main window.
    h.clickTask(QStringLiteral("Docs"));
    h.child<QAction>("Run1")->trigger();
    QCOMPARE(h.runs.runs.size(), std::size_t(1));
    // The run request names the task file's full Windows path and asks for the run window.
    QCOMPARE(h.runs.runs[0].task, h.folder.win("Task/Docs.tsk"));
    QVERIFY(h.runs.runs[0].interactive);
}

void TfrmMainTest::expressSetupReplacesAnOldTaskOnlyWhenConfirmed()
{
    // An agreed overwrite keeps the old task and its run history until the property dialog,
    // which starts from a new task's settings, is confirmed; then both are replaced.
    const std::string oldLog = "C:\\x\\Log\\Docs.log\r\nbuild time : 3/1/2010\r\nLast operate time : 3/5/2010\r\n"
                               "Last automatic operate time : 3/1/2010\r\n7\r\nseven runs\r\n";
    // The same flow runs twice: the property dialog is cancelled in the first pass and confirmed
    // in the second.
    for (const bool confirm : {false, true}) {
        Harness h;
        // A fixed time, so the new task's first line and every time in its log read "3/8/2010
        // 09:30:00".
        h.clock.setNow(encodeDate(2010, 3, 8) + encodeTime(9, 30, 0));
        h.folder.write("Task/save.dat", kDesignSaveDat);
        h.folder.write("Task/Docs.tsk", kLocalTask);
        h.folder.write("Log/Docs.log", oldLog);
        h.folder.makeFolder("src");
        h.folder.makeFolder("dst");
        // The answer for the Button1 click below: the source folder becomes src.
        h.folderChooser.queue(h.folder.win("src"));
        Random random(1);
        NewTaskEditors editors(WizardServices{h.folder.fs(), h.clock, {}, h.messages, h.folderChooser, h.usb,
                                              random, h.folder.windows()});
        h.newTaskEditors = &editors;
        TfrmMain& window = h.make();
        QVERIFY(window.FormCreate());
        window.show();

        // Answers the same-name box with OK, so the property dialog opens.
        h.messages.queue(MsgAnswer::Ok);  // overwrite it
        std::unique_ptr<test::ModalHandler> propertyHandler;
        QString caption;
        // Starts as "unset", so a property dialog that never opened fails the empty-source check.
        QString shownSource = QStringLiteral("unset");
        test::ModalHandler dialog([&](QWidget* shown) {
            shown->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Docs"));
            // Express setup goes through the property dialog, not through the wizard.
            shown->findChild<QRadioButton*>(QStringLiteral("rbExpress"))->click();
            // Created before btnOK, so it is in place when the property dialog opens over the new
            // task dialog.
            propertyHandler = std::make_unique<test::ModalHandler>([&](QWidget* property) {
                caption = property->windowTitle();
                auto* source = property->findChild<QLineEdit*>(QStringLiteral("LabeledEdit1"));
                shownSource = source->text();
                // While the dialog is open the old task is still whole.
                QCOMPARE(h.folder.read("Task/Docs.tsk"), kLocalTask);
                QCOMPARE(h.folder.read("Log/Docs.log"), oldLog);
                if (!confirm) {
                    property->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                    return;
                }
                property->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
                property->findChild<QLineEdit*>(QStringLiteral("LabeledEdit2"))
                    ->setText(QString::fromStdString(h.folder.win("dst")));
                property->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
            shown->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        h.child<QToolButton>("btnNew")->click();
        QVERIFY(dialog.handled());
        QVERIFY(propertyHandler && propertyHandler->handled());
        QCOMPARE(caption, QStringLiteral("Property - Docs"));
        QCOMPARE(shownSource, QString());  // a new task's settings, not the old task's
        QCOMPARE(h.messages.texts(), std::vector<std::string>{"You have a task with same name , overwrite it ?"});
        if (!confirm) {
            QCOMPARE(h.folder.read("Task/Docs.tsk"), kLocalTask);
            QCOMPARE(h.folder.read("Log/Docs.log"), oldLog);
            continue;
        }
        // A manual Local Backup task with the first name pattern, and a fresh log.
        QCOMPARE(h.folder.read("Task/Docs.tsk"),
                 "01 3/8/2010 09:30:00\r\n" + h.folder.win("src") + "\r\n" + h.folder.win("dst") +
                     "\r\n0\r\n-1\r\n0\r\n0\r\n8\r\n0\r\n\r\n");
        const std::string now = "3/8/2010 09:30:00";
        QCOMPARE(h.folder.read("Log/Docs.log"), h.folder.win("Log/Docs.log") + "\r\nbuild time : " + now +
                                                    "\r\nLast operate time : " + now +
                                                    "\r\nLast automatic operate time : " + now + "\r\n0\r\n");
    }
}

void TfrmMainTest::propertiesEditsTheSelectedTask()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    test::TaskFileText task;  // a manual Sync task, from and to folders that exist
    task.source = h.folder.win("Log");
    task.target = h.folder.win("Task");
    h.folder.write("Task/Docs.tsk", task.text());
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->geometry();
    // The dialog's expected place puts its top-left 200 pixels left of and 250 above the screen's
    // centre. On a 1024x768 screen at the origin that is (312, 134).
    const QPoint place(screen.x() + screen.width() / 2 - 200, screen.y() + screen.height() / 2 - 250);

    // Every way in opens the dialog on the selected task, at its place and with its caption.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"tool bar", [&h] { h.child<QToolButton>("ToolButton5")->click(); }},
        {"main menu", [&h] { h.child<QAction>("Properties1")->trigger(); }},
        {"task list menu", [&h] { h.child<QAction>("Properties2")->trigger(); }},
        {"double click",
         [&h] {
             const QPoint spot = h.fileView()->visualItemRect(h.item(QStringLiteral("Docs"))).center();
             QTest::mouseDClick(h.fileView()->viewport(), Qt::LeftButton, {}, spot);
         }},
    };
    h.clickTask(QStringLiteral("Docs"));
    const QStringList details = h.rows();
    // Each pass edits the file through the dialog, then restores it, so every way starts from the
    // same task.
    for (const auto& [way, open] : ways) {
        test::ModalHandler handler([&](QWidget* modal) {
            auto* dialog = qobject_cast<TfrmProperty*>(modal);
            QVERIFY2(dialog, way);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Property - Docs"));
            QCOMPARE(dialog->pos(), place);
            // The dialog is opened on the existing task, not as a new one.
            QVERIFY(dialog->existingTask());
            dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
            // Presses OK in code, so the edited task is written before the handler returns.
            dialog->btnOKClick();
        });
        open();
        QVERIFY2(handler.handled(), way);
        QVERIFY(h.messages.shown().empty());
        // Written through the dialog: line 3 is the subfolder box just cleared.
        QVERIFY2(h.folder.read("Task/Docs.tsk").find("\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n") != std::string::npos,
                 way);
        h.folder.write("Task/Docs.tsk", task.text());
    }
    // The details are not refreshed.
    QCOMPARE(h.rows(), details);

    // Nothing selected: no dialog.
    h.press(Qt::LeftButton, h.emptySpot());
    QVERIFY(h.fileView()->selectedItems().isEmpty());
    // A double click with nothing selected must not open a modal dialog.
    window.fileViewDblClick();
    QVERIFY(!QApplication::activeModalWidget());
}

void TfrmMainTest::helpCommandsOpenTheHelpFileAndHomePage()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    // These two actions record the program folder's Vantle.html once and the home page once, and
    // nothing else.
    h.child<QAction>("about1")->trigger();
    h.child<QAction>("GoToHomepage1")->trigger();
    QCOMPARE(h.shell.files, std::vector<std::string>{h.folder.windows() + "Vantle.html"});
    QCOMPARE(h.shell.urls, std::vector<std::string>{kHomePageUrl});
}

void TfrmMainTest::aboutBoxLinksAndClickClose()
{
    Harness h;
    h.folder.write("Task/save.dat", kDesignSaveDat);
    TfrmMain& window = h.make();
    QVERIFY(window.FormCreate());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Starts true, so the check fails unless the handler saw the About box.
    bool timerRunning = true;
    bool frameless = false;
    QSize size;
    QStringList links;
    bool stillOpenAfterLink = false;
    test::ModalHandler handler([&](QWidget* modal) {
        auto* about = qobject_cast<TfrmAbout*>(modal);
        if (!about)
            return;
        size = about->size();
        frameless = about->windowFlags().testFlag(Qt::FramelessWindowHint);
        // Outside splash mode the close timer does not run; only a click closes the box.
        timerRunning = about->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive();
        for (const char* name : {"URLLabel1", "URLLabel2"}) {
            auto* label = about->findChild<URLLabel*>(QString::fromLatin1(name));
            links << label->text();
            QVERIFY(label->font().underline());
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
            // Each link opens its URL through the shell and leaves the box open.
            QTest::mouseClick(label, Qt::LeftButton);
        }
        stillOpenAfterLink = about->isVisible();
        // A click on the picture closes the box.
        QTest::mouseClick(about->findChild<QLabel*>(QStringLiteral("Image1")), Qt::LeftButton);
    });
    h.child<QAction>("About2")->trigger();
    QVERIFY(handler.handled());
    QCOMPARE(size, QSize(293, 191));
    QVERIFY(frameless);
    QVERIFY(!timerRunning);
    QCOMPARE(links, QStringList({QStringLiteral("Welcome to visit us"), QStringLiteral("Email to us")}));
    QVERIFY(stillOpenAfterLink);
    QCOMPARE(h.shell.urls, (std::vector<std::string>{kHomePageUrl, kSupportMailUrl}));
}

void TfrmMainTest::splashClosesOnTheSecondTickAndSitsAtItsPlace()
{
    test::RecordingShell shell;
    // true builds the box in splash mode, which the Timer1 checks below rely on.
    TfrmAbout splash(shell, true);
    // The expected position for a 1024x768 screen.
    splash.placeAsSplash(QSize(1024, 768));
    QCOMPARE(splash.pos(), QPoint(302, 214));
    splash.open();
    auto* timer = splash.findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // The first tick leaves the splash up; the second closes it as Accepted.
    splash.Timer1Timer();
    QVERIFY(splash.isVisible());
    splash.Timer1Timer();
    QVERIFY(!splash.isVisible());
    QCOMPARE(splash.result(), int(QDialog::Accepted));

    // A click closes it at once.
    TfrmAbout clicked(shell, true);
    clicked.open();
    // In splash mode a click anywhere on the box closes it.
    QTest::mouseClick(&clicked, Qt::LeftButton, {}, QPoint(100, 40));
    QVERIFY(!clicked.isVisible());
}

void TfrmMainTest::minimisingHidesOnlyWhereATrayIconCanBringItBack()
{
    {
        Harness h;
        h.folder.write("Task/save.dat", kDesignSaveDat);
        // With a tray available, minimising hides the window, since the icon can bring it back.
        TfrmMain& window = h.make(true);
        QVERIFY(window.FormCreate());
        // The start-up form of "/m": only the icon shows.
        window.showAtStart(true);  // "/m": hidden, only the icon
        QVERIFY(!window.isVisible());
        // A tray icon click brings the window back.
        window.TrayIcon1Click();
        QVERIFY(window.isVisible());
        window.showMinimized();
        // The hide follows the minimise asynchronously, hence the retrying check.
        QTRY_VERIFY(!window.isVisible());
        // The tray menu's restore command shows the window again, not minimised.
        h.child<QAction>("Restroe1")->trigger();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }
    {
        Harness h;
        h.folder.write("Task/save.dat", kDesignSaveDat);
        // No tray: there would be no way back from a hidden window.
        TfrmMain& window = h.make(false);
        QVERIFY(window.FormCreate());
        window.showAtStart(true);  // no notification area: minimised, not hidden
        QVERIFY(window.isVisible());
        QVERIFY(window.isMinimized());
        window.showNormal();
        window.showMinimized();
        // Gives any pending hide time to happen before checking that the window stays visible.
        QTest::qWait(50);
        QVERIFY(window.isVisible());
    }
}

}  // namespace vantle

int main(int argc, char** argv)
{
    // Runs before the QApplication exists, so whatever it prepares is in place when the
    // application starts.
    vantle::test::prepareGuiEnvironment();
    QApplication application(argc, argv);
    vantle::TfrmMainTest test;
    // Runs the slots in declaration order; the result is the process exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmMainTest.moc"
