/*
 * Wraps a real file system for a dry run: queries go to the real one, while writes are judged and
 * noted rather than done. Folders it made and files it copied are kept in m_folders and m_files
 * under windowsPathKey keys, and madeAt consults them before the real file system, so each query
 * answers as though earlier steps had happened. Searches of folders listed in m_filled merge those
 * made entries into the real results. createDirectory and copy each append a PreviewAction whose
 * failure holds the reason the step is expected to fail; whole-file writes only check writeFailure
 * and return a stream that counts bytes. m_mutex guards the collections and the action list.
 */
#include "engine/PreviewFileSystem.h"

#include <algorithm>
#include <utility>

namespace vantle {

namespace {

/// The stream of a whole-file write that the dry run drops.
class DroppedWrite final : public IWriteStream {
public:
    bool write(const char*, std::size_t size) override
    {
        // Bytes are counted as if written and then dropped.
        m_size += size;
        return true;
    }
    bool writeAt(std::uint64_t offset, const char*, std::size_t size) override
    {
        // A write at an offset works only within the bytes already counted. Example: after 100
        // bytes, writeAt(90, _, 10) is true, writeAt(95, _, 10) false; the subtraction cannot
        // underflow once offset <= m_size holds.
        return offset <= m_size && size <= m_size - offset;
    }
    std::uint64_t position() const override { return m_size; }
    bool commit() override { return true; }

private:
    std::uint64_t m_size = 0;
};

}  // namespace

PreviewFileSystem::PreviewFileSystem(const IFileSystem& real) : m_real(real) {}

PreviewFileSystem::~PreviewFileSystem() = default;

std::vector<PreviewAction> PreviewFileSystem::actions() const
{
    const std::lock_guard lock(m_mutex);
    // A copy is returned, so the caller reads it without the lock.
    return m_actions;
}

std::optional<PreviewAction> PreviewFileSystem::lastAction() const
{
    const std::lock_guard lock(m_mutex);
    if (m_actions.empty()) return std::nullopt;
    return m_actions.back();
}

void PreviewFileSystem::record(PreviewAction action)
{
    const std::lock_guard lock(m_mutex);
    m_actions.push_back(std::move(action));
}

PreviewFileSystem::Made PreviewFileSystem::madeAt(const std::string& key) const
{
    const std::lock_guard lock(m_mutex);
    // A copied file is checked before a made folder at the same key.
    if (m_files.count(key)) return Made::File;
    if (m_folders.count(key)) return Made::Folder;
    return Made::Nothing;
}

void PreviewFileSystem::addMadeEntries(const std::string& folder, const std::string& mask,
                                       std::uint64_t volumeId, std::vector<SearchRec>& out) const
{
    const std::lock_guard lock(m_mutex);
    // Only folders where the dry run made something get extra entries.
    if (!m_filled.count(folder)) return;
    const auto add = [&](const std::string& key, std::uint32_t attr, std::uint64_t size, FileTime time) {
        const std::string name = windowsLastName(key);
        // An entry counts only when its parent is exactly this folder and its last name matches
        // the mask, so deeper entries appear only in their own folder's search.
        if (windowsParentFolder(key) != folder || !windowsMaskMatches(mask, name)) return;
        // A copy over an older file takes its place in the search.
        std::erase_if(out, [&](const SearchRec& rec) { return rec.name == name; });
        out.push_back(SearchRec{name, attr, size, time, volumeId});
    };
    // Every made entry is checked on each search. Made folders show size 0 and time 0; copied
    // files show the stat taken from their source.
    for (const std::string& made : m_folders) add(made, faDirectory, 0, 0);
    for (const auto& [key, file] : m_files) add(key, file.stat.attr, file.stat.size, file.stat.writeTime);
}

bool PreviewFileSystem::findFiles(const std::string& pattern, std::vector<SearchRec>& out) const
{
    // The folder details are not wanted here.
    FolderInfo ignored;
    return searchFolder(pattern, out, ignored);
}

bool PreviewFileSystem::searchFolder(const std::string& pattern, std::vector<SearchRec>& out,
                                     FolderInfo& folder) const
{
    out.clear();
    folder = FolderInfo();
    const std::size_t split = pattern.rfind('\\');
    // A pattern without a backslash has no folder part to match made entries against, so the real
    // file system answers alone.
    if (split == std::string::npos) return m_real.searchFolder(pattern, out, folder);
    // The folder part keeps its trailing backslash before becoming a key; what follows is the
    // mask.
    const std::string key = windowsPathKey(pattern.substr(0, split + 1));
    const std::string mask = pattern.substr(split + 1);
    switch (madeAt(key)) {
        case Made::Folder:
            // A folder the dry run made holds only what the dry run put there; nothing more is
            // known of it.
            addMadeEntries(key, mask, 0, out);
            return true;
        // A file the dry run copied cannot be searched as a folder.
        case Made::File:
            return false;
        case Made::Nothing:
            break;
    }
    // When the real search fails, no made entries are added either.
    if (!m_real.searchFolder(pattern, out, folder)) return false;
    // Made entries take the real folder's volume id.
    addMadeEntries(key, mask, folder.volumeId, out);
    return true;
}

bool PreviewFileSystem::fileExists(const std::string& path) const
{
    // The dry run's state hides the real one: a made folder makes a real file at that path read as
    // absent. directoryExists below mirrors this.
    switch (madeAt(windowsPathKey(path))) {
        case Made::File:
            return true;
        case Made::Folder:
            return false;
        case Made::Nothing:
            break;
    }
    return m_real.fileExists(path);
}

bool PreviewFileSystem::directoryExists(const std::string& path) const
{
    switch (madeAt(windowsPathKey(path))) {
        case Made::File:
            return false;
        case Made::Folder:
            return true;
        case Made::Nothing:
            break;
    }
    return m_real.directoryExists(path);
}

bool PreviewFileSystem::stat(const std::string& path, FileStat& out) const
{
    const std::string key = windowsPathKey(path);
    {
        const std::lock_guard lock(m_mutex);
        // The stat recorded at copy time is returned; the source is not read again.
        if (const auto file = m_files.find(key); file != m_files.end()) {
            out = file->second.stat;
            return true;
        }
    }
    // A made folder reads as a directory with default fields otherwise.
    if (madeAt(key) == Made::Folder) {
        out = FileStat();
        out.attr = faDirectory;
        return true;
    }
    return m_real.stat(path, out);
}

bool PreviewFileSystem::createDirectory(const std::string& path)
{
    const std::string key = windowsPathKey(path);
    const std::string parent = windowsParentFolder(key);
    PreviewAction action = PreviewAction::of(PreviewAction::Kind::Folder, {}, path);
    // A made entry or a real file or folder at the path counts as taken; the parent must exist,
    // really or as made, and the first failing test sets the reason.
    if (madeAt(key) != Made::Nothing || m_real.fileExists(path) || m_real.directoryExists(path))
        action.failure = "something of that name is there already";
    else if (parent.empty() || !directoryExists(parent))
        action.failure = "the folder that would hold it does not exist";
    // The action is recorded even when expected to fail; only success changes state, and the
    // parent joins m_filled so its searches list the new folder.
    const bool ok = action.failure.empty();
    const std::lock_guard lock(m_mutex);
    m_actions.push_back(std::move(action));
    if (ok) {
        m_folders.insert(key);
        m_filled.insert(parent);
    }
    return ok;
}

// Nothing is applied; success is reported.
bool PreviewFileSystem::copyFolderPermissions(const std::string&, const std::string&) { return true; }

bool PreviewFileSystem::deleteFile(const std::string&)
{
    return false;  // a dry run removes nothing
}

bool PreviewFileSystem::copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    return copy(from, to, failIfExists);
}

