// Rebuilding the pending-run list from the task files and log files.

#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::at;

// recordAt rebuilds at now and reports whether a record came out. When one did, it also expects
// that record to be the only one and due exactly at due, compared through DaySpan::msecs.
class RebuildPendingRuns : public test::SchedulerFixture {
protected:
    /// Whether a rebuild at `now` makes a record for the one task in the list, due at `due`.
    bool recordAt(TDateTime now, TDateTime due)
    {
        const std::vector<TASKlst>& runs = rebuildAt(now);
        if (runs.empty()) return false;
        EXPECT_EQ(runs.size(), 1U);
        EXPECT_EQ(DaySpan::msecs(runs[0].dueTime - due), 0) << "due " << runs[0].dueTime << ", not " << due;
        return true;
    }
};

// A tenth of a day before 10:00 is 07:36:00. A record appears only when now lies strictly between
// that and the due time, so 07:36:00 and 10:00:00 give none, and a run already past is not listed.
TEST_F(RebuildPendingRuns, DailyTaskIsPendingFromTwoHoursTwentyFourMinutesBeforeItsTime)
{
    addTask("Docs", dailyAt(10, 0));
    struct Case {
        int hour, minute, second;
        bool pending;
    };
    const Case cases[] = {
        {5, 0, 0, false},  {7, 35, 59, false}, {7, 36, 0, false}, {7, 36, 1, true},  {9, 0, 0, true},
        {9, 59, 59, true}, {10, 0, 0, false},  {10, 0, 1, false}, {12, 0, 0, false}, {23, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordAt(at(8, c.hour, c.minute, c.second), at(8, 10, 0)), c.pending)
            << c.hour << ':' << c.minute << ':' << c.second;

    // A Local task's record holds the task path under the program folder's Task folder, the
    // identity "0", and no mark.
    const std::vector<TASKlst>& runs = rebuildAt(at(8, 9, 0));
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_EQ(runs[0].taskFile, m_programFolder + "Task\\Docs.tsk");
    EXPECT_EQ(runs[0].usbIdentity, "0");
    EXPECT_FALSE(runs[0].runMark);
}

// Mask bits follow the weekday counted from Sunday, so 65 is 1 for Sunday plus 64 for Saturday. 6
// and 13 April are Saturdays, and 7 April is a Sunday.
TEST_F(RebuildPendingRuns, WeekdayMaskKeepsDailyTaskOffExcludedDays)
{
    addTask("Docs", dailyAt(10, 0, 65));  // Saturday and Sunday excluded
    struct Case {
        int day;
        bool pending;
    };
    const Case cases[] = {{5, true}, {6, false}, {7, false}, {8, true}, {12, true}, {13, false}};
    for (const Case& c : cases)
        EXPECT_EQ(recordAt(at(c.day, 9, 0), at(c.day, 10, 0)), c.pending) << "April " << c.day;
}

// Day choice 1 is Monday, so between 5 and 16 April only the 8th and 15th qualify, even though
// mask 127 covers every weekday.
TEST_F(RebuildPendingRuns, WeeklyTaskRunsOnItsWeekdayOnlyAndIgnoresTheMask)
{
    TaskDefinition weekly = scheduledTask(EveryWeek, encodeTime(10, 0, 0));
    weekly.dayChoice = 1;     // Monday
    weekly.exceptMask = 127;  // every weekday excluded: not consulted
    addTask("Weekly", weekly);
    for (int day = 5; day <= 16; ++day)
        EXPECT_EQ(recordAt(at(day, 9, 0), at(day, 10, 0)), day == 8 || day == 15) << "April " << day;
}

// Day choice is the day of the month minus one: 0 is the 1st, 29 the 30th, 30 the 31st. Since
// April has no 31st, 30 April does not take its place. The mask applies here: 4 excludes Tuesday
// 30 April, while 8 does not.
TEST_F(RebuildPendingRuns, MonthlyTaskRunsOnItsDayOfTheMonth)
{
    struct Case {
        int dayChoice, mask, month, day;
        bool pending;
    };
    const Case cases[] = {
        {30, 0, 4, 30, false},  // the 31st: April has 30 days
        {30, 0, 5, 31, true},  {30, 0, 5, 30, false}, {29, 0, 4, 30, true}, {0, 0, 5, 1, true},
        {0, 0, 4, 30, false},  {29, 4, 4, 30, false},  // 30 April 2024 is a Tuesday, excluded by the mask
        {29, 8, 4, 30, true},
    };
    for (const Case& c : cases) {
        m_names.clear();
        TaskDefinition monthly = scheduledTask(EveryMonth, encodeTime(10, 0, 0));
        monthly.dayChoice = c.dayChoice;
        monthly.exceptMask = c.mask;
        addTask("Monthly", monthly);
        EXPECT_EQ(recordAt(at(c.day, 9, 0, 0, c.month), at(c.day, 10, 0, 0, c.month)), c.pending)
            << "choice " << c.dayChoice << " mask " << c.mask << " on " << c.month << '/' << c.day;
    }
}

// With the last automatic run on 1 April and interval 3, the run falls on the 4th and 7th, not on
// the 1st, 2nd or 5th. Interval 0 gives only the 1st. The mask still applies.
TEST_F(RebuildPendingRuns, EveryFewDaysCountsFromTheLastAutomaticRun)
{
    struct Case {
        std::string interval;
        int mask, day;
        bool pending;
    };
    const Case cases[] = {
        {"3", 0, 1, false},
        {"3", 0, 2, false},
        {"3", 0, 4, true},
        {"3", 0, 5, false},
        {"3", 0, 7, true},
        {"3", 1, 7, false},  // 7 April is a Sunday, excluded
        {"0", 0, 1, true},
        {"0", 0, 2, false},
        {"0", 0, 4, false},
        // An interval that is not a whole number schedules nothing.
        {"2.5", 0, 6, false},
        {"x", 0, 1, false},
        {"", 0, 1, false},
        {"3 ", 0, 4, false},
    };
    for (const Case& c : cases) {
        m_names.clear();
        TaskDefinition fewDays = scheduledTask(EveryFewDays, encodeTime(10, 0, 0));
        fewDays.intervalText = c.interval;
        fewDays.exceptMask = c.mask;
        addTask("FewDays", fewDays, at(1, 7, 30));  // last automatic run on 1 April
        EXPECT_EQ(recordAt(at(c.day, 9, 0), at(c.day, 10, 0)), c.pending)
            << "interval '" << c.interval << "' mask " << c.mask << " on April " << c.day;
    }
}

TEST_F(RebuildPendingRuns, NewEveryFewDaysTaskCountsFromTheTimeItsEditorWrote)
{
    // The property dialog writes the creation time as last automatic run: due N days later. The
    // wizard writes the creation time minus N days: due on the day of its creation.
    TaskDefinition fewDays = scheduledTask(EveryFewDays, encodeTime(10, 0, 0));
    fewDays.intervalText = "2";
    TaskFile writer(*m_fs, m_clock, m_formats);
    // Both saves take their creation time from the clock, 07:00 on 8 April.
    m_clock.setNow(at(8, 7, 0));
    ASSERT_EQ(
        writer.save(taskFile("Dialog"), logFile("Dialog"), fewDays, {TaskEditor::PropertyDialog, false}),
        TaskSaveStatus::Saved);
    ASSERT_EQ(writer.save(taskFile("Wizard"), logFile("Wizard"), fewDays, {TaskEditor::Wizard, false}),
              TaskSaveStatus::Saved);
    m_names = {"Dialog", "Wizard"};

    // With interval 2 the wizard's task is due on the 8th and the dialog's on the 10th, when the
    // wizard's task is due again.
    const std::vector<TASKlst> onCreationDay = rebuildAt(at(8, 9, 0));
    ASSERT_EQ(onCreationDay.size(), 1U);
    EXPECT_EQ(onCreationDay[0].taskFile, taskFile("Wizard"));

    const std::vector<TASKlst> twoDaysLater = rebuildAt(at(10, 9, 0));
    ASSERT_EQ(twoDaysLater.size(), 2U);
    EXPECT_EQ(twoDaysLater[0].taskFile, taskFile("Dialog"));
    EXPECT_EQ(twoDaysLater[1].taskFile, taskFile("Wizard"));
}

TEST_F(RebuildPendingRuns, RunShortlyAfterMidnightIsPendingTheEveningBeforeByTheRulesOfItsOwnDay)
{
    // Friday 5 April 23:00; the run falls on Saturday 6 April 00:30.
    const TDateTime friday = at(5, 23, 0);
    // The pending window crosses midnight, and the mask, weekday, month day and interval are
    // judged for Saturday, the run's day, not for Friday. So 64 excludes Saturday and drops the
    // run, while 32 excludes only Friday and keeps it. 22:06 is exactly 2 h 24 min before 00:30,
    // one second too early.
    const TDateTime saturdayRun = at(6, 0, 30);
    struct Case {
        const char* what;
        TaskDefinition task;
        TDateTime now;
        TDateTime due;
        bool pending;
    };
    auto weekly = [](int weekday) {
        TaskDefinition d = scheduledTask(EveryWeek, encodeTime(0, 30, 0));
        d.dayChoice = weekday;
        return d;
    };
    auto monthly = [](int dayChoice) {
        TaskDefinition d = scheduledTask(EveryMonth, encodeTime(0, 30, 0));
        d.dayChoice = dayChoice;
        return d;
    };
    TaskDefinition fewDays = scheduledTask(EveryFewDays, encodeTime(0, 30, 0));
    fewDays.intervalText = "3";  // last automatic run 1 April: due on the 4th and the 7th
    const Case cases[] = {
        {"daily", dailyAt(0, 30), friday, saturdayRun, true},
        {"daily, Saturday excluded", dailyAt(0, 30, 64), friday, saturdayRun, false},
        {"daily, Friday excluded", dailyAt(0, 30, 32), friday, saturdayRun, true},
        {"daily, at 22:06", dailyAt(0, 30), at(5, 22, 6), saturdayRun, false},
        {"daily, at 22:06:01", dailyAt(0, 30), at(5, 22, 6, 1), saturdayRun, true},
        {"daily, just after midnight", dailyAt(0, 30), at(6, 0, 10), saturdayRun, true},
        {"weekly on Saturday", weekly(6), friday, saturdayRun, true},
        {"weekly on Friday", weekly(5), friday, saturdayRun, false},
        {"monthly on the 1st", monthly(0), at(30, 23, 0), at(1, 0, 30, 0, 5), true},
        {"monthly on the 30th", monthly(29), at(30, 23, 0), at(1, 0, 30, 0, 5), false},
        {"every 3 days, eve of the 4th", fewDays, at(3, 23, 0), at(4, 0, 30), true},
        {"every 3 days, eve of the 5th", fewDays, at(4, 23, 0), at(5, 0, 30), false},
    };
    for (const Case& c : cases) {
        m_names.clear();
        // Each case rewrites the one task with its last automatic run at 07:30 on 1 April.
        addTask("Night", c.task, at(1, 7, 30));
        EXPECT_EQ(recordAt(c.now, c.due), c.pending) << c.what;
    }
}

// Each spoiler breaks only Bad, and Good, due at 10:30, must still get its one record. Line
// indices are zero-based: in the task file 4 is the manual flag, 5 the USB pointer, 9 the kind, 10
// the time and 13 the mask; in the log, 3 holds the automatic time.
TEST_F(RebuildPendingRuns, TaskThatCannotBeReadGetsNoRecordAndTheOthersGoOn)
{
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"no task file", [this] { std::filesystem::remove(hostTask("Bad")); }},
        {"no log file", [this] { std::filesystem::remove(hostLog("Bad")); }},
        {"manual task", [this] { setLine(taskFile("Bad"), 4, "-1"); }},
        {"manual flag not a flag", [this] { setLine(taskFile("Bad"), 4, "maybe"); }},
        {"kind not a number", [this] { setLine(taskFile("Bad"), 9, "daily"); }},
        {"unknown kind", [this] { setLine(taskFile("Bad"), 9, "4"); }},
        {"time not a time", [this] { setLine(taskFile("Bad"), 10, "ten o'clock"); }},
        {"mask not a number", [this] { setLine(taskFile("Bad"), 13, "65x"); }},
        {"schedule block cut off", [this] { cutLines(taskFile("Bad"), 12); }},
        {"USB pointer past the end", [this] { setLine(taskFile("Bad"), 5, "40"); }},
        {"USB pointer not a number", [this] { setLine(taskFile("Bad"), 5, "x"); }},
        {"log header cut off", [this] { cutLines(logFile("Bad"), 3); }},
        {"automatic time not a time",
         [this] { setLine(logFile("Bad"), 3, "Last automatic operate time : never"); }},
        {"automatic time missing", [this] { setLine(logFile("Bad"), 3, "Last automatic operate time : "); }},
        {"log line short", [this] { setLine(logFile("Bad"), 3, "4/1/2024"); }},
    };
    for (const Case& c : cases) {
        m_names.clear();
        // Bad comes first in the list, so its failure must not end the rebuild before Good is
        // read.
        addTask("Bad", dailyAt(10, 0));
        addTask("Good", dailyAt(10, 30));
        c.spoil();
        const std::vector<TASKlst>& runs = rebuildAt(at(8, 9, 0));
        ASSERT_EQ(runs.size(), 1U) << c.what;
        EXPECT_EQ(runs[0].taskFile, taskFile("Good")) << c.what;
    }
}

