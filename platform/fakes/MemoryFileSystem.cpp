/*
 * Keeps files and folders in maps under one mutex. m_files maps each path to shared, unchanging
 * bytes, attributes and a write time, and m_folders holds every folder below a drive root, while
 * drive roots come from m_drives. Stores go through storeLocked, which checks the parent folder
 * and takes a new time from a counter, so a later store always gets a later time. Readers take the
 * shared bytes under the lock and copy them outside it, and write streams gather their bytes
 * privately until commit.
 */
#include "platform/fakes/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

namespace vantle {

namespace {

bool isDriveRoot(const std::string& path) { return path.size() == 3 && path[1] == ':' && path[2] == '\\'; }

}  // namespace

class MemoryFileSystem::ReadStream final : public IReadStream {
public:
    ReadStream(const MemoryFileSystem& owner, std::shared_ptr<const std::string> data)
        : m_owner(owner), m_data(std::move(data))
    {
    }
    std::int64_t read(char* data, std::size_t size) override
    {
        // m_pos never passes the size, so this cannot underflow: with 10 bytes, position 8 and
        // size 5, n is 2, then 0 at the end.
        const std::size_t n = std::min(size, m_data->size() - m_pos);
        if (n > 0) std::memcpy(data, m_data->data() + m_pos, n);
        m_pos += n;
        // The bytes are a snapshot that no store changes, so reading them needs no lock; only the
        // shared counter does, and countRead takes that lock itself.
        m_owner.countRead(n);
        return static_cast<std::int64_t>(n);
    }

private:
    const MemoryFileSystem& m_owner;
    std::shared_ptr<const std::string> m_data;
    std::size_t m_pos = 0;
};

class MemoryFileSystem::WriteStream final : public IWriteStream {
public:
    WriteStream(MemoryFileSystem& owner, std::string path) : m_owner(owner), m_path(std::move(path)) {}
    bool write(const char* data, std::size_t size) override
    {
        m_data.append(data, size);
        return true;
    }
    bool writeAt(std::uint64_t offset, const char* data, std::size_t size) override
    {
        // Only bytes already written can be overwritten: with 6 bytes, offset 4 and size 3 fail
        // because 3 > 6 - 4. Comparing against the remainder avoids overflowing offset + size.
        if (offset > m_data.size() || size > m_data.size() - offset) return false;
        std::memcpy(m_data.data() + offset, data, size);
        return true;
    }
    std::uint64_t position() const override { return m_data.size(); }
    bool commit() override
    {
        const std::lock_guard lock(m_owner.m_mutex);
        // The folder and the read-only flag are checked again here, so a commit can fail even
        // after every write succeeded.
        return m_owner.storeLocked(m_path, std::move(m_data));
    }

private:
    MemoryFileSystem& m_owner;
    std::string m_path;
    std::string m_data;
};

MemoryFileSystem::MemoryFileSystem(std::map<char, DriveType> drives) : m_drives(std::move(drives)) {}

void MemoryFileSystem::putFile(const std::string& path, std::string data, std::uint32_t attr)
{
    // Folders are made first and outside the lock, because putFolder takes the same non-recursive
    // mutex.
    putFolder(windowsParentFolder(path));
    const std::lock_guard lock(m_mutex);
    // The file is stored as given even over a read-only file, unlike storeLocked, and takes the
    // next tick of m_clock as its write time.
    m_files[path] = {std::make_shared<const std::string>(std::move(data)), attr, ++m_clock};
}

void MemoryFileSystem::putFolder(const std::string& path)
{
    const std::lock_guard lock(m_mutex);
    // Walks up from the folder until the drive root: "C:\a\b" inserts "C:\a\b" and "C:\a", never
    // "C:\".
    for (std::string folder = windowsPathKey(path); !folder.empty() && !isDriveRoot(folder);
         folder = windowsParentFolder(folder))
        m_folders.insert(folder);
}

std::string MemoryFileSystem::contents(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_files.find(path);
    // A missing file reads as empty, the same as an empty file.
    return it == m_files.end() ? std::string() : *it->second.data;
}

std::uint64_t MemoryFileSystem::bytesRead() const
{
    const std::lock_guard lock(m_mutex);
    return m_bytesRead;
}

void MemoryFileSystem::countRead(std::uint64_t bytes) const
{
    const std::lock_guard lock(m_mutex);
    m_bytesRead += bytes;
}

bool MemoryFileSystem::folderExistsLocked(const std::string& path) const
{
    const std::string folder = windowsPathKey(path);
    if (isDriveRoot(folder)) return m_drives.contains(folder[0]);
    return m_folders.contains(folder);
}

bool MemoryFileSystem::storeLocked(const std::string& path, std::string data)
{
    const std::string folder = windowsParentFolder(path);
    // The store is refused when the parent folder is missing or the path names a folder.
    if (folder.empty() || !folderExistsLocked(folder) || m_folders.contains(path)) return false;
    const auto it = m_files.find(path);
    if (it != m_files.end() && (it->second.attr & faReadOnly) != 0) return false;
    // Earlier attributes are dropped: the stored file has faArchive only and a fresh write time.
    m_files[path] = {std::make_shared<const std::string>(std::move(data)), faArchive, ++m_clock};
    return true;
}

bool MemoryFileSystem::findFiles(const std::string& pattern, std::vector<SearchRec>& out) const
{
    out.clear();
    const std::string folder = windowsParentFolder(pattern);
    const std::string mask = windowsLastName(pattern);
    const std::lock_guard lock(m_mutex);
    if (folder.empty() || !folderExistsLocked(folder)) return false;
    // Subfolders are listed before files, each group in the sorted order of the full path.
    for (const std::string& sub : m_folders) {
        if (windowsParentFolder(sub) == folder && windowsMaskMatches(mask, windowsLastName(sub)))
            out.push_back({windowsLastName(sub), faDirectory, 0, 0, 0});
    }
    for (const auto& [path, file] : m_files) {
        if (windowsParentFolder(path) == folder && windowsMaskMatches(mask, windowsLastName(path)))
            out.push_back({windowsLastName(path), file.attr, file.data->size(), file.writeTime, 0});
    }
    // An existing folder with no match gives true and an empty list; only a missing folder gives
    // false.
    return true;
}

bool MemoryFileSystem::fileExists(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    return m_files.contains(path);
}

bool MemoryFileSystem::directoryExists(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    return folderExistsLocked(path);
}

bool MemoryFileSystem::stat(const std::string& path, FileStat& out) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_files.find(path);
    if (it != m_files.end()) {
        out = {it->second.attr, it->second.data->size(), it->second.writeTime, it->second.writeTime, 0};
        return true;
    }
    if (folderExistsLocked(path)) {
        out = {faDirectory, 0, 0, 0, 0};
        return true;
    }
    return false;
}

