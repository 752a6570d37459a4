#pragma once

// What the tests of the task editors share: a source tree of real folders and files seen
// through the host file system, and small helpers for finding controls.

#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "tests/support/HostFolder.h"

#include <QObject>
#include <QString>
#include <QTest>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace vantle::test {

/// A temporary folder of real folders and files; with no USB drive mapped, the host folder /x
/// is C:\x in the Windows view.
class SourceTree {
public:
    SourceTree() : m_folder("vantle-editors"), m_fs(makeHostFileSystem(m_drives)) {}

    IFileSystem& fs() { return *m_fs; }
    /// Windows path of a name below the tree's folder ('/' in `relative` becomes a backslash);
    /// the folder itself for an empty name.
    std::string win(const std::string& relative = {}) const
    {
        return relative.empty() ? m_folder.win() : m_folder.win() + "\\" + backslashed(relative);
    }
    std::string host(const std::string& relative = {}) const { return m_folder.host(relative); }

    void folders(std::initializer_list<const char*> relatives) const
    {
        for (const char* relative : relatives) std::filesystem::create_directories(host(relative));
    }
    void files(std::initializer_list<const char*> relatives) const
    {
        for (const char* relative : relatives) writeHostFile(host(relative), "x");
    }

private:
    TempHostFolder m_folder;
    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_fs;
};

/// The child of `parent` named `name`; the test fails at once when there is none.
template <typename T>
T* control(const QObject& parent, const char* name)
{
    auto* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
}

}  // namespace vantle::test
