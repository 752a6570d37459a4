#pragma once

#include <string>

namespace vantle {

/// The two editors to which the new task dialog hands a new task's name, each opened modally and
/// centred on the screen. The program entry wires them: the wizard lives above tasks/.
class INewTaskEditors {
public:
    virtual ~INewTaskEditors() = default;

    /// "&Express Setup": the task property dialog on `taskFilePath`, captioned "Property - " +
    /// `taskName`, starting from a new task's settings. With `replacing` a task of that name
    /// exists: the dialog still starts from a new task's settings, and its old task file and
    /// log are replaced only when the dialog is confirmed.
    virtual void expressSetup(const std::string& taskName, const std::string& taskFilePath,
                              bool replacing) = 0;

    /// "&Wizard Setup": the new task wizard for `taskName`. Its Finish writes the task file and
    /// the log anew, so an old task of that name stays as it is until then.
    virtual void wizardSetup(const std::string& taskName) = 0;
};

}  // namespace vantle
