/*
 * Paints the wizard's side picture into a new pixmap of the given size. It fills a vertical
 * navy-to-sky gradient, puts the task emblem on a rounded white tile near the top, and lays seven
 * stops in a zigzag below it joined by a dashed curve. The first six stops get numbered discs,
 * with the disc matching `currentStep` filled in the folder colour. The last stop gets a green
 * disc with a white tick.
 */
#include "wizard/WizardPicture.h"

#include "tasks/TaskPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vantle {

QPixmap wizardPicture(QSize size, int currentStep)
{
    const double width = size.width();
    const double height = size.height();
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient band(0, 0, 0, height);
    band.setColorAt(0, pictures::navy());
    band.setColorAt(1, pictures::sky());
    p.fillRect(QRectF(0, 0, width, height), band);

    // The task emblem on a white tile.
    const double tile = width * 0.6;
    const QRectF tileRect((width - tile) / 2, 18, tile, tile);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(tileRect, 10, 10);
    // Saving and restoring the painter keeps the emblem's translate and scale from leaking into
    // the path and discs drawn afterwards.
    p.save();
    p.translate(tileRect.topLeft() + QPointF(tile * 0.1, tile * 0.1));
    // The emblem is drawn in a 32-unit box, so this scales it to 80% of the tile, leaving the 10%
    // margin set by the translate above.
    p.scale(tile * 0.8 / 32, tile * 0.8 / 32);
    pictures::drawTaskEmblem(p);
    p.restore();

    // Six steps down a winding path, numbered, and the tick of a finished task.
    const double top = tileRect.bottom() + 28;
    const double bottom = height - 48;
    // Seven stops need six gaps, so with top 100 and bottom 400 the stride is 50 and the stops sit
    // at y = 100, 150 … 400.
    const double stride = (bottom - top) / 6;
    QPainterPath path;
    std::vector<QPointF> stops;
    for (int step = 0; step <= 6; ++step) {
        // Even steps sit 16% of the width left of centre and odd steps sit right of it; step 6 is
        // forced to the centre for the tick.
        const double x = width / 2 + (step % 2 == 0 ? -1 : 1) * width * 0.16;
        stops.emplace_back(step == 6 ? width / 2 : x, top + stride * step);
    }
    path.moveTo(stops.front());
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const QPointF mid = (stops[i - 1] + stops[i]) / 2;
        // Each gap is two quadratic pieces meeting at the midpoint, with control points on the
        // midpoint's row, so the curve swings sideways between stops in an S-shape.
        path.quadTo(QPointF(stops[i - 1].x(), mid.y()), mid);
        path.quadTo(QPointF(stops[i].x(), mid.y()), stops[i]);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 150), 2, Qt::DashLine, Qt::RoundCap));
    p.drawPath(path);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    for (int step = 0; step < 6; ++step) {
        const QRectF dot(stops[static_cast<std::size_t>(step)] - QPointF(10, 10), QSizeF(20, 20));
        p.setPen(QPen(pictures::navy(), 1.5));
        // A `currentStep` outside 1 to 6 leaves every disc white.
        p.setBrush(step + 1 == currentStep ? pictures::folder() : QColor(Qt::white));
        p.drawEllipse(dot);
        p.drawText(dot, Qt::AlignCenter, QString::number(step + 1));
    }

    const QRectF done(stops.back() - QPointF(15, 15), QSizeF(30, 30));
    p.setPen(QPen(QColor(0x15, 0x6b, 0x22), 1.5));
    p.setBrush(QColor(0x2f, 0xb3, 0x45));
    p.drawEllipse(done);
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = done.center();
    p.drawPolyline(QPolygonF({c + QPointF(-7, 0), c + QPointF(-2, 6), c + QPointF(8, -6)}));
    p.end();
    return pixmap;
}

}  // namespace vantle
