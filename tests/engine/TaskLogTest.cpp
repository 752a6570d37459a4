// The task log: the record a run appends and the header stamp after the run.

#include "engine/TaskLog.h"

#include "EngineTestSupport.h"

#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "platform/fakes/MemoryFileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantle {
namespace {

// Checks the task log on real files in a temporary folder, and once in memory. FlushLog appends a
// run's entries as lines, then a separator line. StampLogHeader rewrites the third to fifth header
// lines with the clock's time and a raised counter. The fake clock reads 3/5/2010 14:07:09, and
// kFormats prints dates as M/d/yyyy and times as HH:mm:ss, which is how the expected stamps are
// spelled. Expected flush bytes come from flushedBytes, a line model of a whole rewrite, so
// block-boundary, killed-process and full-disk cases all compare against one simple model.
const RegionalFormats kFormats{"M/d/yyyy", "HH:mm:ss", "C"};

class TaskLogTest : public ::testing::Test {
protected:
    test::TempFolder dir;
    FakeClock clock{encodeDate(2010, 3, 5) + encodeTime(14, 7, 9)};
    TaskLog log{dir.fs(), clock, kFormats};
    // The log's Windows-style path: TaskLog calls take this form, while dir.put and dir.bytes use
    // the folder-relative name.
    std::string path = dir.win("Docs.log");

