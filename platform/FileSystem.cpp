/*
 * Gives IFileSystem its fallback ways to change part of a file, each reading the file whole and
 * writing it back through writeFile, plus the Windows-path helpers: the key form of a path, its
 * parent and last name, mask matching, and the test of one path lying within another. replaceTail
 * hands back a GatheredTail, which keeps the new tail in memory until commit() rewrites the file.
 */
#include "platform/FileSystem.h"

namespace vantle {

namespace {

// Strips every trailing backslash, so "E:\Backup\\" and "E:\Backup" compare equal; "D:\" becomes
// "D:".
std::string withoutTrailingBackslashes(std::string path)
{
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

}  // namespace

bool IFileSystem::replaceBytes(const std::string& path, std::uint64_t offset, std::uint64_t length,
                               const std::string& bytes)
{
    std::string text;
    // The length test is a subtraction so that offset + length cannot overflow: with size 10,
    // offset 8 and length 3 it fails because 3 > 2.
    if (!readFile(path, text) || offset > text.size() || length > text.size() - offset)
        return false;
    text.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(length), bytes);
    return writeFile(path, text);
}

namespace {

/// replaceTail where the file system has no better way: the bytes are gathered and the file is
/// rewritten whole on commit().
class GatheredTail final : public IWriteStream {
public:
    GatheredTail(IFileSystem& fs, std::string path, std::uint64_t offset)
        : m_fs(fs), m_path(std::move(path)), m_offset(offset)
    {
    }

    bool write(const char* data, std::size_t size) override
    {
        if (m_done)
            return false;
        m_bytes.append(data, size);
        return true;
    }

    bool writeAt(std::uint64_t offset, const char* data, std::size_t size) override
    {
        // Only bytes already gathered may be rewritten; offsets count from the start of the tail,
        // not of the file.
        if (m_done || offset + size > m_bytes.size())
            return false;
        m_bytes.replace(static_cast<std::size_t>(offset), size, data, size);
        return true;
    }

    std::uint64_t position() const override { return m_bytes.size(); }

    bool commit() override
    {
        if (m_done)
            return false;
        // Marked done before the read, so a failed commit cannot be retried and later writes fail
        // too.
        m_done = true;
        std::string text;
        if (!m_fs.readFile(m_path, text) || m_offset > text.size())
            return false;
        // Keeps the first m_offset bytes of the file as it is at commit time and appends the
        // gathered tail.
        text.resize(static_cast<std::size_t>(m_offset));
        text += m_bytes;
        return m_fs.writeFile(m_path, text);
    }

private:
    IFileSystem& m_fs;
    std::string m_path;
    std::uint64_t m_offset;
    std::string m_bytes;
    bool m_done = false;
};

}  // namespace

std::unique_ptr<IWriteStream> IFileSystem::replaceTail(const std::string& path, std::uint64_t offset)
{
    FileStat stat;
    // fileExists rules out folders; an offset equal to the size is allowed and only appends.
    if (!fileExists(path) || !this->stat(path, stat) || offset > stat.size)
        return nullptr;
    return std::make_unique<GatheredTail>(*this, path, offset);
}

namespace {

bool isDriveRoot(const std::string& path) { return path.size() == 3 && path[1] == ':' && path[2] == '\\'; }

}  // namespace

std::string windowsPathKey(std::string path)
{
    if (path.size() == 2 && path[1] == ':')
        path += '\\';
    // For example, "D:" becomes "D:\" and "E:\Backup\\" becomes "E:\Backup", while "D:\" stays
    // because a drive root keeps its backslash.
    while (path.size() > 1 && path.back() == '\\' && !isDriveRoot(path))
        path.pop_back();
    return path;
}

std::string windowsParentFolder(const std::string& path)
{
    if (isDriveRoot(path))
        return {};
    const std::size_t split = path.rfind('\\');
    if (split == std::string::npos)
        return {};
    // Cutting after the backslash, before the key is made, lets "E:\Backup" give "E:\" rather than
    // "E:".
    return windowsPathKey(path.substr(0, split + 1));
}

std::string windowsLastName(const std::string& path)
{
    const std::size_t split = path.rfind('\\');
    return split == std::string::npos ? path : path.substr(split + 1);
}

bool windowsMaskMatches(std::string_view mask, std::string_view name)
{
    if (mask == "*.*" || mask == "*")
        return true;
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    // Greedy matching with one backtrack point: on a mismatch after a star, the star swallows one
    // more name character. For "a*c" and "abc", the star is recorded at name position 1, 'c' fails
    // against 'b', the star takes 'b', then 'c' matches.
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::optional<std::string> windowsPathWithin(const std::string& outer, const std::string& inner)
{
    const std::string from = withoutTrailingBackslashes(outer);
    const std::string path = withoutTrailingBackslashes(inner);
    if (from.empty() || path.empty())
        return std::nullopt;
    if (path == from)
        return std::string();
    // The backslash test keeps "E:\Backups" from counting as inside "E:\Backup";
    // "E:\Backup\Docs\x" within "E:\Backup\" gives "Docs\x".
    if (path.size() > from.size() + 1 && path.compare(0, from.size(), from) == 0 && path[from.size()] == '\\')
        return path.substr(from.size() + 1);
    return std::nullopt;
}

}  // namespace vantle
