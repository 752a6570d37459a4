// The task runner: worker threads that hand runs over to the event loop, stamp the log header
// afterwards and keep the runs of one task apart; on real folders through the host file system.

#include "app/runner/syncThread.h"
#include "platform/HostPlatform.h"
#include "tests/app/runner/RunnerTestSupport.h"

#include <QProcess>

#include <algorithm>
#include <filesystem>

namespace vantle {
namespace {

using test::RunnerFixture;
using test::spinFor;
using test::waitUntil;

TEST(RunnerPaths, TaskReferenceIsAPathWhenItHoldsABackslashElseATaskName)
{
    struct Case {
        const char* reference;
        const char* taskFile;
    };
    const Case cases[] = {
        {"Docs", "C:\\p\\Task\\Docs.tsk"},
        {"my.data", "C:\\p\\Task\\my.data.tsk"},
        {"C:\\p\\Task\\Docs.tsk", "C:\\p\\Task\\Docs.tsk"},
        {"D:\\elsewhere\\x.tsk", "D:\\elsewhere\\x.tsk"},
        {"a\\b", "a\\b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Runner::resolveTaskRef("C:\\p\\", c.reference), c.taskFile) << c.reference;
}

TEST(RunnerPaths, LogPathDropsTheTaskFoldersFiveCharacters)
{
    struct Case {
        const char* taskFile;
        const char* logFile;
    };
    const Case cases[] = {
        {"C:\\p\\Task\\Docs.tsk", "C:\\p\\Log\\Docs.log"},
        {"C:\\p\\Task\\my.data.tsk", "C:\\p\\Log\\my.data.log"},
        {"E:\\Vantle 2\\Task\\Docs", "E:\\Vantle 2\\Log\\Docs.log"},
        // Any folder loses five characters, whatever its name.
        {"C:\\p\\Other\\Docs.tsk", "C:\\p\\OLog\\Docs.log"},
    };
    for (const auto& c : cases) EXPECT_EQ(syncThread::logPathOf(c.taskFile), c.logFile) << c.taskFile;
}

// A manual run stamps lines 2 and 4, a scheduled one lines 2, 3 and 4; the run's record comes
// before the stamp, with the bytes of its engine.
TEST_F(RunnerFixture, ManualRunStampsLinesTwoAndFourSilentRunAlsoThree)
{
    struct Case {
        const char* name;
        bool interactive;
        std::string automaticLine;
        std::string opening;
        std::string copyBlank;  ///< before the line feeds of a copy entry
    };
    const std::string now = kNow;
    const Case cases[] = {
        {"Manual", true, "Last automatic operate time : 3/3/2010", "Operate time : " + now, " "},
        {"Scheduled", false, "Last automatic operate time : " + now, now, ""},
    };
    for (const auto& c : cases) {
        addSyncTask(c.name);
        runner().StartRun(taskFile(c.name), c.interactive, std::nullopt);
    }
    ASSERT_TRUE(waitForEnds(2));
    for (const auto& c : cases) {
        const std::string src = win(std::string("data/") + c.name + "/src/a.txt");
        const std::string dst = win(std::string("data/") + c.name + "/dst/a.txt");
        const std::string expected =
            logFile(c.name) + "\r\nbuild time : 3/1/2010\r\nLast operate time : " + now + "\r\n" +
            c.automaticLine + "\r\n1\r\n" + c.opening + "\n\r\n" + "copy from :" + src + c.copyBlank +
            "\ncopy to :" + dst + c.copyBlank + "\ncompleted\n\r\n\n\r\n";
        EXPECT_EQ(log(c.name), expected) << c.name;
        EXPECT_EQ(folder.read(std::string("data/") + c.name + "/dst/a.txt"), "hello") << c.name;
    }
    EXPECT_EQ(windows.shown, 1);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(RunnerFixture, SilentBackupShowsItsResultBox)
{
    folder.write("data/B/src/a.txt", "1");
    folder.write("data/B/src/b.txt", "2");
    folder.makeFolder("data/B/dst");
    folder.write("Task/B.tsk", "01 3/5/2010 14:07:09\r\n" + win("data/B/src") + "\r\n" + win("data/B/dst") +
                                   "\r\n0\r\n-1\r\n0\r\n0\r\n8\r\n0\r\n\r\n");
    folder.write("Log/B.log", header("B"));
    runner().StartRun("B", false, std::nullopt);
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(ends.ends[0].outcome, RunOutcome::Performed);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "2 files copied succeed , 0 files copied fasild !");
    EXPECT_EQ(messages.shown()[0].caption, "Task completed! ");
    EXPECT_EQ(folder.read("data/B/dst/B~ 4- 1-2024~10- 0/b.txt"), "2");
}

TEST_F(RunnerFixture, UsbTargetRunsOnTheRequestsDriveLetter)
{
    // Stored as USB:\...: the request's letter takes the place of "USB".
    addSyncTask("Stick", "USB" + win("data/Stick/dst").substr(1));
    runner().StartRun("Stick", false, 'C');
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(folder.read("data/Stick/dst/a.txt"), "hello");
    EXPECT_NE(log("Stick").find("copy to :" + win("data/Stick/dst/a.txt") + "\n"), std::string::npos);
}

TEST_F(RunnerFixture, NameAndFullPathAreOneTaskAndTheSecondRequestWaits)
{
    addSyncTask("Docs");
    windows.whileOpen = [&](int number) {
        if (number != 0) return;
        runner().StartRun(taskFile("Docs"), true, std::nullopt);
        // Plenty of time for the second request to be performed, were it not held back.
        spinFor(300);
        events.push_back("first still open");
    };
    runner().StartRun("Docs", true, std::nullopt);
    ASSERT_TRUE(waitForEnds(2));
    const test::Events expected = {"open 0", "first still open", "close 0",           "end Docs Performed",
                                   "open 1", "close 1",          "end Docs Performed"};
    EXPECT_EQ(events, expected);
    // Both runs were recorded and counted in the one log.
    const std::string text = log("Docs");
    EXPECT_NE(text.find("\r\n2\r\n"), std::string::npos) << text;
}

TEST_F(RunnerFixture, SilentRunIsPerformedInsideAnOpenRunWindowAndStamped)
{
    addSyncTask("Manual");
    addSyncTask("Timed");
    windows.whileOpen = [&](int) {
        // The window's own event loop, as a modal dialog runs it.
        runner().StartRun(taskFile("Timed"), false, std::nullopt);
        EXPECT_TRUE(waitUntil([&] { return !ends.ends.empty(); }));
    };
    runner().StartRun("Manual", true, std::nullopt);
    ASSERT_TRUE(waitForEnds(2));
    const test::Events expected = {"open 0", "end Timed Performed", "close 0", "end Manual Performed"};
    EXPECT_EQ(events, expected);
    const std::string timed = log("Timed");
    EXPECT_NE(timed.find(std::string("Last automatic operate time : ") + kNow + "\r\n1\r\n"),
              std::string::npos)
        << timed;
    EXPECT_EQ(folder.read("data/Timed/dst/a.txt"), "hello");
}

TEST_F(RunnerFixture, RemovedLogFileGetsTheRunThenAnErrorBox)
{
    addSyncTask("Docs");
    std::filesystem::remove(folder.host("Log/Docs.log"));
    runner().StartRun("Docs", false, std::nullopt);
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(folder.read("data/Docs/dst/a.txt"), "hello");
    // The engine's new file holds this run's entries alone; the stamp changed nothing.
    EXPECT_EQ(log("Docs"), std::string(kNow) + "\n\r\ncopy from :" + win("data/Docs/src/a.txt") +
                               "\ncopy to :" + win("data/Docs/dst/a.txt") + "\ncompleted\n\r\n");
    EXPECT_EQ(ends.ends[0].outcome, RunOutcome::StampFailed);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    EXPECT_EQ(messages.shown()[0].caption, "Vantle");
    EXPECT_FALSE(messages.shown()[0].text.empty());
    EXPECT_EQ(messages.shown()[0].text, ends.ends[0].error);
}

TEST_F(RunnerFixture, ShortLogHeaderFailsTheStampAfterTheRun)
{
    addSyncTask("Docs");
    folder.write("Log/Docs.log", logFile("Docs") + "\r\nbuild time : 3/1/2010\r\n");
    runner().StartRun("Docs", true, std::nullopt);
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(ends.ends[0].outcome, RunOutcome::StampFailed);
    EXPECT_EQ(windows.shown, 1);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
}

TEST_F(RunnerFixture, VanishedTaskFileDoesNothing)
{
    for (const bool interactive : {true, false}) {
        const std::size_t before = ends.ends.size();
        runner().StartRun("Gone", interactive, std::nullopt);
        ASSERT_TRUE(waitForEnds(before + 1));
        EXPECT_EQ(ends.ends.back().outcome, RunOutcome::NotLoaded) << interactive;
    }
    EXPECT_EQ(windows.shown, 0);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(folder.exists("Log/Gone.log"));
}

TEST_F(RunnerFixture, ErrorEscapingTheRunIsShownAndNothingIsStamped)
{
    addSyncTask("Docs");
    windows.failure = "The run window could not be made.";
    runner().StartRun("Docs", true, std::nullopt);
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(ends.ends[0].outcome, RunOutcome::RunFailed);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "The run window could not be made.");
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    EXPECT_EQ(log("Docs"), header("Docs"));
}

TEST(TaskRunLock, TwoLocksOfOneTaskExcludeEachOtherOthersDoNot)
{
    TaskRunLock first("C:\\p\\Task\\Docs.tsk");
    TaskRunLock second("C:\\p\\Task\\Docs.tsk");
    TaskRunLock other("C:\\p\\Task\\Photos.tsk");
    ASSERT_TRUE(first.acquire());
    EXPECT_EQ(first.path(), second.path());
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_TRUE(other.tryAcquire());
    first.release();
    EXPECT_TRUE(second.tryAcquire());
}

// Another process holds the task's run lock: the request waits on its worker thread, the event
// loop goes on, and the run follows once the other process lets go.
TEST_F(RunnerFixture, RequestWaitsForTheRunOfAnotherProcess)
{
    addSyncTask("Docs");
    TaskRunLock probe(taskFile("Docs"));
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {QString::fromStdString(probe.path()), QStringLiteral("-c"), QStringLiteral("read line")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(waitUntil([&] {
        if (!probe.tryAcquire()) return true;
        probe.release();
        return false;
    })) << "the other process never took the lock";

    runner().StartRun("Docs", false, std::nullopt);
    spinFor(300);
    EXPECT_TRUE(ends.ends.empty());
    EXPECT_FALSE(folder.exists("data/Docs/dst/a.txt"));

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(ends.ends[0].outcome, RunOutcome::Performed);
    EXPECT_EQ(folder.read("data/Docs/dst/a.txt"), "hello");
}

// The window holds the task's run lock: vantle-cli's run of the task waits for it.
TEST_F(RunnerFixture, CommandLineRunWaitsForTheWindowsRun)
{
    addSyncTask("Docs");
    TaskRunLock windowRun(taskFile("Docs"));
    ASSERT_TRUE(windowRun.acquire());
    QProcess cli;
    cli.start(QStringLiteral(VANTLE_CLI_PATH),
              {QStringLiteral("--program-folder"), QString::fromStdString(folder.host()),
               QStringLiteral("run"), QStringLiteral("Docs")});
    ASSERT_TRUE(cli.waitForStarted());
    EXPECT_FALSE(cli.waitForFinished(500));
    EXPECT_EQ(log("Docs"), header("Docs"));
    EXPECT_FALSE(folder.exists("data/Docs/dst/a.txt"));

    windowRun.release();
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(folder.read("data/Docs/dst/a.txt"), "hello");
    EXPECT_NE(log("Docs").find("\r\n1\r\n"), std::string::npos);
}

// The program ends (its event loop stops and the runner goes) while one request waits for
// another process's run of its task and others are being handed over: the process ends
// normally, without the abort of a running thread's destruction.
TEST_F(RunnerFixture, ProgramEndsNormallyWithRequestsInProgress)
{
    addSyncTask("Held");
    addSyncTask("Free");
    addSyncTask("Late");
    TaskRunLock otherProcess(taskFile("Held"));
    ASSERT_TRUE(otherProcess.acquire());
    for (const char* quitAfter : {"0", "200"}) {
        QProcess probe;
        probe.start(QStringLiteral(VANTLE_EXIT_PROBE_PATH),
                    {QString::fromStdString(folder.host()), QString::fromLatin1(quitAfter),
                     QStringLiteral("Held"), QStringLiteral("Free"), QStringLiteral("Late")});
        ASSERT_TRUE(probe.waitForFinished(60000)) << quitAfter;
        const std::string err = probe.readAllStandardError().toStdString();
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << quitAfter << ": " << err;
        EXPECT_EQ(probe.exitCode(), 0) << quitAfter << ": " << err;
        EXPECT_EQ(err.find("QThread"), std::string::npos) << err;
    }
    // The held task never ran.
    EXPECT_EQ(log("Held"), header("Held"));
}

}  // namespace
}  // namespace vantle

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
