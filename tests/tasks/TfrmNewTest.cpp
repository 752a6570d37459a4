// The new task dialog, offscreen, on a temporary program folder, with the editors it hands over
// to recorded.

#include "platform/fakes/Fakes.h"
#include "tasks/NewTaskEditors.h"
#include "tasks/TfrmNew.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/WindowTestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace vantle {

namespace {

// Exact refusal text expected for a name holding any of the listed characters; it is compared
// character for character, so the line break and the two leading blanks count.
const std::string kForbidden = "Task name can't include such char:\n  / \\ : * ? < > | \"";
// An existing task file's bytes, written into the temporary Task folder; cases compare the file
// against this text afterwards to show the dialog left it as it was.
const std::string kOldTask = "00 3/1/2010\r\nC:\\Docs\r\nC:\\Backup\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n";
// The companion log of that task, kept under Log and compared byte for byte in the same way.
const std::string kOldLog =
    "C:\\x\\Log\\Docs.log\r\nbuild time : 3/1/2010\r\nLast operate time : 3/5/2010\r\n"
    "Last automatic operate time : 3/1/2010\r\n7\r\nrecords of seven runs\r\n";

/// One hand-over to an editor.
struct HandOver {
    std::string editor;  ///< "express" or "wizard"
    // The name exactly as the dialog passed it, with no trimming.
    std::string name;
    std::string path;  ///< the task file (express only)
    // The flag passed to expressSetup; wizardSetup takes none, so its records here always hold
    // false.
    bool replacing = false;
    // The defaulted comparison lets QCOMPARE match whole vectors of hand-overs field by field.
    bool operator==(const HandOver&) const = default;
};

/// Records the hand-overs; `whileOpen` runs as if inside the editor, which then is cancelled.
class RecordingEditors final : public INewTaskEditors {
public:
    // Records the call first, then runs whileOpen, so a case can look at the folder while the
    // editor would be open; returning without doing anything else stands for an editor the user
    // cancelled.
    void expressSetup(const std::string& name, const std::string& path, bool replacing) override
    {
        calls.push_back({"express", name, path, replacing});
        if (whileOpen) whileOpen();
    }
    // Recorded with an empty path and replacing false, since this editor is given only the name.
    void wizardSetup(const std::string& name) override
    {
        calls.push_back({"wizard", name, {}, false});
        if (whileOpen) whileOpen();
    }
    // Every hand-over in call order; empty means no editor was opened.
    std::vector<HandOver> calls;
    // Empty unless a case sets it; both setups test it before calling it.
    std::function<void()> whileOpen;
};

// One fresh set of fakes per case: a temporary program folder, a message box that answers from a
// queue, the recording editors and the dialog under test. The dialog is declared last, so it is
// destroyed first, before the objects it was given.
struct Harness {
    Harness()
    {
        // The Task and Log subfolders exist before any case writes old task and log files into
        // them.
        folder.makeFolder("Task");
        folder.makeFolder("Log");
    }
    // Built on request rather than in the constructor, so a case can first write files and queue
    // answers; the proposed name is in the field right after this call, so it is worked out from
    // the Task folder at construction.
    TfrmNew& make()
    {
        dialog = std::make_unique<TfrmNew>(folder.fs(), messages, folder.windows(), editors);
        return *dialog;
    }
    template <typename T>
    T* child(const char* name) const
    {
        // Controls are found by object name, the names the form gives them.
        auto* found = dialog->findChild<T*>(QString::fromLatin1(name));
        // A missing name aborts the whole run at once instead of handing a null pointer to the
        // checks.
        if (!found) qFatal("no control %s", name);
        return found;
    }
    QLineEdit* edit() const { return child<QLineEdit>("Edit1"); }
    // Clearing first makes the typed text replace the proposed name; an empty name leaves the
    // field cleared and types nothing.
    void typeName(const QString& name) const
    {
        edit()->clear();
        QTest::keyClicks(edit(), name);
    }
    // A real mouse click, so OK runs through the button's clicked signal as it would for a user.
    void ok() const { QTest::mouseClick(child<QPushButton>("btnOK"), Qt::LeftButton); }
    /// Shows the dialog as the active window, so that its keys and access keys work.
    void showActive() const
    {
        dialog->show();
        // Access keys are only delivered to the active window, so the offscreen dialog is made
        // active and waited for.
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }

    test::TempProgramFolder folder;
    // Answers queued by a case are used in order, and every box shown is kept for inspection.
    ScriptedMessageBox messages;
    RecordingEditors editors;
    std::unique_ptr<TfrmNew> dialog;
};

}  // namespace

