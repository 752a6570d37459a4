// The task property dialog, offscreen, on a real program folder; every case checks the task
// file that OK writes.

#include "platform/Digest.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/fakes/Fakes.h"
#include "tasks/TfrmDir.h"
#include "tasks/TfrmExcScan.h"
#include "tasks/TfrmPW.h"
#include "tasks/TfrmProperty.h"
#include "tests/support/TaskFileText.h"
#include "tests/support/WindowTestSupport.h"
#include "tests/tasks/EditorTestSupport.h"
#include "usb/TfrmBid.h"
#include "usb/UsbIdentity.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace vantle {

namespace {

using Lines = std::vector<std::string>;
using test::readHostFile;
using test::TaskFileText;
using test::writeHostFile;

// The identity the fake USB source reports for the stick; the bind case expects its digest text as
// the last 16 characters of the 40-character bound identity.
const std::string kStick = "USBSTOR\\Disk&Ven_Test&Prod_Stick&Rev_1.00\\0001&0";
// The fake clock's time as the dialog writes it; every written and logged time stamp must equal
// it, so it has to agree with the clock set in the harness.
const std::string kNow = "3/5/2010 14:07:09";

/// A program folder, a source tree, a target and (on request) a stick mounted as D:, all in one
/// temporary folder seen through the host file system; the dialog's services are fakes.
struct Harness {
    // Creates a program folder with Task and Log, a source tree with subfolders, a target and a
    // stick folder under one temporary folder, and puts two files in the source at different
    // depths.
    explicit Harness(bool withStick = false) : root("vantle-property")
    {
        for (const char* folder : {"prog/Task", "prog/Log", "src/A/B", "src/C", "dst", "stick"})
            std::filesystem::create_directories(root.host(folder));
        writeHostFile(root.host("src/a.txt"), "x");
        writeHostFile(root.host("src/A/b.doc"), "x");
        // With a stick, the fake USB source reports the stick folder as a volume; the drive map,
        // the file system and the folder chooser are all built from the volumes afterwards, so
        // this comes first.
        if (withStick) usb.setVolumes({{root.host("stick"), kStick}});
        drives.update(usb.volumes());
        fs = makeHostFileSystem(drives);
        folders = std::make_unique<ScriptedFolderChooser>(usb.volumes());
    }

    /// The Windows path of a name in the temporary folder (on D: when it lies on the stick).
    std::string win(const std::string& relative) const
    {
        // A path outside every mapped drive gives a question mark, which then fails any comparison
        // it enters.
        return drives.toWindows(root.host(relative)).value_or("?");
    }
    // Ends with a backslash; the task file's relative path is appended to it directly.
    std::string programFolder() const { return win("prog") + "\\"; }
    std::string taskFile() const { return programFolder() + "Task\\Docs.tsk"; }

    void putTask(const TaskFileText& task) const
    {
        // Written before open, so the dialog loads it as an existing task.
        writeHostFile(root.host("prog/Task/Docs.tsk"), task.text());
    }
    // Nothing but OK writes this file, so its existence tells whether OK saved.
    bool taskWritten() const { return std::filesystem::exists(root.host("prog/Task/Docs.tsk")); }

    TfrmProperty& open()
    {
        // The services are bundled from the fakes and the host file system, with default regional
        // formats and the program folder in Windows form.
        PropertyServices services{*fs, clock, RegionalFormats{}, messages, *folders, usb, programFolder()};
        // A new dialog replaces any earlier one of the same harness.
        dialog = std::make_unique<TfrmProperty>(std::move(services), taskFile());
        return *dialog;
    }

    /// The task file's lines (every line ends with CR LF).
    Lines lines() const
    {
        // The file is split on CR LF; a tail with no CR LF is kept with a <no line end> prefix, so
        // a missing line end fails the comparison instead of vanishing. For a, CR LF, b the result
        // is a and <no line end>b; for a followed by two CR LF it is a and an empty line.
        const std::string bytes = readHostFile(root.host("prog/Task/Docs.tsk"));
        Lines out;
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            out.push_back(bytes.substr(start, end - start));
        if (start != bytes.size()) out.push_back("<no line end>" + bytes.substr(start));
        return out;
    }

    template <typename T>
    T* child(const char* name) const
    {
        // Looked up by object name through the shared control lookup.
        return test::control<T>(*dialog, name);
    }
    QCheckBox* check(const char* name) const { return child<QCheckBox>(name); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QComboBox* combo(const char* name) const { return child<QComboBox>(name); }
    /// A click near the left end of a button, where a check box or a radio button has its box.
    void click(const char* name) const
    {
        auto* button = child<QAbstractButton>(name);
        // The x position is at most 8 and at most half the width, so a button 12 pixels wide is
        // clicked at x 6 and the click never leaves a narrow button.
        QTest::mouseClick(button, Qt::LeftButton, {},
                          QPoint(qMin(8, button->width() / 2), button->height() / 2));
    }
    /// The user picks a schedule kind from the list.
    void chooseKind(int kind) const
    {
        combo("TimeCombo")->setCurrentIndex(kind);
        // Setting the index from code does not emit activated, which Qt sends only for user picks,
        // so it is emitted here to run the dialog's handler as a user's choice would.
        Q_EMIT combo("TimeCombo")->activated(kind);
    }

    /// OK, then the boxes shown meanwhile.
    std::vector<std::string> ok()
    {
        // Boxes shown before this OK, such as a load error, are counted here and cut from the
        // front, so only this OK's boxes are returned.
        const std::size_t before = messages.shown().size();
        click("btnOK");
        std::vector<std::string> texts = messages.texts();
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(before));
        return texts;
    }

    test::TempHostFolder root;
    FakeUsbSource usb;
    DriveMap drives;
    // The host file system seen through the drive map, so that Windows paths reach the temporary
    // folder.
    std::unique_ptr<IFileSystem> fs;
    // Fixed at the time whose written form is kNow.
    FakeClock clock{encodeDate(2010, 3, 5) + encodeTime(14, 7, 9)};
    ScriptedMessageBox messages;
    // Built in the constructor from the volumes; folders queued by a case answer the browse
    // buttons in order.
    std::unique_ptr<ScriptedFolderChooser> folders;
    // Declared last, so destroyed first, before the services it was given.
    std::unique_ptr<TfrmProperty> dialog;
};

/// A manual Local Backup task from src to dst.
TaskFileText backupTask(const Harness& h)
{
    // Mode 1 is what a Backup task writes as the second character of its first line.
    TaskFileText task;
    task.mode = '1';
    task.source = h.win("src");
    task.target = h.win("dst");
    task.includeSubfolders = true;
    return task;
}

}  // namespace

// The slots are declared here and defined below; qExec runs them in this order.
class TfrmPropertyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newTaskShowsTheDefaults();
    void newManualLocalBackupTaskAfterChoosingTwoFolders();
    void filesReadBackAsTheyWereWritten_data();
    void filesReadBackAsTheyWereWritten();
    void loadingSetsTheControls();
    void aFailedReadKeepsWhatWasLoaded();
    void editsOfALoadedTask_data();
    void editsOfALoadedTask();
    void theScheduleKindReshapesTheDayControls();
    void weekdayBoxesAfterManualThenScheduled();
    void aNewSourceEmptiesTheListsOnlyWhileTheFilterIsOn();
    void targetChecksOnOk_data();
    void targetChecksOnOk();
    void aUsbTargetIsWrittenInUsbForm();
    void listEditorsOpenWithTheirCaptionsAndPlaces();
    void passwordDialogAsksForTheOldPasswordWhenOneIsSet();
    void bindThenOkKeepsTheBoundIdentity();
    void cancelAfterABindRemovesOnlyThisEditsBindFile();
    void aValueThatIsNotOneLineIsRefused();
    void worksFromTheKeyboardAlone();
};

