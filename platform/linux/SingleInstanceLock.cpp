// The single-instance lock: an flock on a per-user file, so a crashed copy never blocks the next
// start (see LockFile.h).

#include "platform/HostPlatform.h"
#include "platform/linux/LockFile.h"

#include <utility>

#include <unistd.h>

namespace vantle {

SingleInstanceLock::SingleInstanceLock(std::string name, std::string lockFolder)
{
    m_path = lockfile::folderOf(std::move(lockFolder)) + name + "-" + std::to_string(::getuid()) + ".lock";
}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

bool SingleInstanceLock::acquire()
{
    if (m_fd >= 0)
        return true;
    m_fd = lockfile::lock(m_path, false);
    return m_fd >= 0;
}

void SingleInstanceLock::release()
{
    if (m_fd < 0)
        return;
    lockfile::unlock(m_fd);
    m_fd = -1;
}

}  // namespace vantle