TEST_F(RebuildPendingRuns, LinesOfOtherScheduleKindsAreNotRead)
{
    // The interval is stored as typed, and a day choice or mask that a kind does not use may hold
    // anything without keeping the task from its schedule.
    addTask("Daily", dailyAt(10, 0));
    setLine(taskFile("Daily"), 11, "every day");
    setLine(taskFile("Daily"), 12, "none");
    TaskDefinition weekly = scheduledTask(EveryWeek, encodeTime(10, 0, 0));
    weekly.dayChoice = 1;
    addTask("Weekly", weekly);
    setLine(taskFile("Weekly"), 13, "all");
    EXPECT_EQ(rebuildAt(at(8, 9, 0)).size(), 2U);
}

TEST_F(RebuildPendingRuns, RecordCarriesTheUsbIdentityOfTheTask)
{
    const std::string bound = "0123456789abcdefghij0123456789ABCDEFGHIJ";
    addTask("Local", dailyAt(10, 0));
    addTask("Stick", usbDailyAt(10, 0, bound));
    addTask("AnyStick", usbDailyAt(10, 0, "usb"));
    const std::vector<TASKlst>& runs = rebuildAt(at(8, 9, 0));
    ASSERT_EQ(runs.size(), 3U);
    EXPECT_EQ(runs[0].usbIdentity, "0");
    EXPECT_EQ(runs[1].usbIdentity, bound);
    EXPECT_EQ(runs[2].usbIdentity, "usb");
    EXPECT_EQ(runs[1].taskFile, taskFile("Stick"));
}

