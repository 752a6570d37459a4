#pragma once

#include "platform/DateTime.h"

#include <string>

namespace vantle {

class IFileSystem;
class IMessageBox;
struct TaskDefinition;

/// What the wizard's Finish needs of the system.
struct WizardFinishServices {
    IFileSystem& fs;
    const IClock& clock;
    RegionalFormats formats;
    IMessageBox& messages;
    /// The program folder's Windows path, with its trailing backslash.
    std::string programFolder;
};

/// Where the wizard goes after Finish.
enum class FinishOutcome {
    Close,         ///< the task was written, or writing failed and the user was told
    Stay,          ///< nothing was written; the wizard stays on its summary
    ShowSchedule,  ///< nothing was written: the interval days are no whole number
};

/// Finish: checks what will be written before anything is, asks to create a missing target
/// folder (one level, not for a target in USB form), then writes the task file and its log
/// anew. `definition` holds the folders in Windows form and the wizard's line rules apply.
FinishOutcome finishWizard(WizardFinishServices& services, const std::string& taskName,
                           const TaskDefinition& definition);

inline constexpr const char* kBadInterval =
    "The interval days must be a whole number. Please check it in step4.";

}  // namespace vantle
