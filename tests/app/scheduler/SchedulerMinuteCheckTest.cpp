// The timer, the minute check and the starts, reminders and give-ups it makes.

#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::at;
using test::StartedRun;

// Forty characters standing for a device-bound identity; the identity "usb" gets the any-device
// reminder text instead.
const std::string Bound = "0123456789abcdefghij0123456789ABCDEFGHIJ";
const std::string BoundTail = " time up!\n Please plus the bound USB storage to sync.";
const std::string AnyTail = " time up!\n Please plus USB storage to sync.";

// Tests start from a list rebuilt at 09:00 on 8 April and drive the check either through checkAt
// or through Timer1Timer ticks.
class MinuteCheck : public test::SchedulerFixture {
protected:
    /// The one record of the list after a rebuild at 09:00 on Monday 8 April.
    void pendingAt10(const std::string& name, const TaskDefinition& task)
    {
        addTask(name, task);
        // Each name must yield one record, so tests that loop clear m_names before calling this.
        ASSERT_EQ(rebuildAt(at(8, 9, 0)).size(), m_names.size());
    }
    const std::vector<TASKlst>& runs() const { return m_scheduler->pendingRuns(); }
};

// At 10:00:00 the lateness is zero, so nothing starts. At 10:00:30 the run starts non-interactive
// with no drive and is marked. At 10:01:20 it is only 80 seconds late, yet the mark alone makes
// the check drop it without a second start.
TEST_F(MinuteCheck, LocalRunStartsOnceSilentlyAndLeavesAtTheNextCheck)
{
    pendingAt10("Docs", dailyAt(10, 0));
    checkAt(at(8, 9, 59, 59));
    checkAt(at(8, 10, 0));  // not yet fallen due: d must be above 0
    EXPECT_TRUE(m_runner.runs.empty());

    checkAt(at(8, 10, 0, 30));
    const std::vector<StartedRun> once{{taskFile("Docs"), false, std::nullopt}};
    EXPECT_EQ(m_runner.runs, once);
    ASSERT_EQ(runs().size(), 1U);
    EXPECT_TRUE(runs()[0].runMark);

    checkAt(at(8, 10, 1, 20));  // still inside the 86.4 seconds
    EXPECT_EQ(m_runner.runs, once);
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(m_devices.calls.empty());
    EXPECT_TRUE(m_notice.shown.empty());
}

// The window is a thousandth of a day, 86.4 seconds: a run 86 seconds late starts, one 87 seconds
// late does not.
TEST_F(MinuteCheck, LocalRunStartsOnlyInsideTheWindowAfterItsTime)
{
    struct Case {
        int minute, second;
        bool starts;
    };
    const Case cases[] = {{0, 1, true}, {1, 26, true}, {1, 27, false}, {15, 0, false}, {59, 0, false}};
    for (const Case& c : cases) {
        m_names.clear();
        m_runner.runs.clear();
        pendingAt10("Docs", dailyAt(10, 0));
        checkAt(at(8, 10, c.minute, c.second));
        EXPECT_EQ(m_runner.runs.size(), c.starts ? 1U : 0U) << c.minute << ':' << c.second;
        // A Local run missed is neither retried nor dropped before the next rebuild.
        EXPECT_EQ(runs().size(), 1U);
        EXPECT_EQ(runs()[0].runMark, c.starts);
    }
    EXPECT_TRUE(m_devices.calls.empty());
}

// The start uses the task path held in the record, so deleting the files after the rebuild does
// not stop it.
TEST_F(MinuteCheck, RunOfADeletedTaskIsStillHandedToTheRunner)
{
    pendingAt10("Gone", dailyAt(10, 0));
    std::filesystem::remove(hostTask("Gone"));
    std::filesystem::remove(hostLog("Gone"));
    checkAt(at(8, 10, 0, 40));
    EXPECT_EQ(m_runner.runs, (std::vector<StartedRun>{{taskFile("Gone"), false, std::nullopt}}));
}

