#pragma once

// Small volume images of the file systems that sticks carry (FAT32, exFAT, NTFS), mounted the ways
// Linux mounts them: through the FUSE drivers many desktops use (fusefat, exfat-fuse, ntfs-3g) and
// through the kernel's own drivers. Mounting needs root and a driver; a kind that cannot be mounted
// on this machine says why, so that its test is skipped with that message. A missing formatting
// tool or FUSE driver is a fault of the set-up (scripts/deps.sh installs them), not a reason to skip.
//
// Everything is undone when the object goes: the volume is unmounted (lazily where it is busy)
// and the FUSE driver, run in the foreground as a child, is waited for. A test process that dies
// takes its FUSE drivers with it, and no loop device stays attached.

#include "tests/support/HostFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantle::test {

enum class StickFormat { Fat32, Exfat, Ntfs };

/// One file system through one driver.
struct StickKind {
    const char* name;  ///< names the test: Fat32Fusefat, ExfatKernel, ...
    StickFormat format;
    bool fuse;                 ///< the FUSE driver, else the kernel's
    std::int64_t timeStepNs;   ///< the step in which the driver keeps write times
};

/// Every kind that a stick may be mounted as.
inline const StickKind kStickKinds[] = {
    {"Fat32Fusefat", StickFormat::Fat32, true, 2'000'000'000},
    {"ExfatFuse", StickFormat::Exfat, true, 1'000'000'000},
    {"NtfsNtfs3g", StickFormat::Ntfs, true, 100},
    {"Fat32Kernel", StickFormat::Fat32, false, 2'000'000'000},
    {"ExfatKernel", StickFormat::Exfat, false, 10'000'000},
    {"NtfsKernel", StickFormat::Ntfs, false, 100},
};

inline void PrintTo(const StickKind& kind, std::ostream* out) { *out << kind.name; }

inline std::string stickKindName(const ::testing::TestParamInfo<StickKind>& info) { return info.param.name; }

/// How a program ended: its exit code (-1 when it could not run or did not end normally) and
/// what it wrote to standard output and standard error together.
struct CommandResult {
    int code = -1;
    std::string output;
};

/// Starts `argv` (the program found on PATH) with standard input from /dev/null and its output
/// to `outputFd` (or /dev/null when -1); its process id, or -1.
inline pid_t spawnCommand(const std::vector<std::string>& argv, int outputFd = -1)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        ::posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        ::posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    } else {
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

/// Runs `argv` and waits for it.
inline CommandResult runCommand(const std::vector<std::string>& argv)
{
    CommandResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = spawnCommand(argv, fds[1]);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got > 0)
            result.output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

/// Whether a program of that name is on PATH.
inline bool commandExists(const std::string& name)
{
    return runCommand({"sh", "-c", "command -v '" + name + "'"}).code == 0;
}

/// The writers' temporary files anywhere below `folder`: after a run there must be none.
inline std::set<std::string> temporaryFilesBelow(const std::string& folder)
{
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".vantle-tmp-", 0) == 0)
            found.insert(entry.path().string());
    }
    return found;
}

