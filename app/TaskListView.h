#pragma once

#include <QListWidget>

namespace vantle {

/// The task list: large icons, one item per task. It reports a mouse button pressed on it
/// after the press has updated the selection (a press on empty space clears it, as in the
/// desktop's own icon lists), a click (left button released over the list) and a double click
/// anywhere on it, on an item or not.
class TaskListView : public QListWidget {
    Q_OBJECT

public:
    explicit TaskListView(QWidget* parent = nullptr);

Q_SIGNALS:
    void listMousePressed(Qt::MouseButton button, const QPoint& position);
    void listClicked();
    void listDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace vantle
