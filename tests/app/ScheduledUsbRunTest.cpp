// The scheduler, the USB state and the runner as the main window wires them: a stick bound to a
// daily task, plugged in early, late, too late or not mounted, with a fake clock and a fake USB
// source over real folders. Some cases run the real runner and the silent engine, and check what
// lands on the stick.

#include "app/SchedulerAndDevices.h"
#include "app/runner/Runner.h"
#include "tests/app/WiringTestSupport.h"
#include "tests/app/runner/RunnerTestSupport.h"
#include "tests/usb/UsbTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <filesystem>
#include <memory>

namespace vantle {
namespace {

using test::at;
using test::kOtherStick;
using test::kStick;
using test::RunRequest;
using test::WiredFolders;

constexpr std::uint32_t driveBit(char letter) { return 1u << (letter - 'A'); }

/// Hands every request on and records it.
class RecordingForwarder final : public IRunStarter {
public:
    void forwardTo(IRunStarter* next) { m_next = next; }
    void StartRun(const std::string& taskRef, bool interactive, std::optional<char> drive) override
    {
        runs.push_back({taskRef, interactive, drive});
        if (m_next) m_next->StartRun(taskRef, interactive, drive);
    }
    std::vector<RunRequest> runs;

private:
    IRunStarter* m_next = nullptr;
};

/// A stick bound to the daily task "Docs" at 10:00 (Sync to the stick's Backup folder), unplugged
/// again; the program started at 09:00 on Monday 1 April.
class ScheduledUsbRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stick = f.host("stick");
        f.mount({{m_stick, kStick}});
        m_identity = f.bind('D');
        f.mount({});
    }
    void TearDown() override
    {
        // Every request has ended before the runner goes.
        m_state.reset();
        m_realRunner.reset();
    }

    void addDocs(char mode = TaskCodes::Sync)
    {
        f.addTask("Docs", WiredFolders::dailyTask(10, 0, mode, f.dataSource(), "D:\\Backup", m_identity),
                  at(1, 8, 0));
    }

    /// The creation steps that matter here, at 09:00: the state, the rebuild, the first refresh.
    void startProgram(bool realRuns)
    {
        if (realRuns)
            m_realRunner =
                std::make_unique<Runner>(RunnerServices{f.fs(), m_clock, RegionalFormats{}, f.programFolder(),
                                                        m_messages, nullptr, nullptr, &m_ends});
        m_runs.forwardTo(m_realRunner.get());
        m_clock.setNow(at(1, 9, 0));
        m_state = std::make_unique<SchedulerAndDevices>(
            RunSourceServices{f.fs(), m_clock, RegionalFormats{}, f.programFolder(), m_messages, m_runs,
                              f.usb(), m_notice},
            [] { return std::vector<std::string>{"Docs"}; }, [](const std::string&) {});
        m_state->RebuildPendingRuns();
        m_state->RefreshUsbDevices();
        ASSERT_EQ(m_state->scheduler().pendingRuns().size(), 1u);
    }

    void plugAt(TDateTime now, std::vector<UsbVolume> volumes)
    {
        m_clock.setNow(now);
        f.mount(volumes);
        m_state->DeviceChanged(UsbChange::Arrival);
    }
    /// Sixty ticks of Timer1 at `now`: one minute check.
    void minuteCheckAt(TDateTime now)
    {
        m_clock.setNow(now);
        for (int tick = 0; tick < 60; ++tick) m_state->Timer1Timer();
    }
    bool marked() const { return m_state->scheduler().pendingRuns().at(0).runMark; }

