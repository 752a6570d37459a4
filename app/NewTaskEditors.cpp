#include "app/NewTaskEditors.h"

#include "platform/qt/WindowPlacement.h"

#include <QApplication>

namespace vantle {

NewTaskEditors::NewTaskEditors(WizardServices services, QWidget* parent)
    : m_services(std::move(services)), m_parent(parent)
{
}

void NewTaskEditors::expressSetup(const std::string&, const std::string&, bool)
{
    // The task property dialog is wired here when it joins the program.
}

void NewTaskEditors::wizardSetup(const std::string& taskName)
{
    QWidget* parent = m_parent ? m_parent : QApplication::activeWindow();
    TfrmWizard wizard(m_services, taskName, parent);
    centreOnScreen(wizard);
    wizard.exec();
}

}  // namespace vantle
