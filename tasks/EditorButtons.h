#pragma once

class QBoxLayout;
class QPushButton;
class QWidget;

namespace vantle {

/// The two buttons that close a task editor.
struct EditorButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

/// Adds the row that ends every task editor to `layout`: "&OK", the default button (Enter), and
/// "&Cancel", at the right, with their design names.
EditorButtons addEditorButtons(QWidget* dialog, QBoxLayout* layout, const char* okName = "btnOK",
                               const char* cancelName = "btnCancel");

}  // namespace vantle
