#pragma once

#include "engine/RunStarter.h"
#include "platform/DriveMap.h"
#include "platform/FileSystem.h"
#include "platform/UsbSource.h"
#include "platform/fakes/ForwardingFileSystem.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantle::test {

inline const std::string kStickA = "USBSTOR\\Disk&Ven_Test&Prod_Stick&Rev_1.00\\0001&0";
inline const std::string kStickB = "USBSTOR\\Disk&Ven_Other&Prod_Flash&Rev_2.00\\0002&0";

/// A USB source whose device list and counts the test writes down value by value.
class ScriptedUsbSource final : public IUsbSource {
public:
    bool readable = true;
    std::vector<UsbStorValue> values;
    UsbVolumeCounts counts;

    std::vector<UsbVolume> volumes() const override { return {}; }
    bool storageList(std::vector<UsbStorValue>& out) const override
    {
        if (readable) out = values;
        return readable;
    }
    UsbVolumeCounts volumeCounts() const override { return counts; }

    /// "Count" and "NextInstance" both `counter`, then one value per device.
    void setList(std::uint32_t counter, const std::vector<std::string>& devices)
    {
        values = {{"Count", {}, counter}, {"NextInstance", {}, counter}};
        for (std::size_t i = 0; i < devices.size(); ++i) values.push_back({std::to_string(i), devices[i], 0});
    }
};

/// One StartRun call.
struct RunRequest {
    std::string task;
    bool interactive = false;
    std::optional<char> drive;
    bool operator==(const RunRequest&) const = default;
};

class RecordingRunStarter final : public IRunStarter {
public:
    std::vector<RunRequest> runs;
    void StartRun(const std::string& taskRef, bool interactive, std::optional<char> drive) override
    {
        runs.push_back({taskRef, interactive, drive});
    }
};

/// The real file system, but with creation times the test controls: every file this layer
/// creates or copies gets the next time of a clock that moves one second per file (the host
/// stamps files made in one burst alike), or a time the test queued. A time belongs to the host
/// file, so it stays when the stick gets another letter. Drives can be pinned too. Searches and
/// copies take the plain paths, so that every copy goes through copyFile and gets its time.
class StampedFileSystem final : public ForwardingFileSystem {
public:
    StampedFileSystem(IFileSystem& real, const DriveMap& drives)
        : ForwardingFileSystem(real, Forwarding::PlainOnly), m_drives(drives)
    {
    }

    std::deque<FileTime> queuedStamps;          ///< handed out before the clock's own
    bool failWrites = false;                    ///< writes into created files fail
    std::optional<std::uint32_t> pinnedDrives;  ///< logical drives; USB letters are all but C:

    void stampNow(const std::string& path) { m_stamps[key(path)] = nextStamp(); }

    bool stat(const std::string& path, FileStat& out) const override
    {
        if (!ForwardingFileSystem::stat(path, out)) return false;
        const auto it = m_stamps.find(key(path));
        if (it != m_stamps.end()) out.creationTime = it->second;
        return true;
    }
    bool deleteFile(const std::string& path) override
    {
        m_stamps.erase(key(path));
        return ForwardingFileSystem::deleteFile(path);
    }
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override
    {
        if (!ForwardingFileSystem::copyFile(from, to, failIfExists)) return false;
        stampNow(to);
        return true;
    }
    bool writeFile(const std::string& path, const std::string& data, bool ownerOnly) override
    {
        if (!ForwardingFileSystem::writeFile(path, data, ownerOnly)) return false;
        stampNow(path);
        return true;
    }
    std::unique_ptr<IWriteStream> createWhole(const std::string& path) override
    {
        auto real = ForwardingFileSystem::createWhole(path);
        if (!real) return real;
        return std::make_unique<StampingWrite>(*this, path, std::move(real));
    }
    std::uint32_t logicalDrives() const override
    {
        return pinnedDrives ? *pinnedDrives : ForwardingFileSystem::logicalDrives();
    }
    DriveType driveType(const std::string& root) const override
    {
        if (!pinnedDrives) return ForwardingFileSystem::driveType(root);
        const int bit = root.empty() ? -1 : root[0] - 'A';
        if (bit < 0 || bit > 25 || (*pinnedDrives & (1u << bit)) == 0) return DriveType::NoRootDir;
        return root[0] == 'C' ? DriveType::Fixed : DriveType::Removable;
    }

private:
    class StampingWrite final : public IWriteStream {
    public:
        StampingWrite(StampedFileSystem& owner, std::string path, std::unique_ptr<IWriteStream> real)
            : m_owner(owner), m_path(std::move(path)), m_real(std::move(real))
        {
        }
        bool write(const char* data, std::size_t size) override
        {
            return !m_owner.failWrites && m_real->write(data, size);
        }
        bool writeAt(std::uint64_t offset, const char* data, std::size_t size) override
        {
            return m_real->writeAt(offset, data, size);
        }
        std::uint64_t position() const override { return m_real->position(); }
        bool commit() override
        {
            if (!m_real->commit()) return false;
            m_owner.stampNow(m_path);
            return true;
        }

    private:
        StampedFileSystem& m_owner;
        std::string m_path;
        std::unique_ptr<IWriteStream> m_real;
    };

    std::string key(const std::string& path) const { return m_drives.toHost(path).value_or(path); }

    FileTime nextStamp()
    {
        if (!queuedStamps.empty()) {
            const FileTime stamp = queuedStamps.front();
            queuedStamps.pop_front();
            return stamp;
        }
        m_clock += 1'000'000'123;
        return m_clock;
    }

    const DriveMap& m_drives;
    std::map<std::string, FileTime> m_stamps;
    FileTime m_clock = 1'268'000'000'000'000'000;  // March 2010
};

}  // namespace vantle::test
