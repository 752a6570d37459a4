#include "app/scheduler/ScheduleRules.h"

#include <cmath>

namespace vantle {

std::int64_t DaySpan::msecs(TDateTime days) { return std::llround(days * static_cast<double>(Day)); }

bool IsExcludedDay(int mask, TDateTime date)
{
    const int weekday = dayOfWeek(date) - 1;  // 0 Sunday .. 6 Saturday
    return ((static_cast<unsigned>(mask) >> weekday) & 1U) != 0;
}

bool dueByInterval(TDateTime baseDay, int interval, TDateTime day)
{
    // Counting forward interval by interval stops once past the day (or after MaxIntervalSteps
    // steps); the day is due when one of the steps lands on it. Worked out directly here.
    const auto offset =
        static_cast<std::int64_t>(std::floor(day)) - static_cast<std::int64_t>(std::floor(baseDay));
    if (interval == 0) return offset == 0;
    if (offset % interval != 0) return false;
    const std::int64_t steps = offset / interval;
    return steps >= 1 && steps <= MaxIntervalSteps;
}

}  // namespace vantle
