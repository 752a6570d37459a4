// The platform copy and whole-file writes when things go wrong: the old destination stays whole
// and no stray file is left behind.

#include "platform/HostPlatform.h"
#include "tests/platform/TestFolder.h"
#include "tests/support/SparseFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantle {
namespace {

using namespace test;

// The access and modification times of a host file, to the nanosecond.
struct HostTimes {
    timespec access;
    timespec write;
};

// Reads both times through stat's st_atim and st_mtim, which carry the nanoseconds that the copy
// tests compare.
HostTimes hostTimes(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return {info.st_atim, info.st_mtim};
}

std::string randomBytes(std::size_t size)
{
    // A fixed seed makes every call give the same bytes for a given size, and a shorter result is
    // a prefix of a longer one.
    std::mt19937 engine(7);
    std::string data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(engine() & 0xFF);
    return data;
}

/// Lets the process write files no larger than `limit` bytes while it lives, as a full disk
/// would; writing more fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    // Saves the old limit and SIGXFSZ handler, then lowers only the soft limit and keeps the hard
    // one, so the destructor can raise the limit back without privileges.
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small = {limit, m_old.rlim_max};
        m_ok = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // Restores the limit and the handler whenever the object leaves scope, also when an ASSERT
    // inside its block returns early.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Not copyable, so the old limit is restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// Each test gets a fresh test folder with empty src and dst folders, and a host file system over
// an empty drive map.
class HostCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.valid());
        std::filesystem::create_directory(m_dir.host("src"));
        std::filesystem::create_directory(m_dir.host("dst"));
    }

    // Declared before m_fs so that it exists when m_fs's initializer passes it to
    // makeHostFileSystem; members are built in declaration order.
    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_fs = makeHostFileSystem(m_drives);
    TestFolder m_dir;
};

