// The wizard's handlers: navigation, the rules of each step and Finish. The controls are built
// in TfrmWizardSteps.cpp.

#include "wizard/TfrmWizard.h"

#include "platform/FolderChooser.h"
#include "platform/MessageBox.h"
#include "platform/qt/LocalText.h"
#include "platform/qt/WindowPlacement.h"
#include "tasks/TaskFile.h"
#include "usb/TfrmBid.h"
#include "usb/UsbStorage.h"
#include "wizard/WizardFinish.h"
#include "wizard/WizardPicture.h"
#include "wizard/WizardRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimeEdit>

#include <algorithm>
#include <initializer_list>

namespace vantle {

namespace {

// Page indexes start at zero, so Step 2 is index 1 and Step 6, the last page, is index 5.
constexpr int kStep2 = 1;
constexpr int kStep3 = 2;
constexpr int kStep4 = 3;
constexpr int kStep5 = 4;
constexpr int kStep6 = 5;

std::string textOf(const QLineEdit* field) { return toLocal(field->text()); }

}  // namespace

// ---- Navigation ----

void TfrmWizard::btnPrevClick()
{
    // The first page stays put instead of moving to index -1.
    if (m_pages->currentIndex() > 0) m_pages->setCurrentIndex(m_pages->currentIndex() - 1);
}

void TfrmWizard::btnNextClick()
{
    const int current = m_pages->currentIndex();
    // Next on the last page finishes instead of moving on.
    if (current == kStep6) {
        finish();
        return;
    }
    // Pages that are already built are shown again with no checks. The rules below run only on the
    // last built page, before the following page is built.
    if (current < stepCount() - 1) {
        m_pages->setCurrentIndex(current + 1);
        return;
    }
    // Both fields are checked as raw text. Empty source or target text stops the wizard from
    // building Step 3.
    if (current == kStep2 && (m_edSource->text().isEmpty() || m_edTarget->text().isEmpty())) {
        m_services.messages.show(kMissFolderSetup);
        return;
    }
    buildNextStep();
}

void TfrmWizard::btnCloseClick() { reject(); }

void TfrmWizard::PageControl1Change(int index)
{
    // The index is -1 when the tab widget has no pages. Nothing is updated then.
    if (index < 0) return;
    // Pictures are numbered from 1, so page index 0 shows picture 1.
    m_picture->setPixmap(wizardPicture(m_picture->size(), index + 1));
    m_btnPrev->setEnabled(index > 0);
    m_btnNext->setText(index == kStep6 ? QStringLiteral("&Finish") : QStringLiteral("&Next>"));
    if (index == kStep2) showStep2();
    if (index == kStep5) showStep5();
    if (index == kStep6) showStep6();
}

// ---- Step 1 ----

void TfrmWizard::cmModeChange(int index)
{
    // The description follows the combo's current index.
    m_label4->setText(QString::fromStdString(modeDescription(index)));
}

void TfrmWizard::rdIsLocalClick() { relabelTarget(); }

void TfrmWizard::rdIsUSBClick() { relabelTarget(); }

void TfrmWizard::relabelTarget()
{
    // Radio clicks can come before the Step 2 controls exist. The label is still null then.
    if (!m_lblTarget) return;
    m_lblTarget->setText(m_rdIsUSB->isChecked() ? QStringLiteral("USB &Folder :")
                                                : QStringLiteral("Target &Folder : "));
}

// ---- Step 2 ----

void TfrmWizard::showStep2()
{
    // Each time Step 2 appears, both browse buttons are shown and enabled again.
    for (QPushButton* browse : {m_btnSource, m_btnTarget}) {
        browse->show();
        browse->setEnabled(true);
    }
    const int mode = m_cmMode->currentIndex();
    // Sync hides the backup name and password controls and sets both folder labels from the USB
    // choice. The other modes leave the folder labels as they were last set.
    if (mode == WizardSync) {
        m_lblBackupName->hide();
        m_cmBackupName->hide();
        m_btnPassword->hide();
        const bool usb = m_rdIsUSB->isChecked();
        m_lblSource->setText(usb ? QStringLiteral("Local Folder:") : QStringLiteral("&Source Folder : "));
        m_lblTarget->setText(usb ? QStringLiteral("USB &Folder :") : QStringLiteral("Target &Folder : "));
        return;
    }
    m_lblBackupName->setText(mode == WizardZipBackup ? QStringLiteral("N&ew Zip :")
                                                     : QStringLiteral("N&ew Folder :"));
    m_lblBackupName->show();
    m_cmBackupName->show();
    // Only a zip backup offers a password.
    m_btnPassword->setVisible(mode == WizardZipBackup);
}

std::string TfrmWizard::sourceFolder() const { return m_services.folders.typedFolder(textOf(m_edSource)); }

std::string TfrmWizard::targetFolder() const { return m_services.folders.typedFolder(textOf(m_edTarget)); }

void TfrmWizard::btnSourceClick()
{
    const auto chosen = m_services.folders.chooseFolder("Please select a source directory :", sourceFolder());
    if (!chosen) return;
    // A USB folder is refused as a source. The field keeps its old text and the message explains
    // why.
    if (IsUsbStoragePath(m_services.usb, *chosen)) {
        m_services.messages.show(kSourceNotLocal);
        return;
    }
    m_edSource->setText(fromLocal(*chosen));
}

void TfrmWizard::btnTargetClick()
{
    const auto chosen = m_services.folders.chooseFolder("Please select a directory :", targetFolder());
    if (!chosen) return;
    // chooseTarget decides, from the folder's kind and the radio, whether to set the identity,
    // switch the radio and take the path.
    const TargetChoice choice =
        chooseTarget(IsUsbStoragePath(m_services.usb, *chosen), m_rdIsUSB->isChecked(), m_services.messages);
    if (choice.setIdentity) m_identity = choice.identity;
    if (choice.type == TargetChoice::Type::Usb) m_rdIsUSB->setChecked(true);
    if (choice.type == TargetChoice::Type::Local) m_rdIsLocal->setChecked(true);
    // This runs after any radio change, so the label always matches the final choice.
    relabelTarget();
    if (choice.takePath) m_edTarget->setText(fromLocal(*chosen));
}

void TfrmWizard::chkSubDirClick()
{
    // The subfolder box can change before Step 3 is built. m_chkFilter is still null then.
    if (m_chkFilter) applyFilterEnabling();
}

// ---- Step 3 ----

void TfrmWizard::applyFilterEnabling()
{
    // The folder lists need the subfolders: a folder filter without them has nothing to choose.
    const bool types = m_chkFilter->isChecked();
    // With the filter on and subfolders off, the type controls are enabled and the folder controls
    // are disabled.
    const bool folders = types && m_chkSubDir->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_rdTypeInclude, m_rdTypeExclude, m_edTypeList, m_btnTypeList})
        w->setEnabled(types);
    for (QWidget* w : std::initializer_list<QWidget*>{m_rdFolderInclude, m_rdFolderExclude, m_edFolderList,
                                                      m_btnFolderList})
        w->setEnabled(folders);
}

