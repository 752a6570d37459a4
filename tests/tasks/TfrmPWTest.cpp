// The encryption password dialog, offscreen, its boxes answered by script.

#include "platform/fakes/Fakes.h"
#include "tasks/TfrmPW.h"
#include "tests/support/WindowTestSupport.h"
#include "tests/tasks/EditorTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <string>
#include <vector>

namespace vantle {

namespace {

using Strings = std::vector<std::string>;

// Looks a line edit up by object name through the shared control lookup.
QLineEdit* field(TfrmPW& dialog, const char* name) { return test::control<QLineEdit>(dialog, name); }

/// The dialog shown and active, so that its access keys work.
void showActive(TfrmPW& dialog)
{
    dialog.show();
    // Alt access keys only reach the active window, so the offscreen dialog is made active and
    // waited for.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

}  // namespace

// Each private slot is one case, run in declaration order.
class TfrmPWTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty current password: the dialog only sets a first password.
    void showsItsControls()
    {
        ScriptedMessageBox messages;
        TfrmPW dialog(messages, "");
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Encryption"));
        // Each field pairs with a label named after it plus Label; the marked letters R, E and F
        // are the access keys the keyboard case uses.
        const std::pair<const char*, const char*> labels[] = {{"tleOld", "Enter O&rigin Password :"},
                                                              {"mePass", "&Enter Password :"},
                                                              {"meConf", "Con&form Password :"}};
        for (const auto& [name, caption] : labels) {
            auto* label = test::control<QLabel>(dialog, (std::string(name) + "Label").c_str());
            QCOMPARE(label->text(), QString::fromLatin1(caption));
            // The buddy is what lets a label's access key put the focus in its field.
            QCOMPARE(label->buddy(), field(dialog, name));
        }
        QCOMPARE(test::control<QCheckBox>(dialog, "CheckBox1")->text(), QStringLiteral("&Show Password"));
        QVERIFY(!test::control<QCheckBox>(dialog, "CheckBox1")->isChecked());
        QCOMPARE(test::control<QPushButton>(dialog, "Button1")->text(), QStringLiteral("&OK"));
        QCOMPARE(test::control<QPushButton>(dialog, "Button2")->text(), QStringLiteral("&Cancel"));
        // The two new entries are masked; the old one is plain text, though hidden in this mode.
        QCOMPARE(field(dialog, "mePass")->echoMode(), QLineEdit::Password);
        QCOMPARE(field(dialog, "meConf")->echoMode(), QLineEdit::Password);
        QCOMPARE(field(dialog, "tleOld")->echoMode(), QLineEdit::Normal);

        // Visibility only means something once shown, since every widget of an unshown window
        // reports not visible.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Without change mode the old password field and its label stay hidden.
        QVERIFY(!field(dialog, "tleOld")->isVisible());
        QVERIFY(!test::control<QLabel>(dialog, "tleOldLabel")->isVisible());
        // The mask is a star, as the dialog promises.
        QCOMPARE(field(dialog, "mePass")
                     ->style()
                     ->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field(dialog, "mePass")),
                 int('*'));
    }

    void changeModeShowsTheOldPasswordAboveTheNewOnes()
    {
        ScriptedMessageBox messages;
        // A password is already set; ChangeOldPassword switches to change mode before the dialog
        // is shown.
        TfrmPW dialog(messages, "old");
        dialog.ChangeOldPassword();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(field(dialog, "tleOld")->isVisible());
        // Top to bottom: old password, new password, confirmation; each field ends above the next
        // one's top.
        QVERIFY(field(dialog, "tleOld")->geometry().bottom() < field(dialog, "mePass")->geometry().top());
        QVERIFY(field(dialog, "mePass")->geometry().bottom() < field(dialog, "meConf")->geometry().top());
    }

