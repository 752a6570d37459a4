/*
 * Opens a new task's editors as modal dialogs, centred on the screen over the given parent or,
 * failing that, the window that is active at that moment. The wizard gets the full wizard
 * services; the property dialog gets only the part that the two share.
 */
#include "app/NewTaskEditors.h"

#include "platform/qt/LocalText.h"
#include "platform/qt/WindowPlacement.h"
#include "tasks/TfrmProperty.h"

#include <QApplication>

namespace vantle {

NewTaskEditors::NewTaskEditors(WizardServices services, QWidget* parent)
    : m_services(std::move(services)), m_parent(parent)
{
}

void NewTaskEditors::expressSetup(const std::string& taskName, const std::string& taskFilePath,
                                  bool replacing)
{
    // The property dialog takes only these members of the wizard services.
    PropertyServices services{m_services.fs,           m_services.clock,   m_services.formats,
                              m_services.messages,     m_services.folders, m_services.usb,
                              m_services.programFolder};
    TfrmProperty property(services, taskFilePath, parentWindow(), replacing);
    // The title names the task, converted by fromLocal.
    property.setWindowTitle(QStringLiteral("Property - ") + fromLocal(taskName));
    centreOnScreen(property);
    property.exec();
}

// Checked at each call, so the fallback is whichever window is active when the editor opens.
QWidget* NewTaskEditors::parentWindow() const { return m_parent ? m_parent : QApplication::activeWindow(); }

void NewTaskEditors::wizardSetup(const std::string& taskName)
{
    TfrmWizard wizard(m_services, taskName, parentWindow());
    centreOnScreen(wizard);
    wizard.exec();
}

}  // namespace vantle
