#pragma once

#include "platform/HostPlatform.h"

#include <string>

namespace vantle {

/// The marker of a running copy of the program.
class IInstanceGuard {
public:
    virtual ~IInstanceGuard() = default;
    /// True when this copy is now the running one; false when another copy runs already or
    /// the marker cannot be made.
    virtual bool acquire() = 0;
    virtual void release() = 0;
};

/// The per-user lock of the host.
class LockInstanceGuard final : public IInstanceGuard {
public:
    explicit LockInstanceGuard(std::string name, std::string lockFolder = {})
        : m_lock(std::move(name), std::move(lockFolder))
    {
    }
    bool acquire() override { return m_lock.acquire(); }
    void release() override { m_lock.release(); }

private:
    SingleInstanceLock m_lock;
};

}  // namespace vantle