// Each private slot is one case, run in declaration order by QTest::qExec.
class TfrmNewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fresh dialog over an empty Task folder.
    void controlsHaveTheirNamesCaptionsAndDefaults()
    {
        Harness h;
        TfrmNew& dialog = h.make();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add a new task"));
        QVERIFY(dialog.isModal());
        // The ampersand marks N as the access key, and the buddy makes that key move the focus to
        // the name field.
        QCOMPARE(h.child<QLabel>("Label1")->text(), QStringLiteral("Please input the name of &new task :"));
        QCOMPARE(h.child<QLabel>("Label1")->buddy(), h.edit());
        // With no task file present, numbering starts at 0.
        QCOMPARE(h.edit()->text(), QStringLiteral("Task0"));
        QCOMPARE(h.child<QGroupBox>("RadioGroup1")->title(), QStringLiteral("How to build"));
        QCOMPARE(h.child<QRadioButton>("rbExpress")->text(), QStringLiteral("&Express Setup"));
        QCOMPARE(h.child<QRadioButton>("rbWizard")->text(), QStringLiteral("&Wizard Setup"));
        QVERIFY(!h.child<QRadioButton>("rbExpress")->isChecked());
        // Wizard Setup is the preselected way to build.
        QVERIFY(h.child<QRadioButton>("rbWizard")->isChecked());
        QCOMPARE(h.child<QPushButton>("btnOK")->text(), QStringLiteral("&OK"));
        QCOMPARE(h.child<QPushButton>("btnCancel")->text(), QStringLiteral("&Cancel"));
        // As the default button, OK is pressed by Enter from the name field.
        QVERIFY(h.child<QPushButton>("btnOK")->isDefault());
    }

    // With Task0, Task1 and Task3 present the proposal is Task2: the lowest unused number is
    // taken, not one past the highest, which would give Task4.
    void proposesTheFirstFreeNumber()
    {
        Harness h;
        for (const char* name : {"Task/Task0.tsk", "Task/Task1.tsk", "Task/Task3.tsk"})
            h.folder.write(name, kOldTask);
        h.make();
        QCOMPARE(h.edit()->text(), QStringLiteral("Task2"));
    }

    // Each refused name shows one box and keeps the dialog open with the name unchanged, so the
    // user can correct it.
    void forbiddenCharactersAndEmptyNamesKeepTheDialogOpen()
    {
        // Four of the listed characters are tried, alone or inside a name; the null QString stands
        // for an emptied field, which gets its own text.
        const std::pair<QString, std::string> cases[] = {
            {QStringLiteral("Docs?"), kForbidden},        {QStringLiteral("a/b"), kForbidden},
            {QStringLiteral("a\"b"), kForbidden},         {QStringLiteral("x:"), kForbidden},
            {QString(), "There is no name can be used!"},
        };
        for (const auto& [name, text] : cases) {
            // A new harness per case, so the recorded boxes and hand-overs start empty.
            Harness h;
            // One Ok answer for the single box each case expects.
            h.messages.queue(MsgAnswer::Ok);
            TfrmNew& dialog = h.make();
            dialog.show();
            h.typeName(name);
            h.ok();
            QCOMPARE(h.messages.texts(), std::vector<std::string>{text});
            // Errors carry the program's own caption, unlike the overwrite question, whose caption
            // is message.
            QCOMPARE(h.messages.shown()[0].caption, std::string("Vantle"));
            QVERIFY(dialog.isVisible());
            QCOMPARE(h.edit()->text(), name);
            // A refused name opens no editor.
            QVERIFY(h.editors.calls.empty());
        }
    }

    // Names that are not refused are passed on unchanged: one made only of blanks, or one with a
    // dot inside, is accepted as it stands.
    void handsTheNameOverAsTyped()
    {
        struct Case {
            QString name;
            bool express;
            HandOver expected;
        };
        // The express path is left empty in the table because it depends on the temporary folder;
        // it is filled in just before the comparison.
        const Case cases[] = {
            {QStringLiteral("   "), false, {"wizard", "   ", {}, false}},
            {QStringLiteral("my.data"), false, {"wizard", "my.data", {}, false}},
            {QStringLiteral("Docs"), true, {"express", "Docs", {}, false}},
        };
        for (const Case& c : cases) {
            Harness h;
            TfrmNew& dialog = h.make();
            dialog.show();
            h.typeName(c.name);
            // Clicking Express moves the choice away from the preselected wizard.
            if (c.express) h.child<QRadioButton>("rbExpress")->click();
            h.ok();
            HandOver expected = c.expected;
            // The task file path is the program folder's Windows form followed directly by Task\,
            // the name and .tsk; for Docs it ends in Task\Docs.tsk.
            if (c.express) expected.path = h.folder.windows() + "Task\\" + expected.name + ".tsk";
            QCOMPARE(h.editors.calls, std::vector<HandOver>{expected});
            QVERIFY(h.messages.shown().empty());
            // Handing over closes the dialog as accepted.
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // The dialog itself creates nothing.
            QCOMPARE(test::folderNames(h.folder.host("Task")), std::set<std::string>{});
        }
    }

    // The name of an existing task, with the overwrite question answered Cancel.
    void overwriteCancelLeavesEverythingUntouched()
    {
        Harness h;
        h.folder.write("Task/Docs.tsk", kOldTask);
        h.folder.write("Log/Docs.log", kOldLog);
        h.messages.queue(MsgAnswer::Cancel);
        TfrmNew& dialog = h.make();
        dialog.show();
        h.typeName(QStringLiteral("Docs"));
        h.ok();
        const auto shown = h.messages.shown();
        // Exactly one box: the question, with OK and Cancel buttons and its own caption.
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].text, std::string("You have a task with same name , overwrite it ?"));
        QCOMPARE(shown[0].caption, std::string("message"));
        QCOMPARE(shown[0].buttons, MsgButtons::OkCancel);
        // Back in the dialog with the name kept, no editor opened, and both files byte for byte as
        // before.
        QVERIFY(dialog.isVisible());
        QCOMPARE(h.edit()->text(), QStringLiteral("Docs"));
        QVERIFY(h.editors.calls.empty());
        QCOMPARE(h.folder.read("Task/Docs.tsk"), kOldTask);
        QCOMPARE(h.folder.read("Log/Docs.log"), kOldLog);
    }

    void agreedOverwriteKeepsTheOldTaskUntilTheEditorIsConfirmed()
    {
        // The editor is opened with the old task and log still there, and cancelling it leaves
        // them as they were: a cancelled editor must not destroy a task and its run history.
        for (const bool express : {false, true}) {
            // Each variant gets its own folder holding the old task and log.
            Harness h;
            h.folder.write("Task/Docs.tsk", kOldTask);
            h.folder.write("Log/Docs.log", kOldLog);
            // Ok agrees to overwrite.
            h.messages.queue(MsgAnswer::Ok);
            bool untouchedWhileOpen = false;
            // Runs inside the hand-over, so the flag records what the editor would see; the
            // comparisons after ok() show the state once the editor returned without saving.
            h.editors.whileOpen = [&] {
                untouchedWhileOpen =
                    h.folder.read("Task/Docs.tsk") == kOldTask && h.folder.read("Log/Docs.log") == kOldLog;
            };
            TfrmNew& dialog = h.make();
            dialog.show();
            h.typeName(QStringLiteral("Docs"));
            if (express) h.child<QRadioButton>("rbExpress")->click();
            h.ok();
            QCOMPARE(h.editors.calls.size(), std::size_t(1));
            // Only the express editor is told it replaces a task; the wizard is given the name
            // alone.
            QCOMPARE(h.editors.calls[0].replacing, express);
            QCOMPARE(h.editors.calls[0].editor, std::string(express ? "express" : "wizard"));
            QVERIFY(untouchedWhileOpen);
            QCOMPARE(h.folder.read("Task/Docs.tsk"), kOldTask);
            QCOMPARE(h.folder.read("Log/Docs.log"), kOldLog);
            // The dialog closes after the hand-over even though the editor was cancelled.
            QVERIFY(!dialog.isVisible());
        }
    }

    // Cancel closes as rejected, with no box and no editor.
    void cancelClosesWithoutEffect()
    {
        Harness h;
        TfrmNew& dialog = h.make();
        dialog.show();
        QTest::mouseClick(h.child<QPushButton>("btnCancel"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(h.editors.calls.empty());
        QVERIFY(h.messages.shown().empty());
    }

    void keyboardReachesEveryChoice()
    {
        // Alt+E chooses Express, Alt+N goes back to the name, Enter confirms.
        {
            Harness h;
            TfrmNew& dialog = h.make();
            // The dialog must be active for Alt keys to reach it.
            h.showActive();
            // The name field holds the focus when the dialog opens.
            QCOMPARE(QApplication::focusWidget(), h.edit());
            // An access key clicks its button after a short animation.
            QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
            // The access key's click arrives after a delay, so the check is retried until it holds
            // or times out.
            QTRY_VERIFY(h.child<QRadioButton>("rbExpress")->isChecked());
            // Alt+N goes through the label's buddy back to the name field.
            QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), h.edit());
            // The access key selects the whole name: typing replaces it.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Photos"));
            // Return in the field presses the default OK button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(h.editors.calls.size(), std::size_t(1));
            QCOMPARE(h.editors.calls[0].editor, std::string("express"));
            // The typed name replaced the proposed one entirely.
            QCOMPARE(h.editors.calls[0].name, std::string("Photos"));
        }
        // Alt+W chooses the wizard again; Escape cancels.
        {
            Harness h;
            TfrmNew& dialog = h.make();
            h.showActive();
            QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(h.child<QRadioButton>("rbExpress")->isChecked());
            QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
            QTRY_VERIFY(h.child<QRadioButton>("rbWizard")->isChecked());
            // Escape rejects the dialog without handing anything over.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
            QVERIFY(h.editors.calls.empty());
        }
    }
};

}  // namespace vantle

// The GUI environment is prepared before the QApplication exists; qExec runs every case and
// returns nonzero when any of them failed.
int main(int argc, char** argv)
{
    vantle::test::prepareGuiEnvironment();
    QApplication app(argc, argv);
    vantle::TfrmNewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmNewTest.moc"
