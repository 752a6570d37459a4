// The host file system in the Windows view: searches, attributes, times, whole-file writes,
// temporary files and drives, on real files in temporary folders.

#include "platform/HostPlatform.h"
#include "tests/platform/TestFolder.h"
#include "tests/support/TreeSnapshot.h"
#include "tests/support/VolumeAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantle {
namespace {

using namespace test;

// Indexes search records by name so a test can look entries up. A later record with the same name
// replaces an earlier one, so a repeated name leaves the map smaller than the record list, and the
// size checks below catch that.
std::map<std::string, SearchRec> byName(const std::vector<SearchRec>& recs)
{
    std::map<std::string, SearchRec> result;
    for (const SearchRec& rec : recs)
        result[rec.name] = rec;
    return result;
}

// Keeps only the names, as a set, so comparisons ignore both the host's order and any repeats.
std::set<std::string> namesOf(const std::vector<SearchRec>& recs)
{
    std::set<std::string> result;
    for (const SearchRec& rec : recs)
        result.insert(rec.name);
    return result;
}

// Sets access and write time to the same value, and AT_SYMLINK_NOFOLLOW makes it act on a link
// itself rather than its target. ASSERT_EQ in a void helper returns only from the helper, so the
// calling test goes on after a failure.
void setHostTimes(const std::string& path, std::int64_t seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

/// The id of a process that has ended (and been reaped).
pid_t endedProcessId()
{
    // The child exits at once and waitpid reaps it, so the returned id names no running process.
    // The leftover-removal test uses this for a writer known to have ended. _exit keeps the child
    // from running the test framework's exit handlers.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Each test gets a new temporary folder and a host file system built over an empty drive map. The
// tests expect later m_drives.update calls to show through m_fs.
class HostFileSystemTest : public ::testing::Test {
protected:
    // Stops the test before its body when the temporary folder could not be made, so no test
    // writes into a missing place.
    void SetUp() override { ASSERT_TRUE(m_dir.valid()); }

    // Declared before m_fs because members are initialized in declaration order and m_fs is made
    // from it.
    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_fs = makeHostFileSystem(m_drives);
    // m_dir.host(name) gives the host path of an entry and m_dir.win(name) the Windows path of the
    // same entry.
    TestFolder m_dir;
};

TEST_F(HostFileSystemTest, SearchReportsWindowsAttributesForEveryKindOfEntry)
{
    writeHostFile(m_dir.host("plain.txt"), "12345");
    writeHostFile(m_dir.host("ro.txt"), "r");
    ::chmod(m_dir.host("ro.txt").c_str(), 0444);
    writeHostFile(m_dir.host(".x"), "");
    std::filesystem::create_directory(m_dir.host("sub"));
    std::filesystem::create_directory(m_dir.host(".hidden"));
    std::filesystem::create_directory(m_dir.host("rosub"));
    ::chmod(m_dir.host("rosub").c_str(), 0555);
    // Link targets are relative to the link's own folder, so "sub" here means the sibling folder.
    std::filesystem::create_directory_symlink("sub", m_dir.host("linkdir"));
    std::filesystem::create_symlink("ro.txt", m_dir.host("linkfile"));
    std::filesystem::create_symlink("plain.txt", m_dir.host(".hiddenlink"));
    std::filesystem::create_symlink("nowhere", m_dir.host("dangling"));
    // A link to its own folder; the search must still list it as one ordinary entry.
    std::filesystem::create_directory_symlink(".", m_dir.host("loop"));
    // A backslash of a host name is shown as U+F05C; temporary files of writers are not shown.
    writeHostFile(m_dir.host("back\\slash"), "");
    // Named as this process's own writer temporary file. It has no entry in the cases, so the
    // count check below proves it is left out.
    writeHostFile(m_dir.host(".vantle-tmp-" + std::to_string(::getpid()) + "-3"), "");

    struct Case {
        const char* name;
        std::uint32_t attr;
    };
    // plain.txt gives 32 and ro.txt 33, sub 16 and rosub 17, so missing write bits add 1 to files
    // and folders alike. Each link adds 1024 to the value of what it points at. The dangling link
    // gets the file value because its target cannot be seen.
    const Case cases[] = {
        // A leading dot hides nothing: only a volume that keeps the attribute could.
        {"plain.txt", 32},  {"ro.txt", 33},    {".x", 32},           {"sub", 16},
        {".hidden", 16},    {"rosub", 17},     {"linkdir", 16 | 1024}, {"linkfile", 33 | 1024},
        {".hiddenlink", 32 | 1024}, {"dangling", 32 | 1024}, {"loop", 16 | 1024},
        {"back\xEF\x81\x9Cslash", 32},
    };

    std::vector<SearchRec> recs;
    // The mask "*.*" over the test folder lists every entry in it.
    ASSERT_TRUE(m_fs->findFiles(m_dir.win("*.*"), recs));
    const auto found = byName(recs);
    // Equal counts prove no extra entry is listed, such as the writer temporary file.
    EXPECT_EQ(found.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(found.contains(c.name));
        EXPECT_EQ(found.at(c.name).attr, c.attr);
        FileStat st;
        // stat is asked about each name too, so a search and a single lookup must agree on the
        // attributes.
        ASSERT_TRUE(m_fs->stat(m_dir.win(c.name), st));
        EXPECT_EQ(st.attr, c.attr);
    }
    // "12345" is 5 bytes.
    EXPECT_EQ(found.at("plain.txt").size, 5u);
    // linkfile reports 1, the length of its target's content "r", not the 6 bytes of the link text
    // "ro.txt", so sizes follow the link.
    EXPECT_EQ(found.at("linkfile").size, 1u);

    // The order is the host's own, not sorted.
    std::vector<std::string> hostOrder;
    // windowsName maps each host name as the search does. The contains filter drops the hidden
    // temporary file, so both lists hold the same entries.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.host())) {
        const std::string name = windowsName(entry.path().filename().string());
        if (found.contains(name))
            hostOrder.push_back(name);
    }
    std::vector<std::string> searchOrder;
    for (const SearchRec& rec : recs)
        searchOrder.push_back(rec.name);
    // Vectors, not sets, are compared here, so the host's order must be kept exactly.
    EXPECT_EQ(searchOrder, hostOrder);
}

/// The hidden and system attributes on volumes whose drivers keep them; needs root to mount.
class HostVolumeAttributesTest : public ::testing::TestWithParam<StickKind> {
protected:
    DriveMap m_drives;
    std::unique_ptr<IFileSystem> m_fs = makeHostFileSystem(m_drives);
    // Built from the test parameter; the check at the top of the test decides whether this volume
    // can be used at all.
    StickVolume m_volume{GetParam()};
};

TEST_P(HostVolumeAttributesTest, HiddenAndSystemComeOnlyFromTheVolume)
{
    // The volume must be available before anything is written to it.
    VANTLE_REQUIRE_STICK(m_volume);
    const std::string folder = m_volume.host("t");
    std::filesystem::create_directory(folder);
    // Each file's content is its own name.
    for (const char* name : {"plain.txt", ".dot", "hidden.txt", "system.txt"})
        writeHostFile(folder + "/" + name, name);
    std::filesystem::create_directory(folder + "/hdir");
    // hidden.txt works as the probe. If the driver refuses it, the whole kind is skipped. Once one
    // attribute change has worked, a failure on system.txt or hdir is a real error.
    if (!addVolumeAttributes(GetParam(), folder + "/hidden.txt", 2))
        GTEST_SKIP() << GetParam().name << ": the driver lets no program set the attributes";
    ASSERT_TRUE(addVolumeAttributes(GetParam(), folder + "/system.txt", 2 | 4));
    ASSERT_TRUE(addVolumeAttributes(GetParam(), folder + "/hdir", 2));

    // A leading dot hides nothing; the volume's own attributes are shown.
    const std::map<std::string, std::uint32_t> expected = {
        {"plain.txt", 32}, {".dot", 32}, {"hidden.txt", 34}, {"system.txt", 38}, {"hdir", 18}};
    // The expected values add the numbers given to addVolumeAttributes onto the plain ones:
    // hidden.txt 32+2=34, system.txt 32+2+4=38, hdir 16+2=18. The name ".dot" stays at 32.
    std::vector<SearchRec> recs;
    // rootWindowsPath turns the host folder on the volume into a Windows path.
    ASSERT_TRUE(m_fs->findFiles(rootWindowsPath(folder) + "\\*.*", recs));
    std::map<std::string, std::uint32_t> found;
    for (const SearchRec& rec : recs)
        found[rec.name] = rec.attr;
    // Comparing whole maps checks names, attributes and the absence of any extra entry in one
    // step.
    EXPECT_EQ(found, expected);
    for (const auto& [name, attr] : expected) {
        FileStat st;
        ASSERT_TRUE(m_fs->stat(rootWindowsPath(folder + "/" + name), st)) << name;
        EXPECT_EQ(st.attr, attr) << name;
    }
}

// One test instance for each kind from attributeKeepingKinds, each named by stickKindName.
INSTANTIATE_TEST_SUITE_P(Kinds, HostVolumeAttributesTest, ::testing::ValuesIn(attributeKeepingKinds()),
                         stickKindName);

TEST_F(HostFileSystemTest, BackslashesOfHostNamesWorkThroughTheirStandIn)
{
    // Copied into a std::string so it can be joined with '+'.
    const std::string standIn(kBackslashStandIn);
    // The host separator is '/', so this is one host file whose name holds two backslashes.
    writeHostFile(m_dir.host("a\\b\\c.txt"), "data");
    std::filesystem::create_directory(m_dir.host("dir\\x"));
    // The slash separates the folders here: this is a file named in\side inside the host folder
    // dir\x.
    writeHostFile(m_dir.host("dir\\x/in\\side"), "inside");
    // In the Windows view, each backslash inside a host name is written as kBackslashStandIn so
    // that it does not read as a separator.
    const std::string file = m_dir.win("a" + standIn + "b" + standIn + "c.txt");
    const std::string folder = m_dir.win("dir" + standIn + "x");

    std::vector<SearchRec> recs;
    ASSERT_TRUE(m_fs->findFiles(m_dir.win("*.*"), recs));
    EXPECT_EQ(namesOf(recs), (std::set<std::string>{"a" + standIn + "b" + standIn + "c.txt", "dir" + standIn + "x"}));
    // Only names that begin with "a" followed by kBackslashStandIn match this mask.
    ASSERT_TRUE(m_fs->findFiles(m_dir.win("a" + standIn + "*"), recs));  // masks see the stand-in
    EXPECT_EQ(namesOf(recs), std::set<std::string>{"a" + standIn + "b" + standIn + "c.txt"});
    // Here the real backslash is the separator, after a folder name that holds kBackslashStandIn.
    ASSERT_TRUE(m_fs->findFiles(folder + "\\*.*", recs));
    EXPECT_EQ(namesOf(recs), std::set<std::string>{"in" + standIn + "side"});

    FileStat st;
    ASSERT_TRUE(m_fs->stat(file, st));
    EXPECT_EQ(st.size, 4u);
    EXPECT_TRUE(m_fs->fileExists(file));
    EXPECT_TRUE(m_fs->directoryExists(folder));
    std::string data;
    ASSERT_TRUE(m_fs->readFile(folder + "\\in" + standIn + "side", data));
    EXPECT_EQ(data, "inside");

    // Written through the Windows view, the stand-in is a backslash on the host again.
    ASSERT_TRUE(m_fs->createDirectory(m_dir.win("new" + standIn + "dir")));
    // The host path checked below, "new\dir/copy\.txt", shows each kBackslashStandIn turned back
    // into a backslash.
    ASSERT_TRUE(m_fs->copyFile(file, m_dir.win("new" + standIn + "dir\\copy" + standIn + ".txt"), false));
    EXPECT_EQ(readHostFile(m_dir.host("new\\dir/copy\\.txt")), "data");
    ASSERT_TRUE(m_fs->writeFile(m_dir.win("w" + standIn), "whole"));
    // A trailing kBackslashStandIn becomes a trailing backslash in the host name.
    EXPECT_EQ(readHostFile(m_dir.host("w\\")), "whole");
    ASSERT_TRUE(m_fs->deleteFile(m_dir.win("w" + standIn)));
    // Deleting through the same name must remove that host file.
    EXPECT_FALSE(std::filesystem::exists(m_dir.host("w\\")));
}

TEST_F(HostFileSystemTest, SearchGivesSizeAndWriteTimeToTheNanosecond)
{
    // 70000 bytes, more than fits in 16 bits, so the size must not be cut short.
    writeHostFile(m_dir.host("a.bin"), std::string(70000, 'x'));
    setHostTimes(m_dir.host("a.bin"), 1'300'000'000, 123'456'789);
    std::vector<SearchRec> recs;
    ASSERT_TRUE(m_fs->findFiles(m_dir.win("a.bin"), recs));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].size, 70000u);
    // The time is seconds times 10^9 plus nanoseconds: 1,300,000,000 s and 123,456,789 ns give
    // 1,300,000,000,123,456,789 with no rounding.
    EXPECT_EQ(recs[0].writeTime, 1'300'000'000'123'456'789LL);
}

TEST_F(HostFileSystemTest, SearchFolderDescribesTheFolderAndTheVolumeOfEveryEntry)
{
    writeHostFile(m_dir.host("a.txt"), "a");
    std::filesystem::create_directory(m_dir.host("sub"));
    // An absolute link to sub, used later to compare a folder reached through a link.
    std::filesystem::create_directory_symlink(m_dir.host("sub"), m_dir.host("link"));
    std::filesystem::create_symlink("nowhere", m_dir.host("dangling"));
    // The host's device and inode numbers for the folder are what the search must report as volume
    // and folder ids.
    struct stat folder {};
    ASSERT_EQ(::stat(m_dir.host().c_str(), &folder), 0);

    std::vector<SearchRec> recs;
    FolderInfo info;
    ASSERT_TRUE(m_fs->searchFolder(m_dir.win("*.*"), recs, info));
    EXPECT_EQ(info.volumeId, static_cast<std::uint64_t>(folder.st_dev));
    EXPECT_EQ(info.folderId, static_cast<std::uint64_t>(folder.st_ino));
    EXPECT_EQ(info.timeStepNs, 0);
    const auto found = byName(recs);
    // The four entries are a.txt, sub, link and dangling.
    ASSERT_EQ(found.size(), 4u);
    for (const auto& [name, rec] : found)
        EXPECT_EQ(rec.volumeId, static_cast<std::uint64_t>(folder.st_dev)) << name;
    std::vector<SearchRec> plain;
    ASSERT_TRUE(m_fs->findFiles(m_dir.win("*.*"), plain));
    // searchFolder and findFiles must list the same names for the same mask.
    EXPECT_EQ(namesOf(plain), namesOf(recs));

    // Names compare exactly on the usual Linux file systems; the folder through a link is the
    // same folder.
    struct statfs fsInfo {};
    ASSERT_EQ(::statfs(m_dir.host().c_str(), &fsInfo), 0);
    const long type = static_cast<long>(fsInfo.f_type);
    // exactNames is demanded only on these three host file-system types; on any other type it is
    // not checked.
    if (type == 0xEF53 || type == 0x01021994 || type == 0x9123683E) {
        EXPECT_TRUE(info.exactNames);
    }
    FolderInfo sub;
    FolderInfo viaLink;
    ASSERT_TRUE(m_fs->searchFolder(m_dir.win("sub\\*.*"), recs, sub));
    // Searching through the link must give the resolved folder's ids, the same as searching sub
    // directly.
    ASSERT_TRUE(m_fs->searchFolder(m_dir.win("link\\*.*"), recs, viaLink));
    EXPECT_NE(sub.folderId, info.folderId);
    EXPECT_EQ(viaLink.volumeId, sub.volumeId);
    EXPECT_EQ(viaLink.folderId, sub.folderId);

    // Where the host cannot tell how names compare, they are not taken to be exact.
    FolderInfo proc;
    // C: maps onto the host root, so this searches the host's /proc/self.
    ASSERT_TRUE(m_fs->searchFolder("C:\\proc\\self\\*.*", recs, proc));
    EXPECT_FALSE(proc.exactNames);
    EXPECT_NE(proc.volumeId, 0u);

    // missing starts as a copy of filled-in values, so the zeros after the failed search prove the
    // call clears them instead of leaving them stale.
    FolderInfo missing = info;
    EXPECT_FALSE(m_fs->searchFolder(m_dir.win("none\\*.*"), recs, missing));
    EXPECT_EQ(missing.volumeId, 0u);
    EXPECT_EQ(missing.folderId, 0u);
    EXPECT_FALSE(missing.exactNames);
    // The host file system reports that several searches may run at once.
    EXPECT_TRUE(m_fs->concurrentSearches());
}

TEST_F(HostFileSystemTest, MasksFollowWindowsAndMatchCaseSensitively)
{
    const std::vector<std::string> names = {"noext", "a.tsk", "a.tskx", "b.TSK", ".tsk", "x.y.tsk", "ab", "a[1].tsk"};
    for (const std::string& name : names)
        writeHostFile(m_dir.host(name), "");
    struct Case {
        const char* mask;
        std::set<std::string> expected;
    };
    // "*" and "*.*" both match names with no dot. "*.tsk" matches ".tsk" and "x.y.tsk" but not
    // "a.tskx". Case counts, as "*.TSK" and "NOEXT" show. "?" matches nothing because no name here
    // has one character. "[1]" is taken literally, not as a character class.
    const Case cases[] = {
        {"*.*", {names.begin(), names.end()}},
        {"*", {names.begin(), names.end()}},
        {"*.tsk", {"a.tsk", ".tsk", "x.y.tsk", "a[1].tsk"}},
        {"*.TSK", {"b.TSK"}},
        {"a.*", {"a.tsk", "a.tskx"}},
        {"?b", {"ab"}},
        {"?", {}},
        {"noext", {"noext"}},
        {"NOEXT", {}},
        {"a[1].tsk", {"a[1].tsk"}},
        {"*x*", {"noext", "a.tskx", "x.y.tsk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        std::vector<SearchRec> recs;
        ASSERT_TRUE(m_fs->findFiles(m_dir.win(c.mask), recs));
        EXPECT_EQ(namesOf(recs), c.expected);
    }
}

TEST_F(HostFileSystemTest, SearchOfAMissingFolderOrUnmappedDriveFails)
{
    std::vector<SearchRec> recs;
    // The folder does not exist.
    EXPECT_FALSE(m_fs->findFiles(m_dir.win("missing\\*.*"), recs));
    // No drive is mapped to Q:.
    EXPECT_FALSE(m_fs->findFiles("Q:\\*.*", recs));
    // The mask has no drive at all.
    EXPECT_FALSE(m_fs->findFiles("*.*", recs));
    // An empty folder succeeds with no records, so failure is told apart from an empty result.
    EXPECT_TRUE(m_fs->findFiles(m_dir.win("*.*"), recs));
    EXPECT_TRUE(recs.empty());
    // The drive root itself can be searched.
    ASSERT_TRUE(m_fs->findFiles("C:\\*.*", recs));
    EXPECT_TRUE(byName(recs).contains("tmp"));
}

TEST_F(HostFileSystemTest, TemporaryFilesOfWritersAreHiddenAndEndedWritersLeftoversRemoved)
{
    std::filesystem::create_directory(m_dir.host("out"));
    // A writer whose process has ended, from endedProcessId.
    const std::string dead = ".vantle-tmp-" + std::to_string(endedProcessId()) + "-0";
    // The parent of the test process is alive while the test runs, so its temporary file counts as
    // belonging to a live writer.
    const std::string live = ".vantle-tmp-" + std::to_string(::getppid()) + "-12";
    const std::string own = ".vantle-tmp-" + std::to_string(::getpid()) + "-999999";
    // Holds no process id after the prefix, so it is an ordinary file and stays listed.
    const std::string lookalike = ".vantle-tmp-abc";
    // A second copy of each name in the parent folder checks that cleanup stays within the folder
    // being written.
    for (const std::string& name : {dead, live, own, lookalike}) {
        writeHostFile(m_dir.host("out/" + name), "left over");
        writeHostFile(m_dir.host(name), "elsewhere");
    }

    std::vector<SearchRec> recs;
    ASSERT_TRUE(m_fs->findFiles(m_dir.win("out\\*.*"), recs));
    // Only the lookalike is listed: the dead, live and own temporary files are all hidden.
    EXPECT_EQ(namesOf(recs), std::set<std::string>{lookalike});

    // An open write stream's temporary file is not shown either.
    auto stream = m_fs->createWhole(m_dir.win("out\\new.dat"));
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->write("abc", 3));
    // Opening it removed the ended writer's leftover and added the stream's own temporary file.
    const auto during = folderNames(m_dir.host("out"));
    // The four entries are live, own, lookalike and the stream's own temporary file; dead is gone.
    EXPECT_EQ(during.size(), 4u);
    EXPECT_FALSE(during.contains(dead));
    ASSERT_TRUE(m_fs->findFiles(m_dir.win("out\\*.*"), recs));
    EXPECT_EQ(namesOf(recs), std::set<std::string>{lookalike});
    // Committing turns the stream's temporary file into new.dat.
    ASSERT_TRUE(stream->commit());

    // Writing into the folder removed the leftover of the ended writer only, and only there.
    EXPECT_EQ(folderNames(m_dir.host("out")), (std::set<std::string>{live, own, lookalike, "new.dat"}));
    // The ended writer's copy outside out/ is untouched.
    EXPECT_TRUE(std::filesystem::exists(m_dir.host(dead)));
}

TEST_F(HostFileSystemTest, StatGivesBirthAndWriteTimes)
{
    timespec before {};
    ::clock_gettime(CLOCK_REALTIME, &before);
    writeHostFile(m_dir.host("f"), "abc");
    timespec after {};
    ::clock_gettime(CLOCK_REALTIME, &after);
    // Only the access and write times are set, so the birth time stays.
    setHostTimes(m_dir.host("f"), 1'000'000'000, 999'999'999);

    FileStat st;
    ASSERT_TRUE(m_fs->stat(m_dir.win("f"), st));
    EXPECT_EQ(st.attr, 32u);
    EXPECT_EQ(st.size, 3u);
    // 1,000,000,000 s plus 999,999,999 ns, with the largest nanosecond value kept exactly.
    EXPECT_EQ(st.writeTime, 1'000'000'000'999'999'999LL);
    // ext4 and tmpfs keep a birth time (in coarse clock steps), which setting times leaves alone.
    const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    // The 50 ms margin on each side allows for the coarse clock steps in which birth times are
    // kept.
    EXPECT_GE(st.creationTime, ns(before) - 50'000'000);
    EXPECT_LE(st.creationTime, ns(after) + 50'000'000);
    EXPECT_EQ(st.timeStepNs, 0);

    // Rewriting a file whole makes a new file with a new birth time.
    const FileTime firstBirth = st.creationTime;
    ::usleep(30'000);
    // After the 30 ms pause, the whole-file write must give a birth time strictly later than the
    // first.
    ASSERT_TRUE(m_fs->writeFile(m_dir.win("f"), "again"));
    ASSERT_TRUE(m_fs->stat(m_dir.win("f"), st));
    EXPECT_GT(st.creationTime, firstBirth);

    EXPECT_FALSE(m_fs->stat(m_dir.win("missing"), st));
    // win() with no name is the test folder itself, which reports the folder value 16.
    ASSERT_TRUE(m_fs->stat(m_dir.win(), st));
    EXPECT_EQ(st.attr, 16u);
}

TEST_F(HostFileSystemTest, ExistenceTestsTellFilesFromFolders)
{
    writeHostFile(m_dir.host("file"), "");
    std::filesystem::create_directory(m_dir.host("folder"));
    // A relative link to the folder, which the existence checks follow.
    std::filesystem::create_symlink("folder", m_dir.host("linkdir"));
    std::filesystem::create_symlink("nowhere", m_dir.host("dangling"));
    struct Case {
        const char* name;
        bool file;
        bool folder;
    };
    // The link to a folder counts as a folder. The dangling link counts as a file and not a
    // folder. A trailing separator after a file name matches neither.
    const Case cases[] = {
        {"file", true, false},    {"folder", false, true},    {"linkdir", false, true},
        {"dangling", true, false}, {"missing", false, false}, {"file\\", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_fs->fileExists(m_dir.win(c.name)), c.file);
        EXPECT_EQ(m_fs->directoryExists(m_dir.win(c.name)), c.folder);
    }
    // The drive root counts as a folder when its drive is mapped.
    EXPECT_TRUE(m_fs->directoryExists("C:\\"));
    EXPECT_FALSE(m_fs->directoryExists("Q:\\"));
}

TEST_F(HostFileSystemTest, CreatesOneFolderLevelAndDeletesFilesOnly)
{
    // Fixing the umask makes the expected 0755 hold on any host. It is put back straight after the
    // call so later tests are not affected.
    const mode_t oldMask = ::umask(022);
    EXPECT_TRUE(m_fs->createDirectory(m_dir.win("one")));
    ::umask(oldMask);
    EXPECT_EQ(hostMode(m_dir.host("one")), 0755u);
    // A folder that already exists is a failure.
    EXPECT_FALSE(m_fs->createDirectory(m_dir.win("one")));
    // Only one level is made: with "two" missing, the call fails and creates nothing.
    EXPECT_FALSE(m_fs->createDirectory(m_dir.win("two\\three")));
    EXPECT_FALSE(std::filesystem::exists(m_dir.host("two")));

    writeHostFile(m_dir.host("f"), "");
    // deleteFile refuses a folder and leaves it in place.
    EXPECT_FALSE(m_fs->deleteFile(m_dir.win("one")));
    EXPECT_TRUE(std::filesystem::exists(m_dir.host("one")));
    EXPECT_TRUE(m_fs->deleteFile(m_dir.win("f")));
    EXPECT_FALSE(std::filesystem::exists(m_dir.host("f")));
    // Deleting the same file a second time fails.
    EXPECT_FALSE(m_fs->deleteFile(m_dir.win("f")));
}

TEST_F(HostFileSystemTest, WriteFileReplacesWholeWithTheRightPermissions)
{
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(m_fs->writeFile(m_dir.win("plain"), "a long first content"));
    // With the third argument true, a new file gets 0600 instead of the 0644 given under umask
    // 022.
    ASSERT_TRUE(m_fs->writeFile(m_dir.win("secret.tsk"), "password", true));
    ::umask(oldMask);
    EXPECT_EQ(hostMode(m_dir.host("plain")), 0644u);
    EXPECT_EQ(hostMode(m_dir.host("secret.tsk")), 0600u);

    // The shorter content replaces the file whole, with no tail of the old content left.
    ASSERT_TRUE(m_fs->writeFile(m_dir.win("plain"), "short"));
    EXPECT_EQ(readHostFile(m_dir.host("plain")), "short");

    // A file that exists keeps its bits.
    ::chmod(m_dir.host("plain").c_str(), 0640);
    // An existing file keeps 0640 even with the flag set, which would give 0600 to a new file.
    ASSERT_TRUE(m_fs->writeFile(m_dir.win("plain"), "third", true));
    EXPECT_EQ(hostMode(m_dir.host("plain")), 0640u);
    std::string back;
    ASSERT_TRUE(m_fs->readFile(m_dir.win("plain"), back));
    EXPECT_EQ(back, "third");

    // Bytes of every value, and an empty file, come back as written.
    std::string bytes;
    // All 256 byte values, the zero byte included, so the data must not be handled as C text.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    ASSERT_TRUE(m_fs->writeFile(m_dir.win("bytes"), bytes));
    ASSERT_TRUE(m_fs->readFile(m_dir.win("bytes"), back));
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(m_fs->writeFile(m_dir.win("empty"), ""));
    ASSERT_TRUE(m_fs->readFile(m_dir.win("empty"), back));
    EXPECT_EQ(back, "");

    // No temporary file is left behind by any of the writes.
    EXPECT_EQ(folderNames(m_dir.host()), (std::set<std::string>{"plain", "secret.tsk", "bytes", "empty"}));
}

TEST_F(HostFileSystemTest, WriteFileRefusesFoldersReadOnlyFilesAndMissingFolders)
{
    std::filesystem::create_directory(m_dir.host("folder"));
    writeHostFile(m_dir.host("ro"), "keep");
    ::chmod(m_dir.host("ro").c_str(), 0444);
    // A folder cannot be written as a file.
    EXPECT_FALSE(m_fs->writeFile(m_dir.win("folder"), "x"));
    // A file with no write bits is refused.
    EXPECT_FALSE(m_fs->writeFile(m_dir.win("ro"), "x"));
    // A missing parent folder is refused; it is not created.
    EXPECT_FALSE(m_fs->writeFile(m_dir.win("missing\\f"), "x"));
    // An unmapped drive is refused.
    EXPECT_FALSE(m_fs->writeFile("Q:\\f", "x"));
    // Failed writes leave the old content and, as the next line checks, no temporary files.
    EXPECT_EQ(readHostFile(m_dir.host("ro")), "keep");
    EXPECT_EQ(folderNames(m_dir.host()), (std::set<std::string>{"folder", "ro"}));

    // out starts with content so that a read which wrongly succeeds would show; only the return
    // values are checked.
    std::string out = "stale";
    EXPECT_FALSE(m_fs->readFile(m_dir.win("folder"), out));
    EXPECT_FALSE(m_fs->readFile(m_dir.win("missing"), out));
    EXPECT_FALSE(m_fs->openRead(m_dir.win("folder")));
    EXPECT_FALSE(m_fs->openRead(m_dir.win("missing")));
    // Reading a named pipe would wait for a writer forever.
    ASSERT_EQ(::mkfifo(m_dir.host("pipe").c_str(), 0644), 0);
    EXPECT_FALSE(m_fs->readFile(m_dir.win("pipe"), out));
    EXPECT_FALSE(m_fs->openRead(m_dir.win("pipe")));
}

TEST_F(HostFileSystemTest, WriteFileThroughALinkReplacesTheLinkedFile)
{
    writeHostFile(m_dir.host("real"), "old");
    std::filesystem::create_symlink("real", m_dir.host("link"));
    // Writing through the link leaves it a link and replaces the content of the file it points to.
    ASSERT_TRUE(m_fs->writeFile(m_dir.win("link"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir.host("link")));
    EXPECT_EQ(readHostFile(m_dir.host("real")), "new");
}

TEST_F(HostFileSystemTest, CreateWholeReplacesTheTargetOnlyOnCommit)
{
    writeHostFile(m_dir.host("archive.zip"), "old archive");
    {
        // The stream is destroyed at the end of this block without a commit.
        auto stream = m_fs->createWhole(m_dir.win("archive.zip"));
        ASSERT_TRUE(stream);
        ASSERT_TRUE(stream->write("new data", 8));
        EXPECT_EQ(stream->position(), 8u);
    }
    // Without a commit the old archive stays, and the next check shows the stream's temporary file
    // is gone too.
    EXPECT_EQ(readHostFile(m_dir.host("archive.zip")), "old archive");
    EXPECT_EQ(folderNames(m_dir.host()), std::set<std::string>{"archive.zip"});

    auto stream = m_fs->createWhole(m_dir.win("archive.zip"));
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->write("HEAD", 4));
    ASSERT_TRUE(stream->write("body", 4));
    // writeAt overwrites "HEAD" with "head" and leaves the position at 8.
    ASSERT_TRUE(stream->writeAt(0, "head", 4));
    // Offset 6 plus 3 bytes reaches 9, past the 8 bytes written, so the call is refused and the
    // position does not move.
    EXPECT_FALSE(stream->writeAt(6, "xyz", 3));  // past what was written
    EXPECT_EQ(stream->position(), 8u);
    ASSERT_TRUE(stream->commit());
    // After a commit, a second commit and any further write fail.
    EXPECT_FALSE(stream->commit());
    EXPECT_FALSE(stream->write("x", 1));
    EXPECT_EQ(readHostFile(m_dir.host("archive.zip")), "headbody");
    EXPECT_EQ(folderNames(m_dir.host()), std::set<std::string>{"archive.zip"});

    std::filesystem::create_directory(m_dir.host("folder"));
    EXPECT_FALSE(m_fs->createWhole(m_dir.win("folder")));
    EXPECT_FALSE(m_fs->createWhole(m_dir.win("missing\\a.zip")));
}

TEST_F(HostFileSystemTest, OpenReadReadsInPieces)
{
    std::string data;
    // A repeating alphabet, so a piece read out of order or twice would show in the comparison.
    for (int i = 0; i < 100000; ++i)
        data += static_cast<char>('a' + i % 26);
    writeHostFile(m_dir.host("big"), data);
    auto stream = m_fs->openRead(m_dir.win("big"));
    ASSERT_TRUE(stream);
    std::string back;
    char buffer[4096];
    for (;;) {
        // read returns the byte count, 0 at the end and a negative value on error. 100000 bytes
        // give 24 full reads of 4096 (98304 bytes), one read of 1696 bytes, then 0.
        const std::int64_t done = stream->read(buffer, sizeof buffer);
        ASSERT_GE(done, 0);
        if (done == 0)
            break;
        back.append(buffer, static_cast<std::size_t>(done));
    }
    EXPECT_EQ(back, data);
}

TEST_F(HostFileSystemTest, DrivesComeFromTheDriveMapWithAUsbVolume)
{
    // A single USB volume at the test folder, which the cases below show as D:.
    m_drives.update({UsbVolume{m_dir.host(), "USBSTOR\\Disk&Ven_Test&Prod_Stick&Rev_1.00\\0001&0"}});
    // Bits 2 and 3 (value 12) match C: fixed and D: removable below, so bit n stands for the
    // letter n places after A.
    EXPECT_EQ(m_fs->logicalDrives(), (1u << 2) | (1u << 3));
    struct Case {
        const char* root;
        DriveType type;
    };
    // A lowercase letter is accepted. An unmapped letter, an empty root and a digit all give
    // NoRootDir.
    const Case cases[] = {
        {"C:\\", DriveType::Fixed},     {"D:\\", DriveType::Removable}, {"d:\\", DriveType::Removable},
        {"E:\\", DriveType::NoRootDir}, {"", DriveType::NoRootDir},     {"1:\\", DriveType::NoRootDir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(m_fs->driveType(c.root), c.type);
    }

    // D: maps onto the test folder, so these writes land in its Backup folder on the host.
    ASSERT_TRUE(m_fs->createDirectory("D:\\Backup"));
    ASSERT_TRUE(m_fs->writeFile("D:\\Backup\\a", "on the stick"));
    EXPECT_EQ(readHostFile(m_dir.host("Backup/a")), "on the stick");
    std::vector<SearchRec> recs;
    ASSERT_TRUE(m_fs->findFiles("D:\\*.*", recs));
    EXPECT_EQ(namesOf(recs), std::set<std::string>{"Backup"});
    ASSERT_TRUE(m_fs->copyFile("D:\\Backup\\a", "D:\\b", false));
    EXPECT_EQ(readHostFile(m_dir.host("b")), "on the stick");
    // Writing to an unmapped drive fails.
    EXPECT_FALSE(m_fs->writeFile("E:\\a", "no such drive"));
}

TEST_F(HostFileSystemTest, PathWithinComparesTheHostFoldersWithEveryLinkResolved)
{
    std::filesystem::create_directories(m_dir.host("src/sub/deep"));
    std::filesystem::create_directories(m_dir.host("src2"));
    std::filesystem::create_directories(m_dir.host("stick/bk"));
    std::filesystem::create_directory_symlink(m_dir.host("src"), m_dir.host("lnk"));
    // A relative link, resolved against the folder that holds it.
    std::filesystem::create_directory_symlink("src/sub", m_dir.host("rel"));  // relative to its folder
    // A link that points at itself, so it can never be resolved.
    std::filesystem::create_directory_symlink(m_dir.host("loop"), m_dir.host("loop"));
    m_drives.update({UsbVolume{m_dir.host("stick"), "USBSTOR\\Disk&Ven_Test&Prod_Stick&Rev_1.00\\0001&0"}});
    // canonical resolves any links in the temporary folder's own path, so the expected C: result
    // matches the fully resolved host path.
    const std::string host = std::filesystem::canonical(m_dir.host()).string();
    // Drops the leading slash and turns '/' into '\', giving the path below C:\.
    std::string below = host.substr(1);
    std::replace(below.begin(), below.end(), '/', '\\');
    struct Case {
        std::string outer;
        std::string inner;
        std::optional<std::string> within;
    };
    // An empty string means the same folder; nullopt means not inside, or impossible to tell. src2
    // is not within src, so whole names are compared, not prefixes. A path with no drive, an empty
    // path, and a path through the self-link all give nullopt.
    const Case cases[] = {
        {m_dir.win("src"), m_dir.win("src"), ""},
        {m_dir.win("src") + "\\", m_dir.win("src"), ""},
        {m_dir.win("src"), m_dir.win("src\\sub\\deep"), "sub\\deep"},
        {m_dir.win("src"), m_dir.win("src\\sub\\deep") + "\\", "sub\\deep"},
        {m_dir.win("src"), m_dir.win("src2"), std::nullopt},  // a name that only begins alike
        {m_dir.win("src\\sub"), m_dir.win("src"), std::nullopt},
        {m_dir.win("src2"), m_dir.win("src"), std::nullopt},
        // Links resolved on either side, also a relative one.
        {m_dir.win("lnk"), m_dir.win("src\\sub"), "sub"},
        {m_dir.win("src"), m_dir.win("lnk\\sub\\deep"), "sub\\deep"},
        {m_dir.win("lnk"), m_dir.win("src"), ""},
        {m_dir.win("src"), m_dir.win("rel\\deep"), "sub\\deep"},
        // What does not exist yet counts as far as it exists; "." and ".." are taken away.
        {m_dir.win("src"), m_dir.win("lnk\\new\\more"), "new\\more"},
        {m_dir.win("src\\sub\\..\\."), m_dir.win("src\\sub"), "sub"},
        // Drive letters: a USB volume mounted inside the folder, the root file system.
        {m_dir.win(), "D:\\bk", "stick\\bk"},
        {"D:\\", m_dir.win("stick\\bk"), "bk"},
        {"D:\\bk", m_dir.win("stick"), std::nullopt},
        {"C:\\", m_dir.win("src"), below + "\\src"},
        // Nothing to tell.
        {"E:\\bk", m_dir.win("src"), std::nullopt},
        {m_dir.win("src"), "", std::nullopt},
        {m_dir.win("src"), "src", std::nullopt},
        {m_dir.win(), m_dir.win("loop\\x"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer + " | " + c.inner);
        EXPECT_EQ(m_fs->pathWithin(c.outer, c.inner), c.within);
    }
}

TEST_F(HostFileSystemTest, TheReadOnlyViewReadsButChangesNothing)
{
    writeHostFile(m_dir.host("a.txt"), "alpha");
    writeHostFile(m_dir.host("sub/b.txt"), "beta");
    // The name may hold '/' because rootWindowsPath converts the whole host path.
    const auto win = [&](const std::string& name) { return rootWindowsPath(m_dir.host(name)); };
    // A snapshot of the whole tree, compared at the end to prove nothing changed, not even a
    // temporary file.
    const auto before = treeSnapshot(m_dir.host());
    DriveMap drives;
    // A separate read-only view over its own empty drive map.
    const auto view = makeHostFileSystem(drives, HostAccess::ReadOnly);

    // Reads as the read-write view does, without a probe file in the folders it searches.
    std::vector<SearchRec> entries;
    FolderInfo folder;
    ASSERT_TRUE(view->searchFolder(win("*.*"), entries, folder));
    EXPECT_EQ(namesOf(entries), (std::set<std::string>{"a.txt", "sub"}));
    FileStat info;
    ASSERT_TRUE(view->stat(win("sub/b.txt"), info));
    EXPECT_EQ(info.size, 4u);
    std::string text;
    ASSERT_TRUE(view->readFile(win("a.txt"), text));
    EXPECT_EQ(text, "alpha");
    EXPECT_TRUE(view->openRead(win("sub/b.txt")) != nullptr);

    // Each writing operation, run against the read-only view, must return false. "copyFile over"
    // aims at an existing file.
    const struct {
        const char* what;
        std::function<bool(IFileSystem&)> write;
    } writes[] = {
        {"createDirectory", [&](IFileSystem& fs) { return fs.createDirectory(win("new")); }},
        {"copyFile", [&](IFileSystem& fs) { return fs.copyFile(win("a.txt"), win("copy.txt"), false); }},
        {"copyFile over", [&](IFileSystem& fs) { return fs.copyFile(win("a.txt"), win("sub/b.txt"), false); }},
        {"copyNewerFile", [&](IFileSystem& fs) { return fs.copyNewerFile(win("a.txt"), win("copy.txt")); }},
        {"writeFile", [&](IFileSystem& fs) { return fs.writeFile(win("a.txt"), "changed"); }},
        {"replaceBytes", [&](IFileSystem& fs) { return fs.replaceBytes(win("a.txt"), 0, 1, "A"); }},
        {"replaceTail",
         [&](IFileSystem& fs) {
             auto out = fs.replaceTail(win("a.txt"), 2);
             return out && out->write("x", 1) && out->commit();
         }},
        {"createWhole",
         [&](IFileSystem& fs) {
             auto out = fs.createWhole(win("whole.txt"));
             return out && out->write("x", 1) && out->commit();
         }},
        {"deleteFile", [&](IFileSystem& fs) { return fs.deleteFile(win("a.txt")); }},
        {"copyFolderPermissions", [&](IFileSystem& fs) { return fs.copyFolderPermissions(win("sub"), win("")); }},
    };
    for (const auto& write : writes)
        EXPECT_FALSE(write.write(*view)) << write.what;
    // An unchanged snapshot proves the refused calls also left no files behind.
    EXPECT_EQ(treeSnapshot(m_dir.host()), before);
}

TEST(WindowsPathWithin, ComparesWindowsPathsAsTheyStand)
{
    struct Case {
        const char* outer;
        const char* inner;
        std::optional<std::string> within;
    };
    // A pure string comparison with no host lookup. Case counts, so "SRC" is not within "src".
    // "src2" is not within "src". An empty outer path gives nullopt. A drive root holds its
    // folders, as "D:\" with "src" shows.
    const Case cases[] = {
        {"D:\\src", "D:\\src", ""},           {"D:\\src\\", "D:\\src", ""},
        {"D:\\src", "D:\\src\\bk\\x", "bk\\x"}, {"D:\\", "D:\\src", "src"},
        {"D:\\src", "D:\\src2", std::nullopt}, {"D:\\src", "D:\\SRC\\bk", std::nullopt},
        {"D:\\src\\bk", "D:\\src", std::nullopt}, {"", "D:\\src", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outer) + " | " + c.inner);
        EXPECT_EQ(windowsPathWithin(c.outer, c.inner), c.within);
    }
}

TEST(HostExecutableFolder, IsTheFolderOfTheRunningProgram)
{
    const std::string folder = hostExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    // The trailing slash lets the test binary's name be appended directly.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "platform_tests"));
}

}  // namespace
}  // namespace vantle
