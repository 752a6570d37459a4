#pragma once

#include <QPixmap>
#include <QSize>

namespace vantle {

/// The wizard's tall picture down its left side, drawn in the style of the program's other
/// pictures: the task emblem above a path of six steps that ends in a tick, with `currentStep`
/// (1 to 6) marked as the one shown.
QPixmap wizardPicture(QSize size, int currentStep);

}  // namespace vantle
