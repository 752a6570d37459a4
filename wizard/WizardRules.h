#pragma once

#include <string>
#include <vector>

namespace vantle {

class IMessageBox;

/// The wizard's task modes, in the order of its mode list.
enum WizardMode : int { WizardSync = 0, WizardBackup = 1, WizardZipBackup = 2 };

/// The description of a mode that step 1 shows under the mode list.
std::string modeDescription(int mode);

/// What step 4 shows for a schedule kind (ScheduleKind, 0 to 3).
struct FrequencyLayout {
    bool intervalShown = false;
    bool workDayShown = false;
    /// The items the work-day list is refilled with, none selected; empty: left as it is.
    std::vector<std::string> workDayItems;
    bool exceptEnabled = true;
};
FrequencyLayout frequencyLayout(int scheduleKind);

/// The day names of the work-day list, Sunday first.
std::vector<std::string> weekdayItems();

/// What the summary step reports.
struct WizardSummary {
    std::string taskName;
    bool usbTask = false;
    int mode = WizardSync;
    std::string source;       ///< the source field's text
    std::string target;       ///< the target field's text
    std::string namePattern;  ///< the text of the chosen name pattern
    bool includeSubfolders = false;
    bool filterEnabled = false;
    bool manual = true;
};

/// The thirteen lines of the summary, with the access-key ampersands of the captions removed.
std::vector<std::string> summaryLines(const WizardSummary& summary);

/// Whether both folder fields hold enough for the summary: two characters or more each.
bool summaryFoldersSet(const std::string& source, const std::string& target);

/// What the target browse button does with a chosen folder.
struct TargetChoice {
    bool takePath = false;  ///< the chosen folder goes into the target field
    enum class Type { Unchanged, Usb, Local } type = Type::Unchanged;  ///< a new task type
    bool setIdentity = false;
    std::string identity;  ///< the wizard identity, when setIdentity
};

/// Decides, asking the user where the task type and the folder disagree, what a folder chosen
/// for the target does: a folder on USB storage makes the identity "usb" and the task a USB task
/// (asked for a Local task); a local folder makes a USB task a Local task (asked) and a Local
/// task's identity "0".
TargetChoice chooseTarget(bool folderOnUsb, bool usbTask, IMessageBox& messages);

// Texts of the wizard's messages.
inline constexpr const char* kMissFolderSetup = "Miss basic folder setup!";
inline constexpr const char* kMissFileSetup = "Miss the basic file setup. Please check it in step2.";
inline constexpr const char* kSourceNotLocal = "The source folder should be local folder.";

}  // namespace vantle
