/*
 * Holds the wizard's plain decision helpers: a mode's description, which step-4 frequency controls
 * show for a schedule kind, the summary's lines, the folder check before the summary, and what
 * choosing a target folder does. Only `chooseTarget` involves the user, by asking a yes/no
 * question through the given `IMessageBox` when the folder's drive and the task type disagree.
 */
#include "wizard/WizardRules.h"

#include "formats/TaskFormat.h"
#include "platform/MessageBox.h"
#include "tasks/TaskFile.h"

#include <algorithm>

namespace vantle {

namespace {

/// A caption with its access-key ampersands taken out.
std::string plain(std::string caption)
{
    // The remove-erase drops every '&', so "T&ask Name : " becomes "Task Name : ".
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    return caption;
}

}  // namespace

std::string modeDescription(int mode)
{
    switch (mode) {
        case WizardBackup:
            return "Backup your work to target folder.";
        case WizardZipBackup:
            return "Compress your work and backup it to the folder.";
        // Reached for `WizardSync` and for any value outside the enum.
        default:
            return "Keep the two location exactly in sync.";
    }
}

std::vector<std::string> weekdayItems() { return {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}; }

FrequencyLayout frequencyLayout(int scheduleKind)
{
    FrequencyLayout layout;
    switch (scheduleKind) {
        // Kinds not listed keep the defaults: both rows hidden, no items so the work-day list is
        // left alone, and "except" enabled.
        case EveryFewDays:
            layout.intervalShown = true;
            break;
        case EveryWeek:
            layout.workDayShown = true;
            layout.workDayItems = weekdayItems();
            // Only the weekly layout disables "except".
            layout.exceptEnabled = false;
            break;
        case EveryMonth:
            layout.workDayShown = true;
            // Always fills "1" to "31", whatever the month's length.
            for (int day = 1; day <= 31; ++day) layout.workDayItems.push_back(std::to_string(day));
            break;
        default:
            break;
    }
    return layout;
}

std::vector<std::string> summaryLines(const WizardSummary& s)
{
    static const char* const modeLines[] = {"Task Mode : Sync Task", "Task Mode : Backup Task",
                                            "Task Mode : Zip Backup Task"};
    // The clamp keeps the `modeLines` index in range, so a mode of 5 reports a Zip Backup task.
    // Sync leaves `naming` empty, but its line stays so the count does not change.
    const int mode = std::clamp(s.mode, 0, 2);
    std::string naming;
    if (mode == WizardBackup) naming = "New Folder Name : " + s.namePattern;
    if (mode == WizardZipBackup) naming = "New Zip Name : " + s.namePattern;
    return {
        "Now we finish configuring this task, this is summary. Click the finish button to save it and exit "
        "wizard.",
        " ",
        plain("T&ask Name : ") + s.taskName,
        "Task Type" + std::string(" : ") + plain(s.usbTask ? "&USB Task" : "&Local Task"),
        modeLines[mode],
        " ",
        plain("&Source Folder : ") + s.source,
        plain("Target &Folder : ") + s.target,
        naming,
        s.includeSubfolders ? "Sub folders included." : "Sub folders not included.",
        " ",
        s.filterEnabled ? "File filter enabled." : "File filter disabled.",
        plain(s.manual ? "&Manual Task" : "Sc&heduled Task"),
    };
}

bool summaryFoldersSet(const std::string& source, const std::string& target)
{
    // Sizes are in bytes, so "C:" passes while an empty or one-character field fails.
    return source.size() >= 2 && target.size() >= 2;
}

TargetChoice chooseTarget(bool folderOnUsb, bool usbTask, IMessageBox& messages)
{
    TargetChoice choice;
    if (folderOnUsb) {
        choice.setIdentity = true;
        choice.identity = AnyUsbIdentity;
        if (usbTask) {
            choice.takePath = true;
        } else if (messages.show("This is a local task. Do you want to change it as a USB task?",
                                 "You choose a USB drive as target drive.", MsgKind::Question,
                                 MsgButtons::YesNo) == MsgAnswer::Yes) {
            choice.type = TargetChoice::Type::Usb;
            choice.takePath = true;
        }
        return choice;
    }
    if (!usbTask) {
        choice.takePath = true;
        choice.setIdentity = true;
        choice.identity = LocalTaskIdentity;
    } else if (messages.show("This is a USB task. Do you want to change it as a local task?",
                             "You choose a local drive as target drive.", MsgKind::Question,
                             MsgButtons::YesNo) == MsgAnswer::Yes) {
        choice.type = TargetChoice::Type::Local;
        choice.takePath = true;
    }
    return choice;
}

}  // namespace vantle
