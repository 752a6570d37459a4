/*
 * Centres a widget by moving its rectangle so that its centre meets the centre of its screen's
 * geometry.
 */
#include "platform/qt/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace vantle {

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // An unsized window takes its size hint first, so centring uses its real size.
    if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
    QRect place(QPoint(), window.size());
    place.moveCenter(screen->geometry().center());
    window.move(place.topLeft());
}

}  // namespace vantle