void TfrmWizard::chkFilterClick() { applyFilterEnabling(); }

void TfrmWizard::rdFolderClick()
{
    m_lblFolderList->setText(m_rdFolderInclude->isChecked() ? QStringLiteral("Inclusion List :")
                                                            : QStringLiteral("Exclusion List :"));
    // The list button appears once either radio has been chosen.
    m_btnFolderList->show();
}

void TfrmWizard::rdTypeClick()
{
    m_lblTypeList->setText(m_rdTypeInclude->isChecked() ? QStringLiteral("Inclusion List :")
                                                        : QStringLiteral("Exclusion List :"));
    m_btnTypeList->show();
}

// ---- Step 4 ----

void TfrmWizard::rdManualClick() { m_gbSchedule->setEnabled(false); }

void TfrmWizard::rdScheduledClick()
{
    // Every schedule control and every except box is enabled, whatever the frequency chose last.
    // The next frequency change applies its own except setting again.
    m_gbSchedule->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_cmFrequency, m_dtTime, m_edInterval})
        w->setEnabled(true);
    for (QCheckBox* box : m_chkExcept) box->setEnabled(true);
}

void TfrmWizard::cmFrequencyChange(int index)
{
    // frequencyLayout gives which controls show for this frequency and, when the list is not
    // empty, the day choices to load.
    const FrequencyLayout layout = frequencyLayout(index);
    m_lblInterval->setVisible(layout.intervalShown);
    m_edInterval->setVisible(layout.intervalShown);
    m_lblWorkDay->setVisible(layout.workDayShown);
    m_cmWorkDay->setVisible(layout.workDayShown);
    if (!layout.workDayItems.empty()) {
        m_cmWorkDay->clear();
        for (const auto& item : layout.workDayItems) m_cmWorkDay->addItem(QString::fromStdString(item));
        // No day is preselected, so definition() stores -1 as the day choice until the user picks
        // one.
        m_cmWorkDay->setCurrentIndex(-1);
    }
    for (QCheckBox* box : m_chkExcept) box->setEnabled(layout.exceptEnabled);
}

// ---- Step 5 ----

