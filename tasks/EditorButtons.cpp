/*
 * Builds the OK and Cancel row that task editors append to their layout, and returns both buttons
 * so the caller can connect them.
 */
#include "tasks/EditorButtons.h"

#include <QBoxLayout>
#include <QPushButton>

namespace vantle {

EditorButtons addEditorButtons(QWidget* dialog, QBoxLayout* layout, const char* okName,
                               const char* cancelName)
{
    EditorButtons buttons;
    // The buttons are children of the dialog, which deletes them. The row layout belongs to
    // `layout` once it is added.
    buttons.ok = new QPushButton(QStringLiteral("&OK"), dialog);
    buttons.ok->setObjectName(QString::fromLatin1(okName));
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(QStringLiteral("&Cancel"), dialog);
    buttons.cancel->setObjectName(QString::fromLatin1(cancelName));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    layout->addLayout(row);
    return buttons;
}

}  // namespace vantle