    std::string stickFile(const std::string& name) const
    {
        std::ifstream in(m_stick + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    WiredFolders f;
    std::string m_stick;
    std::string m_identity;
    FakeClock m_clock;
    ScriptedMessageBox m_messages;
    test::RecordingNotice m_notice;
    test::Events m_events;
    test::EndRecorder m_ends{m_events};
    std::unique_ptr<Runner> m_realRunner;
    RecordingForwarder m_runs;
    std::unique_ptr<SchedulerAndDevices> m_state;
};

TEST_F(ScheduledUsbRunTest, PluggedInHalfAnHourLateTheArrivalRunsTheTaskOnTheStick)
{
    addDocs();
    startProgram(true);
    plugAt(at(1, 10, 30), {{m_stick, kStick}});

    EXPECT_EQ(m_runs.runs, (std::vector<RunRequest>{{f.taskFile("Docs"), false, 'D'}}));
    EXPECT_TRUE(marked());
    ASSERT_TRUE(test::waitUntil([&] { return m_ends.ends.size() == 1; }));
    EXPECT_EQ(m_ends.ends[0].outcome, RunOutcome::Performed) << m_ends.ends[0].error;

    // The Sync run made the stick's Backup folder like the source.
    EXPECT_EQ(stickFile("Backup/a.txt"), "alpha");
    EXPECT_EQ(stickFile("Backup/sub/b.txt"), "beta");
    const std::vector<std::string> log = f.logLines("Docs");
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[3], "Last automatic operate time : 4/1/2024 10:30:00");
    EXPECT_EQ(log[4], "1");

    // The marked record leaves at the next minute check and is not started again.
    minuteCheckAt(at(1, 10, 31));
    EXPECT_TRUE(m_state->scheduler().pendingRuns().empty());
    EXPECT_EQ(m_runs.runs.size(), 1u);
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_TRUE(m_notice.shown.empty());
}

TEST_F(ScheduledUsbRunTest, PluggedInTooLateForTheArrivalTheMinuteCheckStartsItLate)
{
    addDocs(TaskCodes::ZipBackup);
    std::filesystem::create_directories(m_stick + "/Backup");  // the folder the archives go into
    startProgram(true);

    // 80 minutes after its time: more than 0.05 day, so the arrival itself starts nothing.
    plugAt(at(1, 11, 20), {{m_stick, kStick}});
    EXPECT_TRUE(m_runs.runs.empty());
    EXPECT_FALSE(marked());
    EXPECT_EQ(m_state->usbDevices().devices(), (std::vector<USBlst>{{driveBit('D'), kStick}}));

    minuteCheckAt(at(1, 11, 21));
    EXPECT_EQ(m_runs.runs, (std::vector<RunRequest>{{f.taskFile("Docs"), false, 'D'}}));
    EXPECT_TRUE(marked());
    ASSERT_TRUE(test::waitUntil([&] { return m_ends.ends.size() == 1; }));
    EXPECT_EQ(m_ends.ends[0].outcome, RunOutcome::Performed) << m_ends.ends[0].error;

    // The dated archive lies in the stick's Backup folder and holds both files.
    std::vector<std::string> archives;
    for (const auto& entry : std::filesystem::directory_iterator(m_stick + "/Backup"))
        archives.push_back(entry.path().string());
    ASSERT_EQ(archives.size(), 1u) << f.read("prog/Log/Docs.log");
    EXPECT_EQ(std::filesystem::path(archives[0]).extension(), ".zip");
    QProcess reader;
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "assert z.testzip() is None\n"
                                 "print(sorted((n.split('/')[-1], z.read(n).decode()) for n in z.namelist() "
                                 "if not n.endswith('/')))"),
                  QString::fromStdString(archives[0])});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(reader.readAllStandardOutput().trimmed().toStdString(),
              "[('a.txt', 'alpha'), ('b.txt', 'beta')]");
}

TEST_F(ScheduledUsbRunTest, AStickStillMissingAfterATenthOfADayIsGivenUp)
{
    addDocs();
    startProgram(false);

    // At its time the stick is missing: the reminder, and no run.
    minuteCheckAt(at(1, 10, 0, 30));
    ASSERT_EQ(m_notice.shown.size(), 1u);
    EXPECT_EQ(m_notice.shown[0].first, "Vantle");
    EXPECT_EQ(m_notice.shown[0].second,
              "Task Docs.tsk time up!\n Please plus the bound USB storage to sync.");
    minuteCheckAt(at(1, 11, 0));  // late, but still no stick
    EXPECT_FALSE(marked());

    // Another stick is no help.
    plugAt(at(1, 11, 5), {{f.host("other"), kOtherStick}});
    EXPECT_FALSE(marked());

    minuteCheckAt(at(1, 12, 25));  // more than 0.1 day after 10:00
    EXPECT_TRUE(marked());
    EXPECT_TRUE(m_runs.runs.empty());
    const std::string log = f.read("prog/Log/Docs.log");
    EXPECT_NE(log.find("\r\n4/1/2024 12:25:00\nWith out usb storage, task failed!\n\r\n"), std::string::npos)
        << log;
    EXPECT_EQ(m_notice.shown.size(), 1u);
}

TEST_F(ScheduledUsbRunTest, AStickWithoutAMountedVolumeStartsNothingUntilItIsMounted)
{
    addDocs();
    startProgram(false);

    // The stick is there, but its volume is not mounted yet: no letter, so it is not listed.
    plugAt(at(1, 10, 30), {});
    EXPECT_TRUE(m_state->usbDevices().devices().empty());
    EXPECT_TRUE(m_runs.runs.empty());
    EXPECT_FALSE(marked());

    // Mounted ten minutes later, still within the arrival's 0.05 day.
    plugAt(at(1, 10, 40), {{m_stick, kStick}});
    EXPECT_EQ(m_runs.runs, (std::vector<RunRequest>{{f.taskFile("Docs"), false, 'D'}}));
    EXPECT_TRUE(marked());
}

TEST_F(ScheduledUsbRunTest, AStickPresentAtStartUpIsFoundByTheMinuteCheckOnItsLetter)
{
    // A filler volume takes D: first, so the bound stick is E: now.
    addDocs();
    f.mount({{f.host("filler"), kOtherStick}, {m_stick, kStick}});
    startProgram(false);
    ASSERT_EQ(m_state->usbDevices().devices().size(), 2u);

    minuteCheckAt(at(1, 10, 0, 30));
    EXPECT_EQ(m_runs.runs, (std::vector<RunRequest>{{f.taskFile("Docs"), false, 'E'}}));
    EXPECT_TRUE(m_notice.shown.empty());
    EXPECT_TRUE(m_messages.shown().empty());
}

}  // namespace
}  // namespace vantle

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
