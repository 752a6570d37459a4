#pragma once

// Captions that the task editors show in their lists and fields.

#include <array>
#include <string>
#include <vector>

namespace vantle {

/// The name patterns of the backup-name section, in pattern order.
inline constexpr std::array<const char*, 4> kPatternCaptions = {
    "Task Name~Month-Day-Year~Hour-Minute", "Task Name~Day-Month-Year~Hour-Minute",
    "Task Name~Year-Month-Day~Hour-Minute", "Month-Day-Year~Hour-Minute~Task Name"};

/// The schedule kinds, in the order of their numbers.
inline constexpr std::array<const char*, 4> kScheduleKindCaptions = {"Every day", "Every few days",
                                                                     "Every week", "Every month"};

/// The weekdays from Sunday, as the editors spell them.
inline constexpr std::array<const char*, 7> kWeekdayCaptions = {"Sunday",  "Monday", "Tuesday", "Wednesday",
                                                                "Tursday", "Friday", "Saturday"};

/// A filter list as its display field shows it: every entry in double quotes followed by one
/// blank; empty for an empty list.
inline std::string filterListText(const std::vector<std::string>& entries)
{
    std::string text;
    for (const auto& entry : entries) text += '"' + entry + "\" ";
    return text;
}

}  // namespace vantle
