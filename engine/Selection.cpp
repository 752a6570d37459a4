#include "engine/Selection.h"

#include "platform/Attributes.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace vantle {

/// Searches folders that a walk has seen but not reached yet, on a thread of its own, so that
/// the walk finds them done when it gets there. A folder whose turn comes before the helper has
/// begun it is searched by the walk itself; the walk's order and its results stay those of a
/// walk without help.
/// One folder's search, made by a walk or by its helper.
struct FileSelection::FolderSearch {
    std::string pattern;
    bool begun = false;  ///< under the helper's lock
    bool done = false;   ///< under the helper's lock
    bool found = false;
    std::vector<SearchRec> entries;
    FolderInfo folder;
};

class FileSelection::SearchAhead {
public:
    using Search = FolderSearch;

    explicit SearchAhead(const IFileSystem& fs) : m_fs(fs), m_thread([this] { run(); }) {}
    ~SearchAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    SearchAhead(const SearchAhead&) = delete;
    SearchAhead& operator=(const SearchAhead&) = delete;

    std::shared_ptr<Search> post(std::string pattern)
    {
        auto search = std::make_shared<Search>();
        search->pattern = std::move(pattern);
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(search);
        }
        m_wake.notify_one();
        return search;
    }

    /// The result of `search`, made here when the helper has not begun it.
    void take(Search& search)
    {
        std::unique_lock lock(m_mutex);
        if (!search.begun) {
            search.begun = true;
            lock.unlock();
            perform(search);
            return;
        }
        m_done.wait(lock, [&search] { return search.done; });
    }

private:
    void perform(Search& search) const
    {
        search.found = m_fs.searchFolder(search.pattern, search.entries, search.folder);
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            // The helper works from the end of the queue, the walk from its start: the folders
            // that the walk needs last are the ones it is least likely to reach first.
            const std::shared_ptr<Search> search = std::move(m_queue.back());
            m_queue.pop_back();
            if (search->begun)
                continue;
            search->begun = true;
            lock.unlock();
            perform(*search);
            lock.lock();
            search->done = true;
            m_done.notify_all();
        }
    }

    const IFileSystem& m_fs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Search>> m_queue;
    bool m_stop = false;
    std::thread m_thread;  // last: started once the rest is made
};

