// The main window wired to the scheduler, the USB state and the runner: the Run command, the
// timer, the status bar, the reminder notice and the device events, offscreen with fakes.

#include "app/TaskListView.h"
#include "app/TfrmMain.h"
#include "app/frmPop.h"
#include "app/scheduler/Scheduler.h"
#include "platform/fakes/Fakes.h"
#include "tests/app/WindowTestSupport.h"
#include "tests/app/WiringTestSupport.h"
#include "tests/usb/UsbTestSupport.h"
#include "usb/UsbDevices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <memory>

namespace vantle {

namespace {

using test::at;
using test::kStick;
using test::RunRequest;
using test::WiredFolders;

const std::string kDesignSaveDat = "File Properties:\r\n115\r\n245\r\n539\r\n405\r\n100\r\n300\r\n";
const std::string kLocalTask =
    "00 3/5/2010 14:07:09\r\nC:\\Docs\r\nC:\\Backup\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n";
// A USB Zip Backup task bound to no device: its identity line (16) is "usb".
const std::string kUsbTask =
    "12 3/5/2010\r\nC:\\Photos\r\nUSB:\\Backup\r\n0\r\n0\r\n15\r\n0\r\n19\r\n7\r\n0\r\n10:00:00\r\n"
    "1\r\n-1\r\n0\r\n0\r\n3\r\nusb\r\n0\r\n0\r\n0\r\n\r\n";

/// One main window over a program folder and sticks, with recording fakes for the runner,
/// the boxes and the USB source.
struct Harness {
    Harness()
    {
        folders.write("prog/Task/save.dat", kDesignSaveDat);
        clock.setNow(at(1, 9, 0));
    }

    TfrmMain& make()
    {
        MainServices services{folders.fs(),  clock,
                              messages,      instance,
                              shell,         runs,
                              folders.usb(), folders.programFolder(),
                              false,         [this](int code) { endings.push_back(code); }};
        services.folderChooser = &folderChooser;
        window = std::make_unique<TfrmMain>(std::move(services));
        return *window;
    }
    TfrmMain& created()
    {
        TfrmMain& made = make();
        if (!made.FormCreate()) throw std::runtime_error("the window was not created");
        return made;
    }
    void writeTask(const std::string& name, const std::string& content) const
    {
        folders.write("prog/Task/" + name + ".tsk", content);
    }
    /// A daily Local task at `hour`:`minute` with its log header, as the property dialog writes it.
    void addDaily(const std::string& name, int hour, int minute, const std::string& identity = {})
    {
        folders.addTask(name,
                        WiredFolders::dailyTask(hour, minute, TaskCodes::Sync, folders.dataSource(),
                                                identity.empty() ? "C:\\Backup" : "D:\\Backup", identity),
                        at(1, 8, 0));
    }

    template <typename T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    /// Selects a task as a left click on it would: its details show and the task commands
    /// are enabled.
    void select(const QString& name) const
    {
        auto* view = child<TaskListView>("fileView");
        const auto found = view->findItems(name, Qt::MatchExactly);
        if (found.isEmpty()) throw std::runtime_error("no such task in the list");
        view->setCurrentItem(found.first());
        window->fileViewMouseDown(Qt::LeftButton, view->visualItemRect(found.first()).center());
        window->fileViewClick();
    }
    std::size_t pending() const { return window->scheduler()->pendingRuns().size(); }

    WiredFolders folders;
    FakeClock clock;
    ScriptedMessageBox messages;
    test::FakeInstanceGuard instance;
    test::RecordingShell shell;
    test::RecordingRunStarter runs;
    ScriptedFolderChooser folderChooser;
    std::vector<int> endings;
    std::unique_ptr<TfrmMain> window;
};

/// Runs `command`, which opens the selected task's property dialog, and cancels the dialog.
void cancelProperties(const std::function<void()>& command)
{
    test::ModalHandler handler([](QWidget* dialog) {
        if (auto* cancel = dialog->findChild<QAbstractButton*>(QStringLiteral("btnCancel"))) cancel->click();
    });
    command();
    QVERIFY(handler.handled());
}

}  // namespace

class TfrmMainRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runStartsByWhatTheTaskFileHolds();
    void everyRunControlStartsTheSelectedTask();
    void runOfAUsbTaskFindsTheStickPresentAtStartUp();
    void timer1TicksTheSchedulerOnceASecond();
    void statusBarShowsThePendingRunsAndKeepsTheText();
    void pendingRunsAreRebuiltAtStartUpAndAfterNewAndProperties();
    void missingStickAtItsTimeShowsTheReminderNotice();
    void deviceEventsReachTheUsbStateAndStartPendingRuns();
    void closingReleasesTheListsAndTheSource();
};

