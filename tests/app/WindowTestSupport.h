#pragma once

#include "app/InstanceGuard.h"
#include "app/Shell.h"
#include "tests/support/WindowTestSupport.h"

#include <string>
#include <vector>

namespace vantle::test {

/// The marker of a running copy, as the test decides.
class FakeInstanceGuard final : public IInstanceGuard {
public:
    explicit FakeInstanceGuard(bool free = true) : m_free(free) {}
    bool acquire() override
    {
        ++acquired;
        return m_free;
    }
    void release() override { ++released; }
    int acquired = 0;
    int released = 0;

private:
    bool m_free;
};

/// Records what would have been opened.
class RecordingShell final : public IShell {
public:
    void openFile(const std::string& path) override { files.push_back(path); }
    void openUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> files;
    std::vector<std::string> urls;
};

}  // namespace vantle::test
