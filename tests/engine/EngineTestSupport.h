#pragma once

#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/HostPlatform.h"
#include "tests/support/HostFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vantle::test {

/// A host folder made for one test and removed with everything in it at the end, seen through
/// the real host file system: with no USB drives, the host folder /x/y is the Windows path C:\x\y.
class TempFolder {
public:
    TempFolder()
    {
        m_host = makeTempHostFolder("vantle-engine");
        EXPECT_FALSE(m_host.empty()) << "cannot make a temporary folder";
        m_fs = makeHostFileSystem(m_drives);
    }
    ~TempFolder() { removeHostFolder(m_host); }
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
        return relative.empty() ? path : path + "\\" + backslashed(relative);
    }

    void makeFolder(const std::string& relative) const { std::filesystem::create_directories(m_host / relative); }

    /// Writes a file (making its folders) and, when `mtime` is given, sets its last-write time
    /// to that many seconds after 1970.
    void put(const std::string& relative, const std::string& bytes, std::optional<long long> mtime = {}) const
    {
        writeHostFile(host(relative).string(), bytes);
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

    std::string bytes(const std::string& relative) const { return readHostFile(host(relative).string()); }
    bool exists(const std::string& relative) const { return std::filesystem::exists(m_host / relative); }
    bool isFolder(const std::string& relative) const { return std::filesystem::is_directory(m_host / relative); }

private:
    DriveMap m_drives;
    std::filesystem::path m_host;
    std::unique_ptr<IFileSystem> m_fs;
};

}  // namespace vantle::test
