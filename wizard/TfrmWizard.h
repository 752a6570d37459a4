#pragma once

#include "platform/DateTime.h"
#include "usb/BindFile.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QWidget;

namespace vantle {

class IFileSystem;
class IFolderChooser;
class IMessageBox;
class IUsbSource;
class Random;
struct TaskDefinition;

/// What the wizard works with, handed in by the program entry.
struct WizardServices {
    IFileSystem& fs;
    const IClock& clock;
    RegionalFormats formats;
    IMessageBox& messages;
    IFolderChooser& folders;
    const IUsbSource& usb;
    Random& random;
    /// The program folder's Windows path, with its trailing backslash.
    std::string programFolder;
};

/// The new task wizard: defines a new task in six steps, built one by one on Next, and writes
/// the task file and its log on Finish. Modal; lives for one opening.
class TfrmWizard final : public QDialog {
    Q_OBJECT
public:
    TfrmWizard(WizardServices services, std::string taskName, QWidget* parent = nullptr);

    /// How many steps have been built (1 to 6).
    int stepCount() const { return static_cast<int>(m_steps.size()); }
    /// The USB identity the USB section will hold.
    const std::string& identity() const { return m_identity; }

    // Handlers, by the controls' names.
    void btnPrevClick();
    void btnNextClick();
    void btnCloseClick();
    void PageControl1Change(int index);
    void cmModeChange(int index);
    void rdIsLocalClick();
    void rdIsUSBClick();
    void btnSourceClick();
    void btnTargetClick();
    void chkSubDirClick();
    void btnPasswordClick();
    void chkFilterClick();
    void rdFolderClick();
    void rdTypeClick();
    void btnFolderListClick();
    void btnTypeListClick();
    void rdManualClick();
    void rdScheduledClick();
    void cmFrequencyChange(int index);
    void chkAutoUSBClick();
    void btnBindClick();
    void btnClearClick();

private:
    // Building the steps (TfrmWizardSteps.cpp).
    QWidget* addStep(const QString& caption);
    void buildStep1();
    void buildStep2();
    void buildStep3();
    void buildStep4();
    void buildStep5();
    void buildStep6();
    void buildNextStep();
    /// Tab order: the steps in their order, then the buttons along the bottom.
    void orderButtonsLast(QWidget* lastOfStep);

    // What each step does when it comes into view.
    void showStep2();
    void showStep5();
    void showStep6();

    void relabelTarget();
    void applyFilterEnabling();
    void applyScheduleEnabling();
    /// The source and target fields in Windows form (a folder typed in host form is converted).
    std::string sourceFolder() const;
    std::string targetFolder() const;
    TaskDefinition definition() const;
    void finish();

    WizardServices m_services;
    std::string m_taskName;
    std::string m_identity;
    std::string m_password;
    std::vector<std::string> m_folderInclusion;
    std::vector<std::string> m_folderExclusion;
    std::vector<std::string> m_extensionInclusion;
    std::vector<std::string> m_extensionExclusion;
    PendingBindFile m_pending;

    QLabel* m_picture = nullptr;
    QTabWidget* m_pages = nullptr;
    std::vector<QWidget*> m_steps;
    QPushButton* m_btnPrev = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnClose = nullptr;

    // Step 1.
    QGroupBox* m_groupBox1 = nullptr;
    QRadioButton* m_rdIsLocal = nullptr;
    QRadioButton* m_rdIsUSB = nullptr;
    QGroupBox* m_groupBox2 = nullptr;
    QComboBox* m_cmMode = nullptr;
    QLabel* m_label4 = nullptr;

    // Step 2.
    QLabel* m_lblSource = nullptr;
    QLineEdit* m_edSource = nullptr;
    QPushButton* m_btnSource = nullptr;
    QLabel* m_lblTarget = nullptr;
    QLineEdit* m_edTarget = nullptr;
    QPushButton* m_btnTarget = nullptr;
    QCheckBox* m_chkSubDir = nullptr;
    QLabel* m_lblBackupName = nullptr;
    QComboBox* m_cmBackupName = nullptr;
    QPushButton* m_btnPassword = nullptr;

    // Step 3.
    QCheckBox* m_chkFilter = nullptr;
    QRadioButton* m_rdFolderInclude = nullptr;
    QRadioButton* m_rdFolderExclude = nullptr;
    QLabel* m_lblFolderList = nullptr;
    QLineEdit* m_edFolderList = nullptr;
    QPushButton* m_btnFolderList = nullptr;
    QRadioButton* m_rdTypeInclude = nullptr;
    QRadioButton* m_rdTypeExclude = nullptr;
    QLabel* m_lblTypeList = nullptr;
    QLineEdit* m_edTypeList = nullptr;
    QPushButton* m_btnTypeList = nullptr;

    // Step 4.
    QRadioButton* m_rdManual = nullptr;
    QRadioButton* m_rdScheduled = nullptr;
    QGroupBox* m_gbSchedule = nullptr;
    QComboBox* m_cmFrequency = nullptr;
    QTimeEdit* m_dtTime = nullptr;
    QLabel* m_lblInterval = nullptr;
    QLineEdit* m_edInterval = nullptr;
    QLabel* m_lblWorkDay = nullptr;
    QComboBox* m_cmWorkDay = nullptr;
    QGroupBox* m_gbExcept = nullptr;
    /// Sunday first: box n is bit n of the weekday exclusion mask.
    std::array<QCheckBox*, 7> m_chkExcept{};

    // Step 5.
    QCheckBox* m_chkAutoUSB = nullptr;
    QGroupBox* m_gbUsb = nullptr;
    QPushButton* m_btnBind = nullptr;
    QPushButton* m_btnClear = nullptr;

    // Step 6.
    QPlainTextEdit* m_mmSummary = nullptr;
};

}  // namespace vantle
