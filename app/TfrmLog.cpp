/*
 * Builds the log viewer dialog. The log's bytes go into a no-wrap plain-text editor, converted
 * line by line from the local code page, or, when they exceed kEditableLimit, into a LogLineView
 * that takes the raw bytes. Either widget becomes m_memo and fills the dialog above a 41-pixel
 * panel with a centred OK button that accepts the dialog.
 */
#include "app/TfrmLog.h"

#include "app/LogLineView.h"
#include "platform/LineFile.h"
#include "platform/qt/LocalText.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace vantle {

TfrmLog::TfrmLog(const QString& path, std::string bytes, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(path);
    resize(444, 308);

    // The limit is 4 << 20 = 4,194,304 bytes; a log of exactly that size still goes to the editor.
    if (bytes.size() <= kEditableLimit) {
        QStringList lines;
        for (const auto& line : splitLines(bytes))
            lines << fromLocal(line);
        auto* memo = new QPlainTextEdit(this);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The converted lines are rejoined with a single '\n' each.
        memo->setPlainText(lines.join(QLatin1Char('\n')));
        m_memo = memo;
    } else {
        auto* view = new LogLineView(this);
        view->setBytes(std::move(bytes));
        m_memo = view;
    }
    m_memo->setObjectName(QStringLiteral("Memo1"));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(41);
    m_ok = new QPushButton(QStringLiteral("&OK"), panel);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(8, 4, 8, 4);
    // Stretches on both sides keep the button centred as the dialog is resized.
    panelLayout->addStretch();
    panelLayout->addWidget(m_ok);
    panelLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factor 1 gives all extra height to the text, while the panel keeps its fixed 41
    // pixels.
    layout->addWidget(m_memo, 1);
    layout->addWidget(panel);

    connect(m_ok, &QPushButton::clicked, this, &TfrmLog::btnOKClick);
}

void TfrmLog::btnOKClick()
{
    accept();
}

}  // namespace vantle
