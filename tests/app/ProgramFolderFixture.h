#pragma once

#include "app/ProgramFolder.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

namespace vantle::test {

/// A fresh program folder on the host under $TMPDIR, seen through the real host file system,
/// removed with everything in it.
class TempProgramFolder {
public:
    TempProgramFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantle-app-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_host = pattern + "/";
        m_fs = makeHostFileSystem(m_drives);
        if (!m_host.empty())
            m_windows = programFolderFromHost(m_drives, m_host).value_or(std::string());
    }
    ~TempProgramFolder()
    {
        std::error_code ignored;
        if (!m_host.empty())
            std::filesystem::remove_all(m_host, ignored);
    }
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    bool valid() const { return !m_host.empty() && !m_windows.empty(); }
    IFileSystem& fs() { return *m_fs; }
    /// The program folder in Windows form, with its trailing backslash.
    const std::string& windows() const { return m_windows; }
    /// Host path of a name inside the folder ("Task/Docs.tsk").
    std::string host(const std::string& name = {}) const { return m_host + name; }

    void makeFolder(const std::string& name) const { std::filesystem::create_directories(host(name)); }
    void write(const std::string& name, const std::string& data) const
    {
        std::filesystem::create_directories(std::filesystem::path(host(name)).parent_path());
        std::ofstream(host(name), std::ios::binary) << data;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(host(name)); }

private:
    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_fs;
    std::string m_host;
    std::string m_windows;
};

}  // namespace vantle::test