// At 10 and 70 seconds late, each check walks the device side once, finds no device and shows the
// reminder. At 130 seconds the check is past the 86.4-second window but still below the 864-second
// retry point, so it does neither.
TEST_F(MinuteCheck, UsbRunWithoutItsDeviceShowsTheReminderAtEachCheckInTheWindow)
{
    struct Case {
        std::string identity;
        std::string tail;
    };
    const Case cases[] = {{Bound, BoundTail}, {"usb", AnyTail}};
    for (const Case& c : cases) {
        m_names.clear();
        m_notice.shown.clear();
        m_devices.calls.clear();
        pendingAt10("Docs", usbDailyAt(10, 0, c.identity));
        checkAt(at(8, 10, 0, 10));
        checkAt(at(8, 10, 1, 10));
        checkAt(at(8, 10, 2, 10));  // past the window: no reminder, and not late enough to retry
        const std::pair<std::string, std::string> notice{"Vantle", "Task Docs.tsk" + c.tail};
        EXPECT_EQ(m_notice.shown, (std::vector{notice, notice})) << c.identity;
        const std::pair<std::string, std::string> walk{taskFile("Docs"), c.identity};
        EXPECT_EQ(m_devices.calls, (std::vector{walk, walk})) << c.identity;
        ASSERT_EQ(runs().size(), 1U);
        EXPECT_FALSE(runs()[0].runMark);
        EXPECT_TRUE(m_runner.runs.empty());
    }
}

// The reminder appears with the null device side too, and the three ticks run no check because the
// counter stays below 60.
TEST_F(MinuteCheck, ReminderWithTheNullDeviceSide)
{
    NullUsbTaskDevices none;
    m_scheduler = std::make_unique<Scheduler>(
        *m_fs, m_clock, m_formats, m_programFolder, [this] { return m_names; }, m_runner, none, m_notice,
        nullptr);
    pendingAt10("Photos", usbDailyAt(10, 0, Bound));
    checkAt(at(8, 10, 0, 10));
    ASSERT_EQ(m_notice.shown.size(), 1U);
    EXPECT_EQ(m_notice.shown[0].second, "Task Photos.tsk" + BoundTail);
    ASSERT_EQ(runs().size(), 1U);
    EXPECT_FALSE(runs()[0].runMark);
    ticks(3);  // no status sink: nothing to tell
}

// A true answer means the device side took the run: there is no reminder and no direct runner
// call, and the marked record leaves at the next check without a second walk.
TEST_F(MinuteCheck, UsbRunStartsThroughTheDeviceSideWithoutAReminder)
{
    m_devices.answer = true;
    pendingAt10("Docs", usbDailyAt(10, 0, Bound));
    checkAt(at(8, 10, 0, 10));
    EXPECT_EQ(m_devices.calls, (std::vector<std::pair<std::string, std::string>>{{taskFile("Docs"), Bound}}));
    EXPECT_TRUE(m_notice.shown.empty());
    EXPECT_TRUE(m_runner.runs.empty());  // the device side hands the run to the runner
    ASSERT_EQ(runs().size(), 1U);
    EXPECT_TRUE(runs()[0].runMark);
    checkAt(at(8, 10, 1, 10));
    EXPECT_EQ(m_devices.calls.size(), 1U);
    EXPECT_TRUE(runs().empty());
}

// A hundredth of a day is 864 seconds, so late retries begin after 10:14:24. A failed walk leaves
// the record unmarked for the next check. The walk at 11:00 succeeds, and the check at 11:01 drops
// the record. Late walks show no reminder.
TEST_F(MinuteCheck, OverdueUsbRunStartsLateFromAHundredthOfADayWithoutReminder)
{
    pendingAt10("Docs", usbDailyAt(10, 0, "usb"));
    checkAt(at(8, 10, 10));
    checkAt(at(8, 10, 14, 24));  // exactly 0.01 day: not yet
    EXPECT_TRUE(m_devices.calls.empty());

    checkAt(at(8, 10, 14, 25));
    EXPECT_EQ(m_devices.calls.size(), 1U);
    EXPECT_FALSE(runs()[0].runMark);  // no device matched: tried again at the next check

    m_devices.answer = true;
    checkAt(at(8, 11, 0));
    EXPECT_EQ(m_devices.calls.size(), 2U);
    EXPECT_TRUE(runs()[0].runMark);
    checkAt(at(8, 11, 1));
    EXPECT_EQ(m_devices.calls.size(), 2U);
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(m_notice.shown.empty());
    EXPECT_TRUE(m_runner.runs.empty());
}