TEST_F(HostCopyTest, CopyKeepsDataTimesToTheNanosecondAndPermissionBits)
{
    struct Case {
        const char* name;
        std::size_t size;
        mode_t mode;
    };
    // Sizes range from empty to 3 MiB (3 << 20 = 3,145,728 bytes), and modes from owner-only to
    // read-only for all.
    const Case cases[] = {
        {"empty", 0, 0644}, {"small", 100, 0640}, {"script", 5000, 0755}, {"big", 3 << 20, 0600},
        {"readonly", 10, 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string src = m_dir.host(std::string("src/") + c.name);
        const std::string data = randomBytes(c.size);
        writeHostFile(src, data);
        ::chmod(src.c_str(), c.mode);
        // utimensat takes the access time first and the modification time second; the nanosecond
        // parts make a copy that kept only whole seconds fail.
        const timespec times[2] = {{1'200'000'000, 111'111'111}, {1'300'000'000, 987'654'321}};
        ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);

        ASSERT_TRUE(m_fs->copyFile(m_dir.win(std::string("src\\") + c.name), m_dir.win(std::string("dst\\") + c.name), false));
        const std::string dst = m_dir.host(std::string("dst/") + c.name);
        const HostTimes copied = hostTimes(dst);  // before reading the copy moves its access time
        EXPECT_EQ(readHostFile(dst), data);
        EXPECT_EQ(hostMode(dst), c.mode);
        EXPECT_EQ(copied.write.tv_sec, 1'300'000'000);
        EXPECT_EQ(copied.write.tv_nsec, 987'654'321);
        EXPECT_EQ(copied.access.tv_sec, 1'200'000'000);
        EXPECT_EQ(copied.access.tv_nsec, 111'111'111);

        FileStat a;
        FileStat b;
        ASSERT_TRUE(m_fs->stat(m_dir.win(std::string("src\\") + c.name), a));
        ASSERT_TRUE(m_fs->stat(m_dir.win(std::string("dst\\") + c.name), b));
        // The same match as seen through the program's own stat: equal write time and equal
        // attributes.
        EXPECT_EQ(a.writeTime, b.writeTime);
        EXPECT_EQ(a.attr, b.attr);
    }
    // One file per case and nothing else in dst, so no temporary file survived a copy.
    EXPECT_EQ(folderNames(m_dir.host("dst")).size(), std::size(cases));
}

TEST_F(HostCopyTest, CopyKeepsPermissionBitsThatTheUmaskWouldStrip)
{
    // The file system learns the umask when it is made; copies then get the source's bits
    // whether the umask leaves them whole (0600 under 027) or strips some (the rest).
    const mode_t oldMask = ::umask(027);
    // Made after the umask is set, so this file system learns 027 and not the umask the fixture's
    // file system learned.
    const std::unique_ptr<IFileSystem> fs = makeHostFileSystem(m_drives);
    const std::pair<const char*, mode_t> cases[] = {{"owner", 0600}, {"plain", 0644}, {"script", 0755}, {"shared", 0666}};
    for (const auto& [name, mode] : cases) {
        SCOPED_TRACE(name);
        const std::string src = m_dir.host(std::string("src/") + name);
        writeHostFile(src, name);
        ::chmod(src.c_str(), mode);
        EXPECT_TRUE(fs->copyFile(m_dir.win(std::string("src\\") + name), m_dir.win(std::string("dst\\") + name), false));
    }
    ::umask(oldMask);
    // Checked after the umask is restored; the bits are already on disk.
    for (const auto& [name, mode] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(hostMode(m_dir.host(std::string("dst/") + name)), mode);
        EXPECT_EQ(readHostFile(m_dir.host(std::string("dst/") + name)), name);
    }
}

TEST_F(HostCopyTest, CopyToAnotherFileSystemKeepsDataAndTimes)
{
    // /dev/shm is tmpfs, the build folder is not: the kernel copy may refuse and the plain
    // read and write take over.
    char shmPattern[] = "/dev/shm/vantle-copy-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so shmPattern then holds the new folder's path.
    ASSERT_NE(::mkdtemp(shmPattern), nullptr);
    const std::string shm = shmPattern;
    const std::string data = randomBytes(1 << 20);
    writeHostFile(m_dir.host("src/a"), data);
    const timespec times[2] = {{1'250'000'000, 5}, {1'250'000'000, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, m_dir.host("src/a").c_str(), times, 0), 0);
    // The folder is reached through C:, like any host path outside the drives; substr(9) drops the
    // nine characters of "/dev/shm/".
    const bool copied = m_fs->copyFile(m_dir.win("src\\a"), "C:\\dev\\shm\\" + shm.substr(9) + "\\a", false);
    const std::string back = readHostFile(shm + "/a");
    const HostTimes shmTimes = hostTimes(shm + "/a");
    // The tmpfs folder is removed before any assertion, so a failing check does not leave it
    // behind.
    std::filesystem::remove_all(shm);
    ASSERT_TRUE(copied);
    EXPECT_EQ(back, data);
    EXPECT_EQ(shmTimes.write.tv_sec, 1'250'000'000);
    EXPECT_EQ(shmTimes.write.tv_nsec, 5);
}

TEST_F(HostCopyTest, CopyKeepsTheHolesOfASparseFile)
{
    // Disk images: 64 MiB that hold a few kilobytes of data. Each is copied anew, over the copy
    // made before, and to tmpfs, where the kernel cannot copy from this file system.
    constexpr std::uint64_t kSize = std::uint64_t{64} << 20;
    struct Case {
        const char* name;
        std::vector<SparsePiece> pieces;
    };
    // The pieces leave holes in the middle, at the end, at the start, or everywhere; "e" at kSize
    // - 1 makes the last byte data, so no hole ends that file.
    const Case cases[] = {
        {"data-at-both-ends", {{0, std::string(4096, 'a')}, {20 << 20, randomBytes(8192)}, {kSize - 3000, std::string(3000, 'z')}}},
        {"hole-at-the-end", {{1 << 20, randomBytes(5000)}}},
        {"hole-at-the-start", {{(40 << 20) + 123, "middle"}, {kSize - 1, "e"}}},
        {"nothing-but-a-hole", {}},
    };
    char shmPattern[] = "/dev/shm/vantle-sparse-XXXXXX";
    ASSERT_NE(::mkdtemp(shmPattern), nullptr);
    const std::string shm = shmPattern;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string src = m_dir.host(std::string("src/") + c.name);
        ASSERT_TRUE(writeSparseHostFile(src, kSize, c.pieces));
        const std::int64_t sourceBytes = allocatedHostBytes(src);
        ASSERT_LT(sourceBytes, 1 << 20) << "the test folder's file system keeps no holes";
        // The first two copies go to the same destination, so the second one overwrites a sparse
        // copy; the third goes to tmpfs.
        const std::pair<std::string, std::string> copies[] = {
            {m_dir.win(std::string("dst\\") + c.name), m_dir.host(std::string("dst/") + c.name)},
            {m_dir.win(std::string("dst\\") + c.name), m_dir.host(std::string("dst/") + c.name)},
            {rootWindowsPath(shm + "/" + c.name), shm + "/" + c.name},
        };
        for (const auto& [win, host] : copies) {
            SCOPED_TRACE(host);
            ASSERT_TRUE(m_fs->copyFile(m_dir.win(std::string("src\\") + c.name), win, false));
            EXPECT_EQ(std::filesystem::file_size(host), kSize);
            // The copy may allocate at most 128 KiB (128 << 10) more than the source, far below
            // the 64 MiB that a copy filling the holes would take.
            EXPECT_LE(allocatedHostBytes(host), sourceBytes + (128 << 10));
            EXPECT_TRUE(sameHostBytes(src, host));
        }
    }
    std::filesystem::remove_all(shm);
}

TEST_F(HostCopyTest, CopyOfAFileThatShowsNoSizeReadsItToTheEnd)
{
    // The kernel's files tell no size; only reading finds their end.
    struct stat info {};
    // /proc files report a size of 0 although reading gives text, so a copy that trusted the size
    // would make an empty file.
    ASSERT_EQ(::stat("/proc/version", &info), 0);
    ASSERT_EQ(info.st_size, 0);
    ASSERT_TRUE(m_fs->copyFile("C:\\proc\\version", m_dir.win("dst\\version"), false));
    const std::string copied = readHostFile(m_dir.host("dst/version"));
    EXPECT_FALSE(copied.empty());
    EXPECT_EQ(copied, readHostFile("/proc/version"));
}

TEST_F(HostCopyTest, CopyOverwritesUnlessToldNotToOrTheDestinationIsReadOnly)
{
    writeHostFile(m_dir.host("src/a"), "new content");
    writeHostFile(m_dir.host("dst/a"), "old");
    // With the last argument true, an existing destination is refused and left as it was.
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("dst\\a"), true));
    EXPECT_EQ(readHostFile(m_dir.host("dst/a")), "old");
    ASSERT_TRUE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("dst\\a"), false));
    EXPECT_EQ(readHostFile(m_dir.host("dst/a")), "new content");
    ASSERT_TRUE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("dst\\fresh"), true));

    // A read-only destination fails, as it does on Windows; so does a read-only copy made before.
    writeHostFile(m_dir.host("dst/ro"), "old read-only");
    ::chmod(m_dir.host("dst/ro").c_str(), 0444);
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("dst\\ro"), false));
    EXPECT_EQ(readHostFile(m_dir.host("dst/ro")), "old read-only");
    ::chmod(m_dir.host("src/a").c_str(), 0444);
    // The copy takes the source's read-only mode, so copying onto it again is refused like any
    // read-only destination.
    ASSERT_TRUE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("dst\\b"), false));
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("dst\\b"), false));

    // A folder is neither copied nor overwritten.
    std::filesystem::create_directory(m_dir.host("dst/folder"));
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("dst\\folder"), false));
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("dst"), m_dir.win("dst\\c"), false));
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("src\\missing"), m_dir.win("dst\\c"), false));
    // A named pipe is not copied (nor waited for).
    ASSERT_EQ(::mkfifo(m_dir.host("src/pipe").c_str(), 0644), 0);
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("src\\pipe"), m_dir.win("dst\\c"), false));
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("missing\\c"), false));
    // Only these five names: none of the failed copies left a file named c or a temporary file.
    EXPECT_EQ(folderNames(m_dir.host("dst")), (std::set<std::string>{"a", "fresh", "ro", "b", "folder"}));
}

