#pragma once

#include "platform/fakes/ForwardingFileSystem.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vantle::test {

/// A file system whose files and folders below `prefix` (a Windows path) keep write times in
/// 2 s steps, as on a FAT stick; everything else is the file system it wraps.
class CoarseTimes final : public ForwardingFileSystem {
public:
    static constexpr std::int64_t kStepNs = 2'000'000'000;

    CoarseTimes(IFileSystem& real, std::string prefix)
        : ForwardingFileSystem(real), m_prefix(std::move(prefix))
    {
    }

    bool stat(const std::string& path, FileStat& out) const override
    {
        if (!ForwardingFileSystem::stat(path, out)) return false;
        if (path.rfind(m_prefix, 0) == 0) out.timeStepNs = kStepNs;
        return true;
    }
    bool searchFolder(const std::string& pattern, std::vector<SearchRec>& out,
                      FolderInfo& folder) const override
    {
        if (!ForwardingFileSystem::searchFolder(pattern, out, folder)) return false;
        if (pattern.rfind(m_prefix, 0) == 0) folder.timeStepNs = kStepNs;
        return true;
    }

private:
    std::string m_prefix;
};

}  // namespace vantle::test
