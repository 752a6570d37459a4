// The readers of outside input on inputs far larger than short fuzz runs reach: a task file with
// a 1 MB line, an archive that claims more than its file holds, a log of 100,000 records. Each
// large input is compared with a small one of the same kind: CPU time and memory must grow with
// the input, not faster, and nothing is allocated for what a file only claims.
#include "engine/TaskLog.h"
#include "engine/ZipRecords.h"
#include "engine/ZipWriter.h"
#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "platform/fakes/MemoryFileSystem.h"
#include "tasks/TaskFile.h"
#include "tests/support/AllocationMeter.h"
#include "tests/support/ZipEndRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vantle {
namespace {

using test::AllocationMeter;

/// What one call of a reader cost: the least CPU time of three calls, and the heap of the first.
struct Cost {
    double seconds = 0;
    std::size_t peakBytes = 0;
    std::size_t largestBlock = 0;
};

Cost measure(const std::function<void()>& work)
{
    Cost cost;
    {
        AllocationMeter meter;
        work();
        cost.peakBytes = meter.peakBytes();
        cost.largestBlock = meter.largestBlock();
    }
    cost.seconds = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double start = test::threadSeconds();
        work();
        cost.seconds = std::min(cost.seconds, test::threadSeconds() - start);
    }
    return cost;
}

/// Checks that `large`, made from an input `factor` times as big as `small`'s, cost at most
/// four times the linear share: a cost that grows with the square of the input goes far beyond.
void expectProportional(const Cost& small, const Cost& large, double factor)
{
    EXPECT_LT(large.seconds, 4 * factor * std::max(small.seconds, 1e-4))
        << "small " << small.seconds << " s, large " << large.seconds << " s";
    EXPECT_LT(static_cast<double>(large.peakBytes),
              4 * factor * static_cast<double>(std::max<std::size_t>(small.peakBytes, 4096)))
        << "small " << small.peakBytes << " bytes, large " << large.peakBytes << " bytes";
}

const RegionalFormats kFormats;

// A scheduled task whose time line is a long text of words and blanks: the date-time parser
// once tried every blank as the border of date and time, copying the text each time.
TEST(ReaderSizes, TaskFileWithAMegabyteLine)
{
    MemoryFileSystem fs;
    FakeClock clock(encodeDate(2024, 4, 1));
    const auto costOf = [&](std::size_t lineSize) {
        std::string line;
        while (line.size() < lineSize) line += "a ";
        const std::string path = "C:\\Vantle\\Task\\t" + std::to_string(lineSize) + ".tsk";
        fs.putFile(path, joinLines({"00 4/1/2024", "C:\\a", "D:\\b", "0", "0", "0", "0", "0", "7", "0", line,
                                    "", "-1", "0", "0"}));
        const TaskFile reader(fs, clock, kFormats);
        const Cost cost = measure([&] {
            const TaskReadResult read = reader.read(path);
            EXPECT_EQ(read.failedLine, std::optional<std::size_t>(TaskLine::TimeOfDay));
        });
        // The file, its lines and the text's conversions: a few copies of the file at most.
        EXPECT_LT(cost.peakBytes, 16 * lineSize + (1 << 20));
        return cost;
    };
    const Cost small = costOf(64 << 10);
    const Cost large = costOf(1 << 20);
    expectProportional(small, large, 16);
}

/// An archive of `entries` entries behind `prefixSize` bytes of local data (which set-up only
/// copies later), with its real end record.
std::string archiveBytes(std::size_t entries, std::size_t prefixSize)
{
    std::string directory;
    for (std::size_t i = 0; i < entries; ++i) {
        zip::EntryRecord record;
        record.name = "folder/file" + std::to_string(i) + ".txt";
        record.localHeaderOffset = i;
        directory += zip::centralHeader(record);
    }
    return std::string(prefixSize, '\0') + directory +
           zip::endRecords(entries, prefixSize, directory.size(), kZipBackupComment);
}

