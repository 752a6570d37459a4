/*
 * Asks for a new task's name, starting from a proposed free one, and checks it before handing it
 * on. The check rejects names for which taskNameProblem reports a message. It also asks before
 * reusing the name of an existing task file. The express setup receives the name, the task file
 * path and whether an existing task is being replaced; the wizard receives only the name. The
 * dialog accepts once the chosen editor returns.
 */
#include "tasks/TfrmNew.h"

#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/qt/LocalText.h"
#include "tasks/EditorButtons.h"
#include "tasks/NewTaskEditors.h"
#include "tasks/NewTaskName.h"
#include "tasks/TaskFile.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vantle {

TfrmNew::TfrmNew(IFileSystem& fs, IMessageBox& messages, std::string programFolder, INewTaskEditors& editors,
                 QWidget* parent)
    : QDialog(parent),
      m_fs(fs),
      m_messages(messages),
      m_programFolder(std::move(programFolder)),
      m_editors(editors)
{
    setObjectName(QStringLiteral("frmNew"));
    setWindowTitle(QStringLiteral("Add a new task"));
    setModal(true);

    // The proposed name is fully selected, so typing replaces it at once.
    m_edit1 = new QLineEdit(fromLocal(proposedTaskName(m_fs, m_programFolder)), this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->selectAll();
    m_label = new QLabel(QStringLiteral("Please input the name of &new task :"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setBuddy(m_edit1);

    m_radioGroup1 = new QGroupBox(QStringLiteral("How to build"), this);
    m_radioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    m_rbExpress = new QRadioButton(QStringLiteral("&Express Setup"), m_radioGroup1);
    m_rbExpress->setObjectName(QStringLiteral("rbExpress"));
    m_rbWizard = new QRadioButton(QStringLiteral("&Wizard Setup"), m_radioGroup1);
    m_rbWizard->setObjectName(QStringLiteral("rbWizard"));
    m_rbWizard->setChecked(true);
    auto* choices = new QVBoxLayout(m_radioGroup1);
    choices->addWidget(m_rbExpress);
    choices->addWidget(m_rbWizard);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit1);
    layout->addWidget(m_radioGroup1);
    // Enter confirms and Escape cancels, wherever the focus is.
    const EditorButtons buttons = addEditorButtons(this, layout);
    m_btnOK = buttons.ok;
    m_btnCancel = buttons.cancel;
    // With auto-default off, Enter still goes to OK while Cancel has the focus.
    m_btnCancel->setAutoDefault(false);
    setMinimumWidth(320);

    setTabOrder(m_edit1, m_rbExpress);
    setTabOrder(m_rbExpress, m_rbWizard);
    setTabOrder(m_rbWizard, m_btnOK);
    setTabOrder(m_btnOK, m_btnCancel);
    m_edit1->setFocus();

    connect(m_btnOK, &QPushButton::clicked, this, &TfrmNew::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmNew::btnCancelClick);
}

void TfrmNew::btnOKClick()
{
    // A rejected name shows its problem, and the dialog stays open for another try.
    const std::string name = toLocal(m_edit1->text());
    if (const std::string problem = taskNameProblem(name); !problem.empty()) {
        m_messages.show(problem);
        return;
    }
    const std::string taskFile = taskFilePath(m_programFolder, name);
    // An existing task is not deleted here: the editor replaces it when it is confirmed, and a
    // cancelled editor leaves it and its run history as they were.
    const bool replacing = m_fs.fileExists(taskFile);
    // Any answer other than OK keeps the dialog open, so a different name can be entered.
    if (replacing && m_messages.show("You have a task with same name , overwrite it ?", "message",
                                     MsgKind::Plain, MsgButtons::OkCancel) != MsgAnswer::Ok)
        return;

    // The editor opens over this dialog, which closes after it.
    if (m_rbExpress->isChecked())
        m_editors.expressSetup(name, taskFile, replacing);
    else
        m_editors.wizardSetup(name);
    accept();
}

void TfrmNew::btnCancelClick() { reject(); }

}  // namespace vantle
