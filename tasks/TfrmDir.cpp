/*
 * Shows a FolderTree as a single-column Qt model of check boxes, and uses it in a modal folder
 * list editor. Each model index carries its node number as the internal id, and the node's stored
 * row as its row. The dialog reads the whole tree under a busy cursor, then ticks the folders the
 * given list names and expands every ancestor of each one. OK replaces the list with the ticked
 * folders. Cancel leaves the list exactly as it was given.
 */
#include "tasks/TfrmDir.h"

#include "platform/qt/LocalText.h"
#include "tasks/EditorButtons.h"
#include "tasks/FolderTree.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace vantle {

/// The folder tree as a model of check boxes. A tick set by the user goes to the whole subtree.
class FolderTreeModel final : public QAbstractItemModel {
public:
    // The model owns the tree, which is moved in, and answers every query from it. Nothing outside
    // the model should change the tree behind the model's back.
    FolderTreeModel(FolderTree tree, QObject* parent) : QAbstractItemModel(parent), m_tree(std::move(tree)) {}

    FolderTree& tree() { return m_tree; }
    const FolderTree& tree() const { return m_tree; }

    // Node 0 is the root. The row comes from the node itself, so it must be the node's position
    // among its parent's children for index() and parent() to agree.
    QModelIndex indexOf(std::size_t node) const
    {
        return createIndex(static_cast<int>(m_tree.node(node).row), 0, static_cast<quintptr>(node));
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        if (row < 0 || column != 0) return {};
        // The invisible top has exactly one child, the root, so any other top-level row is
        // invalid.
        if (!parent.isValid()) return row == 0 ? indexOf(0) : QModelIndex();
        const auto& children = m_tree.node(nodeOf(parent)).children;
        // A row past the last child gives an invalid index rather than reading out of range.
        if (static_cast<std::size_t>(row) >= children.size()) return {};
        return indexOf(children[static_cast<std::size_t>(row)]);
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid()) return {};
        const std::size_t parent = m_tree.node(nodeOf(child)).parent;
        // The root's parent is npos, which maps to the invalid index, so the root shows as the
        // single top-level item.
        return parent == FolderTree::npos ? QModelIndex() : indexOf(parent);
    }

    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid()) return 1;
        return static_cast<int>(m_tree.node(nodeOf(parent)).children.size());
    }

    int columnCount(const QModelIndex&) const override { return 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) return {};
        const std::size_t node = nodeOf(index);
        // Node texts are held in the local code page and converted for display.
        if (role == Qt::DisplayRole) return fromLocal(std::string(m_tree.text(node)));
        if (role == Qt::CheckStateRole) return m_tree.node(node).ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid()) return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::CheckStateRole) return false;
        const std::size_t node = nodeOf(index);
        // Only Qt::Checked (2) counts as ticked, so a partially checked value would untick.
        const bool ticked = value.toInt() == Qt::Checked;
        // An unchanged tick returns success at once, without touching the subtree or sending
        // notices.
        if (m_tree.node(node).ticked == ticked) return true;
        m_tree.tick(node, ticked);
        // One notice for the node and one for the children of each folder below it.
        const QList<int> roles{Qt::CheckStateRole};
        Q_EMIT dataChanged(index, index, roles);
        // This loop relies on a node's subtree occupying the node numbers [node, end). For node 3
        // with end 7, nodes 3 to 6 are visited, and each folder sends one range notice from its
        // first child to its last.
        for (std::size_t i = node; i < m_tree.node(node).end; ++i) {
            const auto& children = m_tree.node(i).children;
            if (!children.empty())
                Q_EMIT dataChanged(indexOf(children.front()), indexOf(children.back()), roles);
        }
        return true;
    }

private:
    // Reverses indexOf: the internal id is the node number.
    static std::size_t nodeOf(const QModelIndex& index)
    {
        return static_cast<std::size_t>(index.internalId());
    }

    FolderTree m_tree;
};

namespace {

/// The busy cursor while it lives.
class BusyCursor {
public:
    // Qt stacks override cursors, so each constructor is paired with exactly one restore. Because
    // the restore is in the destructor, it also runs if the read throws.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

TfrmDir::TfrmDir(const IFileSystem& fs, const std::string& source, bool includeSubfolders,
                 std::vector<std::string> list, QWidget* parent)
    : QDialog(parent), m_list(std::move(list))
{
    setObjectName(QStringLiteral("frmDir"));
    setWindowTitle(QStringLiteral("Folder list"));
    setModal(true);

    m_label1 = new QLabel(QStringLiteral("Edit your folder list here :"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));

    {
        // The whole tree is read before the editor shows; the busy cursor says so meanwhile.
        const BusyCursor busy;
        // The tree is read inside this block, so the cursor comes back before the view is built
        // and laid out.
        m_model = new FolderTreeModel(FolderTree::read(fs, source, includeSubfolders), this);
    }

    m_treeView1 = new QTreeView(this);
    m_treeView1->setObjectName(QStringLiteral("TreeView1"));
    m_treeView1->header()->hide();
    m_treeView1->setUniformRowHeights(true);  // a large tree is laid out without measuring every row
    m_treeView1->setModel(m_model);
    m_label1->setBuddy(m_treeView1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_treeView1, 1);
    const EditorButtons buttons = addEditorButtons(this, layout);
    m_btnOK = buttons.ok;
    m_btnCancel = buttons.cancel;
    m_btnOK->setToolTip(QStringLiteral("Save list and exit"));
    resize(360, 420);

    connect(m_btnOK, &QPushButton::clicked, this, &TfrmDir::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmDir::btnCancelClick);

    // The source's own folders are in view at once; a restored tick also opens the way to it.
    const QModelIndex root = m_model->indexOf(0);
    m_treeView1->expand(root);
    FolderTree& tree = m_model->tree();
    // restoreTicks reports the nodes it ticked. The walk climbs from each one's parent to the
    // root, so a folder three levels down expands its parent, its grandparent and the root.
    for (const std::size_t node : tree.restoreTicks(m_list)) {
        for (std::size_t up = tree.node(node).parent; up != FolderTree::npos; up = tree.node(up).parent)
            m_treeView1->expand(m_model->indexOf(up));
    }
    m_treeView1->setCurrentIndex(root);
    m_treeView1->setFocus();
}

// Searches all nodes in number order and returns the first whose path matches exactly. The cost is
// linear in the tree size.
QModelIndex TfrmDir::indexOfPath(const std::string& path) const
{
    const FolderTree& tree = m_model->tree();
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (tree.node(i).path == path) return m_model->indexOf(i);
    }
    return {};
}

void TfrmDir::btnOKClick()
{
    // The list changes only here, so a cancelled or closed dialog keeps the list it was given.
    m_list = m_model->tree().tickedFolders();
    accept();
}

void TfrmDir::btnCancelClick() { reject(); }

}  // namespace vantle
