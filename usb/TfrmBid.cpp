/*
 * Shows a fixed-width modal dialog that binds a USB storage device to a task. It has a banner
 * drawn in code, two wrapped lines of instructions, and Bind and Close buttons. The constructor
 * keeps references to the caller's identity string and pending bind file, and it works out the
 * target drive once, from the target path. The caller builds the dialog on its own stack, may call
 * placeOnScreen, then runs exec. Each Bind click passes the stored references to BindDevice. Close
 * rejects the dialog.
 */
#include "usb/TfrmBid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantle {

namespace {

// One width serves both the banner pixmap and setFixedWidth. The 160 in placeOnScreen is half of
// it.
constexpr int kWidth = 320;
constexpr int kBannerHeight = 64;

// The banner across the top: a USB stick on a blue band, drawn here so that the program needs
// no picture files.
QPixmap bannerPicture()
{
    // The pixmap starts with no defined content, but the gradient fill below covers its whole rect
    // before anything else is drawn.
    QPixmap picture(kWidth, kBannerHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs horizontally from x 0 to kWidth, so the colour changes from left to right
    // and stays the same down each column.
    QLinearGradient band(0, 0, kWidth, 0);
    band.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    band.setColorAt(1, QColor(0x8f, 0xb8, 0xe8));
    painter.fillRect(picture.rect(), band);

    // The stick: a body, a plug and its two contacts.
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
    // The body spans x 24 to 82, and the plug starts at x 82, so the two parts touch.
    painter.drawRoundedRect(QRectF(24, 20, 58, 26), 5, 5);
    painter.setBrush(QColor(0xc8, 0xc8, 0xc8));
    painter.drawRect(QRectF(82, 25, 20, 16));
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    painter.drawRect(QRectF(90, 28, 6, 3));
    painter.drawRect(QRectF(90, 35, 6, 3));
    painter.setBrush(QColor(0x3c, 0xa0, 0x3c));
    painter.drawEllipse(QPointF(34, 33), 3, 3);

    // A link from the stick to a task sheet.
    painter.setPen(QPen(Qt::white, 2, Qt::DashLine));
    // The dashed link starts 6 px past the plug's right edge (102) and stops 6 px before the
    // sheet, which starts at x 244.
    painter.drawLine(QPointF(108, 33), QPointF(238, 33));
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(244, 12, 34, 42));
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    // The loop draws rows at y 20, 26, 32, 38 and 44. The next value, 50, passes 46, so the sheet
    // shows five text lines.
    for (int y = 20; y <= 46; y += 6) painter.drawLine(QPointF(250, y), QPointF(272, y));
    return picture;
}

}  // namespace

// The identity and the pending file are held by reference, so both must outlive the dialog.
// DriveOfPath runs once, so later changes to the target path do not reach the dialog.
TfrmBid::TfrmBid(BindServices services, std::string& identity, const std::string& targetPath,
                 PendingBindFile& pending, bool rebind, QWidget* parent)
    : QDialog(parent),
      m_services(services),
      m_identity(identity),
      m_pending(pending),
      m_drive(DriveOfPath(targetPath))
{
    setObjectName(QStringLiteral("frmBid"));
    setWindowTitle(QStringLiteral("Bind selected USB storage"));
    setModal(true);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setPixmap(bannerPicture());
    m_image->setFixedSize(kWidth, kBannerHeight);

    m_label1 = new QLabel(QStringLiteral("Please plus one USB mass storage , and then click "), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2 = new QLabel(QStringLiteral("the bind button to bind in the selected USB storage ."), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    // The dialog keeps its width; a font wider than the design's wraps the texts instead of
    // cutting them off.
    m_label1->setWordWrap(true);
    m_label2->setWordWrap(true);

    // Only the Bind caption has an & mnemonic, so Alt+B works only when the dialog opens without
    // rebind.
    m_bind = new QPushButton(rebind ? QStringLiteral("Rebind") : QStringLiteral("&Bind"), this);
    m_bind->setObjectName(QStringLiteral("btnBind"));
    // Turning off auto-default stops Enter from pressing a focused button, so a stray Enter
    // neither binds nor closes the dialog.
    m_bind->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("&Close"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(12, 12, 12, 0);
    text->addWidget(m_label1);
    text->addWidget(m_label2);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 12);
    buttons->addStretch();
    buttons->addWidget(m_bind);
    buttons->addWidget(m_cancel);

    // Zero margins and spacing let the banner touch the dialog's edges, while the text and button
    // rows set their own margins.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_image);
    layout->addLayout(text);
    // The stretch keeps the buttons at the bottom when the dialog is taller than its contents.
    layout->addStretch();
    layout->addLayout(buttons);
    // Only the width is fixed. The height follows the wrapped labels.
    setFixedWidth(kWidth);

    connect(m_bind, &QPushButton::clicked, this, &TfrmBid::btnBindClick);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmBid::btnCancelClick);
}

void TfrmBid::placeOnScreen(const QSize& screen)
{
    // This centres the 320 px width horizontally. For example, a 1920×1080 screen puts the dialog
    // at (800, 290).
    move(screen.width() / 2 - 160, screen.height() / 2 - 250);
}

void TfrmBid::btnBindClick()
{
    // The caption changes only when BindDevice reports success. A failed bind leaves it as it was,
    // and the dialog stays open for another try.
    if (BindDevice(m_services, m_drive, m_pending, m_identity)) m_bind->setText(QStringLiteral("Rebind"));
}

// Closing with reject gives the Rejected result.
void TfrmBid::btnCancelClick() { reject(); }

}  // namespace vantle
