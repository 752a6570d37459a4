#pragma once

#include "formats/PathNames.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vantle {

/// The filter settings of a task that decide which folders and files a run covers.
struct SelectionFilters {
    bool includeSubfolders = false;
    std::vector<std::string> folderInclusion;     ///< full folder paths (or bare folder names)
    std::vector<std::string> folderExclusion;     ///< path prefixes, compared as plain text
    std::vector<std::string> extensionInclusion;  ///< extensions with their dot; "" for none
    std::vector<std::string> extensionExclusion;
};

/// Paths in the order they were added, kept in blocks of text with the place of each: a list of
/// a million paths costs little more than their bytes, and growing it never copies them.
class PathList {
public:
    class const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;
    using const_reference = std::string_view;
    using reference = std::string_view;
    using iterator = const_iterator;

    void push_back(std::string_view path);
    std::size_t size() const { return m_places.size(); }
    bool empty() const { return m_places.empty(); }
    std::string_view operator[](std::size_t index) const
    {
        const Place& place = m_places[index];
        return {m_blocks[place.block].get() + place.offset, place.size};
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = std::string_view;
        const_iterator(const PathList* list, std::size_t index) : m_list(list), m_index(index) {}
        std::string_view operator*() const { return (*m_list)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const const_iterator& other) const { return m_index != other.m_index; }

    private:
        const PathList* m_list;
        std::size_t m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    /// The paths as strings of their own.
    std::vector<std::string> strings() const;

    friend bool operator==(const PathList& a, const PathList& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    struct Place {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_blockSize = 0;  ///< of the last block
    std::size_t m_blockUsed = 0;  ///< of the last block
    std::vector<Place> m_places;
};

/// The folders and files of one side of a run, full paths in walk order.
struct SideSelection {
    PathList folders;  ///< no trailing backslash
    PathList files;
    /// Folders below the root that the walk found but could not search: what they hold is in
    /// neither list.
    std::vector<std::string> unreadable;
};



/// The part of `entry` below `root`: the leading root removed, then one leading backslash.
std::string relativePath(const std::string& entry, const std::string& root);
/// relativePath() as a view into `entry`.
std::string_view relativePart(std::string_view entry, std::string_view root);

/// `relative` joined to `root` with exactly one backslash between them.
std::string joinPath(const std::string& root, const std::string& relative);

/// Whether a folder-inclusion item covers the folder `folderPath` whose bare name is `name`:
/// the path equals the item or lies below it (an item ending with a backslash covers every
/// folder below it), or the item equals the bare name. An empty item covers nothing.
bool folderInclusionMatches(const std::string& item, const std::string& folderPath, const std::string& name);

/// What the directory walks of one run saw, kept for the copy passes that follow them, so that a
/// pass can tell whether a file is there and how old it is without asking the file system once
/// more for every file. It answers only what the walks know for certain and says "ask" for the
/// rest:
/// - every entry of a searched folder, by its full path, with its attributes and write time;
/// - that a name a search did not return is not there, only where names compare byte for byte;
/// - nothing about links (they may lead anywhere) or entries on another volume than their folder.
/// Writes of the run keep it true: a written path is "ask" from then on, a folder the run made is
/// known empty, and a write the index cannot place (through a folder it does not know) makes it
/// unusable. It is unusable from the start where two searched folders are one folder (bind
/// mounts, or roots inside each other that the run could not tell: the walk of the outer root
/// leaves out an inner root it knows of), where names are folded, or where the host tells too
/// little.
class WalkIndex {
public:
    /// What is known of a path.
    enum class Presence {
        Unknown,   ///< ask the file system
        Absent,    ///< nothing of that name
        File,      ///< a file (not a link) whose time is known
        NotAFile,  ///< a folder (not a link)
    };
    /// One entry of a searched folder (its name is kept by the folder).
    struct Entry {
        std::uint32_t nameAt = 0;
        std::uint32_t nameSize = 0;
        std::uint32_t attr = 0;
        bool trusted = false;  ///< false: the entry exists, but ask about it
        FileTime writeTime = 0;
        std::int64_t timeStepNs = 0;  ///< the time step of the entry's volume
    };

    bool usable() const { return m_usable; }
    /// From now on every answer is "ask".
    void disable() { m_usable = false; }

    /// A folder whose search succeeded, with what the search returned: `folder` is its full path
    /// without a trailing backslash (a drive root as "D:").
    void folderSearched(const std::string& folder, const FolderInfo& info, std::vector<SearchRec> entries);
    /// Takes over what `other` holds (the walk of another root).
    void merge(WalkIndex&& other);
    /// The run made this folder: it was new and empty.
    void folderCreated(const std::string& folder);
    /// The run wrote (or tried to write) this file. False when the index cannot place the write:
    /// it is then unusable.
    bool fileWritten(const std::string& path);

    /// What is known of `path`, as a file.
    Presence presence(const std::string& path) const;
    /// The entry of `path` when it is a file of known time.
    const Entry* knownFile(const std::string& path) const;
    /// Whether `path` is a folder (as IFileSystem::directoryExists): nullopt to ask.
    std::optional<bool> folderExists(const std::string& path) const;

private:
    struct Folder {
        std::string names;           ///< the entries' names, one after the other
        std::vector<Entry> entries;  ///< by name
        std::string_view nameOf(const Entry& entry) const { return {names.data() + entry.nameAt, entry.nameSize}; }
        /// Adds an entry of that name in its place by name; it must not be there yet.
        Entry& insert(std::string_view name);
    };
    /// The folder that holds `path` and the entry of `path` in it (null when there is none);
    /// no folder when the index cannot speak for the folder.
    std::pair<Folder*, Entry*> locate(std::string_view path);
    std::pair<const Folder*, const Entry*> locate(std::string_view path) const;

    struct IdHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& id) const
        {
            return std::hash<std::uint64_t>()(id.first * 0x9E3779B97F4A7C15ull ^ id.second);
        }
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    bool m_usable = true;
    /// Folders searched or made by the run, by full path.
    std::unordered_map<std::string, Folder, NameHash, std::equal_to<>> m_folders;
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, IdHash> m_folderIds;
};

/// The directory walk and the filters that choose the folders and files of one side of a run.
/// Entries come in the order of the directory search, depth-first pre-order; nothing is sorted.
/// An entry is a folder when it has the directory bit and not the reparse-point bit, whatever
/// its other attributes (hidden, read-only, system, ...). Links (reparse points), also those to
/// folders, count as files and are never descended.
/// A root or folder that cannot be searched contributes nothing; a selection names the folders
/// below the root that could not be searched (SideSelection::unreadable).
class FileSelection {
public:
    FileSelection(const IFileSystem& fs, bool includeSubfolders);

    /// Every walk of `root` leaves the folder `folder` out, with everything below it: neither it
    /// nor anything below it is listed or searched (an index learns only that it exists, from
    /// its parent's search). `folder` is a path as the walk forms it (the root, a backslash,
    /// names); the root itself leaves the whole walk empty. Walks of other roots are not
    /// affected. For a root that lies inside the other root of a run, so that the run never
    /// copies or packs its own results.
    void leaveOut(const std::string& root, const std::string& folder);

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
    /// With `index`, what the walk saw is also kept there.
    SideSelection selectSide(const std::string& root, const SelectionFilters& filters,
                             WalkIndex* index = nullptr) const;

    /// Walks `root` only to keep what it sees in `index` (lists nothing).
    void indexTree(const std::string& root, WalkIndex& index) const;

private:
    class SearchAhead;
    struct FolderSearch;
    struct Sink {
        const std::vector<std::string>* folderInclusion = nullptr;  ///< null: folders not wanted
        const std::vector<std::string>* extensionInclusion = nullptr;  ///< null: files not wanted
        PathList* folders = nullptr;
        PathList* files = nullptr;
        WalkIndex* index = nullptr;
        SearchAhead* ahead = nullptr;  ///< searches folders before the walk reaches them
        std::vector<std::string>* unreadable = nullptr;  ///< null: not wanted
    };
    /// A walk from `root`, with a helper that searches ahead where that can be had.
    void walkFrom(const std::string& root, Sink sink) const;
    /// Walks `root`; `searched` is its search handed to `sink.ahead` (null: searched here);
    /// `leftOut` are the folders that this walk passes over.
    void walk(const std::string& root, const Sink& sink, FolderSearch* searched,
              const std::vector<std::string>& leftOut, bool top) const;

    const IFileSystem& m_fs;
    bool m_includeSubfolders;
    /// Folders left out of walks: the walk's root (with a trailing backslash) and the folder.
    std::vector<std::pair<std::string, std::string>> m_leftOut;
};

}  // namespace vantle
