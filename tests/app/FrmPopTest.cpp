// The pop-up notice, offscreen: its look, its slide into the corner, its stay and its end.

#include "app/frmPop.h"
#include "tests/app/WindowTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace vantle {

namespace {

const QColor kNavy(0, 0, 128);
const std::string kReminder = "Task Docs.tsk time up!\n Please plus USB storage to sync.";

QLabel* text(const frmPop& pop, const char* name)
{
    return pop.findChild<QLabel*>(QString::fromLatin1(name));
}

QRect freeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

}  // namespace

class FrmPopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void looksLikeANotice()
    {
        frmPop pop;
        QCOMPARE(pop.objectName(), QStringLiteral("frmPop"));
        const Qt::WindowFlags flags = pop.windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(pop.windowType(), Qt::Tool);
        // Whether it takes the focus cannot be seen offscreen (that platform activates every
        // window it shows): these are what keep it from doing so on a desktop.
        QVERIFY(pop.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(!pop.isVisible());

        pop.show("Vantle", kReminder);
        QVERIFY(pop.isVisible());
        QCOMPARE(text(pop, "lblTitle")->text(), QStringLiteral("Vantle"));
        QCOMPARE(text(pop, "lblMessage")->text(),
                 QStringLiteral("Task Docs.tsk time up!\n Please plus USB storage to sync."));
        for (const char* name : {"lblTitle", "lblMessage"})
            QCOMPARE(text(pop, name)->palette().color(QPalette::WindowText), kNavy);

        // Texts come in the system code page.
        pop.show("Vantle", "Task B\xc3\xbcro.tsk time up!");
        QCOMPARE(text(pop, "lblMessage")->text(), QStringLiteral("Task B\u00fcro.tsk time up!"));
    }

    void slidesIntoTheCornerStaysAndHides()
    {
        frmPop pop;
        // Every place the notice passes on its way.
        struct MoveWatch : QObject {
            QList<int> tops;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Move) tops << static_cast<QWidget*>(watched)->y();
                return false;
            }
        } moves;
        pop.installEventFilter(&moves);
        QElapsedTimer sinceShown;
        pop.show("Vantle", kReminder);
        sinceShown.start();

        // It starts just below the free area, in line with the corner.
        const QRect area = freeArea();
        QCOMPARE(pop.pos(), pop.startPosition());
        QVERIFY(!area.intersects(pop.geometry()));
        QCOMPARE(pop.restPosition().x(), area.right() + 1 - pop.width());

        QTRY_COMPARE_WITH_TIMEOUT(pop.pos(), pop.restPosition(), 1000);
        QVERIFY(sinceShown.elapsed() >= 350);
        // It slid: upward only, through places between start and rest.
        QVERIFY(std::is_sorted(moves.tops.rbegin(), moves.tops.rend()));
        QVERIFY(std::any_of(moves.tops.begin(), moves.tops.end(), [&](int top) {
            return top < pop.startPosition().y() && top > pop.restPosition().y();
        }));
        QCOMPARE(pop.geometry().bottomRight(), area.bottomRight());
        QVERIFY(area.contains(pop.geometry()));

        // A click does not close it.
        QTest::mouseClick(&pop, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::qWait(50);
        QVERIFY(pop.isVisible());

        QTest::qWait(static_cast<int>(3200 - sinceShown.elapsed()));
        QVERIFY2(pop.isVisible(), "went away before its time was up");
        QTRY_VERIFY_WITH_TIMEOUT(!pop.isVisible(), 2000);
        QVERIFY2(sinceShown.elapsed() >= 3850, qPrintable(QString::number(sinceShown.elapsed())));
    }

    void aSecondNoticeReplacesTheTextAndStaysItsFullTime()
    {
        frmPop pop;
        QElapsedTimer sinceFirst;
        pop.show("Vantle", "Task A.tsk time up!");
        sinceFirst.start();
        QTRY_COMPARE_WITH_TIMEOUT(pop.pos(), pop.restPosition(), 1000);
        QTest::qWait(static_cast<int>(2000 - sinceFirst.elapsed()));

        pop.show("Vantle", "Task B.tsk time up!");
        QCOMPARE(text(pop, "lblMessage")->text(), QStringLiteral("Task B.tsk time up!"));
        QCOMPARE(pop.pos(), pop.restPosition());

        // The first notice would have gone at 3.9 s; the second one stays 3.5 s from its start.
        QTest::qWait(static_cast<int>(4800 - sinceFirst.elapsed()));
        QVERIFY(pop.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!pop.isVisible(), 2000);

        // Once gone, a new notice slides in again from below.
        pop.show("Vantle", "Task C.tsk time up!");
        QCOMPARE(pop.pos(), pop.startPosition());
        QTRY_COMPARE_WITH_TIMEOUT(pop.pos(), pop.restPosition(), 1000);
    }
};

}  // namespace vantle

int main(int argc, char** argv)
{
    vantle::test::prepareGuiEnvironment();
    QApplication application(argc, argv);
    vantle::FrmPopTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FrmPopTest.moc"
