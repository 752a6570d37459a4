/*
 * Paints the task emblem into the 32-unit square. It draws a folder tab and body first, then a
 * navy ring of two arcs with a triangular arrowhead in each gap.
 */
#include "tasks/TaskPicture.h"

#include <QPainter>
#include <QPolygonF>

namespace vantle::pictures {

void drawTaskEmblem(QPainter& p)
{
    p.setPen(QPen(folderEdge(), 1));
    p.setBrush(folder());
    p.drawRoundedRect(QRectF(3.5, 7.5, 12, 5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(3.5, 10.5, 25, 18), 2, 2);

    p.setPen(QPen(navy(), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(9, 13, 14, 13);
    // Qt counts arc angles in sixteenths of a degree, so these two 150° arcs leave gaps at 0–30°
    // and 180–210° for the two arrowheads.
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(navy());
    p.drawPolygon(QPolygonF({QPointF(23.5, 14.5), QPointF(24.5, 20.5), QPointF(19.5, 18.5)}));
    p.drawPolygon(QPolygonF({QPointF(8.5, 24.5), QPointF(7.5, 18.5), QPointF(12.5, 20.5)}));
}

}  // namespace vantle::pictures