TEST_F(HostCopyTest, CopyOntoALinkReplacesWhatItLeadsToAndADanglingLinkItself)
{
    std::filesystem::create_directory(m_dir.host("other"));
    writeHostFile(m_dir.host("src/a"), "new");
    writeHostFile(m_dir.host("other/target"), "old");
    std::filesystem::create_symlink(m_dir.host("other/target"), m_dir.host("dst/link"));
    std::filesystem::create_symlink("nowhere", m_dir.host("dst/dangling"));

    // The link stays a link and the file it leads to gets the new data, while the dangling link is
    // replaced by a regular file.
    ASSERT_TRUE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("dst\\link"), false));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir.host("dst/link")));
    EXPECT_EQ(readHostFile(m_dir.host("other/target")), "new");
    ASSERT_TRUE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("dst\\dangling"), false));
    EXPECT_FALSE(std::filesystem::is_symlink(m_dir.host("dst/dangling")));
    EXPECT_EQ(readHostFile(m_dir.host("dst/dangling")), "new");
    EXPECT_EQ(folderNames(m_dir.host("dst")), (std::set<std::string>{"link", "dangling"}));
    // Nothing appears beside the link's target, so no temporary file was left in its folder.
    EXPECT_EQ(folderNames(m_dir.host("other")), std::set<std::string>{"target"});
}

