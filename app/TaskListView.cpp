/*
 * Sets up the task list as a static, wrapping icon view with single selection and no editing. It
 * turns raw mouse events into the three signals the main window listens to, each emitted after the
 * base class has handled the event.
 */
#include "app/TaskListView.h"

#include <QMouseEvent>

namespace vantle {

TaskListView::TaskListView(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setIconSize(QSize(32, 32));
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setSpacing(8);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setDragEnabled(false);
}

void TaskListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // Clearing happens before the base class runs, so listeners of listMousePressed see the
    // selection the press left.
    if (!itemAt(position))
        clearSelection();
    QListWidget::mousePressEvent(event);
    Q_EMIT listMousePressed(event->button(), position);
}

void TaskListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    // A release counts as a click only inside the widget's own rectangle, so pressing, dragging
    // off the list and releasing fires nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT listClicked();
}

void TaskListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT listDoubleClicked();
}

}  // namespace vantle
