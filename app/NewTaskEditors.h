#pragma once

#include "tasks/NewTaskEditors.h"
#include "wizard/TfrmWizard.h"

class QWidget;

namespace vantle {

/// The editors to which the new task dialog hands a new task, as the program wires them: the
/// wizard, and the property dialog of "&Express Setup".
class NewTaskEditors final : public INewTaskEditors {
public:
    /// `services` serve both editors (the property dialog needs a part of the wizard's);
    /// `parent` is the window the editors open over, by default the active one.
    explicit NewTaskEditors(WizardServices services, QWidget* parent = nullptr);

    void expressSetup(const std::string& taskName, const std::string& taskFilePath, bool replacing) override;
    void wizardSetup(const std::string& taskName) override;

private:
    QWidget* parentWindow() const;

    WizardServices m_services;
    QWidget* m_parent;
};

}  // namespace vantle