void TfrmMainRunTest::runStartsByWhatTheTaskFileHolds()
{
    struct Case {
        const char* name;
        std::string content;  // empty: the file is gone by the time Run is chosen
        bool runs;
        std::vector<std::string> boxes;
    };
    const std::string missing = kNoUsbStorageMessage;
    const std::vector<Case> cases = {
        {"local task", kLocalTask, true, {}},
        {"six lines, line 5 no number", "00 x\r\nC:\\a\r\nC:\\b\r\n-1\r\n-1\r\nzz\r\n", true, {}},
        {"line 5 no number", "00 x\r\nC:\\a\r\nC:\\b\r\n-1\r\n-1\r\nzz\r\n0\r\n0\r\n", false, {}},
        {"usb task, no stick", kUsbTask, false, {missing}},
        {"usb section without identity line",
         "10 x\r\nC:\\a\r\nUSB:\\b\r\n-1\r\n-1\r\n40\r\n0\r\n",
         false,
         {}},
        {"unreadable task file", "", false, {}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.writeTask("T", c.content.empty() ? kLocalTask : c.content);
        TfrmMain& window = h.created();
        h.select(QStringLiteral("T"));
        if (c.content.empty()) std::filesystem::remove(h.folders.host("prog/Task/T.tsk"));

        h.child<QToolButton>("ToolButton4")->click();
        const std::vector<RunRequest> expected =
            c.runs ? std::vector<RunRequest>{{h.folders.taskFile("T"), true, std::nullopt}}
                   : std::vector<RunRequest>{};
        QVERIFY2(h.runs.runs == expected, c.name);
        QVERIFY2(h.messages.texts() == c.boxes, c.name);
        for (const auto& box : h.messages.shown()) {
            QCOMPARE(box.kind, MsgKind::Information);
            QCOMPARE(box.buttons, MsgButtons::Ok);
        }
        QVERIFY(window.isEnabled());
    }
}

void TfrmMainRunTest::everyRunControlStartsTheSelectedTask()
{
    Harness h;
    h.writeTask("my.data", kLocalTask);
    h.created();

    h.child<QAction>("Run2")->trigger();  // nothing selected: nothing runs
    QVERIFY(h.runs.runs.empty());

    h.select(QStringLiteral("my.data"));
    h.child<QToolButton>("ToolButton4")->click();
    h.child<QAction>("Run1")->trigger();
    h.child<QAction>("Run2")->trigger();
    const RunRequest run{h.folders.taskFile("my.data"), true, std::nullopt};
    QVERIFY(h.runs.runs == std::vector<RunRequest>(3, run));
    QVERIFY(h.messages.shown().empty());
}

void TfrmMainRunTest::runOfAUsbTaskFindsTheStickPresentAtStartUp()
{
    // The stick is mounted before the window is made: the first refresh enters it with D:.
    Harness h;
    h.folders.mount({{h.folders.host("stick"), kStick}});
    const std::string bound = h.folders.bind('D');
    h.writeTask("Any", kUsbTask);
    h.addDaily("Bound", 10, 0, bound);
    TfrmMain& window = h.created();
    QVERIFY(window.usbDevices()->devices() == (std::vector<USBlst>{{1u << ('D' - 'A'), kStick}}));

    h.select(QStringLiteral("Any"));
    window.Run1Click();
    h.select(QStringLiteral("Bound"));
    window.Run1Click();
    // The Run command hands over the task name with the stick's letter, with the run window.
    QVERIFY(h.runs.runs == (std::vector<RunRequest>{{"Any", true, 'D'}, {"Bound", true, 'D'}}));
    QVERIFY(h.messages.shown().empty());
}

void TfrmMainRunTest::timer1TicksTheSchedulerOnceASecond()
{
    Harness h;
    TfrmMain& window = h.make();
    auto* timer = h.child<QTimer>("Timer1");
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(window.FormCreate());
    QVERIFY(timer->isActive());
    QCOMPARE(window.scheduler()->hourCounter(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(window.scheduler()->hourCounter() >= 1, 5000);
    QCOMPARE(window.scheduler()->minuteCounter(), window.scheduler()->hourCounter());
}

void TfrmMainRunTest::statusBarShowsThePendingRunsAndKeepsTheText()
{
    Harness h;
    h.addDaily("Early", 10, 0);
    h.addDaily("Late", 10, 30);
    h.addDaily("Evening", 20, 0);  // more than 0.1 day ahead
    TfrmMain& window = h.created();
    auto* status = h.child<QStatusBar>("StatusBar1");
    QCOMPARE(h.pending(), std::size_t{2});
    QCOMPARE(status->currentMessage(), QString());  // the first tick writes it

    window.Timer1Timer();
    const QString text = QStringLiteral("Total 2 task(s) run in 2 hours.");
    QCOMPARE(status->currentMessage(), text);
    // A menu item passing under the mouse sends its empty tip: the scheduler's text stays.
    QStatusTipEvent tip{QString()};
    QApplication::sendEvent(&window, &tip);
    QCOMPARE(status->currentMessage(), text);

    // The list empties at the next rebuild (both times have passed): the last text stays.
    h.clock.setNow(at(1, 11, 0));
    h.select(QStringLiteral("Early"));
    cancelProperties([&h] { h.child<QAction>("Properties1")->trigger(); });
    QCOMPARE(h.pending(), std::size_t{0});
    window.Timer1Timer();
    QCOMPARE(status->currentMessage(), text);
}

void TfrmMainRunTest::pendingRunsAreRebuiltAtStartUpAndAfterNewAndProperties()
{
    Harness h;
    h.addDaily("A", 10, 0);
    TfrmMain& window = h.created();
    const auto& runs = window.scheduler()->pendingRuns();
    QCOMPARE(runs.size(), std::size_t{1});
    QCOMPARE(runs[0].taskFile, h.folders.taskFile("A"));
    QCOMPARE(runs[0].dueTime, at(1, 10, 0));
    QCOMPARE(runs[0].usbIdentity, std::string("0"));

    // A task file made outside the window is scheduled only once it is in the task list.
    h.addDaily("B", 10, 30);
    window.fileViewDblClick();  // Properties with nothing selected: a rebuild alone
    QCOMPARE(h.pending(), std::size_t{1});
    h.child<QToolButton>("btnNew")->click();
    QCOMPARE(h.child<TaskListView>("fileView")->count(), 2);
    QCOMPARE(h.pending(), std::size_t{2});

    // After A's time, Properties on the selected task rebuilds without it.
    h.clock.setNow(at(1, 10, 15));
    h.select(QStringLiteral("A"));
    cancelProperties([&h] { h.child<QToolButton>("ToolButton5")->click(); });
    QCOMPARE(h.pending(), std::size_t{1});
    QCOMPARE(window.scheduler()->pendingRuns()[0].taskFile, h.folders.taskFile("B"));
    QVERIFY(h.messages.shown().empty());
}

void TfrmMainRunTest::missingStickAtItsTimeShowsTheReminderNotice()
{
    Harness h;
    h.writeTask("Photos", kUsbTask);  // daily at 10:00, any stick
    h.folders.write("prog/Log/Photos.log",
                    "x\r\nbuild time : 4/1/2024\r\nLast operate time : 4/1/2024\r\n"
                    "Last automatic operate time : 4/1/2024\r\n0\r\n");
    TfrmMain& window = h.created();
    QCOMPARE(h.pending(), std::size_t{1});

    h.clock.setNow(at(1, 10, 0, 30));
    for (int tick = 0; tick < 60; ++tick) window.Timer1Timer();
    frmPop& pop = window.popup();
    QVERIFY(pop.isVisible());
    QVERIFY(!pop.parent());
    QCOMPARE(pop.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Vantle"));
    QCOMPARE(pop.findChild<QLabel*>(QStringLiteral("lblMessage"))->text(),
             QStringLiteral("Task Photos.tsk time up!\n Please plus USB storage to sync."));
    QVERIFY(h.runs.runs.empty());
    QVERIFY(h.messages.shown().empty());
}

void TfrmMainRunTest::deviceEventsReachTheUsbStateAndStartPendingRuns()
{
    Harness h;
    h.writeTask("Photos", kUsbTask);
    h.folders.write("prog/Log/Photos.log",
                    "x\r\nbuild time : 4/1/2024\r\nLast operate time : 4/1/2024\r\n"
                    "Last automatic operate time : 4/1/2024\r\n0\r\n");
    TfrmMain& window = h.created();
    QVERIFY(window.usbDevices()->devices().empty());

    // Plugged in half an hour after its time: the arrival starts the run silently on D:.
    h.clock.setNow(at(1, 10, 30));
    h.folders.mount({{h.folders.host("stick"), kStick}});
    h.folders.usb().raiseChange(UsbChange::Arrival);
    QVERIFY(window.usbDevices()->devices() == (std::vector<USBlst>{{1u << ('D' - 'A'), kStick}}));
    QVERIFY(h.runs.runs == (std::vector<RunRequest>{{h.folders.taskFile("Photos"), false, 'D'}}));
    QVERIFY(window.scheduler()->pendingRuns()[0].runMark);

    h.folders.mount({});
    h.folders.usb().raiseChange(UsbChange::Removal);
    QVERIFY(window.usbDevices()->devices().empty());
    QCOMPARE(h.runs.runs.size(), std::size_t{1});
}

void TfrmMainRunTest::closingReleasesTheListsAndTheSource()
{
    {
        Harness h;
        h.writeTask("T", kLocalTask);
        TfrmMain& window = h.created();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(h.folders.usb().hasChangeHandler());
        h.select(QStringLiteral("T"));
        window.close();
        QCOMPARE(h.endings, std::vector<int>{0});
        QVERIFY(!window.scheduler());
        QVERIFY(!window.usbDevices());
        QVERIFY(!h.folders.usb().hasChangeHandler());
        window.Run1Click();
        h.folders.usb().raiseChange(UsbChange::Arrival);
        QVERIFY(h.runs.runs.empty());
    }
    {
        // Exit ends at once; the window then goes, and the source no longer calls it.
        Harness h;
        h.created();
        h.child<QAction>("Exit1")->trigger();
        QCOMPARE(h.endings, std::vector<int>{0});
        h.window.reset();
        QVERIFY(!h.folders.usb().hasChangeHandler());
    }
}

}  // namespace vantle

int main(int argc, char** argv)
{
    vantle::test::prepareGuiEnvironment();
    QApplication application(argc, argv);
    vantle::TfrmMainRunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmMainRunTest.moc"