/// Starts a FUSE driver in the foreground, its output dropped. It gets SIGTERM when this process
/// ends, however that happens (a crash, a timeout, a closed pipe), and unmounts its volume then.
/// Its process id, or -1.
inline pid_t spawnDriver(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

/// A 64 MiB volume image of one kind, mounted through a loop device while the object lives. The
/// loop device is detached as soon as the volume is mounted: the kernel keeps it while the driver
/// or the mount holds it and frees it when they let go, so no loop device outlives the volume.
class StickVolume {
public:
    enum class State { Mounted, CannotMount, Broken };

    explicit StickVolume(const StickKind& kind) : m_folder("vantle-stick"), m_kind(kind) { setUp(); }
    ~StickVolume() { unmount(); }
    StickVolume(const StickVolume&) = delete;
    StickVolume& operator=(const StickVolume&) = delete;

    State state() const { return m_state; }
    bool mounted() const { return m_state == State::Mounted; }
    /// Why the volume is not mounted.
    const std::string& problem() const { return m_problem; }
    /// Host path of `relative` on the volume (its root for an empty one).
    std::string host(const std::string& relative = {}) const
    {
        return relative.empty() ? m_folder.host("mnt") : m_folder.host("mnt/" + relative);
    }

    /// Unmounts the volume and waits until its driver has ended, so that all is on the image.
    bool unmount()
    {
        if (m_state != State::Mounted)
            return true;
        m_state = State::CannotMount;
        m_problem = "unmounted";
        bool clean = runCommand({"umount", host()}).code == 0;
        if (!clean)
            runCommand({"umount", "-l", host()});
        if (m_driver > 0)
            clean = endDriver(std::chrono::seconds(20)) && clean;
        return clean;
    }

    /// Mounts the image (again) with the kind's driver.
    bool mount()
    {
        if (m_state == State::Mounted)
            return true;
        const CommandResult loop = runCommand({"losetup", "-f", "--show", m_image});
        if (loop.code != 0)
            return fail(State::CannotMount, "no loop device: " + loop.output);
        const std::string device = loop.output.substr(0, loop.output.find('\n'));
        const bool mounted = m_kind.fuse ? mountByFuse(device) : mountByKernel(device);
        runCommand({"losetup", "-d", device});
        return mounted;
    }

    /// Unmounts the volume, makes an empty file system of `kind` in the image and mounts that
    /// with its driver (the loop device and the mount point come round again).
    bool reformat(const StickKind& kind)
    {
        unmount();
        m_kind = kind;
        return format() && mount();
    }

private:
    bool setUp()
    {
        if (!m_folder.valid())
            return fail(State::Broken, "no temporary folder");
        if (::geteuid() != 0)
            return fail(State::CannotMount, "mounting a volume image needs root");
        if (m_kind.fuse && ::access("/dev/fuse", R_OK | W_OK) != 0)
            return fail(State::CannotMount, "no usable /dev/fuse");
        for (const std::string& tool : {formatter(), std::string(m_kind.fuse ? fuseDriver() : "mount")}) {
            if (!commandExists(tool))
                return fail(State::Broken, tool + " is missing (scripts/deps.sh installs it)");
        }
        m_image = m_folder.host("stick.img");
        std::filesystem::create_directory(m_folder.host("mnt"));
        const int image = ::open(m_image.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
        const bool sized = image >= 0 && ::ftruncate(image, std::int64_t{64} << 20) == 0;
        if (image >= 0)
            ::close(image);
        if (!sized)
            return fail(State::Broken, "cannot make the image");
        return format() && mount();
    }

    std::string formatter() const
    {
        switch (m_kind.format) {
        case StickFormat::Fat32:
            return "mkfs.vfat";
        case StickFormat::Exfat:
            return "mkfs.exfat";
        case StickFormat::Ntfs:
            return "mkntfs";
        }
        return {};
    }
    const char* fuseDriver() const
    {
        switch (m_kind.format) {
        case StickFormat::Fat32:
            return "fusefat";
        case StickFormat::Exfat:
            return "mount.exfat-fuse";
        case StickFormat::Ntfs:
            return "ntfs-3g";
        }
        return "";
    }
    const char* kernelType() const
    {
        switch (m_kind.format) {
        case StickFormat::Fat32:
            return "vfat";
        case StickFormat::Exfat:
            return "exfat";
        case StickFormat::Ntfs:
            return "ntfs3";
        }
        return "";
    }

    /// An empty file system of the kind in the image (nothing mounted).
    bool format()
    {
        std::vector<std::string> argv;
        switch (m_kind.format) {
        case StickFormat::Fat32:
            argv = {"mkfs.vfat", "-F", "32", m_image};
            break;
        case StickFormat::Exfat:
            argv = {"mkfs.exfat", m_image};
            break;
        case StickFormat::Ntfs:
            argv = {"mkntfs", "-F", "-q", "-f", m_image};
            break;
        }
        const CommandResult made = runCommand(argv);
        if (made.code != 0)
            return fail(State::Broken, argv[0] + " failed: " + made.output);
        return true;
    }

    bool mountByKernel(const std::string& device)
    {
        const CommandResult mounted = runCommand({"mount", "-t", kernelType(), device, host()});
        if (mounted.code != 0)
            return fail(State::CannotMount, std::string("the kernel cannot mount ") + kernelType() + ": " + mounted.output);
        m_state = State::Mounted;
        return true;
    }

    bool mountByFuse(const std::string& device)
    {
        std::vector<std::string> argv;
        switch (m_kind.format) {
        case StickFormat::Fat32:
            argv = {"fusefat", "-f", "-o", "rw+", device, host()};
            break;
        case StickFormat::Exfat:
            argv = {"mount.exfat-fuse", "-d", device, host()};
            break;
        case StickFormat::Ntfs:
            argv = {"ntfs-3g", "-o", "no_detach", device, host()};
            break;
        }
        m_driver = spawnDriver(argv);
        if (m_driver < 0)
            return fail(State::Broken, "cannot start " + argv[0]);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!isMountPoint()) {
            int status = 0;
            if (::waitpid(m_driver, &status, WNOHANG) == m_driver) {
                m_driver = -1;
                return fail(State::CannotMount, argv[0] + " could not mount the volume");
            }
            if (std::chrono::steady_clock::now() > deadline) {
                endDriver(std::chrono::seconds(0));
                return fail(State::CannotMount, argv[0] + " did not mount the volume in time");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_state = State::Mounted;
        return true;
    }

    /// Waits up to `patience` for the driver to end, then kills it; true when it ended by itself.
    bool endDriver(std::chrono::seconds patience)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        int status = 0;
        bool ended = false;
        while (!(ended = ::waitpid(m_driver, &status, WNOHANG) != 0) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended) {
            ::kill(m_driver, SIGKILL);
            ::waitpid(m_driver, &status, 0);
        }
        m_driver = -1;
        return ended;
    }

    /// Whether something is mounted on the mount point: it then lies on another device than
    /// the folder that holds it.
    bool isMountPoint() const
    {
        struct stat own {};
        struct stat parent {};
        return ::stat(host().c_str(), &own) == 0 && ::stat(m_folder.host().c_str(), &parent) == 0 &&
               own.st_dev != parent.st_dev;
    }

    bool fail(State state, std::string problem)
    {
        m_state = state;
        m_problem = std::string(m_kind.name) + ": " + std::move(problem);
        return false;
    }

    TempHostFolder m_folder;
    StickKind m_kind;
    State m_state = State::CannotMount;
    std::string m_problem;
    std::string m_image;
    pid_t m_driver = -1;
};

/// Skips the test with the volume's reason where its kind cannot be mounted on this machine, and
/// fails it where the set-up is broken. Use as the first statement of a test.
#define VANTLE_REQUIRE_STICK(volume)                                                   \
    do {                                                                               \
        if ((volume).state() == ::vantle::test::StickVolume::State::Broken)            \
            FAIL() << (volume).problem();                                              \
        if (!(volume).mounted())                                                       \
            GTEST_SKIP() << "volume kind not mountable here: " << (volume).problem(); \
    } while (false)

}  // namespace vantle::test