// A Local run past its window is neither started nor walked. Even at 12:30, beyond the USB give-up
// point, its log gets no give-up line.
TEST_F(MinuteCheck, OverdueLocalRunIsNotStartedLate)
{
    pendingAt10("Docs", dailyAt(10, 0));
    checkAt(at(8, 10, 30));
    checkAt(at(8, 12, 30));
    EXPECT_TRUE(m_runner.runs.empty());
    EXPECT_TRUE(m_devices.calls.empty());
    ASSERT_EQ(runs().size(), 1U);
    EXPECT_FALSE(runs()[0].runMark);
    EXPECT_EQ(readHost(hostLog("Docs")).find("With out"), std::string::npos);
}

// A tenth of a day is 2 h 24 min, so a 10:00 run is given up after 12:24:00. At exactly 12:24 one
// more walk happens. At 12:24:01 the check skips the walk, appends a timestamp and the failure
// line, and marks the record; the next check drops it.
TEST_F(MinuteCheck, UsbRunGivenUpAfterATenthOfADayWritesOneLineToTheLog)
{
    pendingAt10("Docs", usbDailyAt(10, 0, Bound));
    const std::string header = readHost(hostLog("Docs"));
    ASSERT_TRUE(header.ends_with("\r\n0\r\n"));

    checkAt(at(8, 12, 24));  // exactly 0.1 day: one more late try
    EXPECT_EQ(m_devices.calls.size(), 1U);
    EXPECT_EQ(readHost(hostLog("Docs")), header);

    checkAt(at(8, 12, 24, 1));
    EXPECT_EQ(m_devices.calls.size(), 1U);  // given up without a walk
    EXPECT_EQ(readHost(hostLog("Docs")),
              header + "4/8/2024 12:24:01\nWith out usb storage, task failed!\n\r\n");
    EXPECT_TRUE(runs()[0].runMark);

    checkAt(at(8, 12, 25, 1));
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(readHost(hostLog("Docs")),
              header + "4/8/2024 12:24:01\nWith out usb storage, task failed!\n\r\n");
    EXPECT_TRUE(m_notice.shown.empty());
}

