// The run lock of a task: an flock on a per-user file whose name carries a digest of the task
// file's path, so every process that runs the task (the window, vantle-cli) meets the same file.
// flock belongs to the open file, not to the process: two objects of one process exclude each
// other as two processes do. The kernel drops the lock when its descriptor closes, also when the
// process dies. The file is never removed: removing it while another process is about to lock it
// would let two runs hold "the" lock at once.

#include "platform/HostPlatform.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantle {

namespace {

std::string defaultLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return runtime;
    return "/tmp";
}

std::string pathDigest(const std::string& taskFile)
{
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(taskFile), QCryptographicHash::Sha256);
    return digest.toHex().left(32).toStdString();
}

}  // namespace

TaskRunLock::TaskRunLock(const std::string& taskFile, std::string lockFolder)
{
    if (lockFolder.empty()) lockFolder = defaultLockFolder();
    if (lockFolder.back() != '/') lockFolder += '/';
    m_path = lockFolder + "Vantle-run-" + std::to_string(::getuid()) + "-" + pathDigest(taskFile) + ".lock";
}

TaskRunLock::~TaskRunLock() { release(); }

bool TaskRunLock::acquire() { return lock(true); }

bool TaskRunLock::tryAcquire() { return lock(false); }

bool TaskRunLock::lock(bool wait)
{
    if (m_fd >= 0) return true;
    // O_NOFOLLOW: in a shared folder such as /tmp, nobody can point our lock at another file.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    int result;
    do {
        result = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void TaskRunLock::release()
{
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace vantle