// A dialog for a task file that does not exist yet.
void TfrmPropertyTest::newTaskShowsTheDefaults()
{
    Harness h;
    TfrmProperty& dialog = h.open();
    // No file at the task path, so this is a new task.
    QVERIFY(!dialog.existingTask());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Properties"));
    auto* pages = h.child<QTabWidget>("PageControl1");
    QCOMPARE(pages->count(), 3);
    const std::pair<const char*, const char*> tabs[] = {
        {"tabMode", "Tas&k Mode"}, {"FileCtrl", "File Loc&ation"}, {"TimeCtrl", "Sch&edule"}};
    // The three pages in order, each with its object name and tab text; the marked letters K, A
    // and E switch pages from the keyboard.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(pages->widget(i)->objectName(), QString::fromLatin1(tabs[i].first));
        QCOMPARE(pages->tabText(i), QString::fromLatin1(tabs[i].second));
    }
    // A new task opens on the Task Mode page.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tabMode"));

    // Every control: its caption (a field's label), whether it is enabled, hidden, checked.
    struct Control {
        const char* name;
        const char* caption;
        bool enabled;
        bool hidden;
        bool checked;
    };
    // The state before any folder is chosen: filter, encryption, binding and schedule controls
    // stay disabled until the choices they depend on are made.
    const Control controls[] = {
        {"btnOK", "&OK", true, false, false},
        {"btnCancel", "&Cancel", true, false, false},
        {"GroupBox5", "Task Type", true, false, false},
        {"rbLocal", "&Local Task", true, false, true},
        {"rbUSB", "&USB Task", true, false, false},
        {"GroupBox6", "Task Mode", true, false, false},
        {"rbSync", "S&ync Task", true, false, false},
        {"rbBack", "Backu&p Task", true, false, true},
        {"rbZip", "&Zip Backup Task", true, false, false},
        {"btnPW", "Enc&ryption", false, false, false},
        {"Label4", "Backup Name :", true, false, false},
        {"LabeledEdit1", "S&ource Folder :", true, false, false},
        {"CheckBox1", "&Include Sub Directory", true, false, false},
        {"LabeledEdit2", "&Target Folder :", true, false, false},
        {"USBCheck", "&Bind This USB Driver", false, false, false},
        {"btnBid", "bind", true, true, false},
        {"HighCheck", "E&nable File Filter", false, false, false},
        {"GroupBox4", "File Filter", true, false, false},
        {"LabeledEdit3", "Folder Whitelist :", false, false, false},
        {"btnIncludeDir", "Edit List", false, false, false},
        {"LabeledEdit4", "Folder  Blacklist :", false, false, false},
        {"btnExcludeDir", "Edit List", false, false, false},
        {"LabeledEdit5", "File extension Inclusion :", false, false, false},
        {"btnIncludeExc", "Edit List", false, false, false},
        {"LabeledEdit6", "File extension Exclusion:", false, false, false},
        {"btnExcludeExc", "Edit List", false, false, false},
        {"RadioButton1", "&Manual Task", true, false, true},
        {"RadioButton2", "Sc&heduled Task", true, false, false},
        {"GroupBox1", "USB Setup", true, true, false},
        {"CheckBox3", "Auto work when bid USB storage pluged at time Setuped ", false, false, false},
        {"CheckBox4", "Remind me plus the storage at the time", false, false, false},
        {"GroupBox2", "Frequency", true, false, false},
        {"Label2", "Work at :", true, false, false},
        {"TimeCombo", "", false, false, false},
        {"Label1", "Time :", true, false, false},
        {"DateTimePicker1", "", false, false, false},
        {"LabeledEdit7", "days :", false, true, false},
        {"Label3", "in week :", true, true, false},
        {"DateCombo", "", true, true, false},
        {"CheckBox6", "Work when the program shut down", false, true, false},
        {"GroupBox3", "Work Except", true, false, false},
        {"CheckBox7", "Sunday", false, false, false},
        {"CheckBox8", "Monday", false, false, false},
        {"CheckBox9", "Tuesday", false, false, false},
        {"CheckBox10", "Wednesday", false, false, false},
        {"CheckBox11", "Tursday", false, false, false},
        {"CheckBox12", "Friday", false, false, false},
        {"CheckBox13", "Saturday", false, false, false},
    };
    for (const Control& c : controls) {
        auto* widget = h.child<QWidget>(c.name);
        QString caption;
        // Buttons give their text and, when checkable, their checked state; unchecked and
        // non-checkable both count as false.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            caption = button->text();
            QCOMPARE(button->isCheckable() && button->isChecked(), c.checked);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            caption = label->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            caption = group->title();
        } else if (qobject_cast<QLineEdit*>(widget)) {
            // A field is reached through its label, which follows its state.
            auto* label = h.child<QLabel>((std::string(c.name) + "Label").c_str());
            caption = label->text();
            QCOMPARE(label->buddy(), widget);
            QCOMPARE(label->isEnabled(), c.enabled);
            QCOMPARE(label->isHidden(), c.hidden);
        }
        // The control name is the failure message, so a mismatch names its control.
        QVERIFY2(caption == QString::fromLatin1(c.caption), c.name);
        QVERIFY2(widget->isEnabled() == c.enabled, c.name);
        QVERIFY2(widget->isHidden() == c.hidden, c.name);
    }
    // The source is only set through its browse button and the four list fields only through their
    // editors, while the target can also be typed.
    QVERIFY(h.edit("LabeledEdit1")->isReadOnly());
    QVERIFY(!h.edit("LabeledEdit2")->isReadOnly());
    for (const char* name : {"LabeledEdit3", "LabeledEdit4", "LabeledEdit5", "LabeledEdit6"})
        QVERIFY(h.edit(name)->isReadOnly());

    // A new task: "Every day" and the first name pattern.
    QCOMPARE(h.combo("cbName")->count(), 4);
    // A new task starts on the first of four name patterns, which cannot be edited.
    QCOMPARE(h.combo("cbName")->currentText(), QStringLiteral("Task Name~Month-Day-Year~Hour-Minute"));
    QCOMPARE(h.combo("cbName")->itemText(3), QStringLiteral("Month-Day-Year~Hour-Minute~Task Name"));
    QVERIFY(!h.combo("cbName")->isEditable());
    // The popup list is at least 210 pixels wide, whatever the width of the closed box.
    QVERIFY(h.combo("cbName")->view()->minimumWidth() >= 210);
    QCOMPARE(h.combo("TimeCombo")->currentText(), QStringLiteral("Every day"));
    QVERIFY(!h.combo("TimeCombo")->isEditable());
    QCOMPARE(h.combo("DateCombo")->count(), 0);
    // The day list has no items yet but already shows 1.
    QCOMPARE(h.combo("DateCombo")->currentText(), QStringLiteral("1"));
    // The default time is noon.
    QCOMPARE(h.child<QTimeEdit>("DateTimePicker1")->time(), QTime(12, 0, 0));
    QVERIFY(h.messages.shown().empty());
}

