#pragma once

class QWidget;

namespace vantle {

/// Moves a window that is about to be shown to the middle of its screen (the primary screen when
/// it has none yet), at its size hint when it has not been sized.
void centreOnScreen(QWidget& window);

}  // namespace vantle
