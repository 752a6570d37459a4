#pragma once

#include "formats/TaskFormat.h"
#include "platform/DateTime.h"

#include <string>

namespace vantle {

/// One pending run of the scheduler: a scheduled run that falls due soon.
struct TASKlst {
    /// Full path of the task file: the program folder + "Task\" + task name + ".tsk".
    std::string taskFile;
    /// The moment the run is due.
    TDateTime dueTime = 0.0;
    /// "0" for a Local task, "usb" for a USB task bound to no device, else the bound identity.
    std::string usbIdentity;
    /// Set once the run has been started or given up; the next minute check drops the record.
    bool runMark = false;

    bool operator==(const TASKlst&) const = default;
};

}  // namespace vantle