void TfrmPropertyTest::newManualLocalBackupTaskAfterChoosingTwoFolders()
{
    Harness h;
    h.open();
    // Two answers for the two browse buttons, in the order they are pressed: source first, then
    // target.
    h.folders->queue(h.win("src"));
    h.folders->queue(h.win("dst"));
    h.click("Button1");
    h.click("Button2");
    const auto shown = h.folders->shown();
    QCOMPARE(shown.size(), std::size_t{2});
    QCOMPARE(shown[0].title, std::string("Please select a source directory :"));
    QCOMPARE(shown[1].title, std::string("Please select a directory :"));
    // Once both folders are set on a fixed disk, the filter can be switched on but the USB binding
    // cannot, and the identity is 0 for no binding.
    QVERIFY(h.check("HighCheck")->isEnabled());
    QVERIFY(!h.check("USBCheck")->isEnabled());
    QCOMPARE(h.dialog->usbIdentity(), std::string("0"));

    // OK with two valid folders shows no box and accepts.
    QCOMPARE(h.ok(), std::vector<std::string>{});
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    // The first line holds type 0, mode 1 and the time; the zeros at indexes 5 and 6 mean no USB
    // and no filter section.
    QCOMPARE(h.lines(), (Lines{"01 " + kNow, h.win("src"), h.win("dst"), "0", "-1", "0", "0", "8", "0", ""}));
    // Readable by its owner alone: it may hold a password.
    struct stat info {};
    // stat has to succeed before its mode means anything.
    QCOMPARE(::stat(h.root.host("prog/Task/Docs.tsk").c_str(), &info), 0);
    // Only the permission bits are kept: read and write for the owner, nothing for group and
    // others.
    QCOMPARE(info.st_mode & 0777, mode_t{0600});
    // The companion log file, every time line at now.
    QCOMPARE(readHostFile(h.root.host("prog/Log/Docs.log")),
             h.programFolder() + "Log\\Docs.log\r\nbuild time : " + kNow + "\r\nLast operate time : " + kNow +
                 "\r\nLast automatic operate time : " + kNow + "\r\n0\r\n");
}

// Five sample files, each a form the dialog must read and write back unchanged.
void TfrmPropertyTest::filesReadBackAsTheyWereWritten_data()
{
    QTest::addColumn<int>("sample");
    QTest::newRow("manual Sync, no sections") << 0;
    QTest::newRow("scheduled Zip Backup with USB section, filter and password") << 1;
    QTest::newRow("manual Backup with a filter of four empty lists") << 2;
    QTest::newRow("every month on the 31st, Saturday and Sunday excluded") << 3;
    QTest::newRow("every week on Friday, shut-down flag") << 4;
}

void TfrmPropertyTest::filesReadBackAsTheyWereWritten()
{
    QFETCH(int, sample);
    Harness h;
    TaskFileText task = backupTask(h);
    // Each sample starts from the manual Backup task and changes only what its row names.
    switch (sample) {
        case 0:
            task.mode = '0';
            task.includeSubfolders = false;
            break;
        case 1:
            task.type = '1';
            task.mode = '2';
            // A target in USB form, which the dialog keeps without asking about the folder.
            task.target = "USB:\\Backup";
            task.schedule = TaskFileText::Schedule{1, "21:05:33", "3", -1, 42, false};
            task.usb = TaskFileText::Usb{"0;bound-identity-bytes-of-forty-in-all!", true, false};
            task.filter = TaskFileText::Filter{
                {h.win("src") + "\\", h.win("src/A")}, {}, {".doc", "", ".Txt"}, {".tmp"}};
            // The password keeps its blanks on both sides.
            task.naming = std::pair<int, std::string>(3, "  pass word  ");
            break;
        case 2:
            // A filter with four empty lists is still written as a section of its own.
            task.filter = TaskFileText::Filter{};
            task.naming = std::pair<int, std::string>(2, "");
            break;
        case 3:
            task.schedule = TaskFileText::Schedule{3, "06:00:00", "", 30, 65, false};
            break;
        case 4:
            task.schedule = TaskFileText::Schedule{2, "23:59:59", "1", 5, 0, true};
            break;
    }
    h.putTask(task);
    h.open();
    // A well-formed file loads without any box.
    QVERIFY(h.messages.shown().empty());
    QCOMPARE(h.ok(), std::vector<std::string>{});
    // Saving changes only the written time, to the fake clock's.
    task.written = kNow;
    QCOMPARE(h.lines(), task.lines());
}

// A task with every section, loaded into the controls and saved again.
void TfrmPropertyTest::loadingSetsTheControls()
{
    Harness h;
    TaskFileText task = backupTask(h);
    task.type = '1';
    task.mode = '2';
    task.schedule = TaskFileText::Schedule{2, "07:30:00", "4", 3, 65, true};
    // An identity of usb with both flags set in the file.
    task.usb = TaskFileText::Usb{"usb", true, true};
    task.filter = TaskFileText::Filter{{h.win("src/A")}, {}, {".txt", ""}, {}};
    task.naming = std::pair<int, std::string>(1, "pw");
    h.putTask(task);
    TfrmProperty& dialog = h.open();
    QVERIFY(dialog.existingTask());
    // A loaded task opens on the File Location page rather than the first.
    QCOMPARE(h.child<QTabWidget>("PageControl1")->currentWidget()->objectName(), QStringLiteral("FileCtrl"));
    QVERIFY(h.child<QRadioButton>("rbUSB")->isChecked());
    QVERIFY(h.child<QRadioButton>("rbZip")->isChecked());
    QVERIFY(h.child<QPushButton>("btnPW")->isEnabled());
    // Name pattern 1 selects the second entry.
    QCOMPARE(h.combo("cbName")->currentIndex(), 1);
    QCOMPARE(dialog.password(), std::string("pw"));
    QCOMPARE(h.edit("LabeledEdit1")->text().toStdString(), h.win("src"));
    QVERIFY(h.check("CheckBox1")->isChecked());
    // "usb": the binding box is enabled but not ticked, and the two flags are not read.
    QVERIFY(h.check("USBCheck")->isEnabled());
    QVERIFY(!h.check("USBCheck")->isChecked());
    QVERIFY(h.child<QPushButton>("btnBid")->isHidden());
    QCOMPARE(h.child<QPushButton>("btnBid")->text(), QStringLiteral("Rebind"));
    QVERIFY(!h.child<QPushButton>("btnBid")->isEnabled());
    QVERIFY(!h.check("CheckBox3")->isChecked());
    QCOMPARE(dialog.usbIdentity(), std::string("usb"));
    // The filter, each list in its field.
    QVERIFY(h.check("HighCheck")->isChecked());
    // Each entry is shown quoted and followed by a blank: one folder gives the quoted folder and a
    // blank, and .txt plus an empty extension gives ".txt" "" and a blank.
    QCOMPARE(h.edit("LabeledEdit3")->text().toStdString(), "\"" + h.win("src/A") + "\" ");
    QCOMPARE(h.edit("LabeledEdit4")->text(), QString());
    QCOMPARE(h.edit("LabeledEdit5")->text(), QStringLiteral("\".txt\" \"\" "));
    QVERIFY(h.child<QPushButton>("btnIncludeExc")->isEnabled());
    // Every week on Wednesday at 07:30, Saturday and Sunday excluded.
    QVERIFY(h.child<QRadioButton>("RadioButton2")->isChecked());
    // Kind 2 loads as Every week, and day 3, counting from Sunday at 0, is Wednesday.
    QCOMPARE(h.combo("TimeCombo")->currentText(), QStringLiteral("Every week"));
    QVERIFY(h.combo("TimeCombo")->isEnabled());
    QVERIFY(!h.combo("DateCombo")->isHidden());
    QVERIFY(!h.combo("DateCombo")->isEditable());
    QCOMPARE(h.combo("DateCombo")->count(), 7);
    QCOMPARE(h.combo("DateCombo")->currentText(), QStringLiteral("Wednesday"));
    QCOMPARE(h.child<QLabel>("Label3")->text(), QStringLiteral("in week :"));
    QVERIFY(!h.child<QLabel>("Label3")->isHidden());
    QVERIFY(h.edit("LabeledEdit7")->isHidden());
    // The days field is hidden for a weekly task but still holds the value read from the file.
    QCOMPARE(h.edit("LabeledEdit7")->text(), QStringLiteral("4"));
    QCOMPARE(h.child<QTimeEdit>("DateTimePicker1")->time(), QTime(7, 30, 0));
    // For a weekly task all seven day boxes are disabled; 65 ticks Sunday and Saturday, the same
    // value the weekday case writes for those two.
    for (int box = 7; box <= 13; ++box) {
        auto* day = h.check(("CheckBox" + std::to_string(box)).c_str());
        QVERIFY(!day->isEnabled());
        QCOMPARE(day->isChecked(), box == 7 || box == 13);
    }
    // The last schedule flag ticks the shut-down box.
    QVERIFY(h.check("CheckBox6")->isChecked());

    // The target label tells a USB task when its page comes into view.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(h.child<QLabel>("LabeledEdit2Label")->text(), QStringLiteral("US&B Folder :"));
    // Choosing Local does not relabel at once; flipping to another page and back brings File
    // Location into view again, which does.
    h.child<QRadioButton>("rbLocal")->setChecked(true);
    h.child<QTabWidget>("PageControl1")->setCurrentIndex(0);
    h.child<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QCOMPARE(h.child<QLabel>("LabeledEdit2Label")->text(), QStringLiteral("&Target Folder :"));

    // Saved again, the unbound identity's flags are "0".
    QCOMPARE(h.ok(), std::vector<std::string>{});
    // Expected file: Local now, the time rewritten, both flags 0 because the identity is not
    // bound, and the target in USB form, its first character replaced by USB, so X:\dst would
    // become USB:\dst.
    task.type = '0';
    task.written = kNow;
    task.usb->autoWork = false;
    task.usb->remind = false;
    task.target = "USB" + task.target.substr(1);
    QCOMPARE(h.lines(), task.lines());
}

