// The log viewer, offscreen: a small log in an editable text, a big one in the line view, both
// showing every line of the file as the line rules read it.

#include "app/LogLineView.h"
#include "app/TfrmLog.h"
#include "platform/LineFile.h"
#include "tests/app/WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace vantle {

namespace {

/// A log of `records` copy records, every line ending its own way, with a byte of the system
/// code page beyond ASCII.
std::string logBytes(int records)
{
    std::string bytes = "C:\\prog\\Log\\Big.log\r\nbuild time : 1\r\nLast operate time : 2\r\n"
                        "Last automatic operate time : \r\n3\r\n";
    bytes += "copy from :C:\\" + std::string(400, 'x') + "\r\nfailed\r\n";  // wider than the window
    for (int i = 0; i < records; ++i) {
        const std::string path = "C:\\Users\\B\xc3\xbcro\\folder" + std::to_string(i / 100) + "\\file" + std::to_string(i);
        bytes += "copy from :" + path + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r" : "\r\n") + "copy to :D:" +
                 path.substr(2) + "\r\ncompleted\r\n";
    }
    return bytes;
}

QString expectedText(const std::string& bytes)
{
    QStringList lines;
    for (const std::string& line : splitLines(bytes))
        lines << QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

class TfrmLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachSizeShowsEveryLine()
    {
        for (const int records : {50, 60000}) {
            const std::string bytes = logBytes(records);
            TfrmLog log(QStringLiteral("C:\\prog\\Log\\Big.log"), bytes);
            log.show();
            QVERIFY(QTest::qWaitForWindowExposed(&log));
            QWidget* memo = log.findChild<QWidget*>(QStringLiteral("Memo1"));
            QVERIFY(memo);
            if (bytes.size() <= TfrmLog::kEditableLimit) {
                auto* edit = qobject_cast<QPlainTextEdit*>(memo);
                QVERIFY(edit);
                QCOMPARE(edit->toPlainText(), expectedText(bytes));
                continue;
            }
            auto* view = qobject_cast<LogLineView*>(memo);
            QVERIFY2(view, "a big log is shown in the line view");
            QCOMPARE(view->lineCount(), splitLines(bytes).size());
            view->setFocus();
            QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
            QVERIFY(QApplication::clipboard()->text() == expectedText(bytes));

            // The last line is reached with the keys and copied alone.
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("completed"));
            // A click selects the line under the mouse; Shift and a key extend the selection.
            view->verticalScrollBar()->setValue(0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 6));
            QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
            QCOMPARE(view->selectedText(), QStringLiteral("C:\\prog\\Log\\Big.log\nbuild time : 1"));
            QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        }
    }
};

}  // namespace vantle

int main(int argc, char** argv)
{
    vantle::test::prepareGuiEnvironment();
    QApplication app(argc, argv);
    vantle::TfrmLogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TfrmLogTest.moc"
