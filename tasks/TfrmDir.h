#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace vantle {

class FolderTreeModel;
class IFileSystem;

/// The folder list editor: the folders below a task's source folder as a tree of check boxes,
/// for the folder inclusion and exclusion lists. Modal; the caller sets the caption and the
/// place. Lives for one opening.
class TfrmDir final : public QDialog {
    Q_OBJECT
public:
    /// Reads the whole tree of `source` (every level with `includeSubfolders`, one without)
    /// while the busy cursor shows, then ticks the folders that `list` names.
    TfrmDir(const IFileSystem& fs, const std::string& source, bool includeSubfolders,
            std::vector<std::string> list, QWidget* parent = nullptr);

    /// The list: as given until OK, then the ticked folders.
    const std::vector<std::string>& list() const { return m_list; }

    /// Takes the ticked folders as the list and closes.
    void btnOKClick();
    void btnCancelClick();

    /// The tree's index of the node with the full path `path` (the root text for the root);
    /// invalid when the tree has no such folder.
    QModelIndex indexOfPath(const std::string& path) const;

private:
    std::vector<std::string> m_list;
    FolderTreeModel* m_model = nullptr;

    QLabel* m_label1 = nullptr;
    QTreeView* m_treeView1 = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

}  // namespace vantle