bool MemoryFileSystem::createDirectory(const std::string& path)
{
    const std::lock_guard lock(m_mutex);
    const std::string folder = windowsPathKey(path);
    const std::string parent = windowsParentFolder(folder);
    // One level only: this fails if the parent is missing or the name is already a folder or a
    // file.
    if (parent.empty() || !folderExistsLocked(parent) || folderExistsLocked(folder) ||
        m_files.contains(folder))
        return false;
    m_folders.insert(folder);
    return true;
}

bool MemoryFileSystem::deleteFile(const std::string& path)
{
    const std::lock_guard lock(m_mutex);
    return m_files.erase(path) > 0;
}

bool MemoryFileSystem::copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    const std::lock_guard lock(m_mutex);
    const auto source = m_files.find(from);
    if (source == m_files.end() || (failIfExists && m_files.contains(to))) return false;
    // The entry is copied before the store, so its data stays alive and its attributes stay known
    // even when from and to are the same path.
    const File copied = source->second;
    if (!storeLocked(to, *copied.data)) return false;
    // storeLocked set faArchive and a new time; the source's attributes and time are put back, so
    // a read-only source gives a read-only copy.
    m_files[to].attr = copied.attr;
    m_files[to].writeTime = copied.writeTime;
    return true;
}

bool MemoryFileSystem::readFile(const std::string& path, std::string& out) const
{
    std::shared_ptr<const std::string> data;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_files.find(path);
        if (it == m_files.end()) return false;
        data = it->second.data;
        // Counted when the bytes are handed out; they are copied only after the lock is released.
        m_bytesRead += data->size();
    }
    out = *data;
    return true;
}

bool MemoryFileSystem::writeFile(const std::string& path, const std::string& data, bool ownerOnly)
{
    static_cast<void>(ownerOnly);
    const std::lock_guard lock(m_mutex);
    return storeLocked(path, data);
}

std::unique_ptr<IReadStream> MemoryFileSystem::openRead(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_files.find(path);
    if (it == m_files.end()) return nullptr;
    return std::make_unique<ReadStream>(*this, it->second.data);
}

std::unique_ptr<IWriteStream> MemoryFileSystem::createWhole(const std::string& path)
{
    const std::lock_guard lock(m_mutex);
    const std::string folder = windowsParentFolder(path);
    // A read-only destination is not refused here; its commit fails instead.
    if (folder.empty() || !folderExistsLocked(folder) || m_folders.contains(path)) return nullptr;
    return std::make_unique<WriteStream>(*this, path);
}

std::uint32_t MemoryFileSystem::logicalDrives() const
{
    const std::lock_guard lock(m_mutex);
    std::uint32_t mask = 0;
    for (const auto& drive : m_drives) {
        // One bit per letter, starting from A: C alone gives 1 << 2 = 4, and lowercase keys add no
        // bit.
        if (drive.first >= 'A' && drive.first <= 'Z') mask |= 1u << (drive.first - 'A');
    }
    return mask;
}

DriveType MemoryFileSystem::driveType(const std::string& root) const
{
    const std::lock_guard lock(m_mutex);
    // Looks up the first character as given, so a root of "c:\" finds nothing unless 'c' is a key.
    const auto it = root.empty() ? m_drives.end() : m_drives.find(root[0]);
    return it == m_drives.end() ? DriveType::NoRootDir : it->second;
}

}  // namespace vantle
