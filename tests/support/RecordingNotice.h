/*
 * Stands in for the scheduler's popup notice in tests, keeping each title and message it is asked
 * to show, in call order.
 */
#pragma once

#include "app/scheduler/PopupNotice.h"

#include <string>
#include <utility>
#include <vector>

namespace vantle::test {

/// Records the reminders of the scheduler.
class RecordingNotice final : public IPopupNotice {
public:
    void show(const std::string& title, const std::string& message) override
    {
        shown.emplace_back(title, message);
    }
    // One pair per show call, oldest first; repeated reminders each get their own entry.
    std::vector<std::pair<std::string, std::string>> shown;
};

}  // namespace vantle::test