namespace {

/// Whether an entry is a folder: the directory bit without the reparse-point bit, whatever its
/// other attributes (read-only, hidden, system, ...). Only folders are searched; links are never
/// followed, so a link cycle cannot make the walk endless.
bool isFolder(const SearchRec& entry)
{
    return (entry.attr & faDirectory) != 0 && (entry.attr & faReparsePoint) == 0;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool hasExcludedPrefix(std::string_view entry, const std::vector<std::string>& exclusion)
{
    return std::any_of(exclusion.begin(), exclusion.end(),
                       [&](const std::string& item) { return !item.empty() && startsWith(entry, item); });
}

}  // namespace

void PathList::push_back(std::string_view path)
{
    if (m_blocks.empty() || m_blockSize - m_blockUsed < path.size()) {
        m_blockSize = std::max(kBlockSize, path.size());
        m_blocks.push_back(std::make_unique<char[]>(m_blockSize));
        m_blockUsed = 0;
    }
    std::copy(path.begin(), path.end(), m_blocks.back().get() + m_blockUsed);
    m_places.push_back(Place{static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(m_blockUsed),
                             static_cast<std::uint32_t>(path.size())});
    m_blockUsed += path.size();
}

std::vector<std::string> PathList::strings() const
{
    std::vector<std::string> out;
    out.reserve(size());
    for (std::string_view path : *this)
        out.emplace_back(path);
    return out;
}

std::string relativePath(const std::string& entry, const std::string& root)
{
    return std::string(relativePart(entry, root));
}

std::string_view relativePart(std::string_view entry, std::string_view root)
{
    if (entry.substr(0, root.size()) == root)
        entry.remove_prefix(root.size());
    if (!entry.empty() && entry.front() == '\\')
        entry.remove_prefix(1);
    return entry;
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

void WalkIndex::folderSearched(const std::string& folder, const FolderInfo& info, std::vector<SearchRec> entries)
{
    if (!m_usable)
        return;
    // A folder met twice under two names could change under one while the index holds the
    // other; names that fold case make an absent name mean nothing.
    if (!info.exactNames || info.volumeId == 0 || info.folderId == 0 ||
        !m_folderIds.emplace(info.volumeId, info.folderId).second) {
        disable();
        return;
    }
    Folder known;
    known.entries.reserve(entries.size());
    std::size_t nameBytes = 0;
    for (const SearchRec& rec : entries)
        nameBytes += rec.name.size();
    known.names.reserve(nameBytes);
    for (const SearchRec& rec : entries) {
        Entry& entry = known.entries.emplace_back();
        entry.nameAt = static_cast<std::uint32_t>(known.names.size());
        entry.nameSize = static_cast<std::uint32_t>(rec.name.size());
        known.names += rec.name;
        entry.attr = rec.attr;
        entry.writeTime = rec.writeTime;
        entry.timeStepNs = info.timeStepNs;
        // A link may lead anywhere, and an entry on another volume than its folder is a mount.
        entry.trusted = (rec.attr & faReparsePoint) == 0 && rec.volumeId != 0 && rec.volumeId == info.volumeId;
    }
    entries = {};
    std::sort(known.entries.begin(), known.entries.end(),
              [&known](const Entry& a, const Entry& b) { return known.nameOf(a) < known.nameOf(b); });
    const auto twice = std::adjacent_find(
        known.entries.begin(), known.entries.end(),
        [&known](const Entry& a, const Entry& b) { return known.nameOf(a) == known.nameOf(b); });
    if (twice != known.entries.end() || !m_folders.emplace(folder, std::move(known)).second)
        disable();
}

WalkIndex::Entry& WalkIndex::Folder::insert(std::string_view name)
{
    const auto at = std::lower_bound(entries.begin(), entries.end(), name,
                                     [this](const Entry& e, std::string_view n) { return nameOf(e) < n; });
    Entry made;
    made.nameAt = static_cast<std::uint32_t>(names.size());
    made.nameSize = static_cast<std::uint32_t>(name.size());
    names += name;
    return *entries.insert(at, made);
}

void WalkIndex::folderCreated(const std::string& folder)
{
    if (!m_usable)
        return;
    const auto [parent, entry] = locate(folder);
    if (!parent) {
        // Made in a folder that the index does not know: the new folder is known all the same.
        m_folders.try_emplace(folder);
        return;
    }
    if (entry) {
        entry->attr = faDirectory;
        entry->trusted = true;
    } else {
        Entry& made = parent->insert(std::string_view(folder).substr(folder.rfind('\\') + 1));
        made.attr = faDirectory;
        made.trusted = true;
    }
    m_folders.try_emplace(folder);
}

bool WalkIndex::fileWritten(const std::string& path)
{
    if (!m_usable)
        return false;
    const auto [parent, entry] = locate(path);
    // A write through a link or into a folder of unknown name may have changed any file.
    if (!parent || (entry && (entry->attr & faReparsePoint) != 0)) {
        disable();
        return false;
    }
    if (entry) {
        entry->trusted = false;
    } else {
        parent->insert(std::string_view(path).substr(path.rfind('\\') + 1));
    }
    return true;
}

WalkIndex::Presence WalkIndex::presence(const std::string& path) const
{
    const auto [parent, entry] = locate(path);
    if (!parent)
        return Presence::Unknown;
    if (!entry)
        return Presence::Absent;
    if (!entry->trusted)
        return Presence::Unknown;
    return (entry->attr & faDirectory) != 0 ? Presence::NotAFile : Presence::File;
}

const WalkIndex::Entry* WalkIndex::knownFile(const std::string& path) const
{
    const auto [parent, entry] = locate(path);
    if (!entry || !entry->trusted || (entry->attr & faDirectory) != 0)
        return nullptr;
    return entry;
}

std::optional<bool> WalkIndex::folderExists(const std::string& path) const
{
    const auto [parent, entry] = locate(path);
    if (!parent || (entry && !entry->trusted))
        return std::nullopt;
    return entry && (entry->attr & faDirectory) != 0;
}

void WalkIndex::merge(WalkIndex&& other)
{
    if (!other.m_usable)
        disable();
    if (!m_usable)
        return;
    for (const auto& id : other.m_folderIds) {
        if (!m_folderIds.insert(id).second) {
            disable();
            return;
        }
    }
    for (auto& [folder, known] : other.m_folders) {
        if (!m_folders.emplace(folder, std::move(known)).second) {
            disable();
            return;
        }
    }
}

std::pair<const WalkIndex::Folder*, const WalkIndex::Entry*> WalkIndex::locate(std::string_view path) const
{
    if (!m_usable)
        return {nullptr, nullptr};
    const std::size_t split = path.rfind('\\');
    if (split == std::string_view::npos)
        return {nullptr, nullptr};
    const std::string_view name = path.substr(split + 1);
    if (name.empty() || name == "." || name == "..")
        return {nullptr, nullptr};
    const auto folder = m_folders.find(path.substr(0, split));
    if (folder == m_folders.end())
        return {nullptr, nullptr};
    const Folder& known = folder->second;
    const auto at = std::lower_bound(known.entries.begin(), known.entries.end(), name,
                                     [&known](const Entry& e, std::string_view n) { return known.nameOf(e) < n; });
    const Entry* entry = at != known.entries.end() && known.nameOf(*at) == name ? &*at : nullptr;
    return {&folder->second, entry};
}

std::pair<WalkIndex::Folder*, WalkIndex::Entry*> WalkIndex::locate(std::string_view path)
{
    const auto [folder, entry] = std::as_const(*this).locate(path);
    return {const_cast<Folder*>(folder), const_cast<Entry*>(entry)};
}

FileSelection::FileSelection(const IFileSystem& fs, bool includeSubfolders)
    : m_fs(fs), m_includeSubfolders(includeSubfolders)
{
}

void FileSelection::ListFolders(const std::string& root, const std::vector<std::string>& inclusion,
                                std::vector<std::string>& out) const
{
    PathList folders;
    Sink sink;
    sink.folderInclusion = &inclusion;
    sink.folders = &folders;
    walkFrom(root, sink);
    for (std::string_view folder : folders)
        out.emplace_back(folder);
}

void FileSelection::ListFiles(const std::string& root, const std::vector<std::string>& inclusion,
                              std::vector<std::string>& out) const
{
    PathList files;
    Sink sink;
    sink.extensionInclusion = &inclusion;
    sink.files = &files;
    walkFrom(root, sink);
    for (std::string_view file : files)
        out.emplace_back(file);
}

void FileSelection::leaveOut(const std::string& root, const std::string& folder)
{
    m_leftOut.emplace_back(withBackslash(root), folder);
}

void FileSelection::walkFrom(const std::string& root, Sink sink) const
{
    std::vector<std::string> leftOut;
    const std::string base = withBackslash(root);
    for (const auto& [walkRoot, folder] : m_leftOut) {
        if (walkRoot != base)
            continue;
        if (withBackslash(folder) == base)
            return;  // the whole root is left out: nothing is searched
        leftOut.push_back(folder);
    }
    // Folders below the root are searched ahead where the file system allows it.
    std::optional<SearchAhead> ahead;
    if (sink.index && m_includeSubfolders && m_fs.concurrentSearches()) {
        try {
            ahead.emplace(m_fs);
            sink.ahead = &*ahead;
        } catch (const std::system_error&) {
            // No thread to be had: every folder is searched in its turn.
        }
    }
    walk(root, sink, nullptr, leftOut, true);
}

void FileSelection::walk(const std::string& root, const Sink& sink, FolderSearch* searched,
                         const std::vector<std::string>& leftOut, bool top) const
{
    const std::string base = withBackslash(root);
    std::vector<SearchRec> entries;
    FolderInfo folder;
    bool found = true;
    if (searched) {
        sink.ahead->take(*searched);
        found = searched->found;
        entries = std::move(searched->entries);
        folder = searched->folder;
    } else {
        found = sink.index ? m_fs.searchFolder(base + "*.*", entries, folder) : m_fs.findFiles(base + "*.*", entries);
    }
    if (!found) {
        if (!top && sink.unreadable && m_fs.directoryExists(root))  // not gone since its parent's search
            sink.unreadable->push_back(root);
        return;
    }
    // Every folder that the walk will enter is handed to the helper first, in walk order.
    // A left-out folder is passed over as if the search had not returned it; only entries
    // with the directory bit can be one.
    const auto isLeftOut = [&leftOut, &base](const SearchRec& entry) {
        return (entry.attr & faDirectory) != 0 &&
               std::any_of(leftOut.begin(), leftOut.end(), [&](const std::string& folder) {
                   return folder.size() == base.size() + entry.name.size() &&
                          folder.compare(0, base.size(), base) == 0 &&
                          folder.compare(base.size(), std::string::npos, entry.name) == 0;
               });
    };
    std::vector<std::shared_ptr<FolderSearch>> subfolders;
    if (sink.ahead) {
        for (const SearchRec& entry : entries) {
            if (entry.name != "." && entry.name != ".." && isFolder(entry) && !isLeftOut(entry))
                subfolders.push_back(sink.ahead->post(base + entry.name + "\\*.*"));
        }
    }
    std::size_t nextSubfolder = 0;
    for (const SearchRec& entry : entries) {
        if (entry.name == "." || entry.name == ".." || isLeftOut(entry))
            continue;
        std::string path = base + entry.name;
        const bool countsAsFolder = isFolder(entry);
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
        if (m_includeSubfolders && countsAsFolder)
            walk(path, sink, sink.ahead ? subfolders[nextSubfolder++].get() : nullptr, leftOut, false);
    }
    if (sink.index)
        sink.index->folderSearched(base.substr(0, base.size() - 1), folder, std::move(entries));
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
        if (!hasExcludedPrefix(entry, exclusion))
            out.push_back(entry);
    }
}

void FileSelection::indexTree(const std::string& root, WalkIndex& index) const
{
    Sink sink;
    sink.index = &index;
    walkFrom(root, sink);
}

SideSelection FileSelection::selectSide(const std::string& root, const SelectionFilters& filters,
                                        WalkIndex* index) const
{
    // One walk feeds both lists: each list keeps its own walk order, so the result is that of
    // two separate walks, for half the directory searches. The exclusion steps keep the order.
    PathList folders;
    PathList files;
    std::vector<std::string> unreadable;
    Sink sink;
    sink.unreadable = &unreadable;
    sink.folderInclusion = &filters.folderInclusion;
    sink.extensionInclusion = &filters.extensionInclusion;
    sink.folders = &folders;
    sink.files = &files;
    sink.index = index;
    walkFrom(root, sink);

    // An empty exclusion list passes every entry in order, so the list is handed on as it is.
    SideSelection side;
    if (filters.folderExclusion.empty()) {
        side.folders = std::move(folders);
    } else {
        for (std::string_view folder : folders) {
            if (!hasExcludedPrefix(folder, filters.folderExclusion))
                side.folders.push_back(folder);
        }
    }
    if (filters.folderExclusion.empty() && filters.extensionExclusion.empty()) {
        side.files = std::move(files);
    } else {
        const std::vector<std::string>& extensions = filters.extensionExclusion;
        for (std::string_view file : files) {
            if (std::find(extensions.begin(), extensions.end(), extensionView(file)) == extensions.end() &&
                !hasExcludedPrefix(file, filters.folderExclusion))
                side.files.push_back(file);
        }
    }
    // A folder that the exclusion leaves out, with all it holds, is not missed.
    for (std::string& folder : unreadable) {
        if (!hasExcludedPrefix(folder + "\\", filters.folderExclusion))
            side.unreadable.push_back(std::move(folder));
    }
    return side;
}

}  // namespace vantle
