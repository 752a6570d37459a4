#pragma once

#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "tests/support/HostFolder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vantle::test {

/// A fresh program folder on the host under $TMPDIR, seen through the real host file system,
/// removed with everything in it.
class TempProgramFolder {
public:
    TempProgramFolder()
    {
        const std::string made = makeTempHostFolder("vantle-app");
        if (!made.empty())
            m_host = made + "/";
        m_fs = makeHostFileSystem(m_drives);
        if (!m_host.empty()) {
            // The program folder's Windows form, with its trailing backslash.
            m_windows = m_drives.toWindows(m_host.substr(0, m_host.size() - 1)).value_or(std::string());
            if (!m_windows.empty()) m_windows += '\\';
        }
    }
    ~TempProgramFolder() { removeHostFolder(m_host); }
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    bool valid() const { return !m_host.empty() && !m_windows.empty(); }
    IFileSystem& fs() { return *m_fs; }
    /// The program folder in Windows form, with its trailing backslash.
    const std::string& windows() const { return m_windows; }
    /// Host path of a name inside the folder ("Task/Docs.tsk").
    std::string host(const std::string& name = {}) const { return m_host + name; }
    /// The Windows path of a name inside the folder; '/' in `name` becomes a backslash.
    std::string win(const std::string& name) const { return m_windows + backslashed(name); }

    void makeFolder(const std::string& name) const { std::filesystem::create_directories(host(name)); }
    void write(const std::string& name, const std::string& data) const { writeHostFile(host(name), data); }
    std::string read(const std::string& name) const { return readHostFile(host(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(host(name)); }

private:
    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_fs;
    std::string m_host;
    std::string m_windows;
};

}  // namespace vantle::test