    // One row per OK outcome: the current password, whether change mode is on, the three typed
    // entries, the one box expected (empty when OK is taken) and the password the dialog reports
    // afterwards.
    void okTakesOrRefuses_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("changeMode");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("confirmed");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<QString>("result");
        QTest::newRow("set a first password") << "" << false << ""
                                              << "s3cret"
                                              << "s3cret"
                                              << ""
                                              << "s3cret";
        // The comparison is case sensitive: one and One differ.
        QTest::newRow("the two entries differ") << "" << false << ""
                                                << "one"
                                                << "One"
                                                << "Password do not match. "
                                                << "";
        // Leading and trailing blanks are kept as part of the password.
        QTest::newRow("blanks count") << "" << false << ""
                                      << " pw "
                                      << " pw "
                                      << ""
                                      << " pw ";
        // The old password is checked first; when it is wrong that is the only box, even though
        // the new entries agree.
        QTest::newRow("a wrong old password, though the new ones agree")
            << "old" << true << "Old"
            << "new"
            << "new"
            << "The origin password do not match."
            << "old";
        QTest::newRow("the right old password, new ones differ") << "old" << true << "old"
                                                                 << "new"
                                                                 << "neW"
                                                                 << "Password do not match. "
                                                                 << "old";
        QTest::newRow("the right old password changes it") << "old" << true << "old"
                                                           << "new"
                                                           << "new"
                                                           << ""
                                                           << "new";
        // Two empty new entries with the right old password leave no password at all.
        QTest::newRow("two empty entries remove it") << "old" << true << "old"
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "";
        // Without change mode the old field stays empty, which does not match the set password, so
        // it cannot be replaced.
        QTest::newRow("a set password without change mode cannot be changed")
            << "old" << false << ""
            << "new"
            << "new"
            << "The origin password do not match."
            << "old";
    }

    void okTakesOrRefuses()
    {
        QFETCH(QString, current);
        QFETCH(bool, changeMode);
        QFETCH(QString, old);
        QFETCH(QString, entered);
        QFETCH(QString, confirmed);
        QFETCH(QString, message);
        QFETCH(QString, result);
        ScriptedMessageBox messages;
        // An Ok answer is queued only for rows that expect a box.
        if (!message.isEmpty()) messages.queue(MsgAnswer::Ok);
        TfrmPW dialog(messages, current.toStdString());
        if (changeMode) dialog.ChangeOldPassword();
        dialog.show();
        // Key clicks go straight to the widget, so even a hidden old field would take text; rows
        // without change mode type nothing into it.
        QTest::keyClicks(field(dialog, "tleOld"), old);
        QTest::keyClicks(field(dialog, "mePass"), entered);
        QTest::keyClicks(field(dialog, "meConf"), confirmed);
        QTest::mouseClick(test::control<QPushButton>(dialog, "Button1"), Qt::LeftButton);
        // A refused OK leaves the password as it was, which the result column states for those
        // rows.
        QCOMPARE(dialog.password(), result.toStdString());
        if (message.isEmpty()) {
            QVERIFY(messages.shown().empty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(!dialog.isVisible());
        } else {
            // Exactly one box with the expected text, under the program's own caption.
            QCOMPARE(messages.texts(), Strings{message.toStdString()});
            QCOMPARE(messages.shown().front().caption, std::string("Vantle"));
            QVERIFY(dialog.isVisible());
        }
        QVERIFY(messages.unexpected().empty());
    }

    // The check box switches only the two new entries; the old entry keeps its plain echo.
    void showPasswordTogglesBothNewFields()
    {
        ScriptedMessageBox messages;
        TfrmPW dialog(messages, "old");
        dialog.ChangeOldPassword();
        dialog.show();
        auto* show = test::control<QCheckBox>(dialog, "CheckBox1");
        // On the box itself, at the left end of the control.
        const QPoint box(8, show->height() / 2);
        // The first click ticks the box and unmasks both new fields, the second masks them again.
        QTest::mouseClick(show, Qt::LeftButton, {}, box);
        QCOMPARE(field(dialog, "mePass")->echoMode(), QLineEdit::Normal);
        QCOMPARE(field(dialog, "meConf")->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(show, Qt::LeftButton, {}, box);
        QCOMPARE(field(dialog, "mePass")->echoMode(), QLineEdit::Password);
        QCOMPARE(field(dialog, "meConf")->echoMode(), QLineEdit::Password);
        QCOMPARE(field(dialog, "tleOld")->echoMode(), QLineEdit::Normal);
        // The new password's field decides for both.
        field(dialog, "meConf")->setEchoMode(QLineEdit::Normal);
        // Called with the box unticked, mePass masked and meConf in plain text, the handler
        // unmasks both, so it flips according to mePass rather than reading the box.
        dialog.CheckBox1Click();
        QCOMPARE(field(dialog, "mePass")->echoMode(), QLineEdit::Normal);
        QCOMPARE(field(dialog, "meConf")->echoMode(), QLineEdit::Normal);
    }

    // Cancel after valid entries rejects the dialog and keeps the old password, without any box.
    void cancelKeepsThePassword()
    {
        ScriptedMessageBox messages;
        TfrmPW dialog(messages, "old");
        dialog.ChangeOldPassword();
        dialog.show();
        QTest::keyClicks(field(dialog, "tleOld"), QStringLiteral("old"));
        QTest::keyClicks(field(dialog, "mePass"), QStringLiteral("x"));
        QTest::keyClicks(field(dialog, "meConf"), QStringLiteral("x"));
        QTest::mouseClick(test::control<QPushButton>(dialog, "Button2"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.password(), std::string("old"));
        QVERIFY(messages.shown().empty());
    }

    void worksFromTheKeyboardAlone()
    {
        ScriptedMessageBox messages;
        TfrmPW dialog(messages, "old");
        dialog.ChangeOldPassword();
        showActive(dialog);
        // In change mode the old password field takes the first focus.
        QCOMPARE(QApplication::focusWidget(), field(dialog, "tleOld"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("old"));
        // Tab order follows the layout.
        const char* const order[] = {"mePass", "meConf", "CheckBox1", "Button1", "Button2", "tleOld"};
        // After Button2 the Tab order wraps back to the old password field.
        for (const char* name : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
        }
        // Access keys reach the fields through their labels.
        QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), field(dialog, "mePass"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("n3w"));
        // Alt+F comes from the F in Con&form.
        QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), field(dialog, "meConf"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("n3w"));
        QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
        // Alt+S clicks the check box after a short delay, so the echo mode is polled.
        QTRY_COMPARE(field(dialog, "mePass")->echoMode(), QLineEdit::Normal);
        // Alt+R returns to the old password field, where old was typed at the start.
        QTest::keyClick(&dialog, Qt::Key_R, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), field(dialog, "tleOld"));
        // Enter in a field is OK.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The old password matched and both new entries hold n3w, so it becomes the password.
        QCOMPARE(dialog.password(), std::string("n3w"));
    }
};

}  // namespace vantle

// The environment is prepared before the QApplication; qExec returns nonzero when any case failed.
int main(int argc, char** argv)
{
    vantle::test::prepareGuiEnvironment();
    QApplication application(argc, argv);
    vantle::TfrmPWTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmPWTest.moc"