bool PreviewFileSystem::copyNewerFile(const std::string& from, const std::string& to)
{
    // Overwriting is allowed; no times are compared here, though the difference goes into
    // newerByNs.
    return copy(from, to, false);
}

bool PreviewFileSystem::copy(const std::string& from, const std::string& to, bool failIfExists)
{
    const std::string key = windowsPathKey(to);
    const std::string parent = windowsParentFolder(key);
    PreviewAction action = PreviewAction::of(PreviewAction::Kind::Copy, from, to);
    FileStat source;
    // Readable needs both a stat and an open; for a made file the open goes to its source, and the
    // stream is released at once.
    const bool readable = stat(from, source) && openRead(from) != nullptr;
    action.bytes = readable ? source.size : 0;
    FileStat there;
    const bool folderThere = directoryExists(to);
    // A folder at the destination rules out a file there. Example: source time 300 and file time
    // 100 give newerByNs 200, negative when the destination is newer.
    const bool fileThere = !folderThere && fileExists(to) && stat(to, there);
    if (fileThere) {
        action.replaces = true;
        action.newerByNs = source.writeTime - there.writeTime;
    }
    // Checks run in this order and the first that applies is the reason, so an unreadable source
    // is reported even when the parent is also missing.
    if (!readable)
        action.failure = "the file cannot be read";
    else if (parent.empty() || !directoryExists(parent))
        action.failure = "the folder that would hold it does not exist";
    else if (folderThere)
        action.failure = "a folder of that name is in the way";
    else if (fileThere && failIfExists)
        action.failure = "a file of that name is there already";
    else if (fileThere && (there.attr & faReadOnly) != 0)
        action.failure = "the file there is read-only";
    const bool ok = action.failure.empty();

    std::string readFrom = from;
    const std::lock_guard lock(m_mutex);
    // A copy of a copy reads the first source: copying A to B, then B to C, leaves C reading A.
    if (const auto made = m_files.find(windowsPathKey(from)); made != m_files.end())
        readFrom = made->second.source;
    m_actions.push_back(std::move(action));
    if (ok) {
        CopiedFile copied{readFrom, source};
        // A copy is a plain file with the source's data, times and permission bits, stored in
        // the steps of the volume it lands on.
        copied.stat.attr &= ~static_cast<std::uint32_t>(faReparsePoint);
        // The time step is the coarser of the source's and the replaced file's; with no file
        // there, the source's.
        copied.stat.timeStepNs = std::max(source.timeStepNs, fileThere ? there.timeStepNs : 0);
        // Replaces any earlier copy at the same key.
        m_files[key] = std::move(copied);
        m_filled.insert(parent);
    }
    return ok;
}