// Each spoiled file shows one load error box, and the controls keep what was read before the
// fault.
void TfrmPropertyTest::aFailedReadKeepsWhatWasLoaded()
{
    struct Case {
        const char* what;
        // Takes the good file's lines and returns the spoiled ones.
        std::function<Lines(Lines)> spoil;
        // Checks the controls of the dialog that read the spoiled file.
        std::function<void(Harness&)> check;
    };
    Harness h0;
    TaskFileText task = backupTask(h0);
    task.mode = '2';
    task.schedule = TaskFileText::Schedule{3, "10:00:00", "", 14, 0, false};
    task.usb = TaskFileText::Usb{"bound", true, true};
    task.filter = TaskFileText::Filter{{"C:\\one", "C:\\two"}, {}, {}, {}};
    task.naming = std::pair<int, std::string>(2, "pw");
    const Lines whole = task.lines();  // USB at 15, filter at 19, backup name at 25
    // Copied out so the check lambda can capture it by reference.
    const std::string target = task.target;
    const Case cases[] = {
        {"an empty file", [](Lines) { return Lines{}; },
         [](Harness& h) {
             // Nothing was read: the source stays empty and both combo boxes at -1, while the
             // filter box stays enabled.
             QVERIFY(h.check("HighCheck")->isEnabled());
             QVERIFY(h.edit("LabeledEdit1")->text().isEmpty());
             QCOMPARE(h.combo("cbName")->currentIndex(), -1);
             QCOMPARE(h.combo("TimeCombo")->currentIndex(), -1);
         }},
        {"a manual flag that is no flag",
         [](Lines l) {
             // The manual flag at index 4 is no number: mode and target, read before it, are kept,
             // while the schedule and binding controls keep their new-task state.
             l[4] = "maybe";
             return l;
         },
         [&target](Harness& h) {
             QVERIFY(h.child<QRadioButton>("rbZip")->isChecked());
             QCOMPARE(h.edit("LabeledEdit2")->text().toStdString(), target);
             QVERIFY(h.child<QRadioButton>("RadioButton1")->isChecked());
             QVERIFY(!h.check("USBCheck")->isEnabled());
         }},
        {"cut off after the USB section's marker",
         [](Lines l) {
             // Sixteen lines keep everything up to the USB marker at index 15: the binding box is
             // enabled but unticked, and the schedule read before it stands.
             l.resize(16);
             return l;
         },
         [](Harness& h) {
             QVERIFY(h.check("USBCheck")->isEnabled());
             QVERIFY(!h.check("USBCheck")->isChecked());
             QVERIFY(h.child<QRadioButton>("RadioButton2")->isChecked());
             QVERIFY(!h.check("HighCheck")->isChecked());
         }},
        {"cut off inside the filter lists",
         [](Lines l) {
             // Twenty-four lines end inside the filter lists: the USB section is complete, the
             // filter is on with only the first of the two inclusion folders, and the kind list
             // shows no choice.
             l.resize(24);
             return l;
         },
         [](Harness& h) {
             QVERIFY(h.check("USBCheck")->isChecked());
             QVERIFY(h.check("CheckBox3")->isChecked());
             QVERIFY(h.check("HighCheck")->isChecked());
             QCOMPARE(h.dialog->folderInclusion(), (Lines{"C:\\one"}));
             QCOMPARE(h.combo("TimeCombo")->currentIndex(), -1);
         }},
        {"a bad name pattern",
         [](Lines l) {
             // The name pattern at index 25 becomes a word: everything before loads, so day choice
             // 14 of a monthly task shows as 15, but no pattern is selected and no password is
             // read.
             l[25] = "first";
             return l;
         },
         [](Harness& h) {
             QCOMPARE(h.combo("TimeCombo")->currentText(), QStringLiteral("Every month"));
             QCOMPARE(h.combo("DateCombo")->currentText(), QStringLiteral("15"));
             QCOMPARE(h.combo("cbName")->currentIndex(), -1);
             QCOMPARE(h.dialog->password(), std::string());
         }},
    };
    for (const Case& c : cases) {
        Harness h;
        std::string bytes;
        // The spoiled lines are written back, each followed by CR LF.
        for (const auto& line : c.spoil(whole)) bytes += line + "\r\n";
        writeHostFile(h.root.host("prog/Task/Docs.tsk"), bytes);
        // One Ok for the load error box.
        h.messages.queue(MsgAnswer::Ok);
        h.open();
        QVERIFY2(h.messages.texts() == std::vector<std::string>{"Failed to open setup file!"}, c.what);
        // The file exists, so the task counts as existing even though it could not be read.
        QVERIFY(h.dialog->existingTask());
        c.check(h);
        // A failed check inside the lambda returns only from the lambda, so the loop stops here
        // and names the case.
        if (QTest::currentTestFailed()) QFAIL(c.what);
    }
    // A folder where the file should be is no new task either.
    Harness h;
    // A folder stands at the task path.
    std::filesystem::create_directory(h.root.host("prog/Task/Docs.tsk"));
    h.messages.queue(MsgAnswer::Ok);
    h.open();
    QCOMPARE(h.messages.texts(), std::vector<std::string>{"Failed to open setup file!"});
    QVERIFY(h.dialog->existingTask());
}

void TfrmPropertyTest::editsOfALoadedTask_data()
{
    QTest::addColumn<int>("edit");
    QTest::newRow("Scheduled without a kind writes -1 in line 9") << 0;
    QTest::newRow("a Sync task switched to Backup writes -1 as pattern") << 1;
    QTest::newRow("a Zip password is kept when switched to Backup") << 2;
    QTest::newRow("a Sync task loses its pattern and password") << 3;
    QTest::newRow("a manual task loses its schedule") << 4;
    QTest::newRow("a disabled filter loses its lists") << 5;
    QTest::newRow("day index 7 of a weekly task is no choice") << 6;
    QTest::newRow("an empty days field writes an empty line 11") << 7;
    QTest::newRow("a typed day of the month") << 8;
}

