// The single-instance lock: an flock on a per-user file. The kernel drops an flock when the last
// descriptor of its open file closes, which also happens when the process dies, so a crashed copy
// never blocks the next start. The file itself is never removed: removing a lock file while
// another process is about to lock it would let two copies hold "the" lock at once.

#include "platform/HostPlatform.h"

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
    if (runtime && *runtime)
        return runtime;
    return "/tmp";
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(std::string name, std::string lockFolder)
{
    if (lockFolder.empty())
        lockFolder = defaultLockFolder();
    if (lockFolder.back() != '/')
        lockFolder += '/';
    m_path = lockFolder + name + "-" + std::to_string(::getuid()) + ".lock";
}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

bool SingleInstanceLock::acquire()
{
    if (m_fd >= 0)
        return true;
    // O_NOFOLLOW: in a shared folder such as /tmp, nobody can point our lock at another file.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void SingleInstanceLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace vantle
