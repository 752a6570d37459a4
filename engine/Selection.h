#pragma once

#include <string>
#include <vector>

namespace vantle {

class IFileSystem;

/// The filter settings of a task that decide which folders and files a run covers.
struct SelectionFilters {
    bool includeSubfolders = false;
    std::vector<std::string> folderInclusion;     ///< full folder paths (or bare folder names)
    std::vector<std::string> folderExclusion;     ///< path prefixes, compared as plain text
    std::vector<std::string> extensionInclusion;  ///< extensions with their dot; "" for none
    std::vector<std::string> extensionExclusion;
};

/// The folders and files of one side of a run, full paths in walk order.
struct SideSelection {
    std::vector<std::string> folders;  ///< no trailing backslash
    std::vector<std::string> files;
};

/// The extension of the last name of `path`: from its last "." to the end, the dot included;
/// empty when the name has no dot. Dots in parent folder names do not count.
std::string extensionOf(const std::string& path);

/// `root` followed by a backslash, unless it already ends with one (a drive root such as D:\).
std::string withBackslash(const std::string& root);

/// The part of `entry` below `root`: the leading root removed, then one leading backslash.
std::string relativePath(const std::string& entry, const std::string& root);

/// `relative` joined to `root` with exactly one backslash between them.
std::string joinPath(const std::string& root, const std::string& relative);

/// Whether a folder-inclusion item covers the folder `folderPath` whose bare name is `name`:
/// the path equals the item or lies below it (an item ending with a backslash covers every
/// folder below it), or the item equals the bare name. An empty item covers nothing.
bool folderInclusionMatches(const std::string& item, const std::string& folderPath, const std::string& name);

/// The directory walk and the filters that choose the folders and files of one side of a run.
/// Entries come in the order of the directory search, depth-first pre-order; nothing is sorted.
/// An entry counts as a folder only when its attribute value is exactly 16; hidden folders and
/// the like count as files but are still searched. Links (reparse points) are never descended.
/// A root or folder that cannot be searched contributes nothing and reports nothing.
class FileSelection {
public:
    FileSelection(const IFileSystem& fs, bool includeSubfolders);

    /// Appends every folder below `root`; with a non-empty `inclusion`, a folder once for every
    /// item that covers it (see folderInclusionMatches).
    void ListFolders(const std::string& root, const std::vector<std::string>& inclusion,
                     std::vector<std::string>& out) const;
    /// Appends every file below `root`; with a non-empty `inclusion` (extensions), a file once
    /// for every item equal to its extension.
    void ListFiles(const std::string& root, const std::vector<std::string>& inclusion,
                   std::vector<std::string>& out) const;

    /// Appends the entries of `in` whose extension equals no item of `exclusion`.
    static void ExcludeByExtension(const std::vector<std::string>& in, const std::vector<std::string>& exclusion,
                                   std::vector<std::string>& out);
    /// Appends the entries of `in` that begin with no item of `exclusion` (plain text prefixes;
    /// an empty item is a prefix of nothing).
    static void ExcludeByPrefix(const std::vector<std::string>& in, const std::vector<std::string>& exclusion,
                                std::vector<std::string>& out);

    /// The selection of one side with root `root`: folders listed with the folder inclusion list,
    /// then the folder exclusion; files listed with the extension inclusion list, then the
    /// extension exclusion, then the folder exclusion. `filters.includeSubfolders` is not used:
    /// the walk follows the switch given at construction.
    SideSelection selectSide(const std::string& root, const SelectionFilters& filters) const;

private:
    struct Sink {
        const std::vector<std::string>* folderInclusion = nullptr;  ///< null: folders not wanted
        const std::vector<std::string>* extensionInclusion = nullptr;  ///< null: files not wanted
        std::vector<std::string>* folders = nullptr;
        std::vector<std::string>* files = nullptr;
    };
    void walk(const std::string& root, const Sink& sink) const;

    const IFileSystem& m_fs;
    bool m_includeSubfolders;
};

}  // namespace vantle
