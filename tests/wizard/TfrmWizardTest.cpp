// The new task wizard, offscreen, on real folders: its steps, their rules, and the task file
// and log that Finish writes.

#include "tasks/TfrmDir.h"
#include "tasks/TfrmExcScan.h"
#include "tasks/TfrmPW.h"
#include "tests/wizard/WizardTestSupport.h"
#include "usb/TfrmBid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTimeEdit>
#include <QTreeView>
#include <QtTest>

namespace vantle {

using test::WizardHarness;
using Lines = std::vector<std::string>;

namespace {

const std::string kNow = "3/5/2010 14:07:09";
// First line of the step 6 summary. The expected summaries in summaryAndTaskFileForEachMode are
// built from it, one blank line holding a single space, and the task name line.
const std::string kSummaryHead =
    "Now we finish configuring this task, this is summary. Click the finish button to save it and exit "
    "wizard.";

// Collects the item texts in display order so that a whole drop-down list is checked with one
// QCOMPARE. A box with no items gives an empty list, and the tests compare against that just the
// same.
QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Splits the summary box on '\n' only, so every line comes back exactly as stored. Blank lines
// holding one space (" ") stay distinct from truly empty lines (""), and expected lists must spell
// both out.
Lines summaryOf(const WizardHarness& h)
{
    Lines lines;
    for (const QString& line : h.child<QPlainTextEdit>("mmSummary")->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    return lines;
}

/// Answers the password dialog that opens next: the old password when it asks for one (empty:
/// it must not), and the new one twice.
std::unique_ptr<test::ModalHandler> answerPassword(const QString& old, const QString& fresh, QString& caption)
{
    // The caption is captured by reference, so the QString given must outlive the handler; callers
    // keep both in the same test scope. The handler is made before the button click that opens the
    // modal dialog, and the caller later asks handled() to prove the dialog really came up.
    return std::make_unique<test::ModalHandler>([old, fresh, &caption](QWidget* modal) {
        // qobject_cast yields null for any other dialog. QVERIFY then records the failure and
        // leaves only the lambda, so the test's later handled() and content checks still run.
        auto* dialog = qobject_cast<TfrmPW*>(modal);
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        auto* oldField = dialog->findChild<QLineEdit*>(QStringLiteral("tleOld"));
        // The old field's visibility shows whether the dialog wants the current password. An empty
        // `old` means the field must be hidden, and writing the empty text into it then changes
        // nothing.
        QCOMPARE(oldField->isVisible(), !old.isEmpty());
        oldField->setText(old);
        dialog->findChild<QLineEdit*>(QStringLiteral("mePass"))->setText(fresh);
        dialog->findChild<QLineEdit*>(QStringLiteral("meConf"))->setText(fresh);
        // Button1 confirms the dialog after the new password has gone into both fields, so it sees
        // a matching pair.
        dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
}

}  // namespace

// Each slot builds its own WizardHarness, so no wizard, file or queued answer carries from one
// test into the next. QtTest runs the private slots in declaration order.
class TfrmWizardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensOnStepOneWithItsControls()
    {
        WizardHarness h;
        TfrmWizard& wizard = h.make();
        QCOMPARE(wizard.windowTitle(), QStringLiteral("New Task Wizard"));
        QVERIFY(wizard.isModal());
        // Only the first step exists when the wizard opens; later steps are added by Next, as
        // stepsAreBuiltOneByOneAndKept shows.
        QCOMPARE(wizard.stepCount(), 1);
        QCOMPARE(h.pages()->count(), 1);
        QCOMPARE(h.pages()->tabText(0), QStringLiteral("Step 1"));
        QCOMPARE(h.child<QPushButton>("btnPrev")->text(), QStringLiteral("<&Prev"));
        QVERIFY(!h.child<QPushButton>("btnPrev")->isEnabled());
        QCOMPARE(h.child<QPushButton>("btnNext")->text(), QStringLiteral("&Next>"));
        QCOMPARE(h.child<QPushButton>("btnClose")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(h.child<QGroupBox>("GroupBox1")->title(), QStringLiteral("Select Task Type"));
        QCOMPARE(h.child<QRadioButton>("rdIsLocal")->text(), QStringLiteral("&Local Task"));
        QVERIFY(h.child<QRadioButton>("rdIsLocal")->isChecked());
        QCOMPARE(h.child<QLabel>("Label1")->text(), QStringLiteral("Operate the local hard disk."));
        QCOMPARE(h.child<QRadioButton>("rdIsUSB")->text(), QStringLiteral("&USB Task"));
        QCOMPARE(h.child<QLabel>("Label2")->text(),
                 QStringLiteral("Operate the USB disk. Config need the USB drive pluged."));
        QCOMPARE(h.child<QGroupBox>("GroupBox2")->title(), QStringLiteral("Select Task Mode"));
        QCOMPARE(h.child<QLabel>("Label3")->text(), QStringLiteral("Task Mode :"));
        QCOMPARE(itemsOf(h.child<QComboBox>("cmMode")),
                 (QStringList{"Sync Task", "Backup Task", "Zip Backup"}));
        QCOMPARE(h.child<QComboBox>("cmMode")->currentIndex(), 0);
        QCOMPARE(h.child<QLabel>("Label4")->text(), QStringLiteral("Keep the two location exactly in sync."));

        // The tall picture down the left side.
        const QPixmap picture = h.child<QLabel>("Image1")->pixmap();
        QVERIFY(!picture.isNull());
        // The picture must be more than twice as tall as it is wide. Its right edge must also lie
        // left of the tab pages, so it never covers a step.
        QVERIFY(picture.height() > 2 * picture.width());
        QVERIFY(h.child<QLabel>("Image1")->geometry().right() < h.pages()->geometry().left());
    }

    void modeDescriptionsFollowTheMode()
    {
        WizardHarness h;
        h.make();
        const QString descriptions[] = {QStringLiteral("Keep the two location exactly in sync."),
                                        QStringLiteral("Backup your work to target folder."),
                                        QStringLiteral("Compress your work and backup it to the folder.")};
        // Combo index and description index match, so descriptions[mode] is the expected text. The
        // order 1, 2, 0, 2 moves the mode both up and down, proving the label follows every change
        // and not just the first.
        for (int mode : {1, 2, 0, 2}) {
            h.child<QComboBox>("cmMode")->setCurrentIndex(mode);
            QCOMPARE(h.child<QLabel>("Label4")->text(), descriptions[mode]);
        }
    }

    void stepsAreBuiltOneByOneAndKept()
    {
        WizardHarness h;
        TfrmWizard& wizard = h.make();
        // The picture marks the step shown.
        const auto picture = [&h] { return h.child<QLabel>("Image1")->pixmap().toImage(); };
        // The pixmap is turned into a QImage so later checks compare pixels, not pixmap identity.
        const QImage onStep1 = picture();
        h.next();
        QCOMPARE(wizard.stepCount(), 2);
        QCOMPARE(h.current(), 1);
        QVERIFY(h.child<QPushButton>("btnPrev")->isEnabled());
        const QImage onStep2 = picture();
        // Each step shows its own picture, so going to step 2 must change the image.
        QVERIFY(onStep2 != onStep1);
        // Text typed into step 2 before going back is used below to prove that the same step
        // object is shown again, not a new one.
        h.type("edSource", h.source());
        h.prev();
        QCOMPARE(h.current(), 0);
        QVERIFY(!h.child<QPushButton>("btnPrev")->isEnabled());
        QCOMPARE(picture(), onStep1);
        // Going forward again reuses the step and what it holds.
        h.next();
        QCOMPARE(wizard.stepCount(), 2);
        QCOMPARE(picture(), onStep2);
        QCOMPARE(h.child<QLineEdit>("edSource")->text().toStdString(), h.source());
        // buildTo(6) leaves six steps, with the last one current at index 5.
        h.buildTo(6);
        QCOMPARE(wizard.stepCount(), 6);
        // Steps 2 to 4 have a blank between word and number, steps 5 and 6 none.
        const QString captions[] = {"Step 1", "Step 2", "Step 3", "Step 4", "Step5", "Step6"};
        for (int i = 0; i < 6; ++i) QCOMPARE(h.pages()->tabText(i), captions[i]);
        QCOMPARE(h.current(), 5);
        // On the last step the Next button becomes Finish; going back one step turns it into Next
        // again.
        QCOMPARE(h.child<QPushButton>("btnNext")->text(), QStringLiteral("&Finish"));
        h.prev();
        QCOMPARE(h.current(), 4);
        QCOMPARE(h.child<QPushButton>("btnNext")->text(), QStringLiteral("&Next>"));
        // A tab chooses its step.
        h.pages()->setCurrentIndex(2);
        QCOMPARE(h.current(), 2);
        h.pages()->setCurrentIndex(0);
        QVERIFY(!h.child<QPushButton>("btnPrev")->isEnabled());
        QCOMPARE(h.child<QPushButton>("btnNext")->text(), QStringLiteral("&Next>"));
        // None of this moving between steps raised a message box.
        QVERIFY(h.messages.shown().empty());
    }

    void nextOnStepTwoNeedsBothFolders()
    {
        // Every case leaves at least one folder empty; each runs in a fresh harness so the message
        // queue starts empty.
        const std::pair<bool, bool> cases[] = {{false, false}, {true, false}, {false, true}};
        for (const auto& [source, target] : cases) {
            WizardHarness h;
            TfrmWizard& wizard = h.make();
            // The warning box is modal, so its Ok answer has to be queued before the Next that
            // shows it.
            h.messages.queue(MsgAnswer::Ok);
            h.next();
            if (source) h.type("edSource", h.source());
            if (target) h.type("edTarget", h.target());
            h.next();
            QCOMPARE(h.messages.texts(), Lines{"Miss basic folder setup!"});
            QCOMPARE(h.messages.shown()[0].caption, std::string("Vantle"));
            // The refused Next builds no third step and keeps step 2 current, with the wizard
            // still open.
            QCOMPARE(wizard.stepCount(), 2);
            QCOMPARE(h.current(), 1);
            QVERIFY(wizard.isVisible());
        }
    }

    void summaryCatchesAFolderEmptiedLater()
    {
        WizardHarness h;
        TfrmWizard& wizard = h.make();
        h.buildTo(4);
        // With all four steps built, going back to step 2 and clearing the source shows that steps
        // 3 to 5 do not check the folders.
        h.pages()->setCurrentIndex(1);
        h.child<QLineEdit>("edSource")->clear();
        h.next();
        // Two Nexts pass from step 2 through step 3 to step 4 (index 3) without a message.
        h.next();
        QCOMPARE(h.current(), 3);
        QVERIFY(h.messages.shown().empty());
        h.next();
        h.messages.queue(MsgAnswer::Ok);
        // This Next, from step 5 towards the summary, is where the folders are checked. It fails,
        // shows the message and sends the wizard back to step 2 (index 1), keeping all six steps.
        h.next();
        QCOMPARE(h.messages.texts(), Lines{"Miss the basic file setup. Please check it in step2."});
        QCOMPARE(h.current(), 1);
        QCOMPARE(wizard.stepCount(), 6);
        // A one-character folder is not enough either.
        h.type("edSource", "C");
        h.messages.queue(MsgAnswer::Ok);
        h.pages()->setCurrentIndex(5);
        QCOMPARE(h.current(), 1);
        QCOMPARE(h.messages.texts().size(), std::size_t(2));
        // No task file was written by any of these refused moves.
        QVERIFY(!h.taskExists());
    }

    void stepTwoFollowsModeAndType()
    {
        // The name row is shown for Backup and Zip; the Password button only for Zip. The labels
        // depend on the task type and on the mode at the time step 2 is first built.
        struct Case {
            int mode;
            bool usb;
            bool nameShown;
            QString nameLabel;
            bool passwordShown;
            QString sourceLabel;
            QString targetLabel;
        };
        // The field labels set for a Sync task stay when the mode changes later.
        const Case cases[] = {
            {0, false, false, {}, false, "&Source Folder : ", "Target &Folder : "},
            {0, true, false, {}, false, "Local Folder:", "USB &Folder :"},
            {1, false, true, "N&ew Folder :", false, "&Source Folder : ", "Target &Folder : "},
            {2, true, true, "N&ew Zip :", true, "&Source Folder : ", "USB &Folder :"},
        };
        for (const Case& c : cases) {
            WizardHarness h;
            h.make();
            h.child<QComboBox>("cmMode")->setCurrentIndex(c.mode);
            // The type is chosen before Next, so step 2 is built already knowing it is a USB task.
            if (c.usb) h.click("rdIsUSB");
            h.next();
            QCOMPARE(h.child<QLabel>("Label5")->text(),
                     QStringLiteral("Specify the directories you want to sync. "));
            QCOMPARE(h.child<QLabel>("lblBackupName")->isVisible(), c.nameShown);
            QCOMPARE(h.child<QComboBox>("cmBackupName")->isVisible(), c.nameShown);
            if (c.nameShown) QCOMPARE(h.child<QLabel>("lblBackupName")->text(), c.nameLabel);
            QCOMPARE(h.child<QPushButton>("btnPassword")->isVisible(), c.passwordShown);
            QCOMPARE(h.child<QLabel>("lblSource")->text(), c.sourceLabel);
            QCOMPARE(h.child<QLabel>("lblTarget")->text(), c.targetLabel);
            // Both browse buttons are visible in every case.
            for (const char* browse : {"btnSource", "btnTarget"}) {
                QVERIFY(h.child<QPushButton>(browse)->isVisible());
                QCOMPARE(h.child<QPushButton>(browse)->text(), QStringLiteral("browse"));
            }
        }

        // A fresh Sync, Local wizard checks the defaults of step 2 that the cases above do not
        // cover.
        WizardHarness h;
        h.make();
        h.next();
        QCOMPARE(h.child<QCheckBox>("chkSubDir")->text(), QStringLiteral("Include Sub &Directories."));
        QVERIFY(!h.child<QCheckBox>("chkSubDir")->isChecked());
        QCOMPARE(h.child<QPushButton>("btnPassword")->text(), QStringLiteral("Pass&word"));
        auto* names = h.child<QComboBox>("cmBackupName");
        QCOMPARE(
            itemsOf(names),
            (QStringList{"Task Name~Month-Day-Year~Hour-Minute", "Task Name~Day-Month-Year~Hour-Minute",
                         "Task Name~Year-Month-Day~Hour-Minute", "Month-Day-Year~Hour-Minute~Task Name"}));
        QCOMPARE(names->currentIndex(), 0);
        QVERIFY(names->view()->minimumWidth() >= 210);
        // Once step 2 exists, the task type relabels the target field.
        h.pages()->setCurrentIndex(0);
        // Once step 2 exists, switching the task type on step 1 relabels the target field right
        // away.
        h.click("rdIsUSB");
        QCOMPARE(h.child<QLabel>("lblTarget")->text(), QStringLiteral("USB &Folder :"));
        h.click("rdIsLocal");
        QCOMPARE(h.child<QLabel>("lblTarget")->text(), QStringLiteral("Target &Folder : "));
        // Every label leads its access key to its field.
        QCOMPARE(h.child<QLabel>("lblSource")->buddy(), h.child<QLineEdit>("edSource"));
        QCOMPARE(h.child<QLabel>("lblTarget")->buddy(), h.child<QLineEdit>("edTarget"));
        QCOMPARE(h.child<QLabel>("lblBackupName")->buddy(), names);
    }

    void summaryAndTaskFileForEachMode()
    {
        struct Case {
            const char* what;
            int mode;
            bool usb;
            int pattern;
            bool subDirs;
            bool filter;
            bool scheduled;
            Lines summary;      // lines 4, 5 and 9 to 13
            std::string codes;  // the two codes of line 0
            bool namingSection;
        };
        // The codes are the task type digit (0 Local, 1 USB) followed by the mode digit (0 Sync, 1
        // Backup, 2 Zip). For example, USB and Zip give "12". Sync writes an empty naming line in
        // the summary.
        const Case cases[] = {
            {"Sync, Local",
             0,
             false,
             0,
             false,
             false,
             false,
             {"Task Type : Local Task", "Task Mode : Sync Task", "", "Sub folders not included.", " ",
              "File filter disabled.", "Manual Task"},
             "00",
             false},
            {"Backup, Local, scheduled",
             1,
             false,
             2,
             true,
             false,
             true,
             {"Task Type : Local Task", "Task Mode : Backup Task",
              "New Folder Name : Task Name~Year-Month-Day~Hour-Minute", "Sub folders included.", " ",
              "File filter disabled.", "Scheduled Task"},
             "01",
             true},
            {"Zip Backup, USB, filtered",
             2,
             true,
             3,
             false,
             true,
             false,
             {"Task Type : USB Task", "Task Mode : Zip Backup Task",
              "New Zip Name : Month-Day-Year~Hour-Minute~Task Name", "Sub folders not included.", " ",
              "File filter enabled.", "Manual Task"},
             "12",
             true},
        };
        for (const Case& c : cases) {
            WizardHarness h;
            TfrmWizard& wizard = h.make();
            h.child<QComboBox>("cmMode")->setCurrentIndex(c.mode);
            // The type is set before step 2 exists, so the step is built for it, as
            // stepTwoFollowsModeAndType checks.
            if (c.usb) h.click("rdIsUSB");
            h.buildTo(2);
            h.type("edSource", h.source());
            h.type("edTarget", h.target());
            h.child<QComboBox>("cmBackupName")->setCurrentIndex(c.pattern);
            if (c.subDirs) h.click("chkSubDir");
            h.buildTo(3);
            if (c.filter) h.click("chkFilter");
            h.buildTo(4);
            if (c.scheduled) h.click("rdScheduled");
            h.buildTo(6);
            // The expected summary is the head, a one-space line and the task name. Then come the
            // type and mode lines from the case, another one-space line, and the source and target
            // lines. The remaining case lines follow: naming, sub folders, a one-space line,
            // filter and schedule.
            Lines expected = {kSummaryHead, " ", "Task Name : Docs"};
            expected.insert(expected.end(), c.summary.begin(), c.summary.begin() + 2);
            expected.insert(expected.end(),
                            {" ", "Source Folder : " + h.source(), "Target Folder : " + h.target()});
            expected.insert(expected.end(), c.summary.begin() + 2, c.summary.end());
            QCOMPARE(summaryOf(h), expected);

            // On the summary step this Next is Finish, which closes the wizard and writes the
            // task.
            h.next();
            QVERIFY2(!wizard.isVisible(), c.what);
            QVERIFY(h.messages.shown().empty());
            const Lines lines = h.taskLines();
            QCOMPARE(lines.at(0), c.codes + " " + kNow);
            QCOMPARE(lines.at(1), h.source());
            QCOMPARE(lines.at(3), std::string(c.subDirs ? "-1" : "0"));
            QCOMPARE(lines.at(4), std::string(c.scheduled ? "0" : "-1"));
            QCOMPARE(lines.at(7) != "0", c.namingSection);
            if (c.namingSection) QCOMPARE(h.section(7, 2), (Lines{std::to_string(c.pattern), ""}));
            QCOMPARE(lines.at(6) != "0", c.filter);
            QCOMPARE(lines.at(5) != "0", c.usb);
        }
    }

    void localBackupTaskIsWrittenWithItsLog()
    {
        WizardHarness h;
        TfrmWizard& wizard = h.make();
        h.child<QComboBox>("cmMode")->setCurrentIndex(1);
        h.finish();
        QVERIFY(!wizard.isVisible());
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QVERIFY(h.messages.shown().empty());
        QCOMPARE(h.taskLines(),
                 (Lines{"01 " + kNow, h.source(), h.target(), "0", "-1", "0", "0", "8", "0", ""}));
        // The log's first line is its own path, built under the program folder with backslashes.
        const std::string log = h.program() + "Log\\Docs.log";
        QCOMPARE(h.logLines(), (Lines{log, "build time : " + kNow, "Last operate time : " + kNow,
                                      "Last automatic operate time : " + kNow, "0"}));
    }

    void finishReplacesAnOldTaskOfTheSameName()
    {
        WizardHarness h;
        // Old task and log files of the same name, with other content, are placed before the
        // wizard is made.
        test::writeHostFile(h.root.host("prog/Task/Docs.tsk"), "12 3/1/2010\r\nold\r\n");
        test::writeHostFile(h.root.host("prog/Log/Docs.log"), "old log\r\nwith records\r\n");
        h.make();
        h.finish();
        QCOMPARE(h.taskLines().at(0), "00 " + kNow);
        QCOMPARE(h.logLines().at(1), "build time : " + kNow);
        // The old log is replaced, not added to: it holds only the five fresh lines.
        QCOMPARE(h.logLines().size(), std::size_t(5));
    }

    void usbTaskTypedWithoutBrowsingHasAnEmptyIdentity()
    {
        // A USB task whose target is typed, never browsed, so the wizard never looks at the stick
        // and keeps no identity.
        WizardHarness h(true);
        h.make();
        h.click("rdIsUSB");
        h.buildTo(2);
        h.type("edSource", h.source());
        h.type("edTarget", "D:\\Backup");
        h.finish();
        QVERIFY(h.messages.shown().empty());
        const Lines lines = h.taskLines();
        QCOMPARE(lines.at(0).substr(0, 2), std::string("10"));
        // The drive letter of the typed target is saved as the USB: form, so the task does not
        // depend on the letter the stick has.
        QCOMPARE(lines.at(2), std::string("USB:\\Backup"));
        QCOMPARE(lines.at(5), std::string("8"));
        // The USB data shows "3", then the empty identity, then two zeros. These four lines after
        // the eight fixed lines give twelve in all.
        QCOMPARE(h.section(5, 4), (Lines{"3", "", "0", "0"}));
        QCOMPARE(lines.size(), std::size_t(12));
    }

    void usbTaskBrowsedOnAStickIsSavedWithUsb()
    {
        // A Local task whose target is browsed on a stick becomes a USB task when the user agrees.
        WizardHarness h(true);
        TfrmWizard& wizard = h.make();
        h.buildTo(2);
        h.type("edSource", h.source());
        // The folder chooser answers with a path on the stick. The Yes is queued for the question
        // that choice raises.
        h.folders->queue(std::string("D:\\Backup"));
        h.messages.queue(MsgAnswer::Yes);
        h.click("btnTarget");
        const auto shown = h.messages.shown();
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].text, std::string("This is a local task. Do you want to change it as a USB task?"));
        QCOMPARE(shown[0].caption, std::string("You choose a USB drive as target drive."));
        QCOMPARE(shown[0].buttons, MsgButtons::YesNo);
        QCOMPARE(h.folders->shown()[0].title, std::string("Please select a directory :"));
        QVERIFY(h.child<QRadioButton>("rdIsUSB")->isChecked());
        QCOMPARE(h.child<QLabel>("lblTarget")->text(), QStringLiteral("USB &Folder :"));
        QCOMPARE(h.child<QLineEdit>("edTarget")->text(), QStringLiteral("D:\\Backup"));
        // Browsing on the stick stores the identity "usb", which Finish then writes in the USB
        // data.
        QCOMPARE(wizard.identity(), std::string("usb"));
        h.finish();
        QCOMPARE(h.taskLines().at(2), std::string("USB:\\Backup"));
        QCOMPARE(h.section(5, 4), (Lines{"3", "usb", "0", "0"}));
    }

    void targetBrowseAsksWhereTypeAndFolderDisagree()
    {
        struct Case {
            const char* what;
            bool usbTask;
            bool stickFolder;
            MsgAnswer answer;  // Ok: no question expected
            bool takesPath;
            bool usbAfter;
            std::string identity;
        };
        // An Ok answer means no question is expected, and none is queued. When the user says No to
        // a stick, the path is not taken and the task stays Local, but the identity is still
        // "usb". A Local task given a local folder gets "0".
        const Case cases[] = {
            {"Local task, stick, No", false, true, MsgAnswer::No, false, false, "usb"},
            {"USB task, stick", true, true, MsgAnswer::Ok, true, true, "usb"},
            {"USB task, local folder, No", true, false, MsgAnswer::No, false, true, ""},
            {"USB task, local folder, Yes", true, false, MsgAnswer::Yes, true, false, ""},
            {"Local task, local folder", false, false, MsgAnswer::Ok, true, false, "0"},
        };
        for (const Case& c : cases) {
            WizardHarness h(true);
            TfrmWizard& wizard = h.make();
            if (c.usbTask) h.click("rdIsUSB");
            h.buildTo(2);
            // A typed value that is not a real folder shows whether the browsed path replaced it
            // or the field was left alone.
            h.type("edTarget", "typed");
            const std::string chosen = c.stickFolder ? "D:\\Backup" : h.target();
            h.folders->queue(chosen);
            if (c.answer != MsgAnswer::Ok) h.messages.queue(c.answer);
            h.click("btnTarget");
            // unexpected() must be empty: no message box came up without a queued answer waiting
            // for it.
            QVERIFY2(h.messages.unexpected().empty(), c.what);
            QCOMPARE(h.messages.shown().size(), std::size_t(c.answer == MsgAnswer::Ok ? 0 : 1));
            if (c.usbTask && !c.stickFolder) {
                QCOMPARE(h.messages.shown()[0].text,
                         std::string("This is a USB task. Do you want to change it as a local task?"));
                QCOMPARE(h.messages.shown()[0].caption,
                         std::string("You choose a local drive as target drive."));
            }
            // The field keeps "typed" when the user refuses the change of task type.
            QCOMPARE(h.child<QLineEdit>("edTarget")->text().toStdString(), c.takesPath ? chosen : "typed");
            QCOMPARE(h.child<QRadioButton>("rdIsUSB")->isChecked(), c.usbAfter);
            QCOMPARE(wizard.identity(), c.identity);
        }
    }

    void sourceBrowseRefusesAStick()
    {
        WizardHarness h(true);
        h.make();
        h.buildTo(2);
        h.type("edSource", h.source());
        // A source on the stick is refused with one message, and the field keeps its old folder.
        h.folders->queue(std::string("D:\\Backup"));
        h.messages.queue(MsgAnswer::Ok);
        h.click("btnSource");
        QCOMPARE(h.messages.texts(), Lines{"The source folder should be local folder."});
        QCOMPARE(h.messages.shown()[0].caption, std::string("Vantle"));
        QCOMPARE(h.child<QLineEdit>("edSource")->text().toStdString(), h.source());
        // The browser opens on the field's folder; a cancelled one changes nothing.
        h.folders->queue(std::nullopt);
        h.click("btnSource");
        QCOMPARE(h.child<QLineEdit>("edSource")->text().toStdString(), h.source());
        h.folders->queue(h.target());
        h.click("btnSource");
        QCOMPARE(h.child<QLineEdit>("edSource")->text().toStdString(), h.target());
        const auto choosers = h.folders->shown();
        QCOMPARE(choosers.size(), std::size_t(3));
        QCOMPARE(choosers[0].title, std::string("Please select a source directory :"));
        // Each source chooser opens on the folder already in the field.
        QCOMPARE(choosers[0].start, h.source());
        QCOMPARE(h.messages.shown().size(), std::size_t(1));
    }

    void bindThenClearLeavesAnEmptyIdentityAndTheBindFile()
    {
        WizardHarness h(true);
        TfrmWizard& wizard = h.make();
        h.click("rdIsUSB");
        h.buildTo(2);
        h.type("edSource", h.source());
        h.type("edTarget", "D:\\Backup");
        // chkAutoUSB is enabled on step 5 only for a USB task. Bind and Clear stay disabled until
        // it is ticked.
        h.buildTo(5);
        QVERIFY(h.child<QCheckBox>("chkAutoUSB")->isEnabled());
        QVERIFY(!h.child<QPushButton>("btnBind")->isEnabled());
        h.click("chkAutoUSB");
        QVERIFY(h.child<QPushButton>("btnBind")->isEnabled());
        QVERIFY(h.child<QPushButton>("btnClear")->isEnabled());

        // One message box is expected while binding; it gets this Ok, and unexpected() at the end
        // confirms nothing else came up.
        h.messages.queue(MsgAnswer::Ok);
        QPoint placed;
        test::ModalHandler bind([&](QWidget* modal) {
            auto* dialog = qobject_cast<TfrmBid*>(modal);
            QVERIFY(dialog);
            placed = dialog->pos();
            dialog->findChild<QPushButton*>(QStringLiteral("btnBind"))->click();
            dialog->close();
        });
        h.click("btnBind");
        QVERIFY(bind.handled());
        const QSize screen = wizard.screen()->geometry().size();
        // The bind dialog is centred by fixed offsets. For example, on a 1920 by 1080 screen it
        // opens at (800, 290).
        QCOMPARE(placed, QPoint(screen.width() / 2 - 160, screen.height() / 2 - 250));
        // Binding replaces the identity with a 40-character value and leaves bind0.bid in the
        // stick folder.
        QCOMPARE(wizard.identity().size(), std::size_t(40));
        QVERIFY(std::filesystem::exists(h.root.host("stick/bind0.bid")));

        // Clear empties the identity only. The task is saved with an empty identity, and the bind
        // file remains on the stick.
        h.click("btnClear");
        QCOMPARE(wizard.identity(), std::string());
        h.finish();
        QCOMPARE(h.section(5, 4), (Lines{"3", "", "0", "0"}));
        // The bind file stays on the stick.
        QVERIFY(std::filesystem::exists(h.root.host("stick/bind0.bid")));
        QVERIFY(h.messages.unexpected().empty());
    }

    void usbStepIsForUsbTasksOnly()
    {
        WizardHarness h;
        h.make();
        h.buildTo(5);
        auto* automatic = h.child<QCheckBox>("chkAutoUSB");
        QCOMPARE(automatic->text(), QStringLiteral("&Automatic recognize the USB drive."));
        QCOMPARE(h.child<QGroupBox>("gbUsb")->title(), QStringLiteral("&USB setup"));
        QCOMPARE(h.child<QPushButton>("btnBind")->text(), QStringLiteral("&Bind"));
        QCOMPARE(h.child<QPushButton>("btnClear")->text(), QStringLiteral("&Clear"));
        // For a Local task, both the automatic option and Bind are disabled.
        QVERIFY(!automatic->isEnabled());
        QVERIFY(!h.child<QPushButton>("btnBind")->isEnabled());
        // Each time the step comes into view it follows the task type.
        h.pages()->setCurrentIndex(0);
        h.click("rdIsUSB");
        h.pages()->setCurrentIndex(4);
        QVERIFY(automatic->isEnabled());
        automatic->click();
        QVERIFY(h.child<QPushButton>("btnBind")->isEnabled());
        // Unticking the option disables Clear as well as Bind.
        automatic->click();
        QVERIFY(!h.child<QPushButton>("btnClear")->isEnabled());
    }

    void scheduleStepFollowsTheFrequency()
    {
        WizardHarness h;
        h.make();
        h.buildTo(4);
        auto* frequency = h.child<QComboBox>("cmFrequency");
        auto* interval = h.child<QLineEdit>("edInterval");
        auto* workDay = h.child<QComboBox>("cmWorkDay");
        auto* monday = h.child<QCheckBox>("chkExceptMo");
        QCOMPARE(h.child<QRadioButton>("rdManual")->text(), QStringLiteral("&Manual Task"));
        QVERIFY(h.child<QRadioButton>("rdManual")->isChecked());
        QCOMPARE(h.child<QRadioButton>("rdScheduled")->text(), QStringLiteral("Sc&heduled Task"));
        QCOMPARE(itemsOf(frequency),
                 (QStringList{"Every day", "Every few days", "Every week", "Every month"}));
        QCOMPARE(frequency->currentIndex(), 0);
        // Until Scheduled is chosen, frequency, time and the excepted days are all disabled.
        // Interval and work day are hidden.
        QVERIFY(!frequency->isEnabled());
        QCOMPARE(h.child<QTimeEdit>("dtTime")->time(), QTime(12, 0, 0));
        QVERIFY(!h.child<QTimeEdit>("dtTime")->isEnabled());
        QCOMPARE(interval->text(), QStringLiteral("0"));
        QVERIFY(!interval->isVisible());
        QCOMPARE(workDay->currentText(), QStringLiteral("Su"));
        QVERIFY(!workDay->isVisible());
        QVERIFY(!monday->isEnabled());
        QVERIFY(!monday->isChecked());
        const char* days[] = {"chkExceptMo", "chkExceptTu", "chkExceptWe", "chkExceptTh",
                              "chkExceptFr", "chkExceptSa", "chkExceptSu"};
        // The offset 9 skips the "chkExcept" prefix, so "chkExceptMo" must carry the label "Mo".
        for (const char* day : days) QCOMPARE(h.child<QCheckBox>(day)->text(), QString::fromLatin1(day + 9));

        h.click("rdScheduled");
        QVERIFY(frequency->isEnabled() && interval->isEnabled() && monday->isEnabled());
        struct Case {
            int kind;
            bool intervalShown;
            bool workDayShown;
            QStringList items;
            bool exceptEnabled;
        };
        QStringList month;
        for (int day = 1; day <= 31; ++day) month << QString::number(day);
        // Every week offers weekday names, and the excepted days are disabled for it. Every few
        // days shows the interval field instead. Every month offers the days 1 to 31. The order 2,
        // 1, 3, 0 makes each case start from a different frequency.
        const Case cases[] = {
            {2, false, true, {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}, false},
            {1, true, false, {}, true},
            {3, false, true, month, true},
            {0, false, false, {}, true},
        };
        for (const Case& c : cases) {
            frequency->setCurrentIndex(c.kind);
            QCOMPARE(interval->isVisible(), c.intervalShown);
            QCOMPARE(h.child<QLabel>("lblInterval")->isVisible(), c.intervalShown);
            QCOMPARE(workDay->isVisible(), c.workDayShown);
            QCOMPARE(h.child<QLabel>("lblWorkDay")->isVisible(), c.workDayShown);
            if (c.workDayShown) {
                QCOMPARE(itemsOf(workDay), c.items);
                // A refilled work day list has no day chosen (index -1) until the user picks one.
                QCOMPARE(workDay->currentIndex(), -1);
            }
            QCOMPARE(monday->isEnabled(), c.exceptEnabled);
        }
        // Going back to Manual disables the frequency and the GroupBox5 group again.
        h.click("rdManual");
        QVERIFY(!frequency->isEnabled());
        QVERIFY(!h.child<QGroupBox>("GroupBox5")->isEnabled());
        QCOMPARE(h.child<QLabel>("lblFrequency")->buddy(), frequency);
    }

    void scheduleBlockIsWrittenWithTheLogsAutomaticTime()
    {
        struct Case {
            const char* what;
            int kind;
            QTime time;
            const char* interval;  // typed when not null
            int workDay;           // chosen when not -1
            std::vector<const char*> excepted;
            Lines block;            // task file lines 8 to 14
            std::string automatic;  // the log's automatic time
        };
        // In the second case, the excepted days add up to 1 + 4 + 64 = 69. Index 14 of the month
        // list is the 15th.
        const Case cases[] = {
            {"every week without a day picked",
             2,
             QTime(21, 5, 33),
             nullptr,
             -1,
             {},
             {"7", "2", "21:05:33", "0", "-1", "0", "0"},
             kNow},
            // Su bit 0, Tu bit 2, Sa bit 6.
            {"every month on the 15th with exceptions",
             3,
             QTime(12, 0, 0),
             nullptr,
             14,
             {"chkExceptSu", "chkExceptTu", "chkExceptSa"},
             {"7", "3", "12:00:00", "0", "14", "69", "0"},
             kNow},
            {"every few days, interval 3: the log's automatic time three days back",
             1,
             QTime(12, 0, 0),
             "3",
             -1,
             {},
             {"7", "1", "12:00:00", "3", "0", "0", "0"},
             "3/2/2010 14:07:09"},
        };
        for (const Case& c : cases) {
            WizardHarness h;
            h.make();
            h.buildTo(4);
            h.click("rdScheduled");
            h.child<QComboBox>("cmFrequency")->setCurrentIndex(c.kind);
            h.child<QTimeEdit>("dtTime")->setTime(c.time);
            // edInterval is typed only when the case gives a value; otherwise it keeps its
            // default.
            if (c.interval) h.type("edInterval", c.interval);
            if (c.workDay >= 0) h.child<QComboBox>("cmWorkDay")->setCurrentIndex(c.workDay);
            for (const char* day : c.excepted) h.click(day);
            h.finish();
            const Lines lines = h.taskLines();
            QVERIFY2(lines.size() >= 15, c.what);
            QCOMPARE(Lines(lines.begin() + 8, lines.begin() + 15), c.block);
            QCOMPARE(h.logLines().at(2), "Last operate time : " + kNow);
            // The automatic time is kNow, except for every few days. There it goes back by the
            // interval: 3/5 minus three days gives 3/2.
            QCOMPARE(h.logLines().at(3), "Last automatic operate time : " + c.automatic);
        }
    }

    void intervalThatIsNoNumberWritesNothing()
    {
        // Finish checks what it will write first: nothing half-made is left, not even the target
        // folder, and an old task of the same name stays as it was.
        WizardHarness h;
        test::writeHostFile(h.root.host("prog/Task/Docs.tsk"), "old task\r\n");
        test::writeHostFile(h.root.host("prog/Log/Docs.log"), "old log\r\n");
        TfrmWizard& wizard = h.make();
        h.buildTo(2);
        h.type("edSource", h.source());
        h.type("edTarget", h.target() + "\\new");
        h.buildTo(4);
        h.click("rdScheduled");
        h.child<QComboBox>("cmFrequency")->setCurrentIndex(1);
        h.type("edInterval", "abc");
        // Only Ok is queued. The interval message is the only one shown, so the check comes before
        // the question about the missing target folder.
        h.messages.queue(MsgAnswer::Ok);
        h.finish();
        QCOMPARE(h.messages.texts(),
                 Lines{"The interval days must be a whole number. Please check it in step4."});
        QVERIFY(wizard.isVisible());
        // The wizard stays open and moves to step 4 (index 3), where the interval lives.
        QCOMPARE(h.current(), 3);
        QCOMPARE(test::readHostFile(h.root.host("prog/Task/Docs.tsk")), std::string("old task\r\n"));
        QCOMPARE(test::readHostFile(h.root.host("prog/Log/Docs.log")), std::string("old log\r\n"));
        QVERIFY(!std::filesystem::exists(h.root.host("dst/new")));

        // Mended, the task is written whole.
        h.type("edInterval", "2");
        h.messages.queue(MsgAnswer::Yes);
        h.finish();
        QVERIFY(!wizard.isVisible());
        QVERIFY(std::filesystem::is_directory(h.root.host("dst/new")));
        QCOMPARE(h.taskLines().at(11), std::string("2"));
        QCOMPARE(h.logLines().at(3), std::string("Last automatic operate time : 3/3/2010 14:07:09"));
    }

    void missingTargetFolderIsCreatedOnlyWhenTheUserAgrees()
    {
        const std::string question = "did not exist, do you want to create it?";
        // No: the wizard stays, nothing is made.
        {
            WizardHarness h;
            TfrmWizard& wizard = h.make();
            h.buildTo(2);
            h.type("edSource", h.source());
            h.type("edTarget", h.target() + "\\new");
            h.messages.queue(MsgAnswer::No);
            h.finish();
            const auto shown = h.messages.shown();
            QCOMPARE(shown.size(), std::size_t(1));
            // The question quotes the full typed path: folder :"<path>" followed by the question
            // text.
            QCOMPARE(shown[0].text, "folder :\"" + h.target() + "\\new\" " + question);
            QCOMPARE(shown[0].caption, std::string("error"));
            QCOMPARE(shown[0].buttons, MsgButtons::YesNo);
            QVERIFY(wizard.isVisible());
            // After No the wizard stays on the summary step (index 5). Neither the task file nor
            // the folder exists.
            QCOMPARE(h.current(), 5);
            QVERIFY(!h.taskExists());
            QVERIFY(!std::filesystem::exists(h.root.host("dst/new")));
        }
        // Two levels cannot be made: the wizard says so and stays.
        {
            WizardHarness h;
            TfrmWizard& wizard = h.make();
            h.buildTo(2);
            h.type("edSource", h.source());
            h.type("edTarget", h.target() + "\\a\\b");
            // Yes to the question, then Ok for the error: only one new folder level can be made,
            // so the second level fails.
            h.messages.queue(MsgAnswer::Yes);
            h.messages.queue(MsgAnswer::Ok);
            h.finish();
            QCOMPARE(h.messages.texts().at(1), std::string("Can't create folder , please check it!"));
            QCOMPARE(h.messages.shown().at(1).caption, std::string("Error"));
            QVERIFY(wizard.isVisible());
            QVERIFY(!h.taskExists());
        }
        // A target in USB form is never asked about.
        {
            WizardHarness h;
            h.make();
            h.click("rdIsUSB");
            h.buildTo(2);
            h.type("edSource", h.source());
            // A target already in USB: form skips the folder question and is saved exactly as
            // typed.
            h.type("edTarget", "USB:\\Backup");
            h.finish();
            QVERIFY(h.messages.shown().empty());
            QCOMPARE(h.taskLines().at(2), std::string("USB:\\Backup"));
        }
    }

    void filterStepEnablesItsListsWithTheFilter()
    {
        WizardHarness h;
        h.make();
        h.buildTo(3);
        auto* filter = h.child<QCheckBox>("chkFilter");
        QCOMPARE(filter->text(), QStringLiteral("&Enable file filter."));
        QCOMPARE(h.child<QGroupBox>("GroupBox3")->title(), QStringLiteral("Folder Filter"));
        QCOMPARE(h.child<QGroupBox>("GroupBox4")->title(), QStringLiteral("File Type Filter"));
        QCOMPARE(h.child<QRadioButton>("rdFolderInclude")->text(), QStringLiteral("Edit Folder Inclusion"));
        QCOMPARE(h.child<QRadioButton>("rdFolderExclude")->text(), QStringLiteral("Edit Folder Exclusion"));
        QCOMPARE(h.child<QRadioButton>("rdTypeInclude")->text(), QStringLiteral("Edit File Type Inclusion"));
        QCOMPARE(h.child<QRadioButton>("rdTypeExclude")->text(), QStringLiteral("Edit File Type Exclusion"));
        for (const char* label : {"lblFolderList", "lblTypeList"})
            QCOMPARE(h.child<QLabel>(label)->text(), QStringLiteral("Exclusion List :"));
        for (const char* button : {"btnFolderList", "btnTypeList"}) {
            // The Edit List buttons stay hidden while both lists are in exclusion mode.
            QVERIFY(!h.child<QPushButton>(button)->isVisible());
            QCOMPARE(h.child<QPushButton>(button)->text(), QStringLiteral("Edit List"));
        }

        struct Case {
            bool filter;
            bool subDirs;
            bool folders;
            bool types;
        };
        // The folder filter is enabled only when both the filter and sub folders are on. The file
        // type filter follows the filter alone.
        const Case cases[] = {{false, false, false, false},
                              {false, true, false, false},
                              {true, false, false, true},
                              {true, true, true, true}};
        for (const Case& c : cases) {
            // Each box is clicked only when its state differs from the case, so the case sets the
            // state instead of toggling it.
            if (filter->isChecked() != c.filter) filter->click();
            h.pages()->setCurrentIndex(1);
            if (h.child<QCheckBox>("chkSubDir")->isChecked() != c.subDirs) h.click("chkSubDir");
            h.pages()->setCurrentIndex(2);
            for (const char* name : {"rdFolderInclude", "rdFolderExclude", "edFolderList", "btnFolderList"})
                QCOMPARE(h.child<QWidget>(name)->isEnabled(), c.folders);
            for (const char* name : {"rdTypeInclude", "rdTypeExclude", "edTypeList", "btnTypeList"})
                QCOMPARE(h.child<QWidget>(name)->isEnabled(), c.types);
        }

        // Choosing inclusion relabels the list and shows its Edit List button; exclusion turns the
        // label back. The two filters change separately.
        h.click("rdFolderInclude");
        QCOMPARE(h.child<QLabel>("lblFolderList")->text(), QStringLiteral("Inclusion List :"));
        QVERIFY(h.child<QPushButton>("btnFolderList")->isVisible());
        QVERIFY(!h.child<QPushButton>("btnTypeList")->isVisible());
        h.click("rdFolderExclude");
        QCOMPARE(h.child<QLabel>("lblFolderList")->text(), QStringLiteral("Exclusion List :"));
        h.click("rdTypeInclude");
        QCOMPARE(h.child<QLabel>("lblTypeList")->text(), QStringLiteral("Inclusion List :"));
        QVERIFY(h.child<QPushButton>("btnTypeList")->isVisible());
    }

    void enabledFilterWithoutListsWritesFourZeroCounts()
    {
        WizardHarness h;
        h.make();
        h.buildTo(3);
        h.click("chkFilter");
        h.finish();
        const Lines lines = h.taskLines();
        QCOMPARE(lines.at(6), std::string("8"));
        QCOMPARE(Lines(lines.begin() + 8, lines.end()), (Lines{"0", "0", "0", "0"}));
    }

    void zipPasswordIsSetAndChangedThroughThePasswordDialog()
    {
        WizardHarness h;
        h.make();
        h.child<QComboBox>("cmMode")->setCurrentIndex(2);
        h.buildTo(2);
        QString caption;
        // The first password dialog must not ask for an old password, and its caption is
        // Encryption.
        auto set = answerPassword({}, QStringLiteral("secret"), caption);
        h.click("btnPassword");
        QVERIFY(set->handled());
        QCOMPARE(caption, QStringLiteral("Encryption"));
        // A password once set is changed by giving it first.
        auto change = answerPassword(QStringLiteral("secret"), QStringLiteral("better one"), caption);
        h.click("btnPassword");
        QVERIFY(change->handled());
        QCOMPARE(caption, QStringLiteral("Change Password"));
        h.finish();
        QVERIFY(h.messages.shown().empty());
        QCOMPARE(h.taskLines().at(0).substr(0, 2), std::string("02"));
        // The naming data holds pattern 0 followed by the latest password.
        QCOMPARE(h.section(7, 2), (Lines{"0", "better one"}));
    }

    void syncWritesNoBackupNameSectionAfterAPasswordUnderZip()
    {
        WizardHarness h;
        h.make();
        h.child<QComboBox>("cmMode")->setCurrentIndex(2);
        h.buildTo(2);
        QString caption;
        auto set = answerPassword({}, QStringLiteral("secret"), caption);
        h.click("btnPassword");
        QVERIFY(set->handled());
        // The mode goes back to Sync after a Zip password was set.
        h.pages()->setCurrentIndex(0);
        h.child<QComboBox>("cmMode")->setCurrentIndex(0);
        h.finish();
        const Lines lines = h.taskLines();
        QCOMPARE(lines.at(0).substr(0, 2), std::string("00"));
        QCOMPARE(lines.at(7), std::string("0"));
        QCOMPARE(lines.size(), std::size_t(8));
    }

    void filterListsComeFromTheEditors()
    {
        WizardHarness h;
        h.make();
        h.buildTo(2);
        h.type("edSource", h.source());
        h.type("edTarget", h.target());
        // Sub folders are ticked, so the folder filter on step 3 can be enabled.
        h.click("chkSubDir");
        h.buildTo(3);
        h.click("chkFilter");

        // The folder inclusion: the editor shows the source tree; sub is ticked.
        h.click("rdFolderInclude");
        QString caption;
        test::ModalHandler folders([&](QWidget* modal) {
            auto* editor = qobject_cast<TfrmDir*>(modal);
            QVERIFY(editor);
            caption = editor->windowTitle();
            // The editor shows the source tree. Ticking the sub folder's node through the tree's
            // model is what OK turns into the list.
            const QModelIndex sub = editor->indexOfPath(h.source() + "\\sub");
            QVERIFY(sub.isValid());
            editor->findChild<QTreeView*>(QStringLiteral("TreeView1"))
                ->model()
                ->setData(sub, Qt::Checked, Qt::CheckStateRole);
            editor->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        h.click("btnFolderList");
        QVERIFY(folders.handled());
        QCOMPARE(caption, QStringLiteral("Edit the folder inclusion"));
        const std::string sub = h.source() + "\\sub";
        // The list field holds each chosen path in double quotes, followed by one space.
        QCOMPARE(h.child<QLineEdit>("edFolderList")->text().toStdString(), "\"" + sub + "\" ");

        // The extension exclusion: .doc of the subfolder is offered and ticked.
        h.click("rdTypeExclude");
        test::ModalHandler types([&](QWidget* modal) {
            auto* chooser = qobject_cast<TfrmExcScan*>(modal);
            QVERIFY(chooser);
            caption = chooser->windowTitle();
            const auto found = chooser->findChild<QListWidget*>(QStringLiteral("lstExc"))
                                   ->findItems(QStringLiteral(".doc"), Qt::MatchExactly);
            // The extension chooser must offer .doc exactly once.
            QCOMPARE(found.size(), 1);
            found.first()->setCheckState(Qt::Checked);
            chooser->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        h.click("btnTypeList");
        QVERIFY(types.handled());
        QCOMPARE(caption, QStringLiteral("Edit the file type exclusion"));
        QCOMPARE(h.child<QLineEdit>("edTypeList")->text(), QStringLiteral("\".doc\" "));

        // A cancelled editor leaves its list as it was.
        test::ModalHandler cancelled(
            [](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
        h.click("btnFolderList");
        QVERIFY(cancelled.handled());
        QCOMPARE(h.child<QLineEdit>("edFolderList")->text().toStdString(), "\"" + sub + "\" ");

        h.finish();
        // The six filter lines end with the chosen sub folder and the .doc extension.
        QCOMPARE(h.section(6, 6), (Lines{"1", "0", "0", "1", sub, ".doc"}));
    }

    void cancelWritesNothing()
    {
        // Both the Cancel button and Escape must reject the dialog and write neither file.
        for (const bool escape : {false, true}) {
            WizardHarness h;
            TfrmWizard& wizard = h.make();
            h.buildTo(6);
            if (escape)
                QTest::keyClick(&wizard, Qt::Key_Escape);
            else
                h.click("btnClose");
            QVERIFY(!wizard.isVisible());
            QCOMPARE(wizard.result(), int(QDialog::Rejected));
            QVERIFY(!h.taskExists());
            QVERIFY(!h.logExists());
        }
    }

    void keyboardDrivesTheSteps()
    {
        WizardHarness h;
        TfrmWizard& wizard = h.make();
        // The wizard is made active and the test waits for it, so key presses reach it. Focus
        // starts on the Local option.
        QApplication::setActiveWindow(&wizard);
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        QCOMPARE(QApplication::focusWidget(), h.child<QRadioButton>("rdIsLocal"));
        // Alt+U chooses a USB task; Enter goes on.
        QTest::keyClick(&wizard, Qt::Key_U, Qt::AltModifier);
        // QTRY_VERIFY waits until the shortcut has taken effect, not just until it is sent.
        QTRY_VERIFY(h.child<QRadioButton>("rdIsUSB")->isChecked());
        // Return on the focused control moves on one step, just as Next does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(h.current(), 1);
        // Alt+S and Alt+F reach the two folder fields through their labels.
        QTest::keyClick(&wizard, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), h.child<QLineEdit>("edSource"));
        QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(h.source()));
        QTest::keyClick(&wizard, Qt::Key_F, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), h.child<QLineEdit>("edTarget"));
        // A target typed in USB: form is never asked about, so the keyboard path finishes with no
        // message box.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("USB:\\Backup"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(h.current(), 2);
        // Alt+N is Next, Alt+P goes back.
        QTest::keyClick(&wizard, Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(h.current(), 3);
        QTest::keyClick(&wizard, Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(h.current(), 2);
        // Three Returns move from step 3 to the summary (index 5). One more Return finishes and
        // saves the task.
        for (int step = 2; step < 5; ++step) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(h.current(), 5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!wizard.isVisible());
        QCOMPARE(h.taskLines().at(2), std::string("USB:\\Backup"));
        QVERIFY(h.messages.shown().empty());
    }
};

}  // namespace vantle

int main(int argc, char** argv)
{
    // Called before the QApplication exists, so whatever it sets is in place when Qt starts.
    vantle::test::prepareGuiEnvironment();
    QApplication app(argc, argv);
    vantle::TfrmWizardTest test;
    // qExec runs every private slot of the test object and returns zero only when all of them
    // pass.
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmWizardTest.moc"
