// The wizard's buttons that open the task editors' dialogs: the password dialog, the folder
// list editor and the extension chooser.

#include "wizard/TfrmWizard.h"

#include "platform/qt/LocalText.h"
#include "platform/qt/WindowPlacement.h"
#include "tasks/EditorTexts.h"
#include "tasks/TfrmDir.h"
#include "tasks/TfrmExcScan.h"
#include "tasks/TfrmPW.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace vantle {

namespace {

/// Opens a list editor (the folder list editor or the extension chooser) on `list`, centred,
/// and puts what it leaves into the list and its display field.
template <typename Editor>
void editList(QWidget* parent, const IFileSystem& fs, const std::string& source, bool includeSubfolders,
              std::vector<std::string>& list, const QString& caption, QLineEdit* field)
{
    Editor editor(fs, source, includeSubfolders, list, parent);
    editor.setWindowTitle(caption);
    centreOnScreen(editor);
    editor.exec();
    list = editor.list();
    field->setText(fromLocal(filterListText(list)));
}

}  // namespace

void TfrmWizard::btnPasswordClick()
{
    TfrmPW dialog(m_services.messages, m_password, this);
    // With a password set the dialog asks for it first, as the property dialog does: without,
    // its OK would refuse every change.
    if (!m_password.empty()) {
        dialog.setWindowTitle(QStringLiteral("Change Password"));
        dialog.ChangeOldPassword();
    }
    centreOnScreen(dialog);
    dialog.exec();
    m_password = dialog.password();
}

void TfrmWizard::btnFolderListClick()
{
    const bool inclusion = m_rdFolderInclude->isChecked();
    editList<TfrmDir>(
        this, m_services.fs, sourceFolder(), m_chkSubDir->isChecked(),
        inclusion ? m_folderInclusion : m_folderExclusion,
        inclusion ? QStringLiteral("Edit the folder inclusion") : QStringLiteral("Edit the folder exclusion"),
        m_edFolderList);
}

void TfrmWizard::btnTypeListClick()
{
    const bool inclusion = m_rdTypeInclude->isChecked();
    editList<TfrmExcScan>(this, m_services.fs, sourceFolder(), m_chkSubDir->isChecked(),
                          inclusion ? m_extensionInclusion : m_extensionExclusion,
                          inclusion ? QStringLiteral("Edit the file type inclusion")
                                    : QStringLiteral("Edit the file type exclusion"),
                          m_edTypeList);
}

}  // namespace vantle
