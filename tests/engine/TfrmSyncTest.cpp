// The run window, driven offscreen on real folders through the host file system.

#include "engine/TfrmSync.h"
#include "engine/MessageList.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/fakes/Fakes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vantle {

namespace {

using Strings = std::vector<std::string>;

// Drives the run window with Qt Test on real temporary folders, reached through the host file
// system and a fake clock. Bench builds the program, source and target folders, writes task files,
// and loads, prepares and arms a window the way a run does. ProbeSync and the local subclasses
// override addLine to watch or slow each line the run shows. The tests check layout, wrapping and
// row-layout cost, start timing, deferred close requests, and the lines, titles, log stamps and
// zip archive a run leaves.
constexpr long long kOld = 1'000'000'000;  // a last-write time well in the past
// One hour newer than kOld, so a source at kNew replaces a target at kOld.
constexpr long long kNew = kOld + 3600;

/// A program folder (with Task and Log), a source and a target folder in one temporary folder,
/// seen through the host file system: with no USB drives the host folder /x is C:\x.
class Bench {
public:
    // m_drives is declared before m_fs, so it is built first and the host file system can be made
    // from it; then the four folders every test uses are created.
    Bench() : m_fs(makeHostFileSystem(m_drives))
    {
        for (const char* folder : {"prog/Task", "prog/Log", "src", "dst"})
            std::filesystem::create_directories(host(folder));
    }

    std::filesystem::path host(const std::string& relative) const
    {
        return std::filesystem::path(m_dir.path().toStdString()) / relative;
    }

    std::string win(const std::string& relative) const
    {
        // Maps the host path to a drive path through the drive map, or "?" when it has none, then
        // turns slashes into backslashes.
        std::string path = m_drives.toWindows(host(relative).string()).value_or("?");
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        return path;
    }