// Loads a task, makes one change in the open dialog and compares the saved file with the loaded
// lines edited as that change should edit them.
void TfrmPropertyTest::editsOfALoadedTask()
{
    QFETCH(int, edit);
    Harness h;
    TaskFileText task = backupTask(h);
    // change acts on the opened dialog; expect edits the lines the unchanged task would write.
    std::function<void()> change;
    std::function<void(Lines&)> expect;
    switch (edit) {
        case 0:
            change = [&] { h.click("RadioButton2"); };
            // Scheduled from a manual task with no kind chosen: the whole file is rebuilt with the
            // schedule lines in place and -1 as kind.
            expect = [](Lines& l) {
                l = {l[0], l[1],       l[2], l[3], "0", "0", "0", "15", "7",
                     "-1", "12:00:00", "",   "-1", "0", "0", "0", ""};
            };
            break;
        case 1:
            task.mode = '0';
            change = [&] { h.click("rbBack"); };
            // The comma operators run in order: mode 1 in the first line, the name section's start
            // at index 7 becomes 8, and -1 plus an empty line are appended as pattern and
            // password.
            expect = [](Lines& l) { l[0][1] = '1', l[7] = "8", l.insert(l.end(), {"-1", ""}); };
            break;
        case 2:
            task.mode = '2';
            // Zip with pattern 0 and a blank-padded password; going to Backup keeps both and
            // changes only the mode.
            task.naming = std::pair<int, std::string>(0, " secret ");
            change = [&] { h.click("rbBack"); };
            expect = [](Lines& l) { l[0][1] = '1'; };
            break;
        case 3:
            task.naming = std::pair<int, std::string>(2, "");
            change = [&] { h.click("rbSync"); };
            // Sync keeps only the first eight lines and writes 0 at index 7, dropping pattern and
            // password.
            expect = [](Lines& l) { l[0][1] = '0', l[7] = "0", l.resize(8); };
            break;
        case 4:
            // Going manual writes -1 as the manual flag, moves the name section to 8 and removes
            // the seven schedule lines from index 8 to 14.
            task.schedule = TaskFileText::Schedule{};
            change = [&] { h.click("RadioButton1"); };
            expect = [](Lines& l) { l[4] = "-1", l[7] = "8", l.erase(l.begin() + 8, l.begin() + 15); };
            break;
        case 5:
            task.filter = TaskFileText::Filter{{"C:\\x"}, {"C:\\y"}, {".a"}, {".b"}};
            change = [&] { h.click("HighCheck"); };
            // Switching the filter off writes 0 at index 6 and removes its eight lines, four
            // counts and four entries, from index 8 to 15.
            expect = [](Lines& l) { l[6] = "0", l[7] = "8", l.erase(l.begin() + 8, l.begin() + 16); };
            break;
        case 6:
            task.schedule = TaskFileText::Schedule{2, "10:00:00", "1", 7, 0, false};
            // A weekly list holds indexes 0 to 6, so a stored 7 selects nothing and is saved as
            // -1.
            change = [&] { QCOMPARE(h.combo("DateCombo")->currentIndex(), -1); };
            expect = [](Lines& l) { l[12] = "-1"; };
            break;
        case 7:
            task.schedule = TaskFileText::Schedule{1, "10:00:00", "5", -1, 0, false};
            // An emptied days field is saved as an empty line.
            change = [&] { h.edit("LabeledEdit7")->clear(); };
            expect = [](Lines& l) { l[11] = ""; };
            break;
        case 8:
            task.schedule = TaskFileText::Schedule{3, "10:00:00", "1", 0, 0, false};
            change = [&] {
                // A typed day of the month is stored one lower: 28 is written as 27.
                h.combo("DateCombo")->clearEditText();
                QTest::keyClicks(h.combo("DateCombo")->lineEdit(), QStringLiteral("28"));
            };
            expect = [](Lines& l) { l[12] = "27"; };
            break;
    }
    h.putTask(task);
    h.open();
    // Shown so that the clicks reach visible controls.
    h.dialog->show();
    change();
    QCOMPARE(h.ok(), std::vector<std::string>{});
    task.written = kNow;
    Lines expected = task.lines();
    expect(expected);
    QCOMPARE(h.lines(), expected);
}

// Choosing each schedule kind in turn shows, hides and refills the day controls.
void TfrmPropertyTest::theScheduleKindReshapesTheDayControls()
{
    Harness h;
    TaskFileText task = backupTask(h);
    // Kind 0 with a remembered day index of 4.
    task.schedule = TaskFileText::Schedule{0, "10:00:00", "", 4, 0, false};
    h.putTask(task);
    h.open();
    struct Step {
        int kind;
        bool days, label, dayList, weekdays;
        const char* labelText;
        int items;
        bool editable;
        const char* chosen;
    };
    // The remembered day index (4) is preselected in both day lists.
    const Step steps[] = {
        {1, true, false, false, true, "", 0, true, ""},
        {2, false, true, true, false, "in week :", 7, false, "Tursday"},
        {3, false, true, true, true, "in month :", 31, true, "5"},
        {0, false, false, false, true, "in month :", 31, true, "5"},
        {2, false, true, true, false, "in week :", 7, false, "Tursday"},
    };
    // Kind 1 shows only the days field; 2 a fixed list of seven weekdays and disables the weekday
    // boxes; 3 an editable list of 31 days; 0 neither. Index 4 preselects the fifth weekday in a
    // week and 5 in a month, since days start at 1.
    for (const Step& s : steps) {
        h.chooseKind(s.kind);
        QCOMPARE(!h.edit("LabeledEdit7")->isHidden(), s.days);
        QCOMPARE(!h.child<QLabel>("Label3")->isHidden(), s.label);
        QCOMPARE(!h.combo("DateCombo")->isHidden(), s.dayList);
        QCOMPARE(h.check("CheckBox9")->isEnabled(), s.weekdays);
        if (s.label) QCOMPARE(h.child<QLabel>("Label3")->text(), QString::fromLatin1(s.labelText));
        if (s.dayList) {
            QCOMPARE(h.combo("DateCombo")->count(), s.items);
            QCOMPARE(h.combo("DateCombo")->isEditable(), s.editable);
            QCOMPARE(h.combo("DateCombo")->currentText(), QString::fromLatin1(s.chosen));
        }
    }
    // Saved: the last kind chosen, 2, and the remembered index 4.
    QCOMPARE(h.ok(), std::vector<std::string>{});
    QCOMPARE(h.lines()[9], std::string("2"));
    QCOMPARE(h.lines()[12], std::string("4"));

    // A remembered index of 8 or more preselects Sunday for a week.
    Harness late;
    // With a day index of 20 a week has no such day and Sunday is chosen, while a month shows 21.
    task.schedule->dayChoice = 20;
    late.putTask(task);
    late.open();
    late.chooseKind(2);
    QCOMPARE(late.combo("DateCombo")->currentText(), QStringLiteral("Sunday"));
    late.chooseKind(3);
    QCOMPARE(late.combo("DateCombo")->currentText(), QStringLiteral("21"));
}

void TfrmPropertyTest::weekdayBoxesAfterManualThenScheduled()
{
    Harness h;
    TaskFileText task = backupTask(h);
    task.schedule = TaskFileText::Schedule{2, "10:00:00", "1", 1, 0, false};
    h.putTask(task);
    h.open();
    h.dialog->show();
    // Loaded as a weekly task, the day boxes start disabled.
    QVERIFY(!h.check("CheckBox7")->isEnabled());
    // Manual disables the whole schedule, both lists included.
    h.click("RadioButton1");
    QVERIFY(!h.check("CheckBox7")->isEnabled());
    QVERIFY(!h.combo("TimeCombo")->isEnabled());
    QVERIFY(!h.combo("DateCombo")->isEnabled());
    // Scheduled again keeps the weekly kind but now enables all seven day boxes, unlike right
    // after loading.
    h.click("RadioButton2");
    QCOMPARE(h.combo("TimeCombo")->currentText(), QStringLiteral("Every week"));
    for (int box = 7; box <= 13; ++box)
        QVERIFY(h.check(("CheckBox" + std::to_string(box)).c_str())->isEnabled());
    // Ticking Sunday and Saturday writes 65; the day index 1 read from the file is kept.
    h.click("CheckBox7");
    h.click("CheckBox13");
    QCOMPARE(h.ok(), std::vector<std::string>{});
    QCOMPARE(h.lines()[13], std::string("65"));
    QCOMPARE(h.lines()[12], std::string("1"));
}

