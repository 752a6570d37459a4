// The weekday mask, the interval count and the span comparison of the scheduler.

#include "app/scheduler/ScheduleRules.h"

#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::at;

TEST(IsExcludedDay, ReadsBitOfTheWeekdaySundayFirst)
{
    struct Case {
        int mask;
        int day;  // of April 2024: 7 is a Sunday, 6 a Saturday, 8 a Monday
        bool excluded;
    };
    const Case cases[] = {
        {65, 6, true},   {65, 7, true},        {65, 8, false},      {65, 5, false},  // Saturday and Sunday
        {1, 7, true},    {1, 14, true},        {1, 13, false},                       // Sunday alone
        {2, 8, true},    {64, 13, true},       {127, 10, true},     {0, 7, false},
        {128, 7, false}, {128 + 64, 7, false}, {128 + 64, 6, true},  // bits above 6 ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsExcludedDay(c.mask, encodeDate(2024, 4, c.day)), c.excluded) << c.mask << " on " << c.day;
        // The time of day does not change the weekday.
        EXPECT_EQ(IsExcludedDay(c.mask, at(c.day, 23, 59, 59)), c.excluded) << c.mask << " on " << c.day;
    }
}

TEST(DueByInterval, CountsWholeIntervalsFromTheBaseDay)
{
    const TDateTime base = at(1, 8, 0);
    struct Case {
        int interval;
        TDateTime day;
        bool due;
    };
    const Case cases[] = {
        {3, at(1, 10, 0), false},
        {3, at(2, 10, 0), false},
        {3, at(4, 10, 0), true},
        {3, at(5, 10, 0), false},
        {3, at(7, 0, 30), true},
        {3, at(31, 10, 0, 0, 3), false},
        {0, at(1, 23, 0), true},
        {0, at(2, 10, 0), false},
        {0, at(31, 10, 0, 0, 3), false},
        {1, at(2, 0, 0), true},
        {1, at(1, 12, 0), false},
        // Ten thousand intervals at most.
        {1, base + 10000, true},
        {1, base + 10001, false},
        {2, base + 20000, true},
        {2, base + 20002, false},
        // A negative interval counts backwards from the base day.
        {-2, at(30, 10, 0, 0, 3), true},
        {-2, at(3, 10, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dueByInterval(base, c.interval, c.day), c.due) << c.interval << " on " << c.day;
}

TEST(DaySpan, ThresholdsAreExactForWholeSeconds)
{
    // 10:00 minus 07:36 is a tenth of a day; as doubles the difference may be a hair off it.
    EXPECT_EQ(DaySpan::msecs(at(8, 10, 0) - at(8, 7, 36)), DaySpan::Tenth);
    EXPECT_EQ(DaySpan::msecs(at(8, 10, 14, 24) - at(8, 10, 0)), DaySpan::Hundredth);
    EXPECT_EQ(DaySpan::msecs(at(8, 0, 0) - at(7, 22, 48)), DaySpan::Twentieth);
    EXPECT_EQ(DaySpan::msecs(at(8, 10, 0) - at(8, 10, 0, 1)), -1000);
}

}  // namespace
}  // namespace vantle