bool PreviewFileSystem::readFile(const std::string& path, std::string& out) const
{
    // Through a stream, never the real readFile: that may complete a replacement that a crash
    // cut short, which is a write.
    out.clear();
    const auto in = openRead(path);
    if (!in) return false;
    char buffer[65536];
    for (;;) {
        // A negative count is a read error and fails the whole read; 0 is the end.
        const std::int64_t done = in->read(buffer, sizeof buffer);
        if (done < 0) return false;
        if (done == 0) return true;
        out.append(buffer, static_cast<std::size_t>(done));
    }
}

std::string PreviewFileSystem::writeFailure(const std::string& path) const
{
    const std::string parent = windowsParentFolder(windowsPathKey(path));
    // The same tests as copy, apart from the source and failIfExists, in the same order.
    if (parent.empty() || !directoryExists(parent)) return "the folder that would hold it does not exist";
    if (directoryExists(path)) return "a folder of that name is in the way";
    FileStat there;
    if (stat(path, there) && (there.attr & faReadOnly) != 0) return "the file there is read-only";
    return {};
}

bool PreviewFileSystem::writeFile(const std::string& path, const std::string&, bool)
{
    // The data are not kept; only whether the write would work.
    return writeFailure(path).empty();
}

std::unique_ptr<IReadStream> PreviewFileSystem::openRead(const std::string& path) const
{
    const std::string key = windowsPathKey(path);
    std::string source;
    {
        const std::lock_guard lock(m_mutex);
        // A copied file reads its source; a made folder cannot be opened; anything else opens the
        // path itself, outside the lock.
        if (const auto file = m_files.find(key); file != m_files.end())
            source = file->second.source;
        else if (m_folders.count(key))
            return nullptr;
    }
    return m_real.openRead(source.empty() ? path : source);
}

std::unique_ptr<IWriteStream> PreviewFileSystem::createWhole(const std::string& path)
{
    // Null when a failure is foreseen; otherwise a counting stream that keeps nothing.
    if (!writeFailure(path).empty()) return nullptr;
    return std::make_unique<DroppedWrite>();
}

bool PreviewFileSystem::replaceBytes(const std::string& path, std::uint64_t offset, std::uint64_t length,
                                     const std::string&)
{
    FileStat there;
    // The replaced range must lie within the file's current size. Example: at size 100, offset 90
    // with length 10 works, length 11 fails.
    return writeFailure(path).empty() && stat(path, there) && offset <= there.size &&
           length <= there.size - offset;
}

std::unique_ptr<IWriteStream> PreviewFileSystem::replaceTail(const std::string& path, std::uint64_t offset)
{
    FileStat there;
    // The tail may start at the file's end but not beyond it.
    if (!writeFailure(path).empty() || !stat(path, there) || offset > there.size)
        return nullptr;
    return std::make_unique<DroppedWrite>();
}

bool PreviewFileSystem::finishReplacement(const std::string&)
{
    return true;  // read as it stands
}

std::optional<std::string> PreviewFileSystem::pathWithin(const std::string& outer,
                                                         const std::string& inner) const
{
    // Answered by the real file system alone, without the dry run's state.
    return m_real.pathWithin(outer, inner);
}

}  // namespace vantle
