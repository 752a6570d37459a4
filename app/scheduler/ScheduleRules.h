#pragma once

#include "platform/DateTime.h"

#include <cstdint>

namespace vantle {

/// Spans of time in whole milliseconds, the precision in which moments are kept. Comparing spans
/// so keeps the day thresholds exact: 07:36 to 10:00 is 0.1 day, not a hair more or less, as the
/// difference of two floating-point day counts would make it.
namespace DaySpan {
inline constexpr std::int64_t Day = 86'400'000;
inline constexpr std::int64_t Tenth = Day / 10;         ///< 0.1 day: 2 h 24 min
inline constexpr std::int64_t Twentieth = Day / 20;     ///< 0.05 day: 1 h 12 min
inline constexpr std::int64_t Hundredth = Day / 100;    ///< 0.01 day: 14 min 24 s
inline constexpr std::int64_t Thousandth = Day / 1000;  ///< 0.001 day: 86.4 s

/// `days` (a difference of two moments) in whole milliseconds, rounded.
std::int64_t msecs(TDateTime days);
}  // namespace DaySpan

/// True when the weekday of `date` is excluded by the weekday exclusion `mask` (bit 0 Sunday to
/// bit 6 Saturday; higher bits are ignored).
bool IsExcludedDay(int mask, TDateTime date);

/// The most intervals an "Every few days" task is counted forward from its last automatic run.
inline constexpr std::int64_t MaxIntervalSteps = 10'000;

/// Whether an "Every few days" task whose last automatic run fell on `baseDay` is due on `day`:
/// `day` is `baseDay` plus `interval` days taken 1 to MaxIntervalSteps times. With interval 0
/// that is the base day itself. Only the dates of both moments count.
bool dueByInterval(TDateTime baseDay, int interval, TDateTime day);

}  // namespace vantle
