// The task log: the record a run appends and the header stamp after the run.

#include "engine/TaskLog.h"

#include "EngineTestSupport.h"

#include "platform/fakes/Fakes.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

const RegionalFormats kFormats{"M/d/yyyy", "HH:mm:ss", "C"};

class TaskLogTest : public ::testing::Test {
protected:
    test::TempFolder dir;
    FakeClock clock{encodeDate(2010, 3, 5) + encodeTime(14, 7, 9)};
    TaskLog log{dir.fs(), clock, kFormats};
    std::string path = dir.win("Docs.log");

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
    ASSERT_TRUE(log.FlushLog(path, {"3/5/2010 14:07:09\n", "copy from :A\ncopy to :B\ncompleted\n"}));
    EXPECT_EQ(dir.bytes("Docs.log"),
              header() + "3/5/2010 14:07:09\n\r\ncopy from :A\ncopy to :B\ncompleted\n\r\n\n\r\n");

    // The next flush rereads the bare line feeds as line breaks: one line each, CR LF after it.
    ASSERT_TRUE(log.FlushLog(path, {"second\n"}));
    EXPECT_EQ(dir.bytes("Docs.log"), header() +
                                         "3/5/2010 14:07:09\r\n\r\ncopy from :A\r\ncopy to :B\r\ncompleted\r\n\r\n"
                                         "\r\n\r\n"
                                         "second\n\r\n\n\r\n");
}

TEST_F(TaskLogTest, MissingLogGetsTheEntriesAloneAndFailingWritesChangeNothing)
{
    ASSERT_TRUE(log.FlushLog(path, {"a\n", "b"}));
    EXPECT_EQ(dir.bytes("Docs.log"), "a\n\r\nb\r\n");

    EXPECT_FALSE(log.FlushLog(dir.win("missing/Docs.log"), {"a"}));
    EXPECT_FALSE(dir.exists("missing"));
}

TEST_F(TaskLogTest, StampSetsTimesAndCountsAndKeepsTheRecordsBytes)
{
    const std::string records = "3/5/2010 14:07:09\n\r\ncopy from :A\ncopy to :B\ncompleted\n\r\n\n\r\n";
    dir.put("Docs.log", header("41") + records);

    ASSERT_TRUE(log.StampLogHeader(path, false));
    EXPECT_EQ(dir.bytes("Docs.log"),
              "C:\\x\\Log\\Docs.log\r\nbuild time : 3/1/2010 10:00:00\r\nLast operate time : 3/5/2010 14:07:09\r\n"
              "Last automatic operate time : 3/1/2010\r\n42\r\n" +
                  records);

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
    const Case cases[] = {
        {"missing file", std::nullopt},
        {"entries only (a log re-created by a run)", std::string("3/5/2010\n\r\ncopy from :A\r\n")},
        {"four lines", std::string("a\r\nb\r\nc\r\nd\r\n")},
        {"counter not a number", std::string("a\r\nb\r\nc\r\nd\r\nten\r\nmore\r\n")},
        {"counter empty", std::string("a\r\nb\r\nc\r\nd\r\n\r\n")},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir.host("Docs.log"));
        if (c.content)
            dir.put("Docs.log", *c.content);
        const StampResult result = log.StampLogHeader(path, true);
        EXPECT_FALSE(result) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
        if (c.content) {
            EXPECT_EQ(dir.bytes("Docs.log"), *c.content) << c.name;
        }
    }
}

TEST(TaskLogPath, IsTheProgramsLogFolderAndTheTaskName)
{
    EXPECT_EQ(TaskLog::logPathFor("C:\\prog\\", "C:\\prog\\Task\\Docs.tsk"), "C:\\prog\\Log\\Docs.log");
    EXPECT_EQ(TaskLog::logPathFor("C:\\prog", "D:\\elsewhere\\My.Docs.tsk"), "C:\\prog\\Log\\My.Docs.log");
}

}  // namespace
}  // namespace vantle
