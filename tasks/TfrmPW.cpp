/*
 * Sets or changes a task's password in a modal dialog with three text fields. The old-password
 * field stays hidden unless ChangeOldPassword is called before the dialog shows. OK checks the old
 * field against the held password, then checks that the new field and the confirmation agree, and
 * only then stores the confirmation as the password. The show-password box switches the masking of
 * both new fields together.
 */
#include "tasks/TfrmPW.h"

#include "platform/MessageBox.h"
#include "platform/qt/LocalText.h"
#include "tasks/EditorButtons.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace vantle {

namespace {

/// A masked field shows "*" for each character, whatever the style's own mark.
const QString kStarMask = QStringLiteral("QLineEdit { lineedit-password-character: 42; }");

// Creates a label and a field under `parent`, stacked in `layout`. The label is named after the
// field with a "Label" suffix and gives the field its access key. The label is handed out only
// when `labelOut` is given.
QLineEdit* labeledField(QWidget* parent, QVBoxLayout* layout, const char* name, const QString& caption,
                        QLabel** labelOut = nullptr)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    if (labelOut) *labelOut = label;
    return field;
}

}  // namespace

TfrmPW::TfrmPW(IMessageBox& messages, std::string password, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_password(std::move(password))
{
    setObjectName(QStringLiteral("frmPW"));
    setWindowTitle(QStringLiteral("Encryption"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    m_tleOld =
        labeledField(this, layout, "tleOld", QStringLiteral("Enter O&rigin Password :"), &m_tleOldLabel);
    m_mePass = labeledField(this, layout, "mePass", QStringLiteral("&Enter Password :"));
    m_meConf = labeledField(this, layout, "meConf", QStringLiteral("Con&form Password :"));
    // The old password is always shown in clear; the new one is masked until asked.
    for (QLineEdit* field : {m_mePass, m_meConf}) {
        field->setEchoMode(QLineEdit::Password);
        field->setStyleSheet(kStarMask);
    }
    // While hidden, the old field stays empty, so the origin check passes only when the held
    // password is empty, which is the set-a-first-password case.
    m_tleOldLabel->hide();
    m_tleOld->hide();

    m_checkBox1 = new QCheckBox(QStringLiteral("&Show Password"), this);
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(m_checkBox1);

    layout->addSpacing(6);
    const EditorButtons buttons = addEditorButtons(this, layout, "Button1", "Button2");
    m_button1 = buttons.ok;
    m_button2 = buttons.cancel;
    setMinimumWidth(280);

    connect(m_checkBox1, &QCheckBox::clicked, this, &TfrmPW::CheckBox1Click);
    connect(m_button1, &QPushButton::clicked, this, &TfrmPW::Button1Click);
    connect(m_button2, &QPushButton::clicked, this, &TfrmPW::Button2Click);
    m_mePass->setFocus();
}

void TfrmPW::ChangeOldPassword()
{
    m_tleOldLabel->show();
    m_tleOld->show();
    m_tleOld->setFocus();
}

void TfrmPW::CheckBox1Click()
{
    // The new password's field decides for both.
    const QLineEdit::EchoMode mode =
        m_mePass->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password;
    m_mePass->setEchoMode(mode);
    m_meConf->setEchoMode(mode);
}

void TfrmPW::Button1Click()
{
    // The check compares local code page bytes with the held password.
    if (toLocal(m_tleOld->text()) != m_password) {
        m_messages.show("The origin password do not match.");
        return;
    }
    // An empty new password with an empty confirmation passes, which leaves the task with no
    // password.
    if (m_meConf->text() != m_mePass->text()) {
        m_messages.show("Password do not match. ");
        return;
    }
    m_password = toLocal(m_meConf->text());
    accept();
}

void TfrmPW::Button2Click() { reject(); }

}  // namespace vantle
