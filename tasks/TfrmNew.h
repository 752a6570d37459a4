#pragma once

#include <QDialog>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantle {

class IFileSystem;
class IMessageBox;
class INewTaskEditors;

/// The new task dialog: asks for a new task's name, proposing a free one, and hands it to the
/// property dialog or the wizard. Modal; lives for one opening. Creates nothing itself.
class TfrmNew final : public QDialog {
    Q_OBJECT
public:
    /// `programFolder` is the program folder's Windows path with its trailing backslash.
    TfrmNew(IFileSystem& fs, IMessageBox& messages, std::string programFolder, INewTaskEditors& editors,
            QWidget* parent = nullptr);

    void btnOKClick();
    void btnCancelClick();

private:
    IFileSystem& m_fs;
    IMessageBox& m_messages;
    std::string m_programFolder;
    INewTaskEditors& m_editors;

    QLabel* m_label = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QGroupBox* m_radioGroup1 = nullptr;
    QRadioButton* m_rbExpress = nullptr;
    QRadioButton* m_rbWizard = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

}  // namespace vantle