// A new source empties the four lists when the filter is on; with it off they stay in the dialog
// but are not written.
void TfrmPropertyTest::aNewSourceEmptiesTheListsOnlyWhileTheFilterIsOn()
{
    for (const bool filterOn : {true, false}) {
        Harness h;
        TaskFileText task = backupTask(h);
        task.filter = TaskFileText::Filter{{h.win("src/A")}, {h.win("src/C")}, {".txt"}, {".doc"}};
        h.putTask(task);
        h.open();
        // The loaded task has the filter on, so this click turns it off.
        if (!filterOn) h.click("HighCheck");
        h.folders->queue(h.win("src/A"));
        h.click("Button1");
        QCOMPARE(h.edit("LabeledEdit1")->text().toStdString(), h.win("src/A"));
        if (filterOn) {
            for (const char* field : {"LabeledEdit3", "LabeledEdit4", "LabeledEdit5", "LabeledEdit6"})
                QCOMPARE(h.edit(field)->text(), QStringLiteral(" "));
            QVERIFY(h.dialog->extensionExclusion().empty());
        } else {
            QCOMPARE(h.dialog->folderInclusion(), Lines{h.win("src/A")});
            QCOMPARE(h.dialog->extensionExclusion(), Lines{".doc"});
        }
        QCOMPARE(h.ok(), std::vector<std::string>{});
        const Lines lines = h.lines();
        if (filterOn) {
            // Filter on: it starts at index 8, and its four list counts are 0.
            QCOMPARE(lines[6], std::string("8"));
            QCOMPARE(Lines(lines.begin() + 8, lines.begin() + 12), (Lines{"0", "0", "0", "0"}));
        } else {
            // Filter off: no filter section, and the file ends after ten lines.
            QCOMPARE(lines[6], std::string("0"));
            QCOMPARE(lines.size(), std::size_t{10});
        }
    }
}

void TfrmPropertyTest::targetChecksOnOk_data()
{
    QTest::addColumn<QString>("source");  // below the temporary folder; "-" for none
    QTest::addColumn<QString>("target");  // "@x" for the Windows path of x in the temporary folder
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("written");  // the target line; empty: nothing written
    QTest::newRow("no source") << "-"
                               << "@dst" << QStringList{"Ok"}
                               << QStringList{"You should set the folder copied from!"} << "";
    QTest::newRow("a target of one character")
        << "src"
        << "D" << QStringList{"Ok"} << QStringList{"You should set the folder copied to!"} << "";
    QTest::newRow("a missing target, created")
        << "src"
        << "@dst/new" << QStringList{"Yes"}
        << QStringList{"folder :\"@dst/new\" did not exist, do you want to create it?"} << "@dst/new";
    QTest::newRow("a missing target, not created")
        << "src"
        << "@dst/new" << QStringList{"No"}
        << QStringList{"folder :\"@dst/new\" did not exist, do you want to create it?"} << "";
    QTest::newRow("a missing target two levels deep cannot be created")
        << "src"
        << "@dst/new/deeper" << QStringList{"Yes", "Ok"}
        << QStringList{"folder :\"@dst/new/deeper\" did not exist, do you want to create it?",
                       "Can't create folder , please check it!"}
        << "";
    QTest::newRow("a USB target that does not exist needs no question")
        << "src"
        << "USB:\\Backup" << QStringList{} << QStringList{} << "USB:\\Backup";
    QTest::newRow("a target typed in host form is stored in Windows form")
        << "src"
        << "/dst" << QStringList{} << QStringList{} << "@dst";
}

void TfrmPropertyTest::targetChecksOnOk()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, messages);
    QFETCH(QString, written);
    Harness h;
    // Target text forms: @x is the Windows path of x, /x the host path of x, anything else as it
    // stands.
    const auto resolve = [&h](const QString& text) {
        if (text.startsWith(QLatin1Char('@'))) return h.win(text.mid(1).toStdString());
        if (text.startsWith(QLatin1Char('/'))) return h.root.host(text.mid(1).toStdString());
        return text.toStdString();
    };
    // Answers queued in order; any word other than Yes and No is answered Ok.
    for (const QString& answer : answers)
        h.messages.queue(answer == QLatin1String("Yes")  ? MsgAnswer::Yes
                         : answer == QLatin1String("No") ? MsgAnswer::No
                                                         : MsgAnswer::Ok);
    h.open();
    h.dialog->show();
    // A dash leaves the source unset.
    if (source != QLatin1String("-")) {
        h.folders->queue(h.win(source.toStdString()));
        h.click("Button1");
    }
    // Set directly rather than typed.
    h.edit("LabeledEdit2")->setText(QString::fromStdString(resolve(target)));
    std::vector<std::string> expected;
    for (const QString& message : messages) {
        std::string text = message.toStdString();
        // An @name inside a message is replaced, up to the next double quote, by that name's
        // Windows path, so folder :"@dst/new" becomes folder :" plus the Windows path of dst/new
        // and the closing quote.
        const std::size_t at = text.find('@');
        if (at != std::string::npos) {
            const std::size_t end = text.find('"', at);
            text = text.substr(0, at) + h.win(text.substr(at + 1, end - at - 1)) + text.substr(end);
        }
        expected.push_back(text);
    }
    QCOMPARE(h.ok(), expected);
    QVERIFY(h.messages.unexpected().empty());
    // The create question comes under the caption error.
    if (messages.size() > 0 && messages.first().startsWith(QLatin1String("folder")))
        QCOMPARE(h.messages.shown().front().caption, std::string("error"));
    if (written.isEmpty()) {
        // When nothing is written the dialog stays open for another try.
        QVERIFY(!h.taskWritten());
        QVERIFY(h.dialog->isVisible());
    } else {
        // The target line at index 2 holds the resolved written form.
        QCOMPARE(h.lines()[2], resolve(written));
        QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
        QVERIFY(!h.dialog->isVisible());
    }
}

// A target on the stick is written in USB form even in a Local task.
void TfrmPropertyTest::aUsbTargetIsWrittenInUsbForm()
{
    Harness h(true);
    h.open();
    h.folders->queue(h.win("src"));
    h.click("Button1");
    // The stick folder is the volume mapped as D:.
    QCOMPARE(h.win("stick"), std::string("D:\\"));
    h.folders->queue(std::string("D:\\Backup"));
    h.click("Button2");
    QVERIFY(h.check("USBCheck")->isEnabled());
    // A target on the stick enables binding and sets the identity to usb.
    QCOMPARE(h.dialog->usbIdentity(), std::string("usb"));
    QCOMPARE(h.edit("LabeledEdit2")->text(), QStringLiteral("D:\\Backup"));
    h.messages.queue(MsgAnswer::Yes);  // D:\Backup is made
    QCOMPARE(h.ok(),
             std::vector<std::string>{"folder :\"D:\\Backup\" did not exist, do you want to create it?"});
    // The Yes answer made the folder inside the stick's host folder.
    QVERIFY(std::filesystem::is_directory(h.root.host("stick/Backup")));
    // A Local task all the same, with the USB section and its target in USB form.
    QCOMPARE(h.lines(), (Lines{"01 " + kNow, h.win("src"), "USB:\\Backup", "0", "-1", "8", "0", "12", "3",
                               "usb", "0", "0", "0", ""}));

    // A target chosen on a fixed disk afterwards takes the USB section away again.
    Harness back(true);
    back.open();
    back.folders->queue(back.win("src"));
    // Three folder answers: the source, a target on the stick, then a target on a fixed disk.
    back.folders->queue(std::string("D:\\"));
    back.folders->queue(back.win("dst"));
    back.click("Button1");
    back.click("Button2");
    // Ticking the binding box reveals the bind button.
    back.click("USBCheck");
    QVERIFY(!back.child<QPushButton>("btnBid")->isHidden());
    back.click("Button2");
    // The fixed-disk target disables binding, resets the identity to 0 and leaves 0 at index 5 of
    // the file.
    QVERIFY(!back.check("USBCheck")->isEnabled());
    QCOMPARE(back.dialog->usbIdentity(), std::string("0"));
    QCOMPARE(back.ok(), std::vector<std::string>{});
    QCOMPARE(back.lines()[5], std::string("0"));
    QCOMPARE(back.lines()[2], back.win("dst"));
}

