// Message boxes on the screen (offscreen): whom a box belongs to, its caption and its text.

#include "platform/qt/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vantle {

namespace {

/// Shows a box with `boxes` while `window` is the active window; returns what the box looked
/// like when it was up (it is then closed with its OK button).
struct Seen {
    bool shown = false;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QString title;
    QString text;
};

Seen showWhileActive(QtMessageBox& boxes, const std::string& text, const std::string& caption)
{
    Seen seen;
    std::function<void()> look;
    look = [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            seen = {true, box->parentWidget(), box->windowModality(), box->windowTitle(), box->text()};
            box->button(QMessageBox::Ok)->click();
            return;
        }
        QTimer::singleShot(10, look);
    };
    QTimer::singleShot(0, look);
    boxes.show(text, caption);
    return seen;
}

}  // namespace

class QtMessageBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBoxWithoutOwnerStandsAloneWhileAWindowIsActive()
    {
        QApplication::setApplicationName(QStringLiteral("Vantle"));
        QWidget window;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QtMessageBox owned;
        const Seen ownedBox = showWhileActive(owned, "7 files copied", {});
        QVERIFY(ownedBox.shown);
        QCOMPARE(ownedBox.parent, &window);
        QCOMPARE(ownedBox.title, QStringLiteral("Vantle"));

        QtMessageBox alone(nullptr, QtMessageBox::Owner::None);
        const Seen aloneBox = showWhileActive(alone, "3 files copied succeed , 0 files copied fasild !",
                                              "Task completed! ");
        QVERIFY(aloneBox.shown);
        QCOMPARE(aloneBox.parent, nullptr);
        QCOMPARE(aloneBox.modality, Qt::ApplicationModal);
        QCOMPARE(aloneBox.title, QStringLiteral("Task completed! "));
        QCOMPARE(aloneBox.text, QStringLiteral("3 files copied succeed , 0 files copied fasild !"));
    }
};

}  // namespace vantle

QTEST_MAIN(vantle::QtMessageBoxTest)
#include "QtMessageBoxTest.moc"
