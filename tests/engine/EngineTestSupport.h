#pragma once

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/HostPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <stdlib.h>

namespace vantle::test {

/// A host folder made for one test and removed with everything in it at the end, seen through
/// the real host file system: with no USB drives, the host folder /x/y is the Windows path C:\x\y.
class TempFolder {
public:
    TempFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantle-engine-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data()))
            m_host = made;
        EXPECT_FALSE(m_host.empty()) << "cannot make a temporary folder";
        m_fs = makeHostFileSystem(m_drives);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (m_host.empty())
            return;
        // Read-only files and folders must not keep the folder from going.
        for (auto it = std::filesystem::recursive_directory_iterator(m_host, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink())
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(m_host, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    IFileSystem& fs() { return *m_fs; }
    std::filesystem::path host(const std::string& relative = {}) const
    {
        return relative.empty() ? m_host : m_host / relative;
    }

    /// The Windows path of a host path below the folder ("" the folder itself); '/' in
    /// `relative` becomes a backslash.
    std::string win(const std::string& relative = {}) const
    {
        std::string path = m_drives.toWindows(m_host.string()).value_or("");
        if (relative.empty())
            return path;
        std::string rest = relative;
        for (char& c : rest) {
            if (c == '/')
                c = '\\';
        }
        return path + "\\" + rest;
    }

    void makeFolder(const std::string& relative) const { std::filesystem::create_directories(m_host / relative); }

    /// Writes a file (making its folders) and, when `mtime` is given, sets its last-write time
    /// to that many seconds after 1970.
    void put(const std::string& relative, const std::string& bytes, std::optional<long long> mtime = {}) const
    {
        std::filesystem::create_directories((m_host / relative).parent_path());
        {
            std::ofstream out(m_host / relative, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        if (mtime)
            setTime(relative, *mtime);
    }

    void setTime(const std::string& relative, long long seconds, long long extraNs = 0) const
    {
        using namespace std::chrono;
        const auto when = sys_time<nanoseconds>(nanoseconds(seconds * 1'000'000'000LL + extraNs));
        std::filesystem::last_write_time(m_host / relative, file_clock::from_sys(when));
    }

    long long time(const std::string& relative) const
    {
        using namespace std::chrono;
        const auto when = file_clock::to_sys(std::filesystem::last_write_time(m_host / relative));
        return duration_cast<seconds>(when.time_since_epoch()).count();
    }

    std::string bytes(const std::string& relative) const
    {
        std::ifstream in(m_host / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(m_host / relative); }
    bool isFolder(const std::string& relative) const { return std::filesystem::is_directory(m_host / relative); }

private:
    DriveMap m_drives;
    std::filesystem::path m_host;
    std::unique_ptr<IFileSystem> m_fs;
};

}  // namespace vantle::test