// The give-up rewrites the whole log. Earlier lines, including the bare-line-feed record appended
// here, come back ending in CR LF, while the new entry keeps bare line feeds.
TEST_F(MinuteCheck, GiveUpKeepsEarlierRecordsAsCrLfLines)
{
    pendingAt10("Docs", usbDailyAt(10, 0, "usb"));
    // A run record just flushed holds bare line feeds; rewriting the file makes them CR LF lines.
    std::ofstream(hostLog("Docs"), std::ios::binary | std::ios::app)
        << "4/8/2024 9:30:00\n\r\ncopy from :a\ncopy to :b\n";
    // This is three hours late, past a tenth of a day, so the first check gives up at once.
    checkAt(at(8, 13, 0));
    const std::string log = readHost(hostLog("Docs"));
    const std::string tail =
        "Last automatic operate time : 4/1/2024 08:00:00\r\n0\r\n"
        "4/8/2024 9:30:00\r\n\r\ncopy from :a\r\ncopy to :b\r\n"
        "4/8/2024 13:00:00\nWith out usb storage, task failed!\n\r\n";
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

// The give-up still marks the record, but it creates no log file.
TEST_F(MinuteCheck, GiveUpWithoutALogFileMarksTheRunAndMakesNoFile)
{
    pendingAt10("Docs", usbDailyAt(10, 0, Bound));
    std::filesystem::remove(hostLog("Docs"));
    checkAt(at(8, 13, 0));
    EXPECT_FALSE(std::filesystem::exists(hostLog("Docs")));
    EXPECT_TRUE(runs()[0].runMark);
    checkAt(at(8, 13, 1));
    EXPECT_TRUE(runs().empty());
}

// Every record goes to the predicate in list order, and those it accepts are marked. setRunMark
// marks by index and ignores 7, which is past the three records. At 09:30, before any due time, B
// and C leave only because they are marked.
TEST_F(MinuteCheck, RecordsMarkedByADeviceArrivalLeaveAtTheNextCheck)
{
    addTask("A", usbDailyAt(10, 0, Bound));
    addTask("B", usbDailyAt(10, 0, "usb"));
    addTask("C", dailyAt(10, 30));
    ASSERT_EQ(rebuildAt(at(8, 9, 0)).size(), 3U);
    std::vector<std::string> seen;
    m_scheduler->markPendingRuns([&](const TASKlst& record) {
        seen.push_back(record.taskFile);
        return record.usbIdentity == "usb";
    });
    EXPECT_EQ(seen, (std::vector{taskFile("A"), taskFile("B"), taskFile("C")}));
    EXPECT_FALSE(runs()[0].runMark);
    EXPECT_TRUE(runs()[1].runMark);
    m_scheduler->setRunMark(2);
    m_scheduler->setRunMark(7);  // out of range: nothing
    checkAt(at(8, 9, 30));
    ASSERT_EQ(runs().size(), 1U);
    EXPECT_EQ(runs()[0].taskFile, taskFile("A"));
}

// ---- The timer ----

class Timer1Timer : public MinuteCheck {};

// The sixtieth tick runs the check at 10:00:30 and resets the counter to 0. The check on the next
// sixtieth tick drops the marked record.
TEST_F(Timer1Timer, MinuteCheckRunsOnEverySixtiethTick)
{
    pendingAt10("Docs", dailyAt(10, 0));
    m_clock.setNow(at(8, 10, 0, 30));
    ticks(59);
    EXPECT_TRUE(m_runner.runs.empty());
    EXPECT_EQ(m_scheduler->minuteCounter(), 59);
    ticks(1);
    EXPECT_EQ(m_runner.runs.size(), 1U);
    EXPECT_EQ(m_scheduler->minuteCounter(), 0);
    EXPECT_EQ(runs().size(), 1U);
    ticks(59);
    EXPECT_EQ(runs().size(), 1U);
    ticks(1);
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(m_runner.runs.size(), 1U);
}

// The 3601st tick rebuilds and resets the hour counter. 3601 ticks are sixty checks plus one tick,
// so the minute counter reads 1.
TEST_F(Timer1Timer, ListIsRebuiltOnEvery3601stTick)
{
    m_clock.setNow(at(8, 9, 0));
    addTask("Docs", dailyAt(10, 0));  // in the task list, but no rebuild has seen it yet
    ticks(3600);
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(m_scheduler->hourCounter(), 3600);
    ticks(1);
    EXPECT_EQ(runs().size(), 1U);
    EXPECT_EQ(m_scheduler->hourCounter(), 0);
    EXPECT_EQ(m_scheduler->minuteCounter(), 1);  // 60 minute checks went by meanwhile

    m_names.clear();
    ticks(3600);
    EXPECT_EQ(runs().size(), 1U);
    ticks(1);
    EXPECT_TRUE(runs().empty());
}

// One status text is sent per tick while the list holds records: 1 + 59 + 1 + 59 + 1 ticks give
// 121. A marked record counts until it is dropped, and an empty list adds none.
TEST_F(Timer1Timer, StatusTextCountsRecordsUntilTheyLeave)
{
    addTask("Early", dailyAt(10, 0));
    addTask("Late", dailyAt(10, 30));
    ASSERT_EQ(rebuildAt(at(8, 9, 0)).size(), 2U);
    ticks(1);
    EXPECT_EQ(m_statuses, std::vector<std::string>{"Total 2 task(s) run in 2 hours."});

    m_clock.setNow(at(8, 10, 0, 30));
    ticks(59);  // the 60th tick: status first, then the check starts and marks Early
    EXPECT_EQ(m_runner.runs.size(), 1U);
    ticks(1);
    EXPECT_EQ(m_statuses.back(), "Total 2 task(s) run in 2 hours.");  // marked, still counted
    ticks(59);                                                        // the next check removes it
    EXPECT_EQ(runs().size(), 1U);
    ticks(1);
    EXPECT_EQ(m_statuses.back(), "Total 1 task(s) run in 2 hours.");
    EXPECT_EQ(m_statuses.size(), 121U);

    m_names.clear();
    m_scheduler->RebuildPendingRuns();
    ticks(5);
    EXPECT_EQ(m_statuses.size(), 121U);  // an empty list leaves the last text
}

// ---- Starts that open a box: its event loop delivers ticks and rebuilds meanwhile ----

TEST_F(Timer1Timer, TicksDuringAStartAreNotCountedAndTheListStays)
{
    // The 8000 nested ticks would pass both the 60 and 3600 marks, yet afterwards the counters
    // read 0 and 60, from the outer ticks alone. B, which follows A in the list, still starts
    // once.
    addTask("A", usbDailyAt(10, 0, Bound));
    addTask("B", dailyAt(10, 0));
    ASSERT_EQ(rebuildAt(at(8, 9, 0)).size(), 2U);
    m_clock.setNow(at(8, 10, 0, 30));
    m_devices.answer = true;
    m_devices.during = [this] { ticks(8000); };  // would hold minute checks and rebuilds
    ticks(60);
    EXPECT_EQ(m_devices.calls.size(), 1U);
    EXPECT_EQ(m_runner.runs, (std::vector<StartedRun>{{taskFile("B"), false, std::nullopt}}));
    ASSERT_EQ(runs().size(), 2U);
    EXPECT_TRUE(runs()[0].runMark);
    EXPECT_TRUE(runs()[1].runMark);
    EXPECT_EQ(m_scheduler->minuteCounter(), 0);
    EXPECT_EQ(m_scheduler->hourCounter(), 60);
}

// A rebuild asked for inside the walk leaves the list at 3 records until the walk ends; it then
// runs at 10:00:30 and keeps only C. The arrival marks A and B, both due before 10:30.
TEST_F(Timer1Timer, RebuildAskedDuringAStartHappensWhenTheWalkIsOver)
{
    addTask("A", usbDailyAt(10, 0, "usb"));
    addTask("B", dailyAt(10, 0));
    addTask("C", dailyAt(11, 0));
    ASSERT_EQ(rebuildAt(at(8, 9, 0)).size(), 3U);
    m_clock.setNow(at(8, 10, 0, 30));
    m_devices.during = [this] {
        m_scheduler->RebuildPendingRuns();
        EXPECT_EQ(runs().size(), 3U);
        // A device arrival inside the box marks records; the walk goes on with the marks.
        m_scheduler->markPendingRuns([](const TASKlst& record) { return record.dueTime < at(8, 10, 30); });
    };
    checkAt(at(8, 10, 0, 30));
    EXPECT_EQ(m_devices.calls.size(), 1U);
    EXPECT_TRUE(m_notice.shown.empty());  // A was started by the arrival meanwhile
    EXPECT_TRUE(m_runner.runs.empty());   // and B too, before its turn
    ASSERT_EQ(runs().size(), 1U);         // rebuilt afterwards: only C lies ahead
    EXPECT_EQ(runs()[0].taskFile, taskFile("C"));
    EXPECT_FALSE(runs()[0].runMark);
}

}  // namespace
}  // namespace vantle
