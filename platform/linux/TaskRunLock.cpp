// The run lock of a task: an flock on a per-user file whose name carries a digest of the task
// file's path, so every process that runs the task (the window, vantle-cli) meets the same file.
// flock belongs to the open file, not to the process: two objects of one process exclude each
// other as two processes do (see LockFile.h).

#include "platform/HostPlatform.h"
#include "platform/linux/LockFile.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <utility>

#include <unistd.h>

namespace vantle {

namespace {

std::string pathDigest(const std::string& taskFile)
{
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(taskFile), QCryptographicHash::Sha256);
    return digest.toHex().left(32).toStdString();
}

}  // namespace

TaskRunLock::TaskRunLock(const std::string& taskFile, std::string lockFolder)
{
    m_path = lockfile::folderOf(std::move(lockFolder)) + "Vantle-run-" + std::to_string(::getuid()) + "-" +
             pathDigest(taskFile) + ".lock";
}

TaskRunLock::~TaskRunLock() { release(); }

bool TaskRunLock::acquire() { return lock(true); }

bool TaskRunLock::tryAcquire() { return lock(false); }

bool TaskRunLock::lock(bool wait)
{
    if (m_fd >= 0) return true;
    m_fd = lockfile::lock(m_path, wait);
    return m_fd >= 0;
}

void TaskRunLock::release()
{
    if (m_fd < 0) return;
    lockfile::unlock(m_fd);
    m_fd = -1;
}

}  // namespace vantle