    void put(const std::string& relative, const std::string& bytes, long long mtime = kOld) const
    {
        std::filesystem::create_directories(host(relative).parent_path());
        {
            // The inner block closes the stream before the last-write time is set, so the final
            // write cannot move that time again.
            std::ofstream out(host(relative), std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        using namespace std::chrono;
        // mtime counts seconds since the Unix epoch; file_clock::from_sys converts it to the file
        // system's clock.
        std::filesystem::last_write_time(host(relative),
                                         file_clock::from_sys(sys_time<seconds>(seconds(mtime))));
    }

    std::string read(const std::string& relative) const
    {
        std::ifstream in(host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    /// The task file's lines as the task editors write them; mode '0' Sync, '1' Backup,
    /// '2' Zip Backup.
    Strings taskLines(char mode) const
    {
        // Eight lines for a Sync task: "0" plus the mode character and a date, the source, the
        // target and five fixed values.
        Strings lines = {std::string("0") + mode + " 3/1/2010 10:00:00",
                         win("src"),
                         win("dst"),
                         "-1",
                         "-1",
                         "0",
                         "0",
                         "0"};
        if (mode != '0') {
            // For Backup and Zip Backup the eighth line becomes "8", the line count so far, before
            // two more lines are added.
            lines[7] = std::to_string(lines.size());
            lines.push_back("0");
            lines.push_back("");
        }
        return lines;
    }

    /// Writes Task\Docs.tsk with CR LF after every line; returns its Windows path.
    std::string writeTask(char mode) const
    {
        std::ofstream out(host("prog/Task/Docs.tsk"), std::ios::binary | std::ios::trunc);
        for (const std::string& line : taskLines(mode)) out << line << "\r\n";
        return win("prog/Task/Docs.tsk");
    }

    EngineContext context()
    {
        // The program folder is passed with a trailing backslash; the clock is the bench's fixed
        // one.
        return EngineContext{*m_fs, m_clock, RegionalFormats{}, win("prog") + "\\", 1234u};
    }

    /// Loads, prepares and arms the window as the runner does before showing it.
    void prepare(TfrmSync& window, char mode, bool arm = true) const
    {
        const std::string task = writeTask(mode);
        QVERIFY(window.engine().LoadTask(task));
        // The target given to PrepareFolders comes from RunTarget on the same lines written to the
        // task file, for a task named Docs.
        window.engine().PrepareFolders(win("src"), window.engine().RunTarget(taskLines(mode), "Docs", std::nullopt),
                                       true);
        // Tests pass arm as false to show a window that must never run.
        if (arm) window.ArmRun();
    }

    // Empty when no log was written, since reading a missing file yields no bytes.
    std::string log() const { return read("prog/Log/Docs.log"); }

private:
    QTemporaryDir m_dir;
    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_fs;
    FakeClock m_clock{encodeDate(2010, 3, 5) + encodeTime(14, 7, 9)};
};

/// The run window with a look inside its run: what the close button showed at every line.
class ProbeSync : public TfrmSync {
public:
    using TfrmSync::TfrmSync;

    // Records whether the close button is enabled before each line is added, so a test can check
    // it stayed off through the whole run.
    void addLine(const std::string& text) override
    {
        closeEnabledDuringRun.push_back(findChild<QPushButton*>(QStringLiteral("btnClose"))->isEnabled());
        TfrmSync::addLine(text);
    }

    std::vector<bool> closeEnabledDuringRun;
};

template <typename T>
T* child(const QWidget& window, const char* name)
{
    // Finds a child by object name; null when none matches.
    return window.findChild<T*>(QString::fromLatin1(name));
}

QStringList memo(const QWidget& window)
{
    // Collects column 0 of every row of Memo1's model as text, top to bottom.
    QStringList lines;
    const auto* list = child<QAbstractItemView>(window, "Memo1");
    for (int row = 0; row < list->model()->rowCount(); ++row)
        lines << list->model()->index(row, 0).data().toString();
    return lines;
}

QString q(const std::string& text)
{
    // Converts with the local 8-bit encoding, for expected lines built from std::string paths.
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // Counts non-overlapping matches by resuming after each whole match; for example, "aaaa" holds
    // "aa" twice.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

}  // namespace

class TfrmSyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controlsStartAtTheirDesignedPlaces()
    {
        Bench bench;
        TfrmSync window(bench.context());
        QCOMPARE(window.objectName(), QStringLiteral("frmSync"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Sync"));
        QCOMPARE(window.size(), QSize(403, 275));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.pos(), QPoint(270, 112));

        struct Place {
            const char* name;
            QPoint at;
            QSize size;  ///< empty: the text's own size
            bool hidden;
        };
        // Positions are in window coordinates. The two meters and the two progress labels start
        // hidden, and an empty size means the control keeps its text's own size.
        const Place places[] = {
            {"Label2", {16, 8}, {}, false},
            {"Label1", {72, 8}, {}, false},
            {"Bevel1", {16, 40}, {369, 10}, false},
            {"AbMeter1", {80, 24}, {150, 16}, true},
            {"AbMeter2", {248, 24}, {150, 16}, true},
            {"tlItem", {224, 8}, {}, true},
            {"tlArch", {304, 8}, {}, true},
            {"Memo1", {16, 56}, {369, 169}, false},
            {"btnClose", {280, 240}, {75, 25}, false},
        };
        for (const Place& place : places) {
            const auto* control = child<QWidget>(window, place.name);
            QVERIFY2(control, place.name);
            QCOMPARE(control->pos(), place.at);
            if (!place.size.isEmpty()) QCOMPARE(control->size(), place.size);
            QVERIFY2(control->isHidden() == place.hidden, place.name);
        }

        QCOMPARE(child<QLabel>(window, "Label2")->text(), QStringLiteral("Operation :"));
        QVERIFY(child<QLabel>(window, "Label1")->text().isEmpty());
        QCOMPARE(child<QFrame>(window, "Bevel1")->frameShape(), QFrame::HLine);
        const auto* list = child<QAbstractItemView>(window, "Memo1");
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        const auto* close = child<QPushButton>(window, "btnClose");
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QVERIFY(close->isEnabled());
        // Timer1 ticks every second from construction on, even though the window is not yet armed.
        const auto* timer = window.findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(timer->isActive());
        QVERIFY(!window.armed());

        for (const char* name : {"AbMeter1", "AbMeter2"}) {
            const auto* meter = child<QProgressBar>(window, name);
            QCOMPARE(meter->orientation(), Qt::Horizontal);
            QCOMPARE(meter->minimum(), 0);
            QCOMPARE(meter->maximum(), 100);
            // The meters draw in navy on the window's own background colour.
            QCOMPARE(meter->palette().color(QPalette::Highlight), QColor(0, 0, 128));
            QCOMPARE(meter->palette().color(QPalette::Base), window.palette().color(QPalette::Window));
        }
    }

    void longLinesWrapInsteadOfScrollingSideways()
    {
        Bench bench;
        TfrmSync window(bench.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* list = child<QAbstractItemView>(window, "Memo1");
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const std::string path = "copy from :D:\\" + std::string(30, 'x') + "\\" + std::string(60, 'y') + ".txt";
        window.addLine("short");
        window.addLine(path);
        // An entry with embedded line feeds stays one row rather than three.
        window.addLine("copy from :a \ncopy to :b \ncompleted\n");
        QCOMPARE(list->model()->rowCount(), 3);
        QCOMPARE(memo(window).at(1), QString::fromStdString(path));
        const int line = list->fontMetrics().height();
        const QRect shortRow = list->visualRect(list->model()->index(0, 0));
        const QRect longRow = list->visualRect(list->model()->index(1, 0));
        const QRect entryRow = list->visualRect(list->model()->index(2, 0));
        QVERIFY(shortRow.height() < 2 * line);
        QVERIFY(longRow.height() >= 2 * line);  // the path takes two lines or more
        QVERIFY(entryRow.height() >= 3 * line);  // one row, three lines
        // A wrapped row is never wider than the viewport, so nothing needs sideways scrolling.
        QVERIFY(longRow.width() <= list->viewport()->width());
    }

    void addingRowsCostsTheSameHoweverManyCameBefore()
    {
        // Text layout is the expensive part of a row: count it for a small and a ten times
        // larger list of wrapped rows. It must grow with the rows added, never with the rows
        // already there.
        Bench bench;
        TfrmSync window(bench.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // measuredRows counts the text layouts Memo1 has made so far.
        const auto* list = child<MessageList>(window, "Memo1");
        const auto addRows = [&](int count) {
            const std::uint64_t before = list->measuredRows();
            for (int row = 0; row < count; ++row)
                window.addLine("Copy from :C:\\tmp\\src\\folder " + std::to_string(row) + "\\" +
                               std::string(80, 'n') + ".txt");
            // Handling pending events lets any deferred layout happen before the count is read.
            QCoreApplication::processEvents();
            return list->measuredRows() - before;
        };
        const std::uint64_t small = addRows(500);
        const std::uint64_t large = addRows(5000);
        // Ten times the rows may cost up to twelve times the layouts; a cost that grew with the
        // rows already present would go far past that.
        QVERIFY2(large <= 12 * small, qPrintable(QStringLiteral("%1 then %2").arg(small).arg(large)));
        QCOMPARE(memo(window).size(), 5500);

        // Any row can still be read: scrolled to, it shows whole.
        const QModelIndex middle = list->model()->index(2700, 0);
        // scrollTo is not const, hence the cast on the list that was found as const.
        const_cast<MessageList*>(list)->scrollTo(middle, QAbstractItemView::PositionAtTop);
        QCOMPARE(list->visualRect(middle).top(), 0);
        QVERIFY(list->visualRect(middle).height() >= 2 * list->fontMetrics().height());
        // The point 5,1 is on the view's top edge, so the row shown there must be row 2700.
        QCOMPARE(list->indexAt(QPoint(5, 1)), middle);
    }

    void syncRunAnswersEventsAndDefersACloseRequest()
    {
        // A view that takes its time over every line, so the run lasts long enough to be
        // interrupted.
        struct SlowSync : TfrmSync {
            using TfrmSync::TfrmSync;
            void addLine(const std::string& text) override
            {
                // 500 microseconds per line stretches a 120-file run over many probe intervals.
                QThread::usleep(500);
                TfrmSync::addLine(text);
            }
        };
        Bench bench;
        for (int i = 0; i < 120; ++i) bench.put("src/f" + std::to_string(i) + ".txt", "x");
        SlowSync window(bench.context());
        bench.prepare(window, '0');

        int ticksDuringRun = 0;
        bool requested = false;
        bool visibleAfterRequest = false;
        QTimer probe;
        probe.setInterval(5);
        // The probe acts only while the run is going, which it can see only if the run lets timer
        // events through. On the first such tick it closes the window handle, presses Escape,
        // ticks Timer1 by hand and records whether the window is still shown.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!window.running()) return;
            ++ticksDuringRun;
            if (requested) return;
            requested = true;
            window.windowHandle()->close();
            QTest::keyClick(&window, Qt::Key_Escape);
            window.Timer1Timer();
            visibleAfterRequest = window.isVisible();
        });
        probe.start();
        bool watchdogFired = false;
        // A run that never ends closes the dialog after 30 seconds, so the test fails instead of
        // hanging.
        QTimer::singleShot(30000, &window, [&] {
            watchdogFired = true;
            window.done(QDialog::Rejected);
        });

        // exec shows the armed window, and its timer starts the run.
        window.exec();

        // exec returned without the watchdog, so the window closed by itself once the run was
        // over.
        QVERIFY(!watchdogFired);
        // More than one tick during the run shows it kept answering events.
        QVERIFY(ticksDuringRun > 1);
        QVERIFY(requested);
        QVERIFY(visibleAfterRequest);
        QCOMPARE(window.windowTitle(), QStringLiteral("There are 120 files copied."));
        // A single Operate time line in the log shows the hand tick during the run started no
        // second run.
        QCOMPARE(occurrences(bench.log(), "Operate time : "), 1);
        QCOMPARE(memo(window).count(QStringLiteral("completed!")), 120);
    }

    void runStartsAboutASecondAfterShowingAndOnlyOnce()
    {
        Bench bench;
        bench.put("src/a.txt", "a");
        bench.put("src/b.txt", "b");
        ProbeSync window(bench.context());
        bench.prepare(window, '0');
        QElapsedTimer sinceShown;
        window.show();
        sinceShown.start();

        // Half a second after showing, nothing has run and the title is unchanged.
        QTest::qWait(500);
        QVERIFY(memo(window).isEmpty());
        QCOMPARE(window.windowTitle(), QStringLiteral("Sync"));

        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("There are 2 files copied."), 4000);
        // 900 rather than 1000 milliseconds leaves room for timer imprecision.
        QVERIFY2(sinceShown.elapsed() >= 900, "the run started before its second was up");
        const auto* timer = window.findChild<QTimer*>(QStringLiteral("Timer1"));
        // After the run the timer is stopped and the window disarmed.
        QVERIFY(!timer->isActive());
        QVERIFY(!window.armed());

        // The close button was off at every line of the run and is on again after it.
        QVERIFY(!window.closeEnabledDuringRun.empty());
        for (bool enabled : window.closeEnabledDuringRun) QVERIFY(!enabled);
        QVERIFY(child<QPushButton>(window, "btnClose")->isEnabled());

        // Neither a later wait nor a late tick runs the task again.
        const QStringList lines = memo(window);
        // 1.2 seconds covers at least one more tick of a one-second timer, had it kept running.
        QTest::qWait(1200);
        window.Timer1Timer();
        QCOMPARE(memo(window), lines);
        QCOMPARE(occurrences(bench.log(), "Operate time : "), 1);
        QCOMPARE(bench.read("dst/a.txt"), std::string("a"));
    }

    void windowNeverArmedRunsNothing()
    {
        Bench bench;
        bench.put("src/a.txt", "a");
        TfrmSync window(bench.context());
        bench.prepare(window, '0', false);
        window.show();
        // 2.3 seconds is more than two timer periods.
        QTest::qWait(2300);
        window.Timer1Timer();
        QVERIFY(memo(window).isEmpty());
        QCOMPARE(window.windowTitle(), QStringLiteral("Sync"));
        QVERIFY(child<QPushButton>(window, "btnClose")->isEnabled());
        // Unarmed, the timer keeps running but its ticks do nothing.
        QVERIFY(window.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
        QVERIFY(!std::filesystem::exists(bench.host("dst/a.txt")));
        QVERIFY(bench.log().empty());

        // The close button ends the waiting window.
        QTest::mouseClick(child<QPushButton>(window, "btnClose"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }

    void syncTitleCountsCopiedFilesOnly()
    {
        Bench bench;
        for (const char* name : {"src/a.txt", "src/b.txt", "src/c.txt"}) bench.put(name, "x");
        // The source has no folders, so t is not made there and this copy fails.
        bench.put("dst/t/d.txt", "d");
        TfrmSync window(bench.context());
        bench.prepare(window, '0');
        // A hand tick on the armed window runs the whole task before returning, so the results can
        // be checked at once.
        window.Timer1Timer();
        QCOMPARE(window.windowTitle(), QStringLiteral("There are 3 files copied."));
        // The failed copy is counted by failed() and left out of the title.
        QCOMPARE(window.engine().failed(), 1);
        QCOMPARE(memo(window).count(QStringLiteral("failed!")), 1);
        QCOMPARE(memo(window).count(QStringLiteral("completed!")), 3);
    }

    void copyLinesInTheList_data()
    {
        QTest::addColumn<bool>("replaces");
        QTest::newRow("new file: four lines") << false;
        QTest::newRow("older file replaced: five lines, the last the log entry") << true;
    }

    void copyLinesInTheList()
    {
        QFETCH(bool, replaces);
        Bench bench;
        // The source gets the newer time, so an existing target is older and is replaced.
        bench.put("src/a.txt", "new", kNew);
        if (replaces) bench.put("dst/a.txt", "old", kOld);
        TfrmSync window(bench.context());
        bench.prepare(window, '0');
        window.Timer1Timer();

        const std::string from = bench.win("src/a.txt");
        const std::string to = bench.win("dst/a.txt");
        // The log entry, with a space after each path, is what Label1 shows in both cases; the
        // list shows it as a row only when a file was replaced.
        const std::string entry = "copy from :" + from + " \ncopy to :" + to + " \ncompleted\n";
        // After the count line, a new file gives four lines: Copy from, Copy to, completed! and a
        // single space.
        QStringList expected = {QStringLiteral("There are 1 files to check . "), q("Copy from :" + from),
                                q("Copy to :" + to), QStringLiteral("completed!"), QStringLiteral(" ")};
        if (replaces) expected << q(entry);
        // The target's file list was taken before the first pass: empty, or the replaced file
        // that is now as new as its source.
        expected << (replaces ? QStringLiteral("There are 1 files to check . ")
                              : QStringLiteral("There are 0 files to check . "));
        QCOMPARE(memo(window), expected);
        QCOMPARE(child<QLabel>(window, "Label1")->text(), q(entry));
        QCOMPARE(bench.read("dst/a.txt"), std::string("new"));
    }

    void zipRunDefersACloseRequestUntilItsTitleIsSet()
    {
        Bench bench;
        // 3 MiB of seeded random bytes hardly compress, so writing the archive lasts long enough
        // for the 1 ms probe to fire during it.
        std::string big(3 << 20, '\0');
        std::mt19937 random(7);
        for (char& byte : big) byte = static_cast<char>(random());
        bench.put("src/big.bin", big);
        bench.put("src/small.txt", "small");
        TfrmSync window(bench.context());
        bench.prepare(window, '2');
        // The archive name is the target root with .zip appended.
        const std::string archive = window.engine().targetRoot() + ".zip";

        // The title the window had when it went away.
        QString titleAtHide;
        // Keeps the title from the moment the window is hidden, so the test sees what the closing
        // window showed rather than any later title.
        struct HideWatch : QObject {
            QString* title = nullptr;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Hide) *title = static_cast<QWidget*>(watched)->windowTitle();
                return false;
            }
        } watch;
        watch.title = &titleAtHide;
        window.installEventFilter(&watch);

        // While the writer lets events through: the title bar's close, Escape and a tick of
        // the timer. None may end or repeat the run.
        bool requested = false;
        bool armedAtRequest = true;
        bool visibleAfterRequest = false;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!window.running() || requested) return;
            requested = true;
            armedAtRequest = window.armed();
            window.windowHandle()->close();
            QTest::keyClick(&window, Qt::Key_Escape);
            window.Timer1Timer();
            visibleAfterRequest = window.isVisible();
        });
        probe.start();
        bool watchdogFired = false;
        QTimer::singleShot(30000, &window, [&] {
            watchdogFired = true;
            window.done(QDialog::Rejected);
        });

        window.exec();

        QVERIFY(!watchdogFired);
        QVERIFY2(requested, "the writer let no events through");
        // The window was already disarmed while running, so the hand tick could not start a second
        // run.
        QVERIFY(!armedAtRequest);
        QVERIFY(visibleAfterRequest);
        // A zip run counts no copied files, and the close request waited until this title was set.
        QCOMPARE(titleAtHide, QStringLiteral("There are 0 files copied."));
        QVERIFY(child<QPushButton>(window, "btnClose")->isEnabled());

        // The Zip Backup layout, kept after the run.
        struct Place {
            const char* name;
            QRect rect;
        };
        // These rectangles are geometry within the window, and all six controls stay visible after
        // the run.
        const Place places[] = {
            {"tlItem", {16, 30, 65, 13}},     {"AbMeter1", {105, 30, 150, 16}}, {"tlArch", {16, 50, 65, 13}},
            {"AbMeter2", {105, 50, 150, 16}}, {"Bevel1", {16, 75, 369, 10}},    {"Memo1", {16, 90, 369, 135}},
        };
        for (const Place& place : places) {
            const auto* control = child<QWidget>(window, place.name);
            QCOMPARE(control->geometry(), place.rect);
            QVERIFY2(!control->isHidden(), place.name);
        }
        QCOMPARE(child<QLabel>(window, "tlItem")->text(), QStringLiteral("Item Progress:"));
        QCOMPARE(child<QLabel>(window, "tlArch")->text(), QStringLiteral("Archive Progress:"));
        // The archive meter ends full.
        QCOMPARE(child<QProgressBar>(window, "AbMeter2")->value(), 100);
        QCOMPARE(child<QLabel>(window, "Label1")->text(), QStringLiteral("Finish compression."));

        const QStringList lines = memo(window);
        QVERIFY(lines.contains(q("Compress add file: " + bench.win("src/big.bin"))));
        QVERIFY(lines.contains(q("Compress add file: " + bench.win("src/small.txt"))));
        QCOMPARE(lines.count(q("Backup zip file: " + archive)), 1);
        // The zip file line appears once and is the list's last line.
        QCOMPARE(lines.last(), q("Backup zip file: " + archive));
        QCOMPARE(occurrences(bench.log(), "Operate time : "), 1);

        // The archive is whole for an independent reader.
        std::string hostArchive;
        // Finds the archive in the host target folder by its .zip extension.
        for (const auto& item : std::filesystem::directory_iterator(bench.host("dst"))) {
            if (item.path().extension() == ".zip") hostArchive = item.path().string();
        }
        QVERIFY(!hostArchive.empty());
        QProcess unzip;
        // unzip -tqq quietly tests every member, and exit code 0 means the archive reads whole.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), QString::fromStdString(hostArchive)});
        QVERIFY(unzip.waitForFinished(30000));
        QCOMPARE(unzip.exitCode(), 0);
    }
};

}  // namespace vantle

int main(int argc, char** argv)
{
    // Without a display, windows are drawn offscreen.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform variable must be set before this line, where Qt picks its platform.
    QApplication application(argc, argv);
    vantle::TfrmSyncTest test;
    // Runs every private slot of TfrmSyncTest; the moc include at the end supplies the meta-object
    // for the Q_OBJECT class defined in this file.
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmSyncTest.moc"
