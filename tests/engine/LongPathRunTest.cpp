// Files whose paths are longer than the kernel takes in one call (4,096 bytes) are copied, backed
// up and archived like any other, and the folders on their way are made; what a run still cannot
// reach is logged and counted as failed, never passed over unseen.

#include "EngineTestSupport.h"
#include "HostRunSupport.h"
#include "ZipTestSupport.h"
#include "tests/engine/FaultyFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantle {
namespace {

using namespace test;

/// Twenty folder names of 240 characters, each its own letter: more than 4,800 bytes in all.
std::vector<std::string> deepNames()
{
    std::vector<std::string> names;
    // Twenty names of 240 bytes plus their separators make 4,820 bytes, past the 4,096 limit,
    // while each single name stays below the 255-byte limit on one name.
    for (int level = 0; level < 20; ++level)
        names.push_back(std::string(240, static_cast<char>('a' + level)));
    return names;
}

/// Opens the folder `names` below `root` one name at a time (making the missing ones when
/// `make`), as the kernel cannot take the whole path at once; -1 when one is missing.
int openDeepFolder(const std::string& root, const std::vector<std::string>& names, bool make)
{
    // O_PATH gives a handle that serves only as the base of the *at calls, and O_DIRECTORY refuses
    // anything that is not a folder. A failed open leaves -1, which the loop turns into a -1
    // result at the first name.
    int folder = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) {
        if (folder < 0)
            return -1;
        // EEXIST is accepted so that a second putDeep can go down folders an earlier call made;
        // halfway is a prefix of names.
        if (make && ::mkdirat(folder, name.c_str(), 0755) != 0 && errno != EEXIST) {
            ::close(folder);
            return -1;
        }
        // Each parent is closed as soon as its child is open, so at most two descriptors are held
        // and no call ever sees more than one name. The caller owns the descriptor that is
        // returned.
        const int next = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    return folder;
}

void putDeep(const std::string& root, const std::vector<std::string>& names, const std::string& file,
             const std::string& bytes)
{
    const int folder = openDeepFolder(root, names, true);
    ASSERT_GE(folder, 0) << root;
    // The new file's descriptor does not need its folder, so the folder can be closed before the
    // write.
    const int fd = ::openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::close(folder);
    ASSERT_GE(fd, 0);
    // A short write fails the assertion; the ASSERTs leave only putDeep, and the test goes on.
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

/// The bytes of a deep file; nullopt when it is not there.
std::optional<std::string> readDeep(const std::string& root, const std::vector<std::string>& names,
                                    const std::string& file)
{
    const int folder = openDeepFolder(root, names, false);
    if (folder < 0)
        return std::nullopt;
    const int fd = ::openat(folder, file.c_str(), O_RDONLY | O_CLOEXEC);
    ::close(folder);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    ssize_t done = 0;
    // Reads until end of file (0) or an error (-1); after an error the bytes read so far are
    // returned.
    while ((done = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(done));
    ::close(fd);
    return bytes;
}

// Every name is followed by the separator, the last one too, so a file name can be appended
// directly: {"a", "b"} with '/' gives "a/b/".
std::string joined(const std::vector<std::string>& names, char separator)
{
    std::string path;
    for (const std::string& name : names)
        path += name + separator;
    return path;
}

TEST(LongPathRun, SyncBackupAndZipBackupReachFilesPastTheKernelsPathLimit)
{
    TempFolder dir;
    FakeClock clock(encodeDate(2010, 3, 5) + encodeTime(14, 7, 9));
    for (const char* folder : {"prog/Task", "prog/Log", "src", "dst", "bak", "zip"}) dir.makeFolder(folder);
    const std::vector<std::string> names = deepNames();
    const std::vector<std::string> halfway(names.begin(), names.begin() + 10);
    const std::string src = dir.host("src").string();
    putDeep(src, names, "bottom.txt", "at the bottom");
    putDeep(src, halfway, "middle.txt", "halfway down");
    dir.put("src/top.txt", "at the top");
    // A file deep at the target goes back to the source in a Sync.
    std::vector<std::string> otherWay(names.begin(), names.begin() + 17);
    otherWay.push_back(std::string(240, 'z'));
    putDeep(dir.host("dst").string(), otherWay, "from-target.txt", "made at the target");
    // Guards the test's premise: the host path of src plus 4,820 bytes must really exceed 4,096.
    ASSERT_GT(src.size() + joined(names, '/').size(), 4096u);

    struct Case {
        const char* task;
        char mode;
        const char* target;
        int copied;
    };
    // Sync copies top, middle and bottom to dst and from-target.txt back, four in all. The Backup
    // then sees four source files, because the Sync put from-target.txt into the source.
    const Case cases[] = {{"Sync", '0', "dst", 4}, {"Backup", '1', "bak", 4}, {"Zip", '2', "zip", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        const std::string taskFile = dir.win(std::string("prog/Task/") + c.task + ".tsk");
        writePlainTask(dir.fs(), taskFile, c.mode, dir.win("src"), dir.win(c.target));
        const RunOutcome run = runSilently(dir.fs(), clock, dir.win("prog") + "\\", taskFile);
        EXPECT_EQ(run.failed, 0);
        const std::string log = dir.bytes(std::string("prog/Log/") + c.task + ".log");
        EXPECT_EQ(log.find("failed"), std::string::npos) << log.substr(0, 2000);
        if (c.mode == '2') {
            // The archive is named after the last part of the run's target, after its final
            // backslash, with ".zip" added, and it lies in zip.
            const std::string archive = dir.host(std::string("zip/") + run.target.substr(run.target.rfind('\\') + 1) + ".zip").string();
            const ParsedArchive parsed = parseArchive(readHostFile(archive));
            ASSERT_TRUE(parsed.ok) << archive << "\n" << log.substr(0, 600);
            // Entry names are the full host path without its leading slash, so the deep entry is
            // src's path less "/" followed by the twenty names.
            const std::string deepName = src.substr(1) + "/" + joined(names, '/') + "bottom.txt";
            bool found = false;
            for (const ParsedEntry& entry : parsed.entries) found = found || entry.name == deepName;
            EXPECT_TRUE(found) << "the deep file is not in the archive";
            EXPECT_NE(log.find("Compress add file: " + dir.win("src") + "\\" + joined(names, '\\') + "bottom.txt"),
                      std::string::npos);
            // Python's zipfile checks the archive: testzip returns None when every entry's CRC
            // matches, then the deep entry is printed, and print adds the final newline.
            const CommandResult python = runCommand(
                "python3 -c 'import sys, zipfile\n"
                "z = zipfile.ZipFile(sys.argv[1])\n"
                "assert z.testzip() is None\n"
                "print(z.read(sys.argv[2]).decode())' " +
                shellQuote(archive) + " " + shellQuote(deepName));
            EXPECT_EQ(python.output, "at the bottom\n");
            // A Zip Backup makes no folder tree, so the checks on the copied files are skipped.
            continue;
        }
        const std::string target =
            dir.host(c.mode == '0' ? std::string("dst") : std::string("bak/Backup~ 3- 5-2010~14- 7")).string();
        EXPECT_EQ(run.copied, c.copied);
        EXPECT_EQ(readDeep(target, names, "bottom.txt"), std::optional<std::string>("at the bottom"));
        EXPECT_EQ(readDeep(target, halfway, "middle.txt"), std::optional<std::string>("halfway down"));
        EXPECT_EQ(dir.bytes(std::string(c.mode == '0' ? "dst" : "bak/Backup~ 3- 5-2010~14- 7") + "/top.txt"),
                  "at the top");
    }
    // Checked after every case: the file the Sync brought back is still in the source after the
    // Backup and Zip runs.
    EXPECT_EQ(readDeep(src, otherWay, "from-target.txt"), std::optional<std::string>("made at the target"));
}

TEST(UnreachableRun, AFolderThatCannotBeSearchedAndAFileThatCannotBeReadAreFailures)
{
    TempFolder dir;
    // faulty wraps the test folder's file system; only the runs go through it, while the task file
    // and the log are read and written through dir.fs() directly.
    FaultyFileSystem faulty(dir.fs());
    FakeClock clock(encodeDate(2010, 3, 5) + encodeTime(14, 7, 9));
    for (const char* folder : {"prog/Task", "prog/Log", "dst", "bak", "zip"}) dir.makeFolder(folder);
    dir.put("src/plain.txt", "read");
    dir.put("src/locked/inside.txt", "never seen");
    // src/skipped is both unsearchable and left out by the filter, so it may only count as a
    // failure if the run tried to search it.
    dir.put("src/skipped/excluded.txt", "left out on purpose");
    dir.put("src/unreadable.txt", "cannot be opened");
    faulty.unsearchable = {dir.win("src/locked"), dir.win("src/skipped")};
    faulty.unopenable = {dir.win("src/unreadable.txt")};

    struct Case {
        const char* task;
        char mode;
        const char* target;
        std::string failedTo;  ///< where the locked folder was to go
    };
    // For a Zip Backup the log names the whole dated archive as the place the locked folder was to
    // go.
    const Case cases[] = {{"Sync", '0', "dst", dir.win("dst/locked")},
                          {"Backup", '1', "bak", dir.win("bak/Backup~ 3- 5-2010~14- 7/locked")},
                          {"Zip", '2', "zip", dir.win("zip/Zip~ 3- 5-2010~14- 7.zip")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        const std::string taskFile = dir.win(std::string("prog/Task/") + c.task + ".tsk");
        TaskFileText task;
        task.mode = c.mode;
        task.source = dir.win("src");
        task.target = dir.win(c.target);
        task.filter = TaskFileText::Filter{{}, {dir.win("src/skipped") + "\\"}, {}, {}};
        ASSERT_TRUE(writeLineFile(dir.fs(), taskFile, task.lines()));
        const RunOutcome run = runSilently(faulty, clock, dir.win("prog") + "\\", taskFile);
        const std::string log = dir.bytes(std::string("prog/Log/") + c.task + ".log");
        EXPECT_NE(log.find("copy from :" + dir.win("src/locked") + "\ncopy to :" + c.failedTo + "\nfailed\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("copy from :" + dir.win("src/skipped")), std::string::npos) << "an excluded folder is not missed";
        if (c.mode == '2') {
            // The list named the unreadable file; the archive does not hold it, and the log says so.
            EXPECT_NE(log.find("copy from :" + dir.win("src/unreadable.txt") + "\ncopy to :" + c.failedTo +
                               "\nfailed\n"),
                      std::string::npos)
                << log;
            // Two failures for a Zip Backup: the locked folder and the unreadable file.
            EXPECT_EQ(run.failed, 2);
        } else {
            EXPECT_EQ(run.failed, 1);  // the copy itself reads the file its own way
            // The two copies are plain.txt and unreadable.txt, since the refused open does not
            // stop the copy.
            EXPECT_EQ(run.copied, 2);
        }
    }
}

}  // namespace
}  // namespace vantle