// Each list editor opens with its own title and placement and changes the list only on OK.
void TfrmPropertyTest::listEditorsOpenWithTheirCaptionsAndPlaces()
{
    Harness h;
    TaskFileText task = backupTask(h);
    task.filter = TaskFileText::Filter{{}, {h.win("src/C")}, {}, {".gone"}};
    h.putTask(task);
    h.open();
    h.dialog->show();
    // Placements are checked against the primary screen.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();

    // Folder inclusion: tick A, OK.
    {
        // The handler acts on the modal editor the click opens; handled tells that the editor
        // appeared at all.
        test::ModalHandler handler([&](QWidget* modal) {
            auto* editor = qobject_cast<TfrmDir*>(modal);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QStringLiteral("Choose the folder inclusion"));
            // The folder editor sits at half of the screen size less 160 by 125: on an 800 by 600
            // screen that is 320, 237.
            QCOMPARE(editor->pos(), QPoint((screen.width() - 160) / 2, (screen.height() - 125) / 2));
            auto* tree = editor->findChild<QTreeView*>(QStringLiteral("TreeView1"));
            // Ticks the A folder through the model, as a click on its check box would.
            tree->model()->setData(editor->indexOfPath(h.win("src/A")), Qt::Checked, Qt::CheckStateRole);
            editor->btnOKClick();
        });
        h.click("btnIncludeDir");
        QVERIFY(handler.handled());
    }
    QCOMPARE(h.edit("LabeledEdit3")->text().toStdString(), "\"" + h.win("src/A") + "\" ");
    // Folder exclusion: Cancel keeps the list.
    {
        test::ModalHandler handler([&](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QStringLiteral("Choose the folder exclusion"));
            // The folder already in the exclusion list opens ticked.
            QVERIFY(qobject_cast<TfrmDir*>(modal)->indexOfPath(h.win("src/C")).data(Qt::CheckStateRole) ==
                    Qt::Checked);
            qobject_cast<TfrmDir*>(modal)->btnCancelClick();
        });
        h.click("btnExcludeDir");
        QVERIFY(handler.handled());
    }
    QCOMPARE(h.dialog->folderExclusion(), Lines{h.win("src/C")});
    // Extension inclusion: centred, with what the source holds at its top level.
    {
        test::ModalHandler handler([&](QWidget* modal) {
            auto* chooser = qobject_cast<TfrmExcScan*>(modal);
            QVERIFY(chooser);
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Choose file extension inclusion"));
            // The extension chooser is centred within two pixels.
            QVERIFY(qAbs(chooser->geometry().center().x() - screen.width() / 2) <= 2);
            QVERIFY(qAbs(chooser->geometry().center().y() - screen.height() / 2) <= 2);
            auto* list = chooser->findChild<QListWidget*>(QStringLiteral("lstExc"));
            // Subfolders are included: a.txt and A\b.doc.
            QCOMPARE(list->count(), 2);
            // Both extensions found are ticked.
            for (int row = 0; row < list->count(); ++row) list->item(row)->setCheckState(Qt::Checked);
            chooser->btnOKClick();
        });
        h.click("btnIncludeExc");
        QVERIFY(handler.handled());
    }
    // Extension exclusion: the entry no longer found is dropped on OK.
    {
        test::ModalHandler handler([&](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QStringLiteral("Choose extension exclusion"));
            // OK with nothing ticked keeps no entry, so .gone, which the source does not hold, is
            // dropped.
            qobject_cast<TfrmExcScan*>(modal)->btnOKClick();
        });
        h.click("btnExcludeExc");
        QVERIFY(handler.handled());
    }
    QCOMPARE(h.edit("LabeledEdit6")->text(), QString());
    QCOMPARE(h.ok(), std::vector<std::string>{});
    const Lines lines = h.lines();
    // The filter starts at index 8 with the counts one, one, two and zero, then the entries,
    // inclusion folder first.
    QCOMPARE(lines[6], std::string("8"));
    const Lines filter(lines.begin() + 8, lines.begin() + 15);
    QCOMPARE(filter[0], std::string("1"));
    QCOMPARE(filter[1], std::string("1"));
    QCOMPARE(filter[2], std::string("2"));
    QCOMPARE(filter[3], std::string("0"));
    QCOMPARE(filter[4], h.win("src/A"));
    QCOMPARE(filter[5], h.win("src/C"));
}

void TfrmPropertyTest::passwordDialogAsksForTheOldPasswordWhenOneIsSet()
{
    Harness h;
    h.open();
    h.dialog->show();
    h.click("rbZip");
    QVERIFY(h.child<QPushButton>("btnPW")->isEnabled());
    // Types into a field of the modal, found by object name.
    const auto type = [](QWidget* modal, const char* field, const char* text) {
        QTest::keyClicks(modal->findChild<QLineEdit*>(QString::fromLatin1(field)), QString::fromLatin1(text));
    };
    {
        test::ModalHandler handler([&](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QStringLiteral("Encryption"));
            // No password set yet: the plain title, and the old password field hidden.
            QVERIFY(modal->findChild<QLineEdit*>(QStringLiteral("tleOld"))->isHidden());
            type(modal, "mePass", "first");
            type(modal, "meConf", "first");
            // OK with matching entries accepts the password dialog and hands the password back.
            qobject_cast<TfrmPW*>(modal)->Button1Click();
        });
        h.click("btnPW");
        QVERIFY(handler.handled());
    }
    QCOMPARE(h.dialog->password(), std::string("first"));
    {
        // One Ok for the refusal box the wrong old password brings.
        h.messages.queue(MsgAnswer::Ok);
        test::ModalHandler handler([&](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QStringLiteral("Change Password"));
            QVERIFY(!modal->findChild<QLineEdit*>(QStringLiteral("tleOld"))->isHidden());
            type(modal, "tleOld", "wrong");
            type(modal, "mePass", "second");
            type(modal, "meConf", "second");
            qobject_cast<TfrmPW*>(modal)->Button1Click();
            // Refused, the password dialog stays open; Cancel then closes it.
            QVERIFY(modal->isVisible());
            qobject_cast<TfrmPW*>(modal)->Button2Click();
        });
        h.click("btnPW");
        QVERIFY(handler.handled());
    }
    QCOMPARE(h.messages.texts(), std::vector<std::string>{"The origin password do not match."});
    // The first password is kept.
    QCOMPARE(h.dialog->password(), std::string("first"));
    // Folders for both ends, so that OK can save.
    h.folders->queue(h.win("src"));
    h.click("Button1");
    h.edit("LabeledEdit2")->setText(QString::fromStdString(h.win("dst")));
    QCOMPARE(h.ok().size(), std::size_t{0});
    // Mode 2 for Zip, and the password is written last.
    QCOMPARE(h.lines(),
             (Lines{"02 " + kNow, h.win("src"), h.win("dst"), "0", "-1", "0", "0", "8", "0", "first"}));
}

