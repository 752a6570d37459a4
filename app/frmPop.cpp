/*
 * Builds the pop-up notice window and drives its slide-in and timed hide. The constructor wires a
 * position animation to a single-shot stay timer: the animation's end starts the timer and the
 * timer's timeout hides the window, so `show` only has to start the slide. `show` takes one of
 * three paths, depending on whether the notice is hidden, sliding or at rest. Both positions are
 * worked out again from the primary screen's free area on each call.
 */
#include "app/frmPop.h"

#include "platform/qt/LocalText.h"
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace vantle {

namespace {

// The frame is fixed to this size, so width() and height() in the position methods always return
// these values.
constexpr int kWidth = 240;
constexpr int kHeight = 110;

QLabel* makeText(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(colors);
    return label;
}

}  // namespace

frmPop::frmPop(QWidget* parent)
    : QFrame(parent,
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmPop"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, QColor(0xEE, 0xF3, 0xFF));
    colors.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(colors);
    setFixedSize(kWidth, kHeight);

    m_title = makeText(this, "lblTitle");
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_message = makeText(this, "lblMessage");
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_message, 1);

    // Animates the window's own "pos" property, moving the top-level frame from the start position
    // to the rest position.
    m_slide = new QPropertyAnimation(this, "pos", this);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);

    m_stay = new QTimer(this);
    m_stay->setSingleShot(true);
    m_stay->setTimerType(Qt::PreciseTimer);  // a coarse timer may end the stay 5% early
    m_stay->setInterval(kStayMs);
    connect(m_stay, &QTimer::timeout, this, &QWidget::hide);
    // The stay begins only when the slide finishes. qOverload picks the no-argument start(), which
    // uses kStayMs.
    connect(m_slide, &QPropertyAnimation::finished, m_stay, qOverload<>(&QTimer::start));
}

frmPop::~frmPop() = default;

QRect frmPop::freeArea() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the corner is taken from an 800 by 600 area.
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

QPoint frmPop::restPosition() const
{
    const QRect area = freeArea();
    // QRect::right() is left + width - 1, hence the +1. For a free area of 1920 by 1040 at the
    // origin, the result is (1920 - 240, 1040 - 110) = (1680, 930), and startPosition gives (1680,
    // 1040).
    return {area.right() + 1 - width(), area.bottom() + 1 - height()};
}

QPoint frmPop::startPosition() const
{
    const QRect area = freeArea();
    return {area.right() + 1 - width(), area.bottom() + 1};
}

void frmPop::show(const std::string& title, const std::string& message)
{
    m_title->setText(fromLocal(title));
    m_message->setText(fromLocal(message));

    if (isVisible() && m_slide->state() == QAbstractAnimation::Running)
        return;  // still sliding in: the stay counts from its end
    if (isVisible()) {
        // Already in place: the new text gets its full time.
        move(restPosition());
        m_stay->start();
        return;
    }
    // Stops a stay left over from an earlier notice so that it cannot hide this one partway
    // through its slide.
    m_stay->stop();
    m_slide->stop();
    // Moved before it is shown, so the notice does not appear at its rest position for an instant.
    move(startPosition());
    m_slide->setStartValue(startPosition());
    m_slide->setEndValue(restPosition());
    QWidget::show();
    m_slide->start();
}

// Clicks are accepted and nothing else happens, so pressing the notice neither closes it nor
// passes the click on.
void frmPop::mousePressEvent(QMouseEvent* event) { event->accept(); }

void frmPop::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void frmPop::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace vantle
