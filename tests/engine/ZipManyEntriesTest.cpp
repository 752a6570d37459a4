#include "engine/ZipWriter.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "platform/fakes/ForwardingFileSystem.h"
#include "tests/engine/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace vantle {
namespace {

/// The host file system plus a folder V:\many of small files that exist only in memory, so
/// that an archive of more entries than the classic records can count costs no disk files.
/// Searches and copies take the plain paths.
class ManyFilesFileSystem final : public ForwardingFileSystem {
public:
    ManyFilesFileSystem(IFileSystem& real, std::size_t count)
        : ForwardingFileSystem(real, Forwarding::PlainOnly), m_count(count)
    {
    }

    static std::string path(std::size_t index) { return "V:\\many\\f" + std::to_string(index) + ".txt"; }
    static std::string content(std::size_t index) { return "entry " + std::to_string(index) + "\n"; }

    bool stat(const std::string& path, FileStat& out) const override
    {
        const auto index = indexOf(path);
        if (!index)
            return ForwardingFileSystem::stat(path, out);
        out = {};
        out.attr = faArchive;
        out.size = content(*index).size();
        out.writeTime = 1700000000ll * 1000000000ll;
        return true;
    }
    std::unique_ptr<IReadStream> openRead(const std::string& path) const override
    {
        const auto index = indexOf(path);
        if (!index)
            return ForwardingFileSystem::openRead(path);
        return std::make_unique<MemoryRead>(content(*index));
    }

private:
    class MemoryRead final : public IReadStream {
    public:
        explicit MemoryRead(std::string data) : m_data(std::move(data)) {}
        std::int64_t read(char* data, std::size_t size) override
        {
            const std::size_t n = std::min(size, m_data.size() - m_pos);
            std::memcpy(data, m_data.data() + m_pos, n);
            m_pos += n;
            return static_cast<std::int64_t>(n);
        }

    private:
        std::string m_data;
        std::size_t m_pos = 0;
    };

    std::optional<std::size_t> indexOf(const std::string& path) const
    {
        static const std::string prefix = "V:\\many\\f";
        if (path.rfind(prefix, 0) != 0 || path.size() < prefix.size() + 5)
            return std::nullopt;
        const std::size_t index = std::stoul(path.substr(prefix.size()));
        if (index >= m_count || path != this->path(index))
            return std::nullopt;
        return index;
    }

    std::size_t m_count;
};

/// 65,536 entries: one more than the classic end record can count, so the archive ends with
/// the Zip64 end record and locator, and readers still find every entry. Reopening it for a
/// second run reads the Zip64 records back.
TEST(ZipManyEntries, MoreThan65535EntriesGetZip64EndRecords)
{
    test::ScratchFolder dir;
    ASSERT_TRUE(dir.valid());
    DriveMap drives;
    auto host = makeHostFileSystem(drives);
    constexpr std::size_t count = 65536;
    ManyFilesFileSystem fs(*host, count);
    {
        ZipWriter writer(fs, 5, 2);
        ASSERT_TRUE(writer.setUp(dir.win("many.zip"), "V:\\many"));
        for (std::size_t i = 0; i + 1 < count; ++i)
            writer.add(ManyFilesFileSystem::path(i), 0);
        writer.setComment(kZipBackupComment);
        ASSERT_TRUE(writer.save());
    }
    const std::string bytes = test::readHostFile(dir.host("many.zip"));
    // 65,535 entries still end with the classic record alone.
    const std::size_t classicEnd = bytes.size() - 22 - 17;
    EXPECT_EQ(test::field(bytes, classicEnd, 4), 0x06054B50u);
    EXPECT_NE(test::field(bytes, classicEnd - 20, 4), 0x07064B50u);
    EXPECT_EQ(test::field(bytes, classicEnd + 8, 2), 65535u);

    {
        ZipWriter writer(fs, 5, 2);
        ASSERT_TRUE(writer.setUp(dir.win("many.zip"), "V:\\many"));
        EXPECT_EQ(writer.entryNames().size(), count - 1);
        writer.add(ManyFilesFileSystem::path(count - 1), 0);
        writer.setComment(kZipBackupComment);
        ASSERT_TRUE(writer.save());
    }
    const std::string extended = test::readHostFile(dir.host("many.zip"));
    const std::size_t end = extended.size() - 22 - 17;
    ASSERT_EQ(test::field(extended, end, 4), 0x06054B50u);
    EXPECT_EQ(test::field(extended, end + 8, 2), 0xFFFFu);
    EXPECT_EQ(test::field(extended, end + 10, 2), 0xFFFFu);
    ASSERT_EQ(test::field(extended, end - 20, 4), 0x07064B50u);
    const std::uint64_t zip64End = test::field(extended, end - 12, 8);
    ASSERT_EQ(zip64End, end - 20 - 56);
    EXPECT_EQ(test::field(extended, zip64End, 4), 0x06064B50u);
    EXPECT_EQ(test::field(extended, zip64End + 32, 8), count);
    // The first run's entries stand unchanged at the front.
    const std::uint64_t oldDirectory = test::field(bytes, classicEnd + 16, 4);
    EXPECT_TRUE(extended.compare(0, oldDirectory, bytes, 0, oldDirectory) == 0);

    // Readers: every entry is there with its data.
    const std::string archive = test::shellQuote(dir.host("many.zip"));
    const test::CommandResult python = test::runCommand(
        "python3 -c 'import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "names = z.namelist()\n"
        "assert len(names) == 65536, len(names)\n"
        "assert z.testzip() is None\n"
        "assert z.read(\"many/f65535.txt\") == b\"entry 65535\\n\"\n"
        "assert z.read(\"many/f123.txt\") == b\"entry 123\\n\"' " + archive);
    EXPECT_EQ(python.exitCode, 0) << python.output;
    const test::CommandResult unzip = test::runCommand("unzip -tq " + archive);
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output.substr(0, 2000);
    const test::CommandResult sevenZip = test::runCommand("7z t -bd " + archive + " | tail -5");
    EXPECT_NE(sevenZip.output.find("Everything is Ok"), std::string::npos) << sevenZip.output;
}

}  // namespace
}  // namespace vantle
