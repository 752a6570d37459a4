#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantle {

class IFileSystem;

/// The folders below a task's source folder as the folder list editor shows them, each with its
/// tick. The nodes lie in tree order: the root first, and every folder's subtree right after it,
/// so a subtree is one run of indexes.
class FolderTree {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Node {
        /// The full path: the root text for the root, else the root text followed by the names
        /// of the folders down to this one, joined with backslashes (no trailing backslash).
        std::string path;
        std::size_t nameStart = 0;  ///< where the bare name begins in `path` (0 for the root)
        std::size_t parent = npos;  ///< npos for the root
        std::size_t row = 0;        ///< position among its parent's children
        std::size_t end = 0;        ///< one past the last node of its subtree
        std::vector<std::size_t> children;
        bool ticked = false;
    };

    /// Reads the tree of `source` from the file system: the root's text is `source` with a
    /// backslash appended unless it ends with one; below it every folder (not "." and "..", not a
    /// link, hidden and system ones included) in the order the search returns them, every level
    /// with `includeSubfolders`, one level without. A folder that cannot be searched has no
    /// children, so a missing source gives the root alone.
    static FolderTree read(const IFileSystem& fs, const std::string& source, bool includeSubfolders);

    std::size_t size() const { return m_nodes.size(); }
    const Node& node(std::size_t index) const { return m_nodes[index]; }
    /// What the tree shows for a node: the root text, or the folder's bare name.
    std::string_view text(std::size_t index) const;

    /// Ticks every node whose full path equals one of `entries` exactly (letter case counts),
    /// that node alone; returns the nodes ticked, in the order of the entries.
    std::vector<std::size_t> restoreTicks(const std::vector<std::string>& entries);

    /// A click on a node's check box: the node and every folder below it take `ticked`.
    void tick(std::size_t index, bool ticked);

    /// The list the editor returns: the root text alone when the root is ticked, else the full
    /// path of every ticked folder whose parent is not ticked, in tree order.
    std::vector<std::string> tickedFolders() const;

private:
    std::size_t add(std::size_t parent, const std::string& name);

    std::vector<Node> m_nodes;
};

}  // namespace vantle
