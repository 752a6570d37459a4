#include "engine/Selection.h"

#include "platform/Attributes.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace vantle {

namespace {

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string extensionOf(const std::string& path)
{
    const std::size_t nameStart = path.find_last_of("\\:");
    const std::size_t from = nameStart == std::string::npos ? 0 : nameStart + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < from)
        return {};
    return path.substr(dot);
}

std::string withBackslash(const std::string& root)
{
    if (!root.empty() && root.back() == '\\')
        return root;
    return root + '\\';
}

std::string relativePath(const std::string& entry, const std::string& root)
{
    std::string rest = startsWith(entry, root) ? entry.substr(root.size()) : entry;
    if (!rest.empty() && rest.front() == '\\')
        rest.erase(0, 1);
    return rest;
}

std::string joinPath(const std::string& root, const std::string& relative)
{
    return withBackslash(root) + relative;
}

bool folderInclusionMatches(const std::string& item, const std::string& folderPath, const std::string& name)
{
    if (item.empty())
        return false;
    if (item == name || item == folderPath)
        return true;
    return startsWith(folderPath, withBackslash(item));
}

FileSelection::FileSelection(const IFileSystem& fs, bool includeSubfolders)
    : m_fs(fs), m_includeSubfolders(includeSubfolders)
{
}

void FileSelection::ListFolders(const std::string& root, const std::vector<std::string>& inclusion,
                                std::vector<std::string>& out) const
{
    Sink sink;
    sink.folderInclusion = &inclusion;
    sink.folders = &out;
    walk(root, sink);
}

void FileSelection::ListFiles(const std::string& root, const std::vector<std::string>& inclusion,
                              std::vector<std::string>& out) const
{
    Sink sink;
    sink.extensionInclusion = &inclusion;
    sink.files = &out;
    walk(root, sink);
}

void FileSelection::walk(const std::string& root, const Sink& sink) const
{
    const std::string base = withBackslash(root);
    std::vector<SearchRec> entries;
    if (!m_fs.findFiles(base + "*.*", entries))
        return;
    for (const SearchRec& entry : entries) {
        if (entry.name == "." || entry.name == "..")
            continue;
        const std::string path = base + entry.name;
        const bool countsAsFolder = entry.attr == faDirectory;
        if (countsAsFolder && sink.folders) {
            if (sink.folderInclusion->empty()) {
                sink.folders->push_back(path);
            } else {
                for (const std::string& item : *sink.folderInclusion) {
                    if (folderInclusionMatches(item, path, entry.name))
                        sink.folders->push_back(path);
                }
            }
        } else if (!countsAsFolder && sink.files) {
            if (sink.extensionInclusion->empty()) {
                sink.files->push_back(path);
            } else {
                const std::string extension = extensionOf(entry.name);
                for (const std::string& item : *sink.extensionInclusion) {
                    if (item == extension)
                        sink.files->push_back(path);
                }
            }
        }
        // Searching a plain file finds nothing, so only folders are searched; links are never
        // followed, so a link cycle cannot make the walk endless.
        const bool searchable = (entry.attr & faDirectory) != 0 && (entry.attr & faReparsePoint) == 0;
        if (m_includeSubfolders && searchable)
            walk(path, sink);
    }
}

void FileSelection::ExcludeByExtension(const std::vector<std::string>& in,
                                       const std::vector<std::string>& exclusion, std::vector<std::string>& out)
{
    for (const std::string& entry : in) {
        const std::string extension = extensionOf(entry);
        if (std::find(exclusion.begin(), exclusion.end(), extension) == exclusion.end())
            out.push_back(entry);
    }
}

void FileSelection::ExcludeByPrefix(const std::vector<std::string>& in, const std::vector<std::string>& exclusion,
                                    std::vector<std::string>& out)
{
    for (const std::string& entry : in) {
        const bool dropped = std::any_of(exclusion.begin(), exclusion.end(), [&](const std::string& item) {
            return !item.empty() && startsWith(entry, item);
        });
        if (!dropped)
            out.push_back(entry);
    }
}

SideSelection FileSelection::selectSide(const std::string& root, const SelectionFilters& filters) const
{
    // One walk feeds both lists: each list keeps its own walk order, so the result is that of
    // two separate walks, for half the directory searches.
    std::vector<std::string> folders;
    std::vector<std::string> files;
    Sink sink;
    sink.folderInclusion = &filters.folderInclusion;
    sink.extensionInclusion = &filters.extensionInclusion;
    sink.folders = &folders;
    sink.files = &files;
    walk(root, sink);

    SideSelection side;
    ExcludeByPrefix(folders, filters.folderExclusion, side.folders);
    std::vector<std::string> kept;
    ExcludeByExtension(files, filters.extensionExclusion, kept);
    ExcludeByPrefix(kept, filters.folderExclusion, side.files);
    return side;
}

}  // namespace vantle
