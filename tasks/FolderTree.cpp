#include "tasks/FolderTree.h"

#include "platform/Attributes.h"
#include "platform/FileSystem.h"

#include <unordered_map>
#include <utility>

namespace vantle {

namespace {

/// The subfolders of `folder` (a path ending with a backslash), in the order of the search.
/// Links are left out: the walks of a run never enter them, and a link cycle would make the
/// tree endless.
std::vector<std::string> subfoldersOf(const IFileSystem& fs, const std::string& folder)
{
    std::vector<SearchRec> entries;
    std::vector<std::string> names;
    if (!fs.findFiles(folder + "*.*", entries)) return names;
    for (auto& entry : entries) {
        if (entry.name == "." || entry.name == "..") continue;
        if ((entry.attr & faDirectory) != 0 && (entry.attr & faReparsePoint) == 0)
            names.push_back(std::move(entry.name));
    }
    return names;
}

}  // namespace

FolderTree FolderTree::read(const IFileSystem& fs, const std::string& source, bool includeSubfolders)
{
    FolderTree tree;
    Node root;
    root.path = source.ends_with('\\') ? source : source + '\\';
    tree.m_nodes.push_back(std::move(root));

    // Depth first without recursion, so a deep tree cannot exhaust the stack: each frame is a
    // folder whose subfolders are being added, one at a time, each filled before the next.
    struct Frame {
        std::size_t node;
        std::vector<std::string> subfolders;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({0, subfoldersOf(fs, tree.m_nodes[0].path)});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.subfolders.size()) {
            tree.m_nodes[top.node].end = tree.m_nodes.size();
            stack.pop_back();
            continue;
        }
        const std::size_t child = tree.add(top.node, top.subfolders[top.next++]);
        if (includeSubfolders) {
            std::vector<std::string> below = subfoldersOf(fs, tree.m_nodes[child].path + '\\');
            stack.push_back({child, std::move(below)});  // `top` is not used after this
        } else {
            tree.m_nodes[child].end = child + 1;
        }
    }
    return tree;
}

std::size_t FolderTree::add(std::size_t parent, const std::string& name)
{
    const std::size_t index = m_nodes.size();
    Node node;
    const std::string& parentPath = m_nodes[parent].path;
    node.path = parent == 0 ? parentPath + name : parentPath + '\\' + name;
    node.nameStart = node.path.size() - name.size();
    node.parent = parent;
    node.row = m_nodes[parent].children.size();
    node.end = index + 1;
    m_nodes[parent].children.push_back(index);
    m_nodes.push_back(std::move(node));
    return index;
}

std::string_view FolderTree::text(std::size_t index) const
{
    const Node& node = m_nodes[index];
    return std::string_view(node.path).substr(node.nameStart);
}

std::vector<std::size_t> FolderTree::restoreTicks(const std::vector<std::string>& entries)
{
    // Full paths are unique within one tree, so one lookup stands for the walk over every node.
    std::unordered_map<std::string_view, std::size_t> byPath;
    byPath.reserve(m_nodes.size());
    for (std::size_t i = 0; i < m_nodes.size(); ++i) byPath.emplace(m_nodes[i].path, i);
    std::vector<std::size_t> ticked;
    for (const auto& entry : entries) {
        const auto found = byPath.find(entry);
        if (found == byPath.end()) continue;
        m_nodes[found->second].ticked = true;
        ticked.push_back(found->second);
    }
    return ticked;
}

void FolderTree::tick(std::size_t index, bool ticked)
{
    for (std::size_t i = index; i < m_nodes[index].end; ++i) m_nodes[i].ticked = ticked;
}

std::vector<std::string> FolderTree::tickedFolders() const
{
    if (m_nodes[0].ticked) return {m_nodes[0].path};
    std::vector<std::string> list;
    for (std::size_t i = 1; i < m_nodes.size(); ++i) {
        if (m_nodes[i].ticked && !m_nodes[m_nodes[i].parent].ticked) list.push_back(m_nodes[i].path);
    }
    return list;
}

}  // namespace vantle
