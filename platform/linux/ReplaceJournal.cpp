#include "platform/linux/ReplaceJournal.h"

#include <sys/file.h>

#include <algorithm>
#include <climits>

namespace vantle::host {

namespace {

constexpr char kMagic[8] = {'V', 'A', 'N', 'T', 'L', 'E', 'J', '1'};

/// The journal's head: the magic, then six numbers of 8 bytes, least significant byte first;
/// the new bytes follow it.
struct JournalHead {
    std::uint64_t device = 0;  ///< the file's identity, so a journal never goes into another file
    std::uint64_t inode = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;   ///< bytes replaced
    std::uint64_t oldSize = 0;  ///< the file's size before
    std::uint64_t bytes = 0;    ///< new bytes

    static constexpr std::size_t kSize = sizeof kMagic + 6 * 8;

    bool reachesEnd() const { return offset + length == oldSize; }
    std::uint64_t newSize() const { return oldSize - length + bytes; }

    std::string encode() const
    {
        std::string out(kMagic, sizeof kMagic);
        for (std::uint64_t value : {device, inode, offset, length, oldSize, bytes}) {
            for (int i = 0; i < 8; ++i)
                out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
        return out;
    }

    bool decode(const char* in)
    {
        if (!std::equal(kMagic, kMagic + sizeof kMagic, in))
            return false;
        std::uint64_t* fields[] = {&device, &inode, &offset, &length, &oldSize, &bytes};
        for (std::size_t f = 0; f < 6; ++f) {
            std::uint64_t value = 0;
            for (int i = 7; i >= 0; --i)
                value = (value << 8) | static_cast<unsigned char>(in[sizeof kMagic + f * 8 + static_cast<std::size_t>(i)]);
            *fields[f] = value;
        }
        return offset <= oldSize && length <= oldSize - offset && (reachesEnd() || bytes == length);
    }
};

/// Waits for an exclusive lock on the whole open file (where the volume offers locks).
bool lockWhole(int fd)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        return errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL;
    }
    return true;
}

/// Copies the new bytes of the open journal into the open file, sets its size and waits for the
/// disk.
bool apply(int journal, int file, const JournalHead& head)
{
    std::string buffer(std::min<std::uint64_t>(head.bytes, std::uint64_t{1} << 20), '\0');
    std::uint64_t done = 0;
    while (done < head.bytes) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(head.bytes - done, buffer.size()));
        const ssize_t got = ::pread(journal, buffer.data(), want, static_cast<off_t>(JournalHead::kSize + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !pwriteAll(file, head.offset + done, buffer.data(), static_cast<std::size_t>(got)))
            return false;
        done += static_cast<std::uint64_t>(got);
    }
    if (head.reachesEnd() && ::ftruncate(file, static_cast<off_t>(head.newSize())) != 0)
        return false;
    return flushData(file);
}

/// The bytes written for a replacement, in the journal's temporary file until commit().
class JournalStream final : public TempFileStream {
public:
    JournalStream(FileDescriptor file, TempFile temp, std::string journal, JournalHead head)
        : TempFileStream(std::move(temp), JournalHead::kSize), m_file(std::move(file)),
          m_journal(std::move(journal)), m_head(head)
    {
    }

private:
    bool finish(TempFile& temp) override
    {
        m_head.bytes = position();
        if (!m_head.reachesEnd() && m_head.bytes != m_head.length)
            return false;
        const std::string head = m_head.encode();
        if (!pwriteAll(temp.fd(), 0, head.data(), head.size()))
            return false;
        // Room first, where the volume can set it aside: a full disk fails here, nothing changed.
        const std::uint64_t newSize = m_head.newSize();
        if (newSize > m_head.oldSize &&
            ::fallocate(m_file.get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(m_head.oldSize),
                        static_cast<off_t>(newSize - m_head.oldSize)) != 0 &&
            errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
        if (!temp.renameOver(m_journal, true))
            return false;
        const FileDescriptor journal(::open(ReachablePath(m_journal).c_str(), O_RDONLY | O_CLOEXEC));
        if (!journal.valid() || !apply(journal.get(), m_file.get(), m_head))
            return false;  // the journal stays: the next access completes the change
        ::unlink(ReachablePath(m_journal).c_str());
        return true;
    }

    FileDescriptor m_file;  // locked while the stream lives
    std::string m_journal;
    JournalHead m_head;
};

}  // namespace

std::string journalPath(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return {};
    const std::string name = std::string(kJournalPrefix) + hostPath.substr(slash + 1);
    if (name.size() > NAME_MAX)
        return {};
    return hostPath.substr(0, slash + 1) + name;
}

std::unique_ptr<IWriteStream> beginReplacement(const Destination& target, std::uint64_t offset,
                                               std::uint64_t length, const TempFileMaker& makeTemp)
{
    const std::string journal = journalPath(target.hostPath);
    if (journal.empty())
        return nullptr;
    FileDescriptor file(::open(ReachablePath(target.hostPath).c_str(), O_RDWR | O_CLOEXEC));
    struct stat now {};
    if (!file.valid() || !lockWhole(file.get()) || ::fstat(file.get(), &now) != 0 ||
        now.st_ino != target.info.st_ino || now.st_dev != target.info.st_dev || !S_ISREG(now.st_mode))
        return nullptr;
    JournalHead head;
    head.device = static_cast<std::uint64_t>(now.st_dev);
    head.inode = static_cast<std::uint64_t>(now.st_ino);
    head.oldSize = static_cast<std::uint64_t>(now.st_size);
    head.offset = offset;
    head.length = length;
    if (offset > head.oldSize || length > head.oldSize - offset)
        return nullptr;
    TempFile temp = makeTemp(journal, 0600);
    if (!temp.valid())
        return nullptr;
    return std::make_unique<JournalStream>(std::move(file), std::move(temp), journal, head);
}

bool finishJournal(const std::string& hostPath)
{
    Destination target;
    if (!prepareDestination(hostPath, target) || !target.exists)
        return true;  // nothing there to finish (or no file a journal could be for)
    const std::string journalName = journalPath(target.hostPath);
    if (journalName.empty())
        return true;
    struct stat info {};
    const FileDescriptor journal(openRegularFile(journalName, info));
    if (!journal.valid())
        return true;  // the common case: none
    char raw[JournalHead::kSize];
    JournalHead head;
    const bool whole = ::pread(journal.get(), raw, sizeof raw, 0) == static_cast<ssize_t>(sizeof raw) &&
                       head.decode(raw) &&
                       static_cast<std::uint64_t>(info.st_size) == JournalHead::kSize + head.bytes;
    FileDescriptor file(::open(ReachablePath(target.hostPath).c_str(), O_RDWR | O_CLOEXEC));
    struct stat now {};
    const bool ours = whole && file.valid() && ::fstat(file.get(), &now) == 0 &&
                      static_cast<std::uint64_t>(now.st_dev) == head.device &&
                      static_cast<std::uint64_t>(now.st_ino) == head.inode;
    if (ours && (!lockWhole(file.get()) || !apply(journal.get(), file.get(), head)))
        return false;
    ::unlink(ReachablePath(journalName).c_str());
    return true;
}

}  // namespace vantle::host
