/*
 * Offers the file extensions found under the task's source folder as check items. The dialog ticks
 * those the given list names, and on OK rebuilds the list from the ticked items. m_extensions
 * holds the raw text of each row in row order, so that ticking and collecting compare bytes, never
 * converted display text.
 */
#include "tasks/TfrmExcScan.h"

#include "platform/qt/LocalText.h"
#include "tasks/EditorButtons.h"
#include "tasks/ExtensionScan.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace vantle {

TfrmExcScan::TfrmExcScan(const IFileSystem& fs, const std::string& source, bool includeSubfolders,
                         std::vector<std::string> list, QWidget* parent)
    : QDialog(parent), m_list(std::move(list))
{
    setObjectName(QStringLiteral("frmExcScan"));
    setWindowTitle(QStringLiteral("File extensions"));
    setModal(true);

    m_label1 = new QLabel(QStringLiteral("Choose the file externtion for list:"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_lstExc = new QListWidget(this);
    m_lstExc->setObjectName(QStringLiteral("lstExc"));
    // Sorting stays off so that row i always matches m_extensions[i], which both the ticking loop
    // and btnOKClick rely on.
    m_lstExc->setSortingEnabled(false);
    m_lstExc->setUniformItemSizes(true);
    m_label1->setBuddy(m_lstExc);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_lstExc, 1);
    const EditorButtons buttons = addEditorButtons(this, layout);
    m_btnOK = buttons.ok;
    m_btnCancel = buttons.cancel;
    resize(300, 360);

    connect(m_btnOK, &QPushButton::clicked, this, &TfrmExcScan::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmExcScan::btnCancelClick);

    // The scan runs in the constructor, so the dialog appears only after it has finished.
    m_extensions = scanExtensions(fs, source, includeSubfolders);
    for (const auto& extension : m_extensions) {
        auto* item = new QListWidgetItem(fromLocal(extension), m_lstExc);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Compared as the bytes they are: a name that is no valid text in the code page still
    // finds its item.
    for (const auto& entry : m_list) {
        // Every row equal to the entry is ticked. An entry the scan did not find ticks nothing,
        // and is therefore absent from the list rebuilt on OK.
        for (std::size_t row = 0; row < m_extensions.size(); ++row) {
            if (m_extensions[row] == entry) m_lstExc->item(static_cast<int>(row))->setCheckState(Qt::Checked);
        }
    }
    // With no extensions found, no current row is set.
    if (m_lstExc->count() > 0) m_lstExc->setCurrentRow(0);
    m_lstExc->setFocus();
}

void TfrmExcScan::btnOKClick()
{
    // The list is rebuilt from the rows, so it follows the items' order, not the order it was
    // given in.
    m_list.clear();
    for (std::size_t row = 0; row < m_extensions.size(); ++row) {
        if (m_lstExc->item(static_cast<int>(row))->checkState() == Qt::Checked)
            m_list.push_back(m_extensions[row]);
    }
    accept();
}

void TfrmExcScan::btnCancelClick() { reject(); }

}  // namespace vantle
