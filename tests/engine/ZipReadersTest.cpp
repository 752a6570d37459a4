/*
 * Writes archives through the host file system into a scratch folder and has unzip, 7z and
 * Python's zipfile check them. The parameterized test builds one archive of empty, compressible,
 * random, non-ASCII-named, multi-megabyte and 300 small files, once without and once with a
 * password, and test::readersComplaints must come back empty. A second test makes an archive with
 * no entries and asks the same three programs about it.
 */
#include "engine/ZipWriter.h"
#include "platform/DriveMap.h"
#include "platform/HostPlatform.h"
#include "tests/engine/ZipTestSupport.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

/// Archives of every kind of entry, opened by readers that are not ours.
class ZipReadersTest : public ::testing::TestWithParam<std::string> {
protected:
    test::ScratchFolder dir;
    DriveMap drives;
    std::unique_ptr<IFileSystem> fs = makeHostFileSystem(drives);
};

TEST_P(ZipReadersTest, EveryKindOfEntryOpensInUnzip7zAndPython)
{
    ASSERT_TRUE(dir.valid());
    const std::string& password = GetParam();
    std::vector<std::string> files;
    // Writes each source file on the host and keeps its dir.win path, the form passed to add.
    const auto source = [&](const std::string& name, const std::string& data) {
        test::writeHostFile(dir.host("src/" + name), data);
        files.push_back(dir.win("src/" + name));
    };
    source("empty.txt", "");
    source("text.txt", test::textBytes(300000));
    source("noise.bin", test::randomBytes(200000, 1));
    source("r\xC3\xA9sum\xC3\xA9/caf\xC3\xA9.txt", test::textBytes(5000, 2));
    // 5 MiB and 2 MiB are each many times the 262,144-byte chunk size set below, 20 and 8 times
    // over.
    source("large.txt", test::textBytes(5 << 20, 3));
    source("large-noise.bin", test::randomBytes(2 << 20, 4));
    // Sizes i * 37 % 2000 scatter from 0 to 1,998 bytes: i = 0 gives an empty file, i = 55 gives
    // 35 bytes.
    for (int i = 0; i < 300; ++i)
        source("many/f" + std::to_string(i) + ".dat", test::textBytes(static_cast<std::size_t>(i * 37 % 2000), i));

    ZipWriter writer(*fs, 42, 2);
    writer.setChunkSize(256 * 1024);
    ASSERT_TRUE(writer.setUp(dir.win("out.zip"), dir.win("src")));
    for (const std::string& file : files)
        writer.add(file, 0);
    writer.setPassword(password);
    writer.setComment(kZipBackupComment);
    ASSERT_TRUE(writer.save());
    writer.close();
    EXPECT_EQ(test::readersComplaints(dir.host("out.zip"), password, "", files.size()), "");
}

// The encrypted run's password holds a non-ASCII UTF-8 byte pair and a blank.
INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, ZipReadersTest, ::testing::Values(std::string(), std::string("s3cr\xC3\xABt pw")),
                         [](const auto& info) { return info.param.empty() ? std::string("Plain") : std::string("Encrypted"); });

TEST(ZipReadersEmpty, EmptyArchiveOpensInPythonAnd7z)
{
    test::ScratchFolder dir;
    ASSERT_TRUE(dir.valid());
    DriveMap drives;
    auto fs = makeHostFileSystem(drives);
    ZipWriter writer(*fs, 1, 1);
    ASSERT_TRUE(writer.setUp(dir.win("out.zip"), dir.win()));
    writer.setComment(kZipBackupComment);
    ASSERT_TRUE(writer.save());
    const std::string archive = test::shellQuote(dir.host("out.zip"));
    const test::CommandResult python = test::runCommand(
        "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "assert z.namelist() == [] and z.comment == b\"Vantle Zip Backup\"' " + archive);
    EXPECT_EQ(python.exitCode, 0) << python.output;
    const test::CommandResult sevenZip = test::runCommand("7z t -bd " + archive);
    EXPECT_EQ(sevenZip.exitCode, 0) << sevenZip.output;
    // unzip reports an archive without entries as "empty", with its warning exit code.
    const test::CommandResult unzip = test::runCommand("unzip -t " + archive);
    EXPECT_NE(unzip.output.find("empty"), std::string::npos) << unzip.output;
}

}  // namespace
}  // namespace vantle
