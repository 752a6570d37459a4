#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantle {

class IMessageBox;

/// The encryption password dialog: sets or changes the zip password of a task. Modal; lives
/// for one opening.
class TfrmPW final : public QDialog {
    Q_OBJECT
public:
    /// `password` is the password the caller holds, empty when none is set.
    TfrmPW(IMessageBox& messages, std::string password, QWidget* parent = nullptr);

    /// Change mode, before the dialog shows: the old password's field appears at the top and
    /// must hold the current password for OK to take the new one.
    void ChangeOldPassword();

    /// The password: as given until OK took a new one (empty: no password).
    const std::string& password() const { return m_password; }

    void CheckBox1Click();
    void Button1Click();
    void Button2Click();

private:
    IMessageBox& m_messages;
    std::string m_password;

    QLabel* m_tleOldLabel = nullptr;
    QLineEdit* m_tleOld = nullptr;
    QLineEdit* m_mePass = nullptr;
    QLineEdit* m_meConf = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
};

}  // namespace vantle