// Binding the stick writes a bind file on it and stores a 40-character identity.
void TfrmPropertyTest::bindThenOkKeepsTheBoundIdentity()
{
    Harness h(true);
    h.open();
    h.dialog->show();
    h.folders->queue(h.win("src"));
    // The stick's root as target.
    h.folders->queue(std::string("D:\\"));
    h.click("Button1");
    h.click("Button2");
    h.click("USBCheck");
    // One Ok for the success box.
    h.messages.queue(MsgAnswer::Ok);
    {
        test::ModalHandler handler([&](QWidget* modal) {
            auto* bind = qobject_cast<TfrmBid*>(modal);
            QVERIFY(bind);
            // The bind dialog is given the stick's drive.
            QCOMPARE(bind->drive(), std::string("D:"));
            const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
            // Placed 160 left of and 250 above the screen centre.
            QCOMPARE(bind->pos(), QPoint(screen.width() / 2 - 160, screen.height() / 2 - 250));
            auto* button = bind->findChild<QPushButton*>(QStringLiteral("btnBind"));
            QCOMPARE(button->text(), QStringLiteral("&Bind"));
            bind->btnBindClick();
            // Cancelling the bind dialog after binding does not undo the bind.
            bind->btnCancelClick();
        });
        h.click("btnBid");
        QVERIFY(handler.handled());
    }
    // The first bind file on the stick is bind0.bid.
    QCOMPARE(h.messages.texts(), std::vector<std::string>{"Build D:\\bind0.bid\nOperation success!"});
    const std::string identity = h.dialog->usbIdentity();
    QCOMPARE(identity.size(), std::size_t{40});
    // The last 16 characters are the stick's digest text.
    QCOMPARE(identity.substr(24), DigestText(kStick));
    QCOMPARE(h.ok(), std::vector<std::string>{});
    const Lines lines = h.lines();
    // The stick's root in USB form, the USB section starting at index 8, and the identity at index
    // 9.
    QCOMPARE(lines[2], std::string("USB:\\"));
    QCOMPARE(lines[5], std::string("8"));
    QCOMPARE(lines[9], identity);
    QVERIFY(std::filesystem::exists(h.root.host("stick/bind0.bid")));
}

void TfrmPropertyTest::cancelAfterABindRemovesOnlyThisEditsBindFile()
{
    // Cancel button versus Escape.
    for (const bool cancelButton : {true, false}) {
        Harness h(true);
        // A bind file left by an earlier edit takes bind0, so this edit's bind writes bind1.
        writeHostFile(h.root.host("stick/bind0.bid"), "an earlier edit's");
        h.open();
        h.dialog->show();
        h.folders->queue(std::string("D:\\"));
        h.click("Button2");
        h.click("USBCheck");
        h.messages.queue(MsgAnswer::Ok);
        {
            test::ModalHandler handler([](QWidget* modal) {
                qobject_cast<TfrmBid*>(modal)->btnBindClick();
                // The bind dialog is closed rather than cancelled.
                modal->close();
            });
            h.click("btnBid");
            QVERIFY(handler.handled());
        }
        QVERIFY(std::filesystem::exists(h.root.host("stick/bind1.bid")));
        if (cancelButton)
            h.click("btnCancel");
        else
            QTest::keyClick(h.dialog.get(), Qt::Key_Escape);  // closes without deleting anything
        QVERIFY(!h.dialog->isVisible());
        // The Cancel button deletes only this edit's bind file; Escape closes the dialog and
        // leaves it.
        QCOMPARE(std::filesystem::exists(h.root.host("stick/bind1.bid")), !cancelButton);
        // The earlier bind file stays as it was either way.
        QCOMPARE(readHostFile(h.root.host("stick/bind0.bid")), std::string("an earlier edit's"));
        // Nothing is saved in either case.
        QVERIFY(!h.taskWritten());
    }
}

void TfrmPropertyTest::aValueThatIsNotOneLineIsRefused()
{
    Harness h;
    const TaskFileText task = backupTask(h);
    h.putTask(task);
    h.open();
    h.dialog->show();
    // A source path holding a line break, which the one-value-per-line file cannot hold.
    h.folders->queue(h.win("src") + "\\two\nlines");
    h.click("Button1");
    h.messages.queue(MsgAnswer::Ok);
    // OK refuses to save with one box, and the dialog closes all the same.
    QCOMPARE(h.ok(), std::vector<std::string>{"Failed to save setup!"});
    QVERIFY(!h.dialog->isVisible());
    // The old task file is whole.
    QCOMPARE(readHostFile(h.root.host("prog/Task/Docs.tsk")), task.text());
}

void TfrmPropertyTest::worksFromTheKeyboardAlone()
{
    Harness h;
    h.open();
    h.dialog->show();
    QApplication::setActiveWindow(h.dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(h.dialog.get()));
    // Sends a key to the focused widget, or to the dialog when nothing holds the focus.
    const auto key = [&h](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : h.dialog.get();
        QTest::keyClick(focus, k, modifiers);
    };
    // The focused control's object name, empty when nothing has the focus.
    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };

    // Zip Backup with Alt+Z.
    key(Qt::Key_Z, Qt::AltModifier);
    // The access key's click comes after a short delay.
    QTRY_VERIFY(h.child<QRadioButton>("rbZip")->isChecked());
    // The File Location page, the source browser by Tab from its field, Space to press it.
    key(Qt::Key_A, Qt::AltModifier);
    QCOMPARE(h.child<QTabWidget>("PageControl1")->currentWidget()->objectName(), QStringLiteral("FileCtrl"));
    // Alt+O is also OK's key: pressed again, it goes on to the next holder of the key.
    key(Qt::Key_O, Qt::AltModifier);
    if (focused() != QLatin1String("LabeledEdit1")) key(Qt::Key_O, Qt::AltModifier);
    QCOMPARE(focused(), QStringLiteral("LabeledEdit1"));
    // Result 0 shows neither Alt+O press accepted the dialog.
    QVERIFY(!h.dialog->result());
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Button1"));
    h.folders->queue(h.win("src"));
    // Space presses the browse button, which takes the queued source.
    key(Qt::Key_Space);
    QTRY_COMPARE(h.edit("LabeledEdit1")->text().toStdString(), h.win("src"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("CheckBox1"));
    key(Qt::Key_Space);
    QVERIFY(h.check("CheckBox1")->isChecked());
    key(Qt::Key_T, Qt::AltModifier);
    QCOMPARE(focused(), QStringLiteral("LabeledEdit2"));
    QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(h.win("dst")));
    // The filter can be switched on now that both folders are set.
    key(Qt::Key_N, Qt::AltModifier);
    QTRY_VERIFY(h.check("HighCheck")->isChecked());
    // The schedule: every few days, 3, at 08:15:00.
    key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(h.child<QTabWidget>("PageControl1")->currentWidget()->objectName(), QStringLiteral("TimeCtrl"));
    key(Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(h.child<QRadioButton>("RadioButton2")->isChecked());
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("TimeCombo"));
    // Down moves from Every day to the next kind, Every few days, which shows the days field.
    key(Qt::Key_Down);
    QCOMPARE(h.combo("TimeCombo")->currentText(), QStringLiteral("Every few days"));
    QVERIFY(!h.edit("LabeledEdit7")->isHidden());
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("DateTimePicker1"));
    // Digits fill the time's sections in turn: 081500 becomes 08:15:00.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("081500"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("LabeledEdit7"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("CheckBox7"));
    // Space ticks Sunday among the excluded days.
    key(Qt::Key_Space);
    // Enter is OK.
    key(Qt::Key_Return);
    QVERIFY(h.messages.shown().empty());
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    // Zip with subfolders ticked as -1, scheduled, kind 1 at 08:15:00 every 3 days with no day
    // choice, and Sunday alone excluded as 1; no USB section, the filter starting at 15 after the
    // schedule lines, the name section at 19.
    QCOMPARE(h.lines(), (Lines{"02 " + kNow, h.win("src"), h.win("dst"), "-1",       "0", "0",  "15",
                               "19",         "7",          "1",          "08:15:00", "3", "-1", "1",
                               "0",          "0",          "0",          "0",        "0", "0",  ""}));
}

}  // namespace vantle

// The environment is prepared before the QApplication; qExec returns nonzero when any case failed.
int main(int argc, char** argv)
{
    vantle::test::prepareGuiEnvironment();
    QApplication application(argc, argv);
    vantle::TfrmPropertyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmPropertyTest.moc"
