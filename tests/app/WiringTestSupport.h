#pragma once

// A program folder and USB sticks on the host, seen through one drive map that the test fills
// as the USB source would, for the tests of the wired main window, scheduler, devices and runner.

#include "platform/DateTime.h"
#include "platform/Digest.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/LineFile.h"
#include "platform/MessageBox.h"
#include "platform/fakes/Fakes.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskLogHeader.h"
#include "tests/support/HostFolder.h"
#include "tests/support/RecordingNotice.h"
#include "usb/BindFile.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vantle::test {

inline const std::string kStick = "USBSTOR\\Disk&Ven_Test&Prod_Stick&Rev_1.00\\0001&0";
inline const std::string kOtherStick = "USBSTOR\\Disk&Ven_Other&Prod_Flash&Rev_2.00\\0002&0";

/// A moment in April 2024 (1 April 2024 is a Monday).
inline TDateTime at(int day, int hour, int minute, int second = 0)
{
    return encodeDate(2024, 4, day) + encodeTime(hour, minute, second);
}

class WiredFolders {
public:
    WiredFolders() : m_fs(makeHostFileSystem(m_drives))
    {
        m_root = makeCanonicalTempHostFolder("vantle-wire");
        std::filesystem::create_directories(m_root + "prog/Task");
        std::filesystem::create_directories(m_root + "prog/Log");
        m_programFolder = windows(m_root + "prog/");
    }
    ~WiredFolders() { removeHostFolder(m_root); }
    WiredFolders(const WiredFolders&) = delete;
    WiredFolders& operator=(const WiredFolders&) = delete;

    IFileSystem& fs() { return *m_fs; }
    DriveMap& drives() { return m_drives; }
    FakeUsbSource& usb() { return m_usb; }
    const std::string& programFolder() const { return m_programFolder; }

    /// Host path of a name below the test's folder ("data/src", "stick/Backup").
    std::string host(const std::string& name = {}) const { return m_root + name; }
    /// The Windows path of a host path on the root file system.
    static std::string windows(const std::string& hostPath) { return rootWindowsPath(hostPath); }
    std::string taskFile(const std::string& name) const { return taskFilePath(m_programFolder, name); }
    std::string logFile(const std::string& name) const { return logFilePath(m_programFolder, name); }

    void write(const std::string& name, const std::string& data) const { writeHostFile(host(name), data); }
    std::string read(const std::string& name) const { return readHostFile(host(name)); }

    /// Mounts exactly these volumes, as the USB source would see them after a settled change.
    void mount(const std::vector<UsbVolume>& volumes)
    {
        for (const auto& volume : volumes) std::filesystem::create_directories(volume.mountPoint);
        m_usb.setVolumes(volumes);
        m_drives.update(volumes);
    }

    /// A daily task at `hour`:`minute` that copies data/src (two files) in `mode`; a USB task
    /// when `identity` is given, its target USB:\Backup.
    static TaskDefinition dailyTask(int hour, int minute, char mode, const std::string& source,
                                    const std::string& target, const std::string& identity = {})
    {
        TaskDefinition d = TaskDefinition::newTask();
        d.modeCode = mode;
        d.source = source;
        d.target = target;
        d.includeSubfolders = true;
        d.manual = false;
        d.scheduleKind = EveryDay;
        d.timeOfDay = encodeTime(hour, minute, 0);
        d.intervalText = "1";
        if (!identity.empty()) {
            d.typeCode = TaskCodes::Usb;
            d.usbIdentity = identity;
        }
        return d;
    }

    /// Writes the task file as the property dialog does and its log header, both made at
    /// `made`; the files to copy go into data/src.
    void addTask(const std::string& name, const TaskDefinition& d, TDateTime made)
    {
        write("data/src/a.txt", "alpha");
        write("data/src/sub/b.txt", "beta");
        const RegionalFormats formats;
        const TaskWriteOptions options{TaskEditor::PropertyDialog, !d.usbIdentity.empty()};
        if (!writeLineFile(fs(), taskFile(name), taskFileLines(d, options, made, formats)) ||
            !writeLineFile(fs(), logFile(name), TaskLogHeader::lines(logFile(name), made, made, formats)))
            throw std::runtime_error("the task files cannot be written");
    }
    std::string dataSource() const { return windows(host("data/src")); }

    /// Binds the one stick mounted now at `letter` with the real bind code; the identity.
    std::string bind(char letter)
    {
        ScriptedMessageBox messages;
        Random random(7);
        BindServices services{fs(), m_usb, messages, random};
        PendingBindFile pending;
        std::string identity = "usb";
        if (!BindDevice(services, std::string(1, letter) + ":", pending, identity))
            throw std::runtime_error("binding failed");
        return identity;
    }

    std::vector<std::string> logLines(const std::string& name)
    {
        std::vector<std::string> lines;
        readLineFile(fs(), logFile(name), lines);
        return lines;
    }

private:
    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_fs;
    FakeUsbSource m_usb;
    std::string m_root;
    std::string m_programFolder;
};

}  // namespace vantle::test
