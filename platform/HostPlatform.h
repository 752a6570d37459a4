#pragma once

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"

#include <memory>
#include <string>

namespace vantle {

/// What a host file system may do to the host.
enum class HostAccess {
    ReadWrite,
    /// Changes nothing on the host: every write, copy, folder and deletion fails; a file that a
    /// crash left half replaced is read as it stands; and no probe file measures a volume, whose
    /// write-time step is then the one its file system's type gives (2 s on a volume mounted
    /// through FUSE, whose driver the type cannot tell). For a dry run and for checking a result.
    ReadOnly,
};

/// The host's file system in the Windows view, mapped through `drives` (which must outlive it).
std::unique_ptr<IFileSystem> makeHostFileSystem(const DriveMap& drives, HostAccess access = HostAccess::ReadWrite);

/// The host's USB storage devices: scans at once, giving the mounted USB volumes their letters
/// in `drives` (which must outlive it), then watches for changes and tells its change handler
/// of each settled one on the thread that made it (which needs a Qt event loop).
std::unique_ptr<IUsbSource> makeHostUsbSource(DriveMap& drives);

/// Host folder of the running executable, with a trailing slash.
std::string hostExecutableFolder();

/// A per-user lock named after the program, dropped by the operating system when the process
/// ends, so a crashed copy never blocks the next start.
class SingleInstanceLock {
public:
    /// `lockFolder` empty: the user's runtime folder ($XDG_RUNTIME_DIR, else /tmp).
    explicit SingleInstanceLock(std::string name, std::string lockFolder = {});
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    /// True when this process now holds the lock; false when another copy holds it or the
    /// lock cannot be made.
    bool acquire();
    void release();

private:
    std::string m_path;
    int m_fd = -1;
};

/// Keeps two runs of one task apart, within a process and between processes (the window and
/// vantle-cli): an exclusive lock on a per-user file named after a digest of the task file's
/// path, dropped by the operating system when it is released or the process ends.
class TaskRunLock {
public:
    /// `lockFolder` empty: the user's runtime folder ($XDG_RUNTIME_DIR, else /tmp).
    explicit TaskRunLock(const std::string& taskFile, std::string lockFolder = {});
    ~TaskRunLock();
    TaskRunLock(const TaskRunLock&) = delete;
    TaskRunLock& operator=(const TaskRunLock&) = delete;

    /// Waits until this object holds the lock. False when the lock file cannot be made.
    bool acquire();
    /// Takes the lock only when nobody holds it.
    bool tryAcquire();
    void release();
    bool held() const { return m_fd >= 0; }
    /// Host path of the lock file.
    const std::string& path() const { return m_path; }

private:
    bool lock(bool wait);

    std::string m_path;
    int m_fd = -1;
};

/// Whether the process's standard error goes to a terminal.
bool standardErrorIsTerminal();

/// Makes a write to a closed pipe or socket fail with an error instead of ending the process,
/// so a command whose reader went away still finishes its work and says what it could not write.
void ignoreClosedOutput();

}  // namespace vantle
