/*
 * Paints every picture at run time with QPainter onto pixmaps. The icons are 32 x 32 transparent
 * pixmaps drawn with antialiasing: the task picture is the shared emblem alone, and each tool
 * picture is the emblem or a sheet of paper with a coloured mark on top. The about picture is a
 * white 293 x 191 pixmap with a gradient band, an enlarged emblem, the title texts and a rule.
 */
#include "app/Pictures.h"

#include "tasks/TaskPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace vantle::pictures {

namespace {

constexpr int kIconSize = 32;
// Colours taken once from navy() and sky() and shared by the tool and about pictures.
const QColor kNavy = navy();
const QColor kSky = sky();

// Filled with transparency so only the painted strokes show; a new QPixmap's pixels are otherwise
// undefined.
QPixmap blank(int width = kIconSize, int height = kIconSize)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawDocument(QPainter& p)
{
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(Qt::white);
    // Half-pixel offsets put the 1-pixel outline and rules on pixel centres, so they stay sharp
    // under antialiasing.
    p.drawRect(QRectF(6.5, 3.5, 17, 24));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    // Four ruled lines, at y 9, 13, 17 and 21.
    for (int y = 9; y <= 23; y += 4)
        p.drawLine(QPointF(9.5, y + 0.5), QPointF(20.5, y + 0.5));
}

void drawTool(QPainter& p, ToolPicture which)
{
    switch (which) {
    // New and Delete lay a green plus or a red cross over the emblem's top right corner.
    case ToolPicture::New:
        drawTaskEmblem(p);
        p.setPen(QPen(QColor(0x1d, 0x8a, 0x2c), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(25, 2), QPointF(25, 10));
        p.drawLine(QPointF(21, 6), QPointF(29, 6));
        break;
    case ToolPicture::Delete:
        drawTaskEmblem(p);
        p.setPen(QPen(QColor(0xc6, 0x22, 0x22), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(21, 2), QPointF(29, 10));
        p.drawLine(QPointF(29, 2), QPointF(21, 10));
        break;
    // A green triangle pointing right.
    case ToolPicture::Run:
        p.setPen(QPen(QColor(0x15, 0x6b, 0x22), 1));
        p.setBrush(QColor(0x2f, 0xb3, 0x45));
        p.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(27, 16), QPointF(9, 27)}));
        break;
    // Properties marks the sheet with a diagonal navy stroke; ViewLog puts a magnifier over it.
    case ToolPicture::Properties:
        drawDocument(p);
        p.setPen(QPen(kNavy, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 26), QPointF(27, 14));
        break;
    case ToolPicture::ViewLog:
        drawDocument(p);
        p.setPen(QPen(kNavy, 2));
        p.setBrush(QColor(0xd8, 0xe8, 0xff, 0xc0));
        p.drawEllipse(QRectF(14, 14, 10, 10));
        p.setPen(QPen(kNavy, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(23, 23), QPointF(28, 28));
        break;
    // A brown door with a red arrow leaving it to the right.
    case ToolPicture::Exit:
        p.setPen(QPen(QColor(0x60, 0x40, 0x20), 1));
        p.setBrush(QColor(0xa0, 0x70, 0x40));
        p.drawRect(QRectF(5.5, 3.5, 13, 25));
        p.setPen(QPen(QColor(0xc6, 0x22, 0x22), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(28, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc6, 0x22, 0x22));
        p.drawPolygon(QPolygonF({QPointF(30, 16), QPointF(24, 10), QPointF(24, 22)}));
        break;
    }
}

}  // namespace

QIcon task()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawTaskEmblem(p);
    // Painting is ended before the pixmap is wrapped, so the icon gets the finished picture.
    p.end();
    return QIcon(pixmap);
}

QIcon tray()
{
    // The notification-area icon is the same picture as the task icon.
    return task();
}

QIcon tool(ToolPicture which)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawTool(p, which);
    p.end();
    return QIcon(pixmap);
}

QPixmap about()
{
    QPixmap pixmap(293, 191);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient band(0, 0, 293, 0);
    band.setColorAt(0, kNavy);
    band.setColorAt(1, kSky);
    p.fillRect(QRect(0, 0, 293, 70), band);

    // save and restore confine the translation and the 1.45 scale to the emblem, so the texts
    // after it use plain pixel coordinates; scaled, the 32-pixel emblem covers about 46 pixels,
    // inside the 70-pixel band.
    p.save();
    p.translate(16, 12);
    p.scale(1.45, 1.45);
    drawTaskEmblem(p);
    p.restore();

    p.setPen(Qt::white);
    QFont title("DejaVu Sans", 24, QFont::Bold);
    // The pixel size overrides the point size, so the text fits the fixed picture whatever the
    // screen's resolution.
    title.setPixelSize(30);
    p.setFont(title);
    p.drawText(QRect(70, 8, 210, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vantle"));
    QFont small("DejaVu Sans");
    small.setPixelSize(12);
    p.setFont(small);
    p.drawText(QRect(72, 44, 210, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Version 2.0.1"));

    p.setPen(kNavy);
    // Word-wrapped inside a 261 x 40 box, leaving 16-pixel side margins on the 293-pixel picture.
    p.drawText(QRect(16, 84, 261, 40), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Keeps your folders in step and makes backups, "
                              "on your own drives and on USB sticks."));
    p.setPen(QPen(QColor(0xd0, 0xd8, 0xe4), 1));
    p.drawLine(16, 140, 277, 140);
    p.end();
    return pixmap;
}

}  // namespace vantle::pictures
