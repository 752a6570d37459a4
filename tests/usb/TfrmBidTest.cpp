/*
 * Drives the TfrmBid dialog through Qt Test with a real temporary folder mounted as D:, a fake USB
 * source and a scripted message box. Each slot builds its own Setup, then constructs the dialog on
 * an identity string, a target path, a PendingBindFile and a flag for an already bound task. It
 * clicks the buttons by object name and checks captions, layout, the identity, the messages shown
 * and the files on the stick. A successful bind turns the Bind button into Rebind, while failures
 * leave the caption, the identity and the stick as they were.
 */
#include "platform/Digest.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/fakes/Fakes.h"
#include "tests/platform/TestFolder.h"
#include "usb/TfrmBid.h"
#include "usb/UsbIdentity.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <memory>

namespace vantle {

namespace {
// Device texts in the USBSTOR instance shape: kStick is the stick Setup plugs in, and kOther is
// the second stick in the two-stick row.
const std::string kStick = "USBSTOR\\Disk&Ven_Test&Prod_Stick&Rev_1.00\\0001&0";
const std::string kOther = "USBSTOR\\Disk&Ven_Other&Prod_Flash&Rev_2.00\\0002&0";
}  // namespace

class TfrmBidTest : public QObject {
    Q_OBJECT

private:
    /// A stick mounted as D: from a real temporary folder.
    struct Setup {
        test::TestFolder stick;
        DriveMap drives;
        std::unique_ptr<IFileSystem> fs = makeHostFileSystem(drives);
        FakeUsbSource usb;
        ScriptedMessageBox messages;
        Random random{3};
        // services is declared after fs, usb, messages and random because it refers to all four,
        // and members are built in declaration order.
        BindServices services{*fs, usb, messages, random};
        Setup()
        {
            // Registers the folder as the only volume and updates the drive map, which gives it
            // D:.
            usb.setVolumes({{stick.host(), kStick}});
            drives.update(usb.volumes());
        }
    };

