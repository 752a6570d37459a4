#pragma once

#include "platform/DateTime.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/HostPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace vantle::test {

/// The formats of the C locale and a German one: the round trips run under both.
inline RegionalFormats usFormats() { return RegionalFormats{"M/d/yyyy", "HH:mm:ss", "C"}; }
inline RegionalFormats germanFormats() { return RegionalFormats{"dd.MM.yyyy", "HH:mm:ss", "de_DE"}; }

/// 5 March 2010 14:07:09.
inline TDateTime sampleNow() { return encodeDate(2010, 3, 5) + encodeTime(14, 7, 9); }

/// A host folder made for one test, with the program folder layout (Task\ and Log\) inside,
/// removed with everything in it at the end. Paths are handed out in the Windows view.
class ProgramFolder {
public:
    ProgramFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantle-tasks-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data())) m_host = made;
        EXPECT_FALSE(m_host.empty()) << "cannot make a temporary folder";
        std::filesystem::create_directory(m_host / "Task");
        std::filesystem::create_directory(m_host / "Log");
        m_fs = makeHostFileSystem(m_drives);
    }
    ~ProgramFolder()
    {
        std::error_code ignored;
        if (!m_host.empty()) std::filesystem::remove_all(m_host, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    IFileSystem& fs() { return *m_fs; }
    const std::filesystem::path& host() const { return m_host; }

    /// The program folder as the program sees it: a Windows path with a trailing backslash.
    std::string windowsFolder() const { return m_drives.toWindows(m_host.string()).value_or("") + "\\"; }
    std::string windowsPath(const std::string& relative) const { return windowsFolder() + relative; }

    /// The bytes of a file below the folder (relative host path).
    std::string bytes(const std::string& relative) const
    {
        std::ifstream in(m_host / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void put(const std::string& relative, const std::string& bytes) const
    {
        std::ofstream out(m_host / relative, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(m_host / relative); }

private:
    DriveMap m_drives;
    std::filesystem::path m_host;
    std::unique_ptr<IFileSystem> m_fs;
};

}  // namespace vantle::test