void TfrmWizard::showStep5()
{
    // Auto start on arrival applies only to USB tasks.
    m_chkAutoUSB->setEnabled(m_rdIsUSB->isChecked());
    // This brings Bind and Clear into line with the checkbox's current state when the page opens.
    chkAutoUSBClick();
}

void TfrmWizard::chkAutoUSBClick()
{
    const bool on = m_chkAutoUSB->isChecked();
    m_btnBind->setEnabled(on);
    m_btnClear->setEnabled(on);
}

void TfrmWizard::btnBindClick()
{
    BindServices services{m_services.fs, m_services.usb, m_services.messages, m_services.random};
    // The dialog writes through references into m_identity and m_pending, which outlive it because
    // exec blocks in this scope. The bind file's drive comes from the target folder.
    TfrmBid bind(services, m_identity, targetFolder(), m_pending, false, this);
    // When the wizard has no screen, the dialog keeps its default position.
    if (const QScreen* display = screen()) bind.placeOnScreen(display->geometry().size());
    bind.exec();
}

// Only the identity is cleared. The pending bind file stays as it is.
void TfrmWizard::btnClearClick() { m_identity.clear(); }

// ---- Step 6 and Finish ----

void TfrmWizard::showStep6()
{
    // Missing folders send the user back to Step 2 instead of showing a summary.
    if (!summaryFoldersSet(textOf(m_edSource), textOf(m_edTarget))) {
        m_services.messages.show(kMissFileSetup);
        m_pages->setCurrentIndex(kStep2);
        return;
    }
    WizardSummary summary;
    summary.taskName = m_taskName;
    summary.usbTask = m_rdIsUSB->isChecked();
    summary.mode = m_cmMode->currentIndex();
    summary.source = textOf(m_edSource);
    summary.target = textOf(m_edTarget);
    // The summary shows the pattern's text, while definition() stores the combo index.
    summary.namePattern = toLocal(m_cmBackupName->currentText());
    summary.includeSubfolders = m_chkSubDir->isChecked();
    summary.filterEnabled = m_chkFilter->isChecked();
    summary.manual = m_rdManual->isChecked();
    QStringList lines;
    for (const auto& line : summaryLines(summary)) lines << fromLocal(line);
    m_mmSummary->setPlainText(lines.join(QLatin1Char('\n')));
}

TaskDefinition TfrmWizard::definition() const
{
    // The mode combo's index picks the code. clamp maps an unselected -1 to Sync and keeps the
    // index within the array.
    static const char modes[] = {TaskCodes::Sync, TaskCodes::Backup, TaskCodes::ZipBackup};
    TaskDefinition d;
    d.typeCode = m_rdIsUSB->isChecked() ? TaskCodes::Usb : TaskCodes::Local;
    d.modeCode = modes[std::clamp(m_cmMode->currentIndex(), 0, 2)];
    d.source = sourceFolder();
    d.target = targetFolder();
    d.includeSubfolders = m_chkSubDir->isChecked();
    d.manual = m_rdManual->isChecked();
    d.scheduleKind = m_cmFrequency->currentIndex();
    const QTime time = m_dtTime->time();
    // Only hour, minute and second are kept. Milliseconds are dropped.
    d.timeOfDay = encodeTime(time.hour(), time.minute(), time.second());
    d.intervalText = textOf(m_edInterval);
    d.dayChoice = m_cmWorkDay->currentIndex();
    d.exceptMask = 0;
    // Except box n sets bit n, so boxes 0 and 2 give a mask of 5.
    for (std::size_t day = 0; day < m_chkExcept.size(); ++day) {
        if (m_chkExcept[day]->isChecked()) d.exceptMask |= 1 << day;
    }
    d.usbIdentity = m_identity;
    d.filterEnabled = m_chkFilter->isChecked();
    d.folderInclusion = m_folderInclusion;
    d.folderExclusion = m_folderExclusion;
    d.extensionInclusion = m_extensionInclusion;
    d.extensionExclusion = m_extensionExclusion;
    d.namePattern = m_cmBackupName->currentIndex();
    d.password = m_password;
    return d;
}

void TfrmWizard::finish()
{
    WizardFinishServices services{m_services.fs, m_services.clock, m_services.formats, m_services.messages,
                                  m_services.programFolder};
    // finishWizard decides the outcome from the definition. Close accepts the wizard. ShowSchedule
    // returns to Step 4 with the interval focused. Stay keeps the page open.
    switch (finishWizard(services, m_taskName, definition())) {
        case FinishOutcome::Close:
            accept();
            break;
        case FinishOutcome::ShowSchedule:
            m_pages->setCurrentIndex(kStep4);
            m_edInterval->setFocus();
            break;
        case FinishOutcome::Stay:
            break;
    }
}

}  // namespace vantle
