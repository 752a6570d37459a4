/*
 * Runs the wizard's Finish in three gates: TaskFile is asked first whether it would refuse the
 * definition, then a missing target folder is offered for creation, and only then are the task
 * file and its log written; each way out maps to a FinishOutcome that tells the wizard whether to
 * close, stay or go back to the schedule.
 */
#include "wizard/WizardFinish.h"

#include "formats/TaskFormat.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "tasks/TaskFile.h"

namespace vantle {

namespace {

constexpr const char* kSaveFailed = "Failed to save setup!";

}  // namespace

FinishOutcome finishWizard(WizardFinishServices& services, const std::string& taskName,
                           const TaskDefinition& definition)
{
    TaskFile file(services.fs, services.clock, services.formats);
    // The USB flag is true only for a definition whose type code is TaskCodes::Usb; the same
    // options go to both refusal and save, so the check and the write apply the same rules.
    const TaskWriteOptions options{TaskEditor::Wizard, definition.typeCode == TaskCodes::Usb};
    // An empty result means nothing would be refused; a BadInterval refusal sends the wizard back
    // to step 4, and every other refusal keeps it where it is, with nothing written.
    if (const auto refused = file.refusal(definition, options)) {
        if (*refused == TaskSaveStatus::BadInterval) {
            services.messages.show(kBadInterval);
            return FinishOutcome::ShowSchedule;
        }
        services.messages.show(kSaveFailed);
        return FinishOutcome::Stay;
    }

    const std::string& target = definition.target;
    // A target in USB form is never tested or created here, so the question comes up only for a
    // non-USB folder that does not exist; any answer but Yes leaves without writing.
    if (!services.fs.directoryExists(target) && !inUsbForm(target)) {
        const std::string question = "folder :\"" + target + "\" did not exist, do you want to create it?";
        if (services.messages.show(question, "error", MsgKind::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
            return FinishOutcome::Stay;
        if (!services.fs.createDirectory(target)) {
            services.messages.show("Can't create folder , please check it!", "Error", MsgKind::Error);
            return FinishOutcome::Stay;
        }
    }

    const TaskSaveStatus saved =
        file.save(taskFilePath(services.programFolder, taskName),
                  logFilePath(services.programFolder, taskName), definition, options);
    // Close is returned even when saving failed, once the user has been told.
    if (saved != TaskSaveStatus::Saved) services.messages.show(kSaveFailed);
    return FinishOutcome::Close;
}

}  // namespace vantle
