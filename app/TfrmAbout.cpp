/*
 * Builds the about box and the splash window: a fixed 293 by 191 white dialog holding a picture,
 * two link labels and a one-second timer that only the splash form starts. URLLabel recolours
 * itself on hover and passes its address to the shell on a left press. A press elsewhere on the
 * dialog stops the timer and accepts the dialog, and so does the second timer tick in splash form.
 */
#include "app/TfrmAbout.h"

#include "app/Links.h"
#include "app/Pictures.h"
#include "app/Shell.h"

#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

namespace vantle {

URLLabel::URLLabel(const QString& text, std::string url, IShell& shell, QWidget* parent)
    : QLabel(text, parent), m_url(std::move(url)), m_shell(shell)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setColor(Qt::blue);
}

void URLLabel::setColor(const QColor& color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

void URLLabel::enterEvent(QEnterEvent* event)
{
    setColor(Qt::red);
    QLabel::enterEvent(event);
}

void URLLabel::leaveEvent(QEvent* event)
{
    setColor(Qt::blue);
    QLabel::leaveEvent(event);
}

void URLLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_shell.openUrl(m_url);
    // Every press is accepted, including right presses, so a press on a link never reaches the
    // dialog and never closes it.
    event->accept();
}

TfrmAbout::TfrmAbout(IShell& shell, bool splash, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_splash(splash)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(293, 191);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::white);
    setPalette(colors);

    // The picture lets clicks through to the window, which closes on them.
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(0, 0, 293, 191);
    image->setPixmap(pictures::about());

    auto* home = new URLLabel(QStringLiteral("Welcome to visit us"), kHomePageUrl, shell, this);
    home->setObjectName(QStringLiteral("URLLabel1"));
    home->move(16, 156);
    home->adjustSize();
    auto* mail = new URLLabel(QStringLiteral("Email to us"), kSupportMailUrl, shell, this);
    mail->setObjectName(QStringLiteral("URLLabel2"));
    mail->adjustSize();
    // The width is measured first and the label placed so its right edge sits at x = 277. That
    // leaves 16 pixels to the right edge, matching the home link's 16-pixel left margin.
    mail->move(277 - mail->width(), 156);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TfrmAbout::Timer1Timer);
}

void TfrmAbout::placeAsSplash(const QSize& screen)
{
    // Offsets the top-left corner from the screen centre by 210 and 170 pixels; on a 1920 by 1080
    // screen the splash goes to (750, 370).
    move(screen.width() / 2 - 210, screen.height() / 2 - 170);
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The isActive check keeps a repeated show from restarting the count; the tick count returns
    // to zero on each fresh start.
    if (m_splash && !m_timer->isActive()) {
        m_ticks = 0;
        m_timer->start();
    }
}

void TfrmAbout::Timer1Timer()
{
    // Closes on the second tick, about two seconds after showing.
    if (++m_ticks >= 2) {
        m_timer->stop();
        accept();
    }
}

void TfrmAbout::FormClick()
{
    // Stopping first means no later tick runs once the dialog has been accepted.
    m_timer->stop();
    accept();
}

void TfrmAbout::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    FormClick();
}

}  // namespace vantle