// What an archive's records claim is checked against its file before anything is allocated or
// read for it: a set-up that refuses a 98-byte file asks for no block larger than the file's
// tail, and one that reads a real archive reads no more than twice its file (the stream reads
// forward only: once up to the tail, once up to the directory).
TEST(ReaderSizes, ArchiveClaimingMoreThanItsFileHolds)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string claiming = archiveBytes(2000, 300000);
    claiming.replace(claiming.size() - 17 - 10, 4, test::littleEndian(0xFFFFFFF0, 4));  // directory size
    const Case cases[] = {
        {"Zip64 locator at offset 0", test::zip64LocatorAtZero()},
        {"directory of 4 GiB in a file of 400 KB", claiming},
        {"Zip64 directory of 2^62 bytes", test::zip64EndRecordBytes(1, std::uint64_t{1} << 62, 0) +
                                              test::zip64LocatorBytes(0) +
                                              test::endRecordBytes(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem fs;
        fs.putFile("C:\\Backup\\t.zip", c.bytes);
        ZipWriter writer(fs, 1, 1);
        AllocationMeter meter;
        EXPECT_FALSE(writer.setUp("C:\\Backup\\t.zip", "C:\\Src"));
        EXPECT_LT(meter.largestBlock(), c.bytes.size() + (128 << 10));
        EXPECT_LE(fs.bytesRead(), c.bytes.size());
        EXPECT_EQ(fs.contents("C:\\Backup\\t.zip"), c.bytes);
    }

    // Real archives: set-up grows with the directory and reads the file at most twice.
    const auto costOf = [](std::size_t entries) {
        MemoryFileSystem fs;
        const std::string bytes = archiveBytes(entries, 10 * entries);
        fs.putFile("C:\\Backup\\t.zip", bytes);
        const Cost cost = measure([&] {
            ZipWriter writer(fs, 1, 1);
            EXPECT_TRUE(writer.setUp("C:\\Backup\\t.zip", "C:\\Src"));
            EXPECT_EQ(writer.entryNames().size(), entries);
        });
        EXPECT_LE(fs.bytesRead(), 4 * 2 * bytes.size());  // four set-ups
        return cost;
    };
    expectProportional(costOf(2000), costOf(20000), 10);
}

/// A log with the header and `records` records as a second run's flush leaves them.
std::string logWithRecords(std::size_t records)
{
    std::vector<std::string> lines = {
        "C:\\Vantle\\Log\\t.log", "build time : 4/1/2024 09:00:00", "Last operate time : 4/1/2024 09:00:00",
        "Last automatic operate time : 4/1/2024 09:00:00", std::to_string(records)};
    for (std::size_t i = 0; i < records; ++i) {
        const std::string file =
            "\\Docs\\folder" + std::to_string(i % 97) + "\\file" + std::to_string(i) + ".txt";
        lines.insert(lines.end(), {"4/1/2024 09:00:00", "", "copy from :C:" + file,
                                   "copy to :E:\\Mirror" + file, "completed", "", "", ""});
    }
    return joinLines(lines);
}

// Every flush and stamp reads and writes the whole log: the cost grows with the log, no faster.
TEST(ReaderSizes, LogOfAHundredThousandRecords)
{
    const std::string path = "C:\\Vantle\\Log\\t.log";
    FakeClock clock(encodeDate(2024, 4, 2));
    const auto costOf = [&](std::size_t records) {
        MemoryFileSystem fs;
        const std::string log = logWithRecords(records);
        TaskLog taskLog(fs, clock, kFormats);
        const Cost flush = measure([&] {
            fs.putFile(path, log);
            EXPECT_TRUE(
                taskLog.FlushLog(path, {"4/2/2024\n", "copy from :C:\\a\ncopy to :E:\\a\ncompleted\n"}));
        });
        const Cost stamp = measure([&] {
            fs.putFile(path, log);
            EXPECT_TRUE(taskLog.StampLogHeader(path, true));
        });
        EXPECT_EQ(splitLines(fs.contents(path)).size(), 5 + 8 * records);
        // The file in memory, its lines and the text written: a few copies of the file.
        EXPECT_LT(flush.peakBytes, 16 * log.size());
        EXPECT_LT(stamp.peakBytes, 8 * log.size());
        return std::pair(flush, stamp);
    };
    const auto [smallFlush, smallStamp] = costOf(10000);
    const auto [largeFlush, largeStamp] = costOf(100000);
    expectProportional(smallFlush, largeFlush, 10);
    expectProportional(smallStamp, largeStamp, 10);
}

}  // namespace
}  // namespace vantle