// Records follow the task list, not due times: B, A, C. A rebuild starts over, so B's mark is
// gone, and A, due at 09:30, is not listed at 09:45.
TEST_F(RebuildPendingRuns, RecordsFollowTheTaskListAndEveryRebuildStartsAfresh)
{
    addTask("B", dailyAt(10, 0));
    addTask("A", dailyAt(9, 30));
    addTask("C", dailyAt(11, 0));
    // Copied, because the second rebuild changes the list that the returned reference points at.
    const std::vector<TASKlst> first = rebuildAt(at(8, 9, 0));
    ASSERT_EQ(first.size(), 3U);
    EXPECT_EQ(first[0].taskFile, taskFile("B"));
    EXPECT_EQ(first[1].taskFile, taskFile("A"));
    EXPECT_EQ(first[2].taskFile, taskFile("C"));

    m_scheduler->setRunMark(0);
    const std::vector<TASKlst>& second = rebuildAt(at(8, 9, 45));
    ASSERT_EQ(second.size(), 2U);  // A's time has passed; B is unmarked again
    EXPECT_EQ(second[0].taskFile, taskFile("B"));
    EXPECT_FALSE(second[0].runMark);
    EXPECT_EQ(second[1].taskFile, taskFile("C"));
}

// Dates use day-month-year and times a 12-hour clock with AM/PM; both are written and read back in
// that form. Interval 2 from 6 April makes the 8th due, not the 7th.
TEST_F(RebuildPendingRuns, ReadsTimesInTheRegionalFormats)
{
    m_formats = RegionalFormats{"dd.MM.yyyy", "h:mm:ss AP", "en_US"};
    // Rebuilt so the scheduler is constructed with the new formats.
    makeScheduler();
    TaskDefinition fewDays = scheduledTask(EveryFewDays, encodeTime(22, 15, 0));
    fewDays.intervalText = "2";
    addTask("Evening", fewDays, at(6, 21, 0));
    std::vector<std::string> lines;
    ASSERT_TRUE(readLineFile(*m_fs, taskFile("Evening"), lines));
    ASSERT_EQ(lines[10], "10:15:00 PM");
    ASSERT_TRUE(readLineFile(*m_fs, logFile("Evening"), lines));
    ASSERT_EQ(lines[3], "Last automatic operate time : 06.04.2024 9:00:00 PM");

    EXPECT_TRUE(recordAt(at(8, 21, 0), at(8, 22, 15)));
    EXPECT_FALSE(recordAt(at(7, 21, 0), at(7, 22, 15)));
}

}  // namespace
}  // namespace vantle
