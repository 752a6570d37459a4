#pragma once

#include "platform/DateTime.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/HostPlatform.h"
#include "tests/support/HostFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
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
        m_host = makeTempHostFolder("vantle-tasks");
        EXPECT_FALSE(m_host.empty()) << "cannot make a temporary folder";
        std::filesystem::create_directory(m_host / "Task");
        std::filesystem::create_directory(m_host / "Log");
        m_fs = makeHostFileSystem(m_drives);
    }
    ~ProgramFolder() { removeHostFolder(m_host); }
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
        return readHostFile((m_host / relative).string());
    }
    void put(const std::string& relative, const std::string& bytes) const
    {
        writeHostFile((m_host / relative).string(), bytes);
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(m_host / relative); }

private:
    DriveMap m_drives;
    std::filesystem::path m_host;
    std::unique_ptr<IFileSystem> m_fs;
};

}  // namespace vantle::test