    // Five CR LF lines in the layout StampLogHeader reads: path, build time, last operate time,
    // last automatic operate time and a counter, which the stamp tests set to "41" or "99" to
    // watch it rise.
    static std::string header(const std::string& counter = "0")
    {
        return "C:\\x\\Log\\Docs.log\r\nbuild time : 3/1/2010 10:00:00\r\nLast operate time : 3/1/2010 10:00:00\r\n"
               "Last automatic operate time : 3/1/2010\r\n" +
               counter + "\r\n";
    }
};

TEST_F(TaskLogTest, FlushAppendsEntriesAndAnLfSeparatorLine)
{
    dir.put("Docs.log", header());
    // Each entry becomes one line followed by CR LF even when it ends in its own LF, and a
    // separator line "\n" plus CR LF follows, so the record ends in "\n\r\n\n\r\n".
    ASSERT_TRUE(log.FlushLog(path, {"3/5/2010 14:07:09\n", "copy from :A\ncopy to :B\ncompleted\n"}));
    EXPECT_EQ(dir.bytes("Docs.log"),
              header() + "3/5/2010 14:07:09\n\r\ncopy from :A\ncopy to :B\ncompleted\n\r\n\n\r\n");

    // The next flush rereads the bare line feeds as line breaks: one line each, CR LF after it.
    ASSERT_TRUE(log.FlushLog(path, {"second\n"}));
    // Traced: "completed\n\r\n\n\r\n" splits at each break into "completed" and three empty lines,
    // so it comes back as "completed" followed by four CR LF.
    EXPECT_EQ(dir.bytes("Docs.log"), header() +
                                         "3/5/2010 14:07:09\r\n\r\ncopy from :A\r\ncopy to :B\r\ncompleted\r\n\r\n"
                                         "\r\n\r\n"
                                         "second\n\r\n\n\r\n");
}

TEST_F(TaskLogTest, MissingLogGetsTheEntriesAloneAndFailingWritesChangeNothing)
{
    ASSERT_TRUE(log.FlushLog(path, {"a\n", "b"}));
    // A log that does not exist yet gets only the entries and no separator line: "a\n" plus CR LF,
    // then "b" plus CR LF.
    EXPECT_EQ(dir.bytes("Docs.log"), "a\n\r\nb\r\n");

    // A missing parent folder makes the flush fail, and the folder is not created.
    EXPECT_FALSE(log.FlushLog(dir.win("missing/Docs.log"), {"a"}));
    EXPECT_FALSE(dir.exists("missing"));
}

TEST_F(TaskLogTest, StampSetsTimesAndCountsAndKeepsTheRecordsBytes)
{
    const std::string records = "3/5/2010 14:07:09\n\r\ncopy from :A\ncopy to :B\ncompleted\n\r\n\n\r\n";
    dir.put("Docs.log", header("41") + records);

    // A manual stamp (false) rewrites only Last operate time and raises the counter from 41 to 42.
    // The automatic line keeps its old date, and the record bytes after the header stay byte for
    // byte, bare line feeds included.
    ASSERT_TRUE(log.StampLogHeader(path, false));
    EXPECT_EQ(dir.bytes("Docs.log"),
              "C:\\x\\Log\\Docs.log\r\nbuild time : 3/1/2010 10:00:00\r\nLast operate time : 3/5/2010 14:07:09\r\n"
              "Last automatic operate time : 3/1/2010\r\n42\r\n" +
                  records);

    // At midnight both stamped lines show the date alone, "3/6/2010". The automatic stamp (true)
    // sets both time lines and raises the counter to 43.
    clock.setNow(encodeDate(2010, 3, 6));
    ASSERT_TRUE(log.StampLogHeader(path, true));
    EXPECT_EQ(dir.bytes("Docs.log"),
              "C:\\x\\Log\\Docs.log\r\nbuild time : 3/1/2010 10:00:00\r\nLast operate time : 3/6/2010\r\n"
              "Last automatic operate time : 3/6/2010\r\n43\r\n" +
                  records);
}

TEST_F(TaskLogTest, StampFailsWithAMessageOnABrokenHeader)
{
    struct Case {
        const char* name;
        std::optional<std::string> content;  ///< none: no file
    };
    // Each content breaks the header a different way: fewer than five lines, or a fifth line that
    // is not a number. The first case has no file at all.
    const Case cases[] = {
        {"missing file", std::nullopt},
        {"entries only (a log re-created by a run)", std::string("3/5/2010\n\r\ncopy from :A\r\n")},
        {"four lines", std::string("a\r\nb\r\nc\r\nd\r\n")},
        {"counter not a number", std::string("a\r\nb\r\nc\r\nd\r\nten\r\nmore\r\n")},
        {"counter empty", std::string("a\r\nb\r\nc\r\nd\r\n\r\n")},
    };
    for (const Case& c : cases) {
        // Clears the previous case's file so the missing-file case really has none.
        std::filesystem::remove(dir.host("Docs.log"));
        if (c.content)
            dir.put("Docs.log", *c.content);
        const StampResult result = log.StampLogHeader(path, true);
        EXPECT_FALSE(result) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
        if (c.content) {
            // A failed stamp leaves the bytes exactly as they were.
            EXPECT_EQ(dir.bytes("Docs.log"), *c.content) << c.name;
        }
    }
}

/// What a flush must leave: the old file read as lines (every CR LF, lone CR or lone LF a break, a
/// zero byte the end), the entries one line each and a separator line, each line followed by CR LF.
std::string flushedBytes(const std::string& old, const std::vector<std::string>& entries)
{
    std::vector<std::string> lines = splitLines(old);
    lines.insert(lines.end(), entries.begin(), entries.end());
    // The separator entry is a lone LF, which joinLines writes as "\n\r\n".
    lines.emplace_back("\n");
    return joinLines(lines);
}

/// Logs whose settled start ends in many places: after a clean header, inside a big record of
/// bare line feeds, at a CR LF split across two read blocks, before a lone CR, an LF-only old log,
/// a zero byte, and a file without a final break.
std::vector<std::pair<std::string, std::string>> flushCases()
{
    // A clean five-line header whose automatic line has no date; every case except the LF-only and
    // empty ones starts with it.
    const std::string header = "C:\\x\\Log\\Docs.log\r\nbuild time : 1\r\nLast operate time : 2\r\n"
                               "Last automatic operate time : \r\n7\r\n";
    std::string bigRecord;
    // Grows to at least 3 MiB of LF-separated lines, with one CR LF per entry, so a single record
    // spans several read blocks; the size in each name keeps the lines distinct.
    while (bigRecord.size() < (3u << 20))
        bigRecord += "copy from :C:\\src\\file" + std::to_string(bigRecord.size()) + "\ncopy to :D:\\x\ncompleted\n\r\n";
    std::string splitPair = header;
    // Pads to 1 MiB minus one byte, so the CR lands on the last byte of the first MiB and its LF
    // on the first byte of the next.
    splitPair += std::string((1u << 20) - 1 - splitPair.size(), 'x') + "\r\nnext\nline\r\n";
    // Each pair is a trace name and the old bytes. In "a zero byte" the model drops "dropped", and
    // "empty" is an existing file of no bytes, unlike the missing log tested above.
    return {
        {"a header alone", header},
        {"a record of bare line feeds", header + "3/5/2010\n\r\ncopy from :A\ncopy to :B\ncompleted\n\r\n\n\r\n"},
        {"a record bigger than a read block", header + bigRecord},
        {"CR LF across the block boundary", splitPair},
        {"a lone CR", header + "a\rb\r\nc\r\n"},
        {"a CR at the very end", header + "tail\r"},
        {"old LF-only lines", "a\nb\nc\n"},
        {"a zero byte", header + "kept\r\n" + std::string(1, '\0') + "dropped\r\n"},
        {"no final break", header + "last line"},
        {"empty", ""},
    };
}

TEST_F(TaskLogTest, FlushRewritesOnlyTheNewestRecordYetLeavesTheBytesOfAWholeRewrite)
{
    const std::vector<std::string> entries = {"3/6/2010 09:00:00\n", "copy from :E\ncopy to :F\nfailed\n"};
    MemoryFileSystem memory;
    TaskLog memoryLog{memory, clock, kFormats};
    for (const auto& [name, old] : flushCases()) {
        SCOPED_TRACE(name);
        dir.put("Docs.log", old);
        // The first flush must equal the model built from the old bytes, and the second the model
        // built from the first result, so both the old text and a freshly written record are
        // reread correctly.
        ASSERT_TRUE(log.FlushLog(path, entries));
        const std::string once = flushedBytes(old, entries);
        EXPECT_TRUE(dir.bytes("Docs.log") == once);
        ASSERT_TRUE(log.FlushLog(path, {"again\n"}));
        EXPECT_TRUE(dir.bytes("Docs.log") == flushedBytes(once, {"again\n"}));
        // A finished flush leaves no journal file beside the log.
        EXPECT_FALSE(dir.exists(".vantle-journal-Docs.log"));

        // The same flush through the in-memory file system must give the same bytes as on the
        // host.
        memory.putFile("C:\\Docs.log", old);
        ASSERT_TRUE(memoryLog.FlushLog("C:\\Docs.log", entries));
        EXPECT_TRUE(memory.contents("C:\\Docs.log") == once);
    }
}

TEST_F(TaskLogTest, AStampOfTheSameLengthIsWrittenInPlaceAndALongerOneMovesTheRecords)
{
    const std::string records = "3/5/2010 14:07:09\n\r\ncopy from :A\ncopy to :B\ncompleted\n\r\n\n\r\n";
    // 3 MiB after the header makes the records span many read blocks, both when the header is
    // written in place and when the records must move.
    const std::string big(3u << 20, 'r');
    dir.put("Docs.log", header("41") + records + big);
    struct stat before {};
    // An inode that is the same after the stamp shows the file was written in place, not replaced
    // by a new one.
    ASSERT_EQ(::stat(dir.host("Docs.log").c_str(), &before), 0);
    ASSERT_TRUE(log.StampLogHeader(path, false));
    const std::string stamped = "C:\\x\\Log\\Docs.log\r\nbuild time : 3/1/2010 10:00:00\r\nLast operate time : "
                                "3/5/2010 14:07:09\r\nLast automatic operate time : 3/1/2010\r\n";
    EXPECT_TRUE(dir.bytes("Docs.log") == stamped + "42\r\n" + records + big);
    struct stat after {};
    ASSERT_EQ(::stat(dir.host("Docs.log").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a header of the same length is written in place";

    // Counter 99 becomes 100, one byte longer, so everything after the header shifts by one byte
    // and must still match.
    dir.put("Docs.log", header("99") + records + big);
    ASSERT_TRUE(log.StampLogHeader(path, false));
    EXPECT_TRUE(dir.bytes("Docs.log") == stamped + "100\r\n" + records + big);

    // LF-only header lines become CR LF lines; a zero byte still ends the text.
    dir.put("Docs.log", std::string("p\nb\nl\na\n5\nrecord\r\n") + '\0' + "gone");
    // Lines "l" and "a" are replaced whole by their labels and the clock's time, the counter 5
    // becomes 6, "record" keeps its CR LF, and the zero byte drops "gone".
    ASSERT_TRUE(log.StampLogHeader(path, true));
    EXPECT_EQ(dir.bytes("Docs.log"), "p\r\nb\r\nLast operate time : 3/5/2010 14:07:09\r\n"
                                     "Last automatic operate time : 3/5/2010 14:07:09\r\n6\r\nrecord\r\n");
}

TEST_F(TaskLogTest, AFlushKilledAtAnyMomentLeavesTheOldLogOrTheNewOne)
{
    std::string record;
    // At least 2 MiB of LF-separated lines, so one flush lasts long enough to be killed partway.
    while (record.size() < (2u << 20))
        record += "copy from :C:\\some\\folder\\file.txt\ncopy to :D:\\target\\file.txt\ncompleted\n";
    const std::string old = header() + "3/5/2010\n\r\n" + record + "\r\n\n\r\n";
    // The only other outcome allowed: the model of a finished flush with the record as one entry.
    const std::string flushed = flushedBytes(old, {record});
    // Kills fall anywhere from before the flush starts to after it ends.
    dir.put("Docs.log", old);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(log.FlushLog(path, {record}));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(20101);
    // Delays run from zero to the measured flush time plus a quarter plus one millisecond, so
    // kills can land before, during or after the flush. The fixed seed 20101 repeats the same
    // draws for a given range.
    std::uniform_int_distribution<long> delay(0, took.count() * 5 / 4 + 1000);
    int oldSeen = 0;
    int newSeen = 0;
    for (int attempt = 0; attempt < 24; ++attempt) {
        dir.put("Docs.log", old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The forked child flushes and leaves with _exit, skipping the test framework's exit
        // handling in the copy.
        if (child == 0) {
            const bool done = log.FlushLog(path, {record});
            ::_exit(done ? 0 : 1);
        }
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The next reader of the log finishes what the killed flush had begun.
        std::string now;
        // Reads through dir.fs(), the file system the flush used, rather than the host bytes
        // directly.
        ASSERT_TRUE(dir.fs().readFile(path, now));
        const bool isOld = now == old;
        const bool isNew = now == flushed;
        EXPECT_TRUE(isOld || isNew) << "attempt " << attempt << ": " << now.size() << " bytes";
        oldSeen += isOld;
        newSeen += isNew;
        // No journal file may be left after any attempt.
        EXPECT_FALSE(dir.exists(".vantle-journal-Docs.log"));
    }
    // The counts are only printed, not checked, so a run in which every kill lands on the same
    // side still passes.
    std::printf("killed flushes: %d left the old log, %d the new one\n", oldSeen, newSeen);
}

TEST_F(TaskLogTest, AFlushOnAFullDiskChangesNothing)
{
    // Mounting needs root; without it the test is skipped rather than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small volume needs root";
    const std::string volume = dir.host("small").string();
    dir.makeFolder("small");
    // A 512 KiB tmpfs over the empty folder "small" gives a volume that fills quickly.
    if (::mount("vantle-small", volume.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // About 300 KiB of old log: the 400 KiB entry cannot fit beside it on a 512 KiB volume.
    const std::string old = header() + std::string(300u << 10, 'x') + "\r\n";
    dir.put("small/Docs.log", old);
    const std::string full = dir.win("small/Docs.log");
    EXPECT_FALSE(log.FlushLog(full, {std::string(400u << 10, 'y')}));
    EXPECT_TRUE(dir.bytes("small/Docs.log") == old);
    // Only Docs.log is on the volume afterwards, so no journal or partial file was left behind.
    EXPECT_EQ(test::folderNames(volume), std::set<std::string>{"Docs.log"});
    // With room left, a small flush succeeds and matches the model.
    ASSERT_TRUE(log.FlushLog(full, {"small enough\n"}));
    EXPECT_TRUE(dir.bytes("small/Docs.log") == flushedBytes(old, {"small enough\n"}));
    ::umount2(volume.c_str(), MNT_DETACH);
}

TEST(TaskLogPath, IsTheProgramsLogFolderAndTheTaskName)
{
    // The log goes in Log under the program folder, with or without a trailing backslash. Only the
    // last extension of the task file's name becomes .log, and the task's own folder plays no
    // part.
    EXPECT_EQ(TaskLog::logPathFor("C:\\prog\\", "C:\\prog\\Task\\Docs.tsk"), "C:\\prog\\Log\\Docs.log");
    EXPECT_EQ(TaskLog::logPathFor("C:\\prog", "D:\\elsewhere\\My.Docs.tsk"), "C:\\prog\\Log\\My.Docs.log");
}

}  // namespace
}  // namespace vantle
