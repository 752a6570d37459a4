#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace vantle {

class IFileSystem;

/// The file extension chooser: the extensions found in a task's source folder as a list of
/// check boxes, for the extension inclusion and exclusion lists. Modal; the caller sets the
/// caption and the place. Lives for one opening.
class TfrmExcScan final : public QDialog {
    Q_OBJECT
public:
    /// Scans `source` (and every folder below it with `includeSubfolders`), then ticks the
    /// items that `list` names.
    TfrmExcScan(const IFileSystem& fs, const std::string& source, bool includeSubfolders,
                std::vector<std::string> list, QWidget* parent = nullptr);

    /// The list: as given until OK, then the ticked extensions in the order of the items.
    const std::vector<std::string>& list() const { return m_list; }

    void btnOKClick();
    void btnCancelClick();

private:
    std::vector<std::string> m_list;
    /// The extension of each item of lstExc, in its order.
    std::vector<std::string> m_extensions;

    QLabel* m_label1 = nullptr;
    QListWidget* m_lstExc = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

}  // namespace vantle
