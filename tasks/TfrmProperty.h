#pragma once

#include "platform/DateTime.h"
#include "platform/Digest.h"
#include "tasks/TaskFile.h"
#include "usb/BindFile.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

namespace vantle {

class IFileSystem;
class IFolderChooser;
class IMessageBox;
class IUsbSource;

/// What the property dialog works with.
struct PropertyServices {
    IFileSystem& fs;
    const IClock& clock;
    RegionalFormats formats;
    IMessageBox& messages;
    /// The folder browser of the two browse buttons, and the reading of a typed target.
    IFolderChooser& folders;
    /// Tells whether a chosen target lies on USB storage; the bind dialog's device list.
    const IUsbSource& usb;
    /// Windows path of the program folder, with its trailing backslash.
    std::string programFolder;
};

/// The task property dialog: edits every setting of one task and writes its task file on OK.
/// An existing task file is loaded; a missing one makes a new task. The caller sets the caption
/// and the place and shows it modally; nothing is returned but the files written.
class TfrmProperty final : public QDialog {
    Q_OBJECT
public:
    /// With `replacing`, a new task takes the name of an existing one: the dialog starts from a
    /// new task's settings, and OK replaces the old task file and log (Cancel leaves them).
    TfrmProperty(PropertyServices services, std::string taskFilePath, QWidget* parent = nullptr,
                 bool replacing = false);

    /// Whether the task file existed when the dialog opened.
    bool existingTask() const { return m_existing; }
    const std::string& usbIdentity() const { return m_usbIdentity; }
    const std::string& password() const { return m_password; }
    /// The four filter lists as they stand: folder inclusion, folder exclusion, extension
    /// inclusion, extension exclusion.
    const std::vector<std::string>& folderInclusion() const { return m_lists[0]; }
    const std::vector<std::string>& folderExclusion() const { return m_lists[1]; }
    const std::vector<std::string>& extensionInclusion() const { return m_lists[2]; }
    const std::vector<std::string>& extensionExclusion() const { return m_lists[3]; }

    // Handlers, by the controls' names.
    void rbSyncClick();
    void rbBackClick();
    void rbZipClick();
    void USBCheckClick();
    void HighCheckClick();
    void RadioButton1Click();
    void RadioButton2Click();
    void TimeComboChange();
    void FileCtrlShow();
    void Button1Click();
    void Button2Click();
    void btnIncludeDirClick();
    void btnExcludeDirClick();
    void btnIncludeExcClick();
    void btnExcludeExcClick();
    void btnPWClick();
    void btnBidClick();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum List { FolderInclusion, FolderExclusion, ExtensionInclusion, ExtensionExclusion };

    void buildModeTab();
    void buildFileTab();
    void buildScheduleTab();
    void chainTabOrder();
    /// Calls `handler` whenever `button` becomes the chosen one of its group.
    void whenChosen(QRadioButton* button, void (TfrmProperty::*handler)());
    void FormCreate();
    void apply(const TaskReadResult& read);
    void applySchedule(const TaskDefinition& d);
    void fillDayList(int kind);
    void selectDay(int index);
    void setScheduleControlsEnabled(bool enabled);
    void editFolderList(List list, const char* caption);
    void editExtensionList(List list, const char* caption);
    void showList(List list);
    TaskDefinition definitionFromControls(const std::string& target) const;
    QSize screenSize() const;

    PropertyServices m_services;
    std::string m_taskFile;
    std::string m_logFile;
    bool m_existing = false;
    bool m_replacing = false;

    std::vector<std::string> m_lists[4];
    std::string m_usbIdentity;
    PendingBindFile m_pendingBind;
    std::string m_password;
    int m_dayIndex = 0;  ///< the loaded day choice, preselected when the schedule kind changes
    Random m_random;     ///< the bind files' content

    QTabWidget* m_pages = nullptr;
    QWidget* m_tabMode = nullptr;
    QWidget* m_fileCtrl = nullptr;
    QWidget* m_timeCtrl = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;

    // "Tas&k Mode"
    QRadioButton* m_rbLocal = nullptr;
    QRadioButton* m_rbUSB = nullptr;
    QRadioButton* m_rbSync = nullptr;
    QRadioButton* m_rbBack = nullptr;
    QRadioButton* m_rbZip = nullptr;
    QPushButton* m_btnPW = nullptr;
    QLabel* m_label4 = nullptr;
    QComboBox* m_cbName = nullptr;

    // "File Loc&ation"
    QLineEdit* m_labeledEdit1 = nullptr;
    QPushButton* m_button1 = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QLabel* m_targetLabel = nullptr;
    QLineEdit* m_labeledEdit2 = nullptr;
    QPushButton* m_button2 = nullptr;
    QCheckBox* m_usbCheck = nullptr;
    QPushButton* m_btnBid = nullptr;
    QCheckBox* m_highCheck = nullptr;
    QGroupBox* m_groupBox4 = nullptr;
    QLineEdit* m_listFields[4] = {};
    QPushButton* m_listButtons[4] = {};

    // "Sch&edule"
    QRadioButton* m_radioButton1 = nullptr;
    QRadioButton* m_radioButton2 = nullptr;
    QGroupBox* m_groupBox1 = nullptr;
    QCheckBox* m_checkBox3 = nullptr;
    QCheckBox* m_checkBox4 = nullptr;
    QGroupBox* m_groupBox2 = nullptr;
    QLabel* m_label2 = nullptr;
    QComboBox* m_timeCombo = nullptr;
    QLabel* m_label1 = nullptr;
    QTimeEdit* m_dateTimePicker1 = nullptr;
    QLineEdit* m_labeledEdit7 = nullptr;
    QLabel* m_label3 = nullptr;
    QComboBox* m_dateCombo = nullptr;
    QCheckBox* m_checkBox6 = nullptr;
    QGroupBox* m_groupBox3 = nullptr;
    QCheckBox* m_weekdays[7] = {};  ///< Sunday to Saturday: CheckBox7 to CheckBox13
};

}  // namespace vantle
