#pragma once

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"

#include <memory>
#include <string>

namespace vantle {

/// The host's file system in the Windows view, mapped through `drives` (which must outlive it).
std::unique_ptr<IFileSystem> makeHostFileSystem(const DriveMap& drives);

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

}  // namespace vantle
