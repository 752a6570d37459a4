#include "engine/TfrmSync.h"

#include "platform/qt/LocalText.h"
#include "engine/MessageList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace vantle {

namespace {

/// How often a run shows its new lines and lets events through.
constexpr qint64 kBusyRefreshMs = 100;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
    label->move(x, y);
    return label;
}

/// Narrows a caption's font until its text fits the caption's fixed width, as the layout's
/// places were set for a narrow dialog font.
void fitCaption(QLabel* label, int width)
{
    QFont narrow = label->font();
    for (int stretch = 100; stretch >= 60; stretch -= 5) {
        narrow.setStretch(stretch);
        if (QFontMetrics(narrow).horizontalAdvance(label->text()) <= width) break;
    }
    label->setFont(narrow);
}

/// A percent meter: the filled part navy, the empty part in the dialog's colour.
QProgressBar* makeMeter(QWidget* parent, const char* name, int x, int y)
{
    auto* meter = new QProgressBar(parent);
    meter->setObjectName(QString::fromLatin1(name));
    meter->setOrientation(Qt::Horizontal);
    meter->setRange(0, 100);
    meter->setValue(0);
    meter->setTextVisible(true);
    meter->setFormat(QStringLiteral("%p%"));
    meter->setAlignment(Qt::AlignCenter);
    QPalette colors = meter->palette();
    const QColor dialog = colors.color(QPalette::Window);
    colors.setColor(QPalette::Highlight, QColor(0, 0, 128));
    colors.setColor(QPalette::HighlightedText, Qt::white);
    colors.setColor(QPalette::Base, dialog);
    colors.setColor(QPalette::Button, dialog);
    meter->setPalette(colors);
    meter->setGeometry(x, y, 150, 16);
    meter->hide();
    return meter;
}

}  // namespace

TfrmSync::TfrmSync(EngineContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSync"));
    setWindowTitle(QStringLiteral("Sync"));
    setFixedSize(403, 275);
    move(270, 112);
    // The places below are laid out for a small dialog font (11 pixels high).
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    m_label2 = makeLabel(this, "Label2", QStringLiteral("Operation :"), 16, 8);
    fitCaption(m_label2, 72 - 16 - 2);
    m_label2->adjustSize();

    // The operation line holds whole log entries, line feeds and all; only the first line
    // shows, from the top.
    m_label1 = makeLabel(this, "Label1", QString(), 72, 8);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setGeometry(72, 8, 403 - 72 - 8, m_label1->fontMetrics().height());

    m_bevel1 = new QFrame(this);
    m_bevel1->setObjectName(QStringLiteral("Bevel1"));
    m_bevel1->setFrameShape(QFrame::HLine);
    m_bevel1->setFrameShadow(QFrame::Sunken);
    m_bevel1->setGeometry(16, 40, 369, 10);

    m_abMeter1 = makeMeter(this, "AbMeter1", 80, 24);
    m_abMeter2 = makeMeter(this, "AbMeter2", 248, 24);
    m_tlItem = makeLabel(this, "tlItem", QStringLiteral("Item Progress:"), 224, 8);
    m_tlItem->hide();
    m_tlArch = makeLabel(this, "tlArch", QStringLiteral("Archive Progress:"), 304, 8);
    m_tlArch->hide();

    // One list row per line the engine adds; a log entry with line feeds stays one row.
    m_lines = new MessageModel(this);
    m_memo1 = new MessageList(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setGeometry(16, 56, 369, 169);
    m_memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo1->setModel(m_lines);

    m_btnClose = new QPushButton(QStringLiteral("Close"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setGeometry(280, 240, 75, 25);
    connect(m_btnClose, &QPushButton::clicked, this, &TfrmSync::btnCloseClick);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &TfrmSync::Timer1Timer);
    m_timer1->start();

    m_engine = std::make_unique<TInteractiveEngine>(std::move(context), static_cast<IRunView&>(*this));
}

TfrmSync::~TfrmSync() = default;

void TfrmSync::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first tick comes a full second after the window appears, however long the task took
    // to load and prepare.
    if (!m_finished && !m_running) m_timer1->start();
}

void TfrmSync::Timer1Timer()
{
    if (!m_armed || m_running) return;
    // The archive writer lets events through; the timer must not start a second run then.
    if (m_engine->mode() == SyncMode::ZipBackup) m_armed = false;
    m_running = true;
    m_btnClose->setEnabled(false);
    m_lastRefresh.start();
    try {
        m_engine->RunTask();
    } catch (const std::exception&) {
        // A run reports its problems through the list and the log; nothing more to show here.
    }
    m_armed = false;
    m_running = false;
    m_finished = true;
    showPending();
    setWindowTitle(QStringLiteral("There are %1 files copied.").arg(m_engine->copied()));
    m_btnClose->setEnabled(true);
    m_timer1->stop();
    if (m_closeRequested) {
        m_closeRequested = false;
        close();
    }
}

void TfrmSync::btnCloseClick() { close(); }

void TfrmSync::reject()
{
    if (m_running) {
        m_closeRequested = true;
        return;
    }
    QDialog::reject();
}

void TfrmSync::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmSync::setOperation(const std::string& text)
{
    m_operation = text;
    m_operationShown = false;
    if (m_running)
        refreshWhileBusy();
    else
        showPending();
}

void TfrmSync::addLine(const std::string& text)
{
    m_lines->append(text);
    if (m_running)
        refreshWhileBusy();
    else
        showPending();
}

void TfrmSync::showPending()
{
    if (!m_operationShown) {
        m_label1->setText(fromLocal(m_operation));
        m_operationShown = true;
    }
    if (m_lines->publish())
        m_memo1->scrollToBottom();
}

void TfrmSync::showZipMeters()
{
    m_tlItem->setText(QStringLiteral("Item Progress:"));
    m_tlItem->setGeometry(16, 30, 65, 13);
    fitCaption(m_tlItem, 65);
    m_tlItem->show();
    m_abMeter1->move(105, 30);
    m_abMeter1->show();
    m_tlArch->setText(QStringLiteral("Archive Progress:"));
    m_tlArch->setGeometry(16, 50, 65, 13);
    fitCaption(m_tlArch, 65);
    m_tlArch->show();
    m_abMeter2->move(105, 50);
    m_abMeter2->show();
    m_bevel1->move(m_bevel1->x(), 75);
    m_memo1->setGeometry(m_memo1->x(), 90, m_memo1->width(), 135);
}

void TfrmSync::itemProgress(int percent) { m_abMeter1->setValue(percent); }

void TfrmSync::archiveProgress(int percent)
{
    m_abMeter2->setValue(percent);
    // The writer reports no entry progress once the archive is complete; its last entry is
    // done then too.
    if (percent >= 100) m_abMeter1->setValue(100);
}

void TfrmSync::processEvents()
{
    showPending();
    QCoreApplication::processEvents();
}

void TfrmSync::refreshWhileBusy()
{
    // The operation line and the new rows go to the screen a few times a second, not at every
    // line: a run adds lines far faster than anyone reads them. Events are let through then, so
    // the window repaints and answers while a Sync or Backup run goes on; the close button stays
    // off and a close request waits for the end of the run, as in a Zip Backup run.
    if (m_lastRefresh.elapsed() < kBusyRefreshMs) return;
    m_lastRefresh.restart();
    processEvents();
}

}  // namespace vantle
