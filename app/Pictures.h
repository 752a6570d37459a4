#pragma once

#include <QIcon>
#include <QPixmap>

namespace vantle {

/// The pictures of the tool bar buttons.
enum class ToolPicture { New, Delete, Run, Properties, ViewLog, Exit };

/// The program's pictures, drawn when first asked for, so the executable needs no picture files
/// beside it and a copy of it in another folder is a whole installation.
namespace pictures {
/// The picture of every item of the task list (32 x 32) and of the program.
QIcon task();
/// The notification-area icon.
QIcon tray();
/// A tool bar button's picture (32 x 32).
QIcon tool(ToolPicture which);
/// The about box's picture, 293 x 191.
QPixmap about();
}  // namespace pictures

}  // namespace vantle