TEST_F(HostCopyTest, CopyOntoItselfLeavesTheFileWhole)
{
    writeHostFile(m_dir.host("src/a"), "precious");
    // Refused whether the same file is named twice or reached through the alias, in either
    // direction.
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("src\\a"), false));
    std::filesystem::create_symlink("a", m_dir.host("src/alias"));
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("src\\alias"), m_dir.win("src\\a"), false));
    EXPECT_FALSE(m_fs->copyFile(m_dir.win("src\\a"), m_dir.win("src\\alias"), false));
    EXPECT_EQ(readHostFile(m_dir.host("src/a")), "precious");
    EXPECT_EQ(folderNames(m_dir.host("src")), (std::set<std::string>{"a", "alias"}));
}

TEST_F(HostCopyTest, ACopyThatFailsOnReadingLeavesTheOldDestinationAndNoStrayFile)
{
    // The process's own memory file opens, but reading it from offset 0 fails.
    writeHostFile(m_dir.host("dst/a"), "old destination");
    EXPECT_FALSE(m_fs->copyFile("C:\\proc\\self\\mem", m_dir.win("dst\\a"), false));
    EXPECT_EQ(readHostFile(m_dir.host("dst/a")), "old destination");
    // Only the old file remains, so no partial copy sits beside it.
    EXPECT_EQ(folderNames(m_dir.host("dst")), std::set<std::string>{"a"});
}

TEST_F(HostCopyTest, WritersThatRunOutOfSpaceLeaveTheOldFileAndNoStrayFile)
{
    writeHostFile(m_dir.host("src/big"), randomBytes(1 << 20));
    writeHostFile(m_dir.host("dst/a"), "old destination");
    const std::string big = randomBytes(1 << 20);
    bool copied = true;
    bool written = true;
    bool committed = true;
    {
        // 64 KiB (64 * 1024) is far below the 1 MiB that each of the three writers tries to write,
        // so all three must fail.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.ok());
        copied = m_fs->copyFile(m_dir.win("src\\big"), m_dir.win("dst\\a"), false);
        written = m_fs->writeFile(m_dir.win("dst\\a"), big);
        auto stream = m_fs->createWhole(m_dir.win("dst\\a"));
        ASSERT_TRUE(stream);
        stream->write(big.data(), big.size());
        // The stream's write result is not checked here, so the failure must show in commit.
        committed = stream->commit();
    }
    // The results are checked after the block, once the limit and the signal handler are back.
    EXPECT_FALSE(copied);
    EXPECT_FALSE(written);
    EXPECT_FALSE(committed);
    EXPECT_EQ(readHostFile(m_dir.host("dst/a")), "old destination");
    EXPECT_EQ(folderNames(m_dir.host("dst")), std::set<std::string>{"a"});
}

}  // namespace
}  // namespace vantle