    static QPushButton* button(TfrmBid& dialog, const char* name)
    {
        auto* found = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        // qFatal ends the whole run rather than hand a null pointer to callers that use it at
        // once.
        if (!found) qFatal("no button %s", name);
        return found;
    }

private Q_SLOTS:
    void showsItsCaptionsAndControls()
    {
        Setup s;
        std::string identity = "usb";
        PendingBindFile pending;
        // false marks a task that is not bound yet, so the button starts as &Bind.
        TfrmBid dialog(s.services, identity, "D:\\Backup", pending, false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Bind selected USB storage"));
        QVERIFY(dialog.isModal());
        auto* label1 = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
        auto* label2 = dialog.findChild<QLabel*>(QStringLiteral("Label2"));
        auto* banner = dialog.findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(label1 && label2 && banner);
        QCOMPARE(label1->text(), QStringLiteral("Please plus one USB mass storage , and then click "));
        QCOMPARE(label2->text(), QStringLiteral("the bind button to bind in the selected USB storage ."));
        QCOMPARE(button(dialog, "btnBind")->text(), QStringLiteral("&Bind"));
        QCOMPARE(button(dialog, "btnCancel")->text(), QStringLiteral("&Close"));

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The banner must have an image, sit at the very top above Label1 and span the full dialog
        // width.
        QVERIFY(!banner->pixmap().isNull());
        QCOMPARE(banner->geometry().top(), 0);
        QVERIFY(banner->geometry().bottom() < label1->geometry().top());
        QCOMPARE(banner->width(), dialog.width());
        // Both texts are shown whole, whatever the font: nothing is cut off at the right edge
        // or at the bottom.
        for (QLabel* label : {label1, label2}) {
            // A rectangle 10000 pixels tall leaves the height open, so boundingRect reports the
            // full size of the wrapped text at the label's content width.
            const QRect needed = label->fontMetrics().boundingRect(
                QRect(0, 0, label->contentsRect().width(), 10000), Qt::TextWordWrap, label->text());
            QVERIFY2(needed.width() <= label->contentsRect().width(), qPrintable(label->text()));
            QVERIFY2(needed.height() <= label->contentsRect().height(), qPrintable(label->text()));
            QVERIFY(label->geometry().right() < dialog.width());
        }
        // Building and showing the dialog raises no message box.
        QVERIFY(s.messages.shown().empty());
    }

    void opensAsRebindForABoundTask()
    {
        Setup s;
        std::string identity = "bound";
        PendingBindFile pending;
        // true marks the task as bound, so the dialog opens with Rebind.
        TfrmBid dialog(s.services, identity, "D:\\Backup", pending, true);
        QCOMPARE(button(dialog, "btnBind")->text(), QStringLiteral("Rebind"));
        // Placement is computed from a given screen size, so the position can be checked without a
        // real screen of that size.
        dialog.placeOnScreen(QSize(1280, 1024));
        QCOMPARE(dialog.pos(), QPoint(480, 262));
    }

    void keepsTheDriveOfTheTarget()
    {
        Setup s;
        std::string identity;
        PendingBindFile pending;
        const std::pair<const char*, const char*> cases[] = {
            {"E:\\Backup\\Docs", "E:"}, {"\\\\nas\\backup\\Docs", "\\\\nas\\backup"}, {"Backup", ""}};
        for (const auto& [path, drive] : cases) {
            // One dialog per path, each reusing the same identity and pending file; only drive()
            // is checked and nothing is clicked.
            TfrmBid dialog(s.services, identity, path, pending, false);
            QCOMPARE(dialog.drive(), std::string(drive));
        }
    }

    void bindWritesTheFileAndBecomesRebind()
    {
        Setup s;
        // One Ok answer is queued for each of the two clicks below.
        s.messages.queue(MsgAnswer::Ok);
        s.messages.queue(MsgAnswer::Ok);
        std::string identity = "usb";
        PendingBindFile pending;
        TfrmBid dialog(s.services, identity, "D:\\Backup", pending, false);
        dialog.show();
        QTest::mouseClick(button(dialog, "btnBind"), Qt::LeftButton);
        QCOMPARE(button(dialog, "btnBind")->text(), QStringLiteral("Rebind"));
        QCOMPARE(s.messages.texts(), std::vector<std::string>{"Build D:\\bind0.bid\nOperation success!"});
        QCOMPARE(identity.size(), std::size_t{40});
        QCOMPARE(identity.substr(24), DigestText(kStick));
        QVERIFY(std::filesystem::exists(s.stick.host("bind0.bid")));
        // A successful bind leaves the dialog open so the user can still rebind.
        QVERIFY(dialog.isVisible());

        // Rebind replaces the same file.
        QTest::mouseClick(button(dialog, "btnBind"), Qt::LeftButton);
        QCOMPARE(s.messages.texts().size(), std::size_t{2});
        QCOMPARE(s.messages.texts()[1], std::string("Build D:\\bind0.bid\nOperation success!"));
        // Rebind reuses the pending file's path, so no bind1.bid appears.
        QVERIFY(!std::filesystem::exists(s.stick.host("bind1.bid")));
        QVERIFY(s.messages.unexpected().empty());
    }

    void failuresKeepTheBindCaption_data()
    {
        QTest::addColumn<int>("plugged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("no stick") << 0 << "D:\\Backup"
                                  << "System can't find USB storage!";
        QTest::newRow("two sticks") << 2 << "D:\\Backup"
                                    << "Find more than one USB storage in the system!";
        QTest::newRow("no such drive") << 1 << "Q:\\Backup"
                                       << "Build up bind files error! \nPlease check your USB storage!";
    }

    void failuresKeepTheBindCaption()
    {
        QFETCH(int, plugged);
        QFETCH(QString, target);
        QFETCH(QString, message);
        Setup s;
        // plugged sets how many sticks the source reports: 0 clears the list, 2 adds kOther at a
        // mount point outside the folder, and 1 keeps Setup's stick.
        if (plugged == 0) s.usb.setVolumes({});
        if (plugged == 2) s.usb.setVolumes({{s.stick.host(), kStick}, {"/media/x/OTHER", kOther}});
        // The answer for the single error message the click raises.
        s.messages.queue(MsgAnswer::Ok);
        std::string identity = "usb";
        PendingBindFile pending;
        TfrmBid dialog(s.services, identity, target.toStdString(), pending, false);
        dialog.show();
        QTest::mouseClick(button(dialog, "btnBind"), Qt::LeftButton);
        QCOMPARE(s.messages.texts(), std::vector<std::string>{message.toStdString()});
        // Error boxes carry the caption "Vantle".
        QCOMPARE(s.messages.shown()[0].caption, std::string("Vantle"));
        // A failed bind leaves the button caption as &Bind.
        QCOMPARE(button(dialog, "btnBind")->text(), QStringLiteral("&Bind"));
        QCOMPARE(identity, std::string("usb"));
        QVERIFY(!std::filesystem::exists(s.stick.host("bind0.bid")));
    }

    void closeClosesTheDialog()
    {
        Setup s;
        std::string identity = "usb";
        PendingBindFile pending;
        TfrmBid dialog(s.services, identity, "D:\\Backup", pending, false);
        dialog.show();
        // The Cancel button is labelled &Close, and clicking it rejects the dialog without
        // touching the identity or showing a message.
        QTest::mouseClick(button(dialog, "btnCancel"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(identity, std::string("usb"));
        QVERIFY(s.messages.shown().empty());
    }
};

}  // namespace vantle

// QTEST_MAIN supplies the main that creates the application object and runs each private slot; the
// moc include builds the meta-object for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(vantle::TfrmBidTest)
#include "TfrmBidTest.moc"
