/*
 * Edits one task's properties over three tabs: mode, file location and schedule. FormCreate reads
 * the task file and, unless the task is new or being replaced, apply() sets the controls and runs
 * the same enabling handlers the user's clicks run. The filter lists, the password and the USB
 * identity live in members and are edited through the folder, extension, password and bind
 * dialogs. OK checks the source and target, may create the target, then saves
 * definitionFromControls. Cancel discards any bind file written during the edit.
 */
#include "tasks/TfrmProperty.h"

#include "formats/TaskFormat.h"
#include "platform/FileSystem.h"
#include "platform/FolderChooser.h"
#include "platform/MessageBox.h"
#include "platform/qt/LocalText.h"
#include "tasks/EditorButtons.h"
#include "tasks/EditorTexts.h"
#include "tasks/TfrmDir.h"
#include "tasks/TfrmExcScan.h"
#include "tasks/TfrmPW.h"
#include "usb/TfrmBid.h"
#include "usb/UsbStorage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <initializer_list>
#include <optional>
#include <random>
#include <utility>

namespace vantle {

namespace {

QString latin(const char* text) { return QString::fromLatin1(text); }

// Sets the object name and returns the same widget, so a widget can be named as it is created.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(latin(name));
    return widget;
}

/// Keeps a field's label in step with the field: hidden and disabled together, as one
/// labelled control.
class LabelFollower final : public QObject {
public:
    // The follower is parented to the field, so it is destroyed with it. The enabled state is
    // copied once here because the filter only sees later changes.
    LabelFollower(QWidget* field, QLabel* label) : QObject(field), m_label(label)
    {
        field->installEventFilter(this);
        m_label->setEnabled(field->isEnabled());
    }

    // ShowToParent and HideToParent come from explicit show and hide calls on the field, so the
    // label follows the field's own visibility, not its ancestors'. Returning false lets the field
    // handle every event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* field = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::EnabledChange:
                m_label->setEnabled(field->isEnabled());
                break;
            case QEvent::ShowToParent:
                m_label->show();
                break;
            case QEvent::HideToParent:
                m_label->hide();
                break;
            default:
                break;
        }
        return false;
    }

private:
    QLabel* m_label;
};

/// A field with its label above it (the label reaches the field by its access key).
QLineEdit* labeledEdit(QWidget* parent, const char* name, const QString& caption, QLabel** labelOut = nullptr)
{
    // Only the field is named here. The label is parented but not placed in a layout; callers
    // place it through `labelOut`.
    auto* field = named(new QLineEdit(parent), name);
    auto* label = new QLabel(caption, parent);
    label->setObjectName(latin(name) + QStringLiteral("Label"));
    label->setBuddy(field);
    new LabelFollower(field, label);
    if (labelOut) *labelOut = label;
    return field;
}

/// The display text of a filter list: each entry in double quotes followed by one blank.
QString listText(const std::vector<std::string>& list) { return fromLocal(filterListText(list)); }

// Only the hour, minute and second of the value are kept.
QTime timeOfDay(TDateTime value)
{
    const DateParts parts = decodeDateTime(value);
    return QTime(parts.hour, parts.minute, parts.second);
}

}  // namespace

// The log file path is derived from the program folder and the task name taken from the task
// file's path. The random engine is seeded once here and later lent to the bind dialog.
TfrmProperty::TfrmProperty(PropertyServices services, std::string taskFilePath, QWidget* parent,
                           bool replacing)
    : QDialog(parent),
      m_services(std::move(services)),
      m_taskFile(std::move(taskFilePath)),
      m_logFile(logFilePath(m_services.programFolder, taskNameOfFile(m_taskFile))),
      m_replacing(replacing),
      m_random(std::random_device{}())
{
    setObjectName(QStringLiteral("frmProperty"));
    setWindowTitle(QStringLiteral("Properties"));
    setModal(true);

    // All three tabs must exist before chainTabOrder and FormCreate run, because both reach
    // widgets on every tab.
    m_pages = named(new QTabWidget(this), "PageControl1");
    buildModeTab();
    buildFileTab();
    buildScheduleTab();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    const EditorButtons buttons = addEditorButtons(this, layout);
    m_btnOK = buttons.ok;
    m_btnCancel = buttons.cancel;
    chainTabOrder();

    connect(m_btnOK, &QPushButton::clicked, this, &TfrmProperty::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmProperty::btnCancelClick);
    // The target caption depends on the task type, so it is refreshed whenever the file tab is
    // chosen.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_pages->currentWidget() == m_fileCtrl) FileCtrlShow();
    });

    // Loading comes last because it drives handlers that touch widgets on all tabs and the OK
    // button.
    FormCreate();
}

void TfrmProperty::buildModeTab()
{
    m_tabMode = named(new QWidget, "tabMode");
    m_pages->addTab(m_tabMode, QStringLiteral("Tas&k Mode"));

    auto* groupBox5 = named(new QGroupBox(QStringLiteral("Task Type"), m_tabMode), "GroupBox5");
    m_rbLocal = named(new QRadioButton(QStringLiteral("&Local Task"), groupBox5), "rbLocal");
    m_rbUSB = named(new QRadioButton(QStringLiteral("&USB Task"), groupBox5), "rbUSB");
    m_rbLocal->setChecked(true);
    auto* typeLayout = new QVBoxLayout(groupBox5);
    typeLayout->addWidget(m_rbLocal);
    typeLayout->addWidget(m_rbUSB);

    auto* groupBox6 = named(new QGroupBox(QStringLiteral("Task Mode"), m_tabMode), "GroupBox6");
    m_rbSync = named(new QRadioButton(QStringLiteral("S&ync Task"), groupBox6), "rbSync");
    m_rbBack = named(new QRadioButton(QStringLiteral("Backu&p Task"), groupBox6), "rbBack");
    m_rbZip = named(new QRadioButton(QStringLiteral("&Zip Backup Task"), groupBox6), "rbZip");
    m_btnPW = named(new QPushButton(QStringLiteral("Enc&ryption"), groupBox6), "btnPW");
    // Backup is the default mode, so the password button starts disabled, as rbBackClick would
    // leave it.
    m_rbBack->setChecked(true);
    m_btnPW->setEnabled(false);
    m_btnPW->setAutoDefault(false);
    auto* modeLayout = new QGridLayout(groupBox6);
    modeLayout->addWidget(m_rbSync, 0, 0);
    modeLayout->addWidget(m_rbBack, 1, 0);
    modeLayout->addWidget(m_rbZip, 2, 0);
    modeLayout->addWidget(m_btnPW, 2, 1);
    modeLayout->setColumnStretch(0, 1);

    m_label4 = named(new QLabel(QStringLiteral("Backup Name :"), m_tabMode), "Label4");
    m_cbName = named(new QComboBox(m_tabMode), "cbName");
    for (const char* caption : kPatternCaptions) m_cbName->addItem(latin(caption));
    // No pattern is selected until a load sets one, or a new task picks item 0.
    m_cbName->setCurrentIndex(-1);
    m_cbName->view()->setMinimumWidth(210);
    m_label4->setBuddy(m_cbName);

    auto* layout = new QVBoxLayout(m_tabMode);
    layout->addWidget(groupBox5);
    layout->addWidget(groupBox6);
    auto* name = new QHBoxLayout;
    name->addWidget(m_label4);
    name->addWidget(m_cbName, 1);
    layout->addLayout(name);
    layout->addStretch();

    whenChosen(m_rbSync, &TfrmProperty::rbSyncClick);
    whenChosen(m_rbBack, &TfrmProperty::rbBackClick);
    whenChosen(m_rbZip, &TfrmProperty::rbZipClick);
    connect(m_btnPW, &QPushButton::clicked, this, &TfrmProperty::btnPWClick);
}

void TfrmProperty::buildFileTab()
{
    m_fileCtrl = named(new QWidget, "FileCtrl");
    m_pages->addTab(m_fileCtrl, QStringLiteral("File Loc&ation"));
    const QIcon browse = style()->standardIcon(QStyle::SP_DirOpenIcon);

    QLabel* sourceLabel = nullptr;
    m_labeledEdit1 =
        labeledEdit(m_fileCtrl, "LabeledEdit1", QStringLiteral("S&ource Folder :"), &sourceLabel);
    m_labeledEdit1->setReadOnly(true);
    // The browse buttons show only an icon; the tooltip and accessible name give them their text.
    m_button1 = named(new QPushButton(browse, QString(), m_fileCtrl), "Button1");
    m_button1->setToolTip(QStringLiteral("Browse for the source folder"));
    m_button1->setAccessibleName(QStringLiteral("Browse for the source folder"));
    m_checkBox1 = named(new QCheckBox(QStringLiteral("&Include Sub Directory"), m_fileCtrl), "CheckBox1");

    m_labeledEdit2 =
        labeledEdit(m_fileCtrl, "LabeledEdit2", QStringLiteral("&Target Folder :"), &m_targetLabel);
    m_button2 = named(new QPushButton(browse, QString(), m_fileCtrl), "Button2");
    m_button2->setToolTip(QStringLiteral("Browse for the target folder"));
    m_button2->setAccessibleName(QStringLiteral("Browse for the target folder"));
    m_usbCheck = named(new QCheckBox(QStringLiteral("&Bind This USB Driver"), m_fileCtrl), "USBCheck");
    // The bind check is enabled only by a USB target chosen in Button2Click, or by a loaded USB
    // section.
    m_usbCheck->setEnabled(false);
    m_btnBid = named(new QPushButton(QStringLiteral("bind"), m_fileCtrl), "btnBid");
    m_btnBid->hide();
    m_highCheck = named(new QCheckBox(QStringLiteral("E&nable File Filter"), m_fileCtrl), "HighCheck");
    m_highCheck->setEnabled(false);

    m_groupBox4 = named(new QGroupBox(QStringLiteral("File Filter"), m_fileCtrl), "GroupBox4");
    // showList and the click handlers index m_listFields by List value, so these four rows must
    // stay in the order FolderInclusion, FolderExclusion, ExtensionInclusion, ExtensionExclusion.
    const char* const fieldNames[4] = {"LabeledEdit3", "LabeledEdit4", "LabeledEdit5", "LabeledEdit6"};
    const char* const fieldCaptions[4] = {"Folder Whitelist :", "Folder  Blacklist :",
                                          "File extension Inclusion :", "File extension Exclusion:"};
    const char* const buttonNames[4] = {"btnIncludeDir", "btnExcludeDir", "btnIncludeExc", "btnExcludeExc"};
    auto* filter = new QGridLayout(m_groupBox4);
    for (int i = 0; i < 4; ++i) {
        QLabel* label = nullptr;
        m_listFields[i] = labeledEdit(m_groupBox4, fieldNames[i], latin(fieldCaptions[i]), &label);
        m_listFields[i]->setReadOnly(true);
        m_listFields[i]->setEnabled(false);
        m_listButtons[i] = named(new QPushButton(QStringLiteral("Edit List"), m_groupBox4), buttonNames[i]);
        m_listButtons[i]->setEnabled(false);
        m_listButtons[i]->setAutoDefault(false);
        // Each list takes two grid rows: its label in row 2i, and its field and button in row
        // 2i+1. For i = 3 that is rows 6 and 7.
        filter->addWidget(label, 2 * i, 0, 1, 2);
        filter->addWidget(m_listFields[i], 2 * i + 1, 0);
        filter->addWidget(m_listButtons[i], 2 * i + 1, 1);
    }
    filter->setColumnStretch(0, 1);

    // These buttons never take the default, so Enter keeps going to OK.
    for (QPushButton* button : {m_button1, m_button2, m_btnBid}) button->setAutoDefault(false);
    auto* layout = new QGridLayout(m_fileCtrl);
    layout->addWidget(sourceLabel, 0, 0, 1, 2);
    layout->addWidget(m_labeledEdit1, 1, 0);
    layout->addWidget(m_button1, 1, 1);
    layout->addWidget(m_checkBox1, 2, 0, 1, 2);
    layout->addWidget(m_targetLabel, 3, 0, 1, 2);
    layout->addWidget(m_labeledEdit2, 4, 0);
    layout->addWidget(m_button2, 4, 1);
    auto* usb = new QHBoxLayout;
    usb->addWidget(m_usbCheck);
    usb->addWidget(m_btnBid);
    usb->addStretch();
    layout->addLayout(usb, 5, 0, 1, 2);
    layout->addWidget(m_highCheck, 6, 0, 1, 2);
    layout->addWidget(m_groupBox4, 7, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    // The empty row 8 takes the spare height, so the controls stay packed at the top.
    layout->setRowStretch(8, 1);

    connect(m_button1, &QPushButton::clicked, this, &TfrmProperty::Button1Click);
    connect(m_button2, &QPushButton::clicked, this, &TfrmProperty::Button2Click);
    connect(m_usbCheck, &QCheckBox::toggled, this, &TfrmProperty::USBCheckClick);
    connect(m_btnBid, &QPushButton::clicked, this, &TfrmProperty::btnBidClick);
    connect(m_highCheck, &QCheckBox::toggled, this, &TfrmProperty::HighCheckClick);
    connect(m_listButtons[0], &QPushButton::clicked, this, &TfrmProperty::btnIncludeDirClick);
    connect(m_listButtons[1], &QPushButton::clicked, this, &TfrmProperty::btnExcludeDirClick);
    connect(m_listButtons[2], &QPushButton::clicked, this, &TfrmProperty::btnIncludeExcClick);
    connect(m_listButtons[3], &QPushButton::clicked, this, &TfrmProperty::btnExcludeExcClick);
}

void TfrmProperty::buildScheduleTab()
{
    m_timeCtrl = named(new QWidget, "TimeCtrl");
    m_pages->addTab(m_timeCtrl, QStringLiteral("Sch&edule"));

    m_radioButton1 = named(new QRadioButton(QStringLiteral("&Manual Task"), m_timeCtrl), "RadioButton1");
    m_radioButton2 = named(new QRadioButton(QStringLiteral("Sc&heduled Task"), m_timeCtrl), "RadioButton2");
    m_radioButton1->setChecked(true);

    // Settings without a visible control: kept and written as loaded.
    m_groupBox1 = named(new QGroupBox(QStringLiteral("USB Setup"), m_timeCtrl), "GroupBox1");
    m_checkBox3 = named(
        new QCheckBox(QStringLiteral("Auto work when bid USB storage pluged at time Setuped "), m_groupBox1),
        "CheckBox3");
    m_checkBox4 = named(new QCheckBox(QStringLiteral("Remind me plus the storage at the time"), m_groupBox1),
                        "CheckBox4");
    m_checkBox3->setEnabled(false);
    m_checkBox4->setEnabled(false);
    auto* usbLayout = new QVBoxLayout(m_groupBox1);
    usbLayout->addWidget(m_checkBox3);
    usbLayout->addWidget(m_checkBox4);
    m_groupBox1->hide();

    m_groupBox2 = named(new QGroupBox(QStringLiteral("Frequency"), m_timeCtrl), "GroupBox2");
    m_label2 = named(new QLabel(QStringLiteral("Work at :"), m_groupBox2), "Label2");
    m_timeCombo = named(new QComboBox(m_groupBox2), "TimeCombo");
    // The combo's index is the schedule kind itself, because EveryDay through EveryMonth are
    // compared with currentIndex and stored from it.
    for (const char* caption : kScheduleKindCaptions) m_timeCombo->addItem(latin(caption));
    m_timeCombo->setCurrentIndex(-1);
    m_timeCombo->setEnabled(false);
    m_label2->setBuddy(m_timeCombo);
    m_label1 = named(new QLabel(QStringLiteral("Time :"), m_groupBox2), "Label1");
    // The time defaults to noon and uses the regional long time format.
    m_dateTimePicker1 = named(new QTimeEdit(QTime(12, 0, 0), m_groupBox2), "DateTimePicker1");
    m_dateTimePicker1->setDisplayFormat(fromLocal(m_services.formats.longTime));
    m_dateTimePicker1->setEnabled(false);
    m_label1->setBuddy(m_dateTimePicker1);
    QLabel* daysLabel = nullptr;
    m_labeledEdit7 = labeledEdit(m_groupBox2, "LabeledEdit7", QStringLiteral("days :"), &daysLabel);
    m_labeledEdit7->setEnabled(false);
    m_labeledEdit7->hide();
    m_label3 = named(new QLabel(QStringLiteral("in week :"), m_groupBox2), "Label3");
    m_label3->hide();
    m_dateCombo = named(new QComboBox(m_groupBox2), "DateCombo");
    // The day combo starts editable with "1"; fillDayList reshapes it once a weekly or monthly
    // kind is shown.
    m_dateCombo->setEditable(true);
    m_dateCombo->setInsertPolicy(QComboBox::NoInsert);
    m_dateCombo->setEditText(QStringLiteral("1"));
    m_dateCombo->hide();
    m_label3->setBuddy(m_dateCombo);
    m_checkBox6 =
        named(new QCheckBox(QStringLiteral("Work when the program shut down"), m_groupBox2), "CheckBox6");
    m_checkBox6->setEnabled(false);
    m_checkBox6->hide();

    m_groupBox3 = named(new QGroupBox(QStringLiteral("Work Except"), m_groupBox2), "GroupBox3");
    auto* except = new QGridLayout(m_groupBox3);
    // The seven exception boxes are named CheckBox7 to CheckBox13, four to a row, so day 5 lands
    // at row 1, column 1. Day d is bit d of exceptMask.
    for (int day = 0; day < 7; ++day) {
        const std::string name = "CheckBox" + std::to_string(7 + day);
        m_weekdays[day] = named(
            new QCheckBox(latin(kWeekdayCaptions[static_cast<std::size_t>(day)]), m_groupBox3), name.c_str());
        m_weekdays[day]->setEnabled(false);
        except->addWidget(m_weekdays[day], day / 4, day % 4);
    }

    auto* frequency = new QGridLayout(m_groupBox2);
    frequency->addWidget(m_label2, 0, 0);
    frequency->addWidget(m_timeCombo, 0, 1);
    frequency->addWidget(m_label1, 1, 0);
    frequency->addWidget(m_dateTimePicker1, 1, 1);
    frequency->addWidget(daysLabel, 2, 0);
    frequency->addWidget(m_labeledEdit7, 2, 1);
    frequency->addWidget(m_label3, 3, 0);
    frequency->addWidget(m_dateCombo, 3, 1);
    frequency->addWidget(m_checkBox6, 4, 0, 1, 2);
    frequency->addWidget(m_groupBox3, 5, 0, 1, 2);
    frequency->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(m_timeCtrl);
    layout->addWidget(m_radioButton1);
    layout->addWidget(m_radioButton2);
    layout->addWidget(m_groupBox1);
    layout->addWidget(m_groupBox2);
    layout->addStretch();

    whenChosen(m_radioButton1, &TfrmProperty::RadioButton1Click);
    whenChosen(m_radioButton2, &TfrmProperty::RadioButton2Click);
    // Only the user's choice of a kind reshapes the day controls; loading sets them itself.
    connect(m_timeCombo, &QComboBox::activated, this, &TfrmProperty::TimeComboChange);
}

void TfrmProperty::whenChosen(QRadioButton* button, void (TfrmProperty::*handler)())
{
    // An exclusive radio button also toggles off when another is chosen, so the handler runs only
    // on the turn to on.
    connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
        if (on) (this->*handler)();
    });
}

void TfrmProperty::chainTabOrder()
{
    // The order of the layout, page by page; hidden and disabled controls are passed over.
    std::vector<QWidget*> chain = {
        m_pages,        m_rbLocal, m_rbUSB,     m_rbSync,       m_rbBack,  m_rbZip,    m_btnPW,  m_cbName,
        m_labeledEdit1, m_button1, m_checkBox1, m_labeledEdit2, m_button2, m_usbCheck, m_btnBid, m_highCheck};
    for (int i = 0; i < 4; ++i) {
        chain.push_back(m_listFields[i]);
        chain.push_back(m_listButtons[i]);
    }
    chain.insert(chain.end(), {m_radioButton1, m_radioButton2, m_checkBox3, m_checkBox4, m_timeCombo,
                               m_dateTimePicker1, m_labeledEdit7, m_dateCombo, m_checkBox6});
    for (QCheckBox* day : m_weekdays) chain.push_back(day);
    chain.push_back(m_btnOK);
    chain.push_back(m_btnCancel);
    // Each widget is linked after the one before it, which gives a single chain from the tab bar
    // to Cancel.
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// ---- Loading ----

void TfrmProperty::FormCreate()
{
    m_pages->setCurrentWidget(m_tabMode);
    // The remembered day choice starts at the first item until a schedule is loaded.
    m_dayIndex = 0;
    const TaskFile file(m_services.fs, m_services.clock, m_services.formats);
    const TaskReadResult read = file.read(m_taskFile);
    // A new task that takes an old one's name starts from a new task's settings too.
    if (read.status == TaskReadStatus::Missing || m_replacing) {
        m_timeCombo->setCurrentIndex(EveryDay);
        m_cbName->setCurrentIndex(0);
        return;
    }
    m_existing = true;
    // A task that exists keeps the binding it has; it cannot be bound again here.
    m_btnBid->setText(QStringLiteral("Rebind"));
    m_btnBid->setEnabled(false);
    // An existing task opens on its file location page.
    m_pages->setCurrentWidget(m_fileCtrl);
    apply(read);
    // The error is shown after apply, so the controls already hold what was read before the bad
    // line.
    if (!read.ok()) m_services.messages.show("Failed to open setup file!");
}

void TfrmProperty::apply(const TaskReadResult& read)
{
    // The reader stops at the first bad line and leaves the defaults for everything after it,
    // which are the controls' own defaults: applying the whole definition keeps exactly what
    // was read before the error.
    const TaskDefinition& d = read.definition;
    m_highCheck->setEnabled(true);

    (d.typeCode == TaskCodes::Usb ? m_rbUSB : m_rbLocal)->setChecked(true);
    if (d.modeCode == TaskCodes::Sync) {
        m_rbSync->setChecked(true);
        rbSyncClick();
    } else if (d.modeCode == TaskCodes::ZipBackup) {
        m_rbZip->setChecked(true);
        rbZipClick();
    } else {
        m_rbBack->setChecked(true);
        rbBackClick();
    }

    m_labeledEdit1->setText(fromLocal(d.source));
    m_labeledEdit2->setText(fromLocal(d.target));
    m_checkBox1->setChecked(d.includeSubfolders);
    if (d.manual) {
        m_radioButton1->setChecked(true);
        RadioButton1Click();
    } else {
        m_radioButton2->setChecked(true);
        RadioButton2Click();
    }

    if (d.usbSection) {
        m_usbCheck->setEnabled(true);
        // An empty identity after a failed read is a line that was never there.
        const bool identityRead = read.ok() || !d.usbIdentity.empty();
        if (identityRead) m_usbIdentity = d.usbIdentity;
        // "usb" marks a USB target with no binding. Any other identity counts as bound: it ticks
        // the bind check, which shows the bind button and opens the USB options.
        if (identityRead && d.usbIdentity != "usb") {
            m_usbCheck->setChecked(true);
            for (QCheckBox* box : {m_checkBox3, m_checkBox4}) box->setEnabled(true);
            m_checkBox3->setChecked(d.autoWorkOnPlug);
            m_checkBox4->setChecked(d.remindWhenMissing);
        }
    }

    // With the filter off, the lists stay empty and are saved empty.
    if (d.filterEnabled) {
        m_highCheck->setChecked(true);
        m_lists[FolderInclusion] = d.folderInclusion;
        m_lists[FolderExclusion] = d.folderExclusion;
        m_lists[ExtensionInclusion] = d.extensionInclusion;
        m_lists[ExtensionExclusion] = d.extensionExclusion;
        for (List list : {FolderInclusion, FolderExclusion, ExtensionInclusion, ExtensionExclusion})
            showList(list);
    }

    // A manual task leaves the schedule controls as built, with no kind selected.
    if (!d.manual) applySchedule(d);

    // A pattern outside the combo's items leaves no selection.
    m_cbName->setCurrentIndex(d.namePattern >= 0 && d.namePattern < m_cbName->count() ? d.namePattern : -1);
    // The password is taken for a Zip Backup task only.
    if (d.modeCode == TaskCodes::ZipBackup) m_password = d.password;
}

void TfrmProperty::applySchedule(const TaskDefinition& d)
{
    // An unknown kind becomes -1 (no item), and none of the branches below shows a day control.
    const int kind = d.scheduleKind >= EveryDay && d.scheduleKind <= EveryMonth ? d.scheduleKind : -1;
    m_timeCombo->setCurrentIndex(kind);
    m_dayIndex = d.dayChoice;
    // Setting the index programmatically does not fire activated, so the controls TimeComboChange
    // would reshape are set up here directly.
    if (kind == EveryFewDays) m_labeledEdit7->show();
    if (kind == EveryWeek || kind == EveryMonth) {
        m_label3->setText(kind == EveryWeek ? QStringLiteral("in week :") : QStringLiteral("in month :"));
        m_label3->show();
        fillDayList(kind);
        m_dateCombo->show();
    }
    // For a weekly task the exception boxes are disabled, as TimeComboChange does when the user
    // picks the weekly kind.
    if (kind == EveryWeek) {
        for (QCheckBox* day : m_weekdays) day->setEnabled(false);
    }
    selectDay(m_dayIndex);
    m_dateTimePicker1->setTime(timeOfDay(d.timeOfDay));
    m_labeledEdit7->setText(fromLocal(d.intervalText));
    for (int day = 0; day < 7; ++day) m_weekdays[day]->setChecked(weekdayExcluded(d.exceptMask, day));
    m_checkBox6->setChecked(d.workWhenShutDown);
}

void TfrmProperty::fillDayList(int kind)
{
    // A weekday is picked from the list; a day of the month may also be typed.
    m_dateCombo->clear();
    // Only the monthly list is editable, so a day of the month can be typed. The weekday list can
    // only be picked from.
    m_dateCombo->setEditable(kind == EveryMonth);
    if (kind == EveryMonth) {
        m_dateCombo->setInsertPolicy(QComboBox::NoInsert);
        // The items are "1" to "31", so a day's index is the day minus one.
        for (int day = 1; day <= 31; ++day) m_dateCombo->addItem(QString::number(day));
    } else {
        for (const char* caption : kWeekdayCaptions) m_dateCombo->addItem(latin(caption));
    }
}

void TfrmProperty::selectDay(int index)
{
    // An index outside the current items clears the selection instead of failing.
    m_dateCombo->setCurrentIndex(index >= 0 && index < m_dateCombo->count() ? index : -1);
}

// ---- Enabling rules ----

void TfrmProperty::rbSyncClick()
{
    // A sync task has neither a password nor a backup name pattern.
    m_btnPW->setEnabled(false);
    m_cbName->setEnabled(false);
}

void TfrmProperty::rbBackClick()
{
    m_btnPW->setEnabled(false);
    m_cbName->setEnabled(true);
}

void TfrmProperty::rbZipClick()
{
    m_btnPW->setEnabled(true);
    m_cbName->setEnabled(true);
}

// The bind button is shown exactly while the bind check is ticked.
void TfrmProperty::USBCheckClick() { m_btnBid->setVisible(m_usbCheck->isChecked()); }

void TfrmProperty::HighCheckClick()
{
    const bool on = m_highCheck->isChecked();
    for (int i = 0; i < 4; ++i) {
        m_listFields[i]->setEnabled(on);
        m_listButtons[i]->setEnabled(on);
    }
}

void TfrmProperty::setScheduleControlsEnabled(bool enabled)
{
    // Every schedule control is switched together, whatever kind is selected.
    for (QWidget* control : std::initializer_list<QWidget*>{m_timeCombo, m_dateTimePicker1, m_labeledEdit7,
                                                            m_dateCombo, m_checkBox6})
        control->setEnabled(enabled);
    for (QCheckBox* day : m_weekdays) day->setEnabled(enabled);
}

void TfrmProperty::RadioButton1Click()
{
    setScheduleControlsEnabled(false);
    m_checkBox3->setEnabled(false);
    m_checkBox4->setEnabled(false);
}

void TfrmProperty::RadioButton2Click()
{
    setScheduleControlsEnabled(true);
    // The USB options become available only when the bind check itself is enabled.
    m_checkBox3->setEnabled(m_usbCheck->isEnabled());
    m_checkBox4->setEnabled(m_usbCheck->isEnabled());
}

void TfrmProperty::TimeComboChange()
{
    const int kind = m_timeCombo->currentIndex();
    m_labeledEdit7->setVisible(kind == EveryFewDays);
    const bool days = kind == EveryWeek || kind == EveryMonth;
    m_label3->setVisible(days);
    m_dateCombo->setVisible(days);
    if (days) {
        m_label3->setText(kind == EveryWeek ? QStringLiteral("in week :") : QStringLiteral("in month :"));
        fillDayList(kind);
        // A remembered index of 8 or more is a day of the month, and falls back to the first
        // weekday. For example, day 15 (index 14) becomes item 0.
        selectDay(kind == EveryWeek && m_dayIndex >= 8 ? 0 : m_dayIndex);
    }
    // For the weekly kind, the exception boxes are disabled; for every other kind they are
    // enabled.
    for (QCheckBox* day : m_weekdays) day->setEnabled(kind != EveryWeek);
}

void TfrmProperty::FileCtrlShow()
{
    // A USB task names its target as the USB folder.
    m_targetLabel->setText(m_rbUSB->isChecked() ? QStringLiteral("US&B Folder :")
                                                : QStringLiteral("&Target Folder :"));
}

void TfrmProperty::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // An existing task opens on the file page before the dialog shows, when no currentChanged
    // signal reaches the caption refresh, so the caption is set here.
    if (m_pages->currentWidget() == m_fileCtrl) FileCtrlShow();
}

// ---- Browsing ----

void TfrmProperty::Button1Click()
{
    const std::optional<std::string> chosen = m_services.folders.chooseFolder(
        "Please select a source directory :", toLocal(m_labeledEdit1->text()));
    // nullopt means the chooser was cancelled. An empty choice keeps the shown folder, but it
    // still enables the filter and clears the lists below.
    if (!chosen) return;
    if (!chosen->empty()) m_labeledEdit1->setText(fromLocal(*chosen));
    m_highCheck->setEnabled(true);
    // The filter lists name folders of the old source: with the filter on they start afresh.
    if (m_highCheck->isChecked()) {
        for (int i = 0; i < 4; ++i) {
            m_lists[i].clear();
            // A cleared field shows a single blank rather than being emptied.
            m_listFields[i]->setText(QStringLiteral(" "));
        }
    }
}

void TfrmProperty::Button2Click()
{
    const std::optional<std::string> chosen = m_services.folders.chooseFolder(
        "Please select a directory :", m_services.folders.typedFolder(toLocal(m_labeledEdit2->text())));
    if (!chosen) return;
    if (!chosen->empty()) m_labeledEdit2->setText(fromLocal(*chosen));
    const bool onUsb = IsUsbStoragePath(m_services.usb, *chosen);
    // A new target drops any earlier binding. The identity becomes "usb" on USB storage, otherwise
    // "0".
    m_usbIdentity = onUsb ? "usb" : "0";
    m_usbCheck->setEnabled(onUsb);
}

// ---- The editors of the lists, the password and the binding ----

QSize TfrmProperty::screenSize() const
{
    // The size comes from the dialog's own screen, then the primary screen, and finally 1024 × 768
    // when neither is known.
    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    return display ? display->geometry().size() : QSize(1024, 768);
}

void TfrmProperty::showList(List list) { m_listFields[list]->setText(listText(m_lists[list])); }

void TfrmProperty::editFolderList(List list, const char* caption)
{
    TfrmDir editor(m_services.fs, toLocal(m_labeledEdit1->text()), m_checkBox1->isChecked(), m_lists[list],
                   this);
    editor.setWindowTitle(latin(caption));
    const QSize display = screenSize();
    // The folder editor is placed by fixed offsets rather than its own size. On a 1920 × 1080
    // screen it moves to (880, 477).
    editor.move((display.width() - 160) / 2, (display.height() - 125) / 2);
    // The list changes only on OK, but the field is redrawn either way.
    if (editor.exec() == QDialog::Accepted) m_lists[list] = editor.list();
    showList(list);
}

void TfrmProperty::editExtensionList(List list, const char* caption)
{
    TfrmExcScan chooser(m_services.fs, toLocal(m_labeledEdit1->text()), m_checkBox1->isChecked(),
                        m_lists[list], this);
    chooser.setWindowTitle(latin(caption));
    const QSize display = screenSize();
    // This chooser is centred by its own size. At 300 × 360 on 1920 × 1080 it moves to (810, 360).
    chooser.move((display.width() - chooser.width()) / 2, (display.height() - chooser.height()) / 2);
    if (chooser.exec() == QDialog::Accepted) m_lists[list] = chooser.list();
    showList(list);
}

void TfrmProperty::btnIncludeDirClick() { editFolderList(FolderInclusion, "Choose the folder inclusion"); }
void TfrmProperty::btnExcludeDirClick() { editFolderList(FolderExclusion, "Choose the folder exclusion"); }
void TfrmProperty::btnIncludeExcClick()
{
    editExtensionList(ExtensionInclusion, "Choose file extension inclusion");
}
void TfrmProperty::btnExcludeExcClick()
{
    editExtensionList(ExtensionExclusion, "Choose extension exclusion");
}

void TfrmProperty::btnPWClick()
{
    TfrmPW dialog(m_services.messages, m_password, this);
    // A password that is already held opens the change mode, which first demands the old password.
    if (!m_password.empty()) {
        dialog.setWindowTitle(QStringLiteral("Change Password"));
        dialog.ChangeOldPassword();
    }
    if (dialog.exec() == QDialog::Accepted) m_password = dialog.password();
}

void TfrmProperty::btnBidClick()
{
    BindServices services{m_services.fs, m_services.usb, m_services.messages, m_random};
    // The target counts as bound when its identity is neither "0" (local) nor "usb" (unbound USB).
    const bool bound = m_usbIdentity != "0" && m_usbIdentity != "usb";
    const std::string target = m_services.folders.typedFolder(toLocal(m_labeledEdit2->text()));
    TfrmBid dialog(services, m_usbIdentity, target, m_pendingBind, bound, this);
    dialog.placeOnScreen(screenSize());
    dialog.exec();
}

// ---- OK and Cancel ----

TaskDefinition TfrmProperty::definitionFromControls(const std::string& target) const
{
    // Every control is read, hidden or disabled ones included, so settings without a visible
    // control are saved as loaded.
    TaskDefinition d;
    d.typeCode = m_rbUSB->isChecked() ? TaskCodes::Usb : TaskCodes::Local;
    d.modeCode = m_rbSync->isChecked()  ? TaskCodes::Sync
                 : m_rbZip->isChecked() ? TaskCodes::ZipBackup
                                        : TaskCodes::Backup;
    d.source = toLocal(m_labeledEdit1->text());
    d.target = target;
    d.includeSubfolders = m_checkBox1->isChecked();
    d.manual = m_radioButton1->isChecked();

    // The kind may be -1 when none is selected.
    d.scheduleKind = m_timeCombo->currentIndex();
    const QTime time = m_dateTimePicker1->time();
    d.timeOfDay = encodeTime(time.hour(), time.minute(), time.second());
    d.intervalText = toLocal(m_labeledEdit7->text());
    // A typed day of the month counts as the item it names.
    d.dayChoice = m_dateCombo->isEditable()
                      ? m_dateCombo->findText(m_dateCombo->currentText(), Qt::MatchExactly)
                      : m_dateCombo->currentIndex();
    d.exceptMask = 0;
    for (int day = 0; day < 7; ++day) {
        // A ticked day d sets bit d, so days 0 and 2 give a mask of 5.
        if (m_weekdays[day]->isChecked()) d.exceptMask |= 1 << day;
    }
    d.workWhenShutDown = m_checkBox6->isChecked();

    // The identity is whatever the last load, target browse or bind left.
    d.usbIdentity = m_usbIdentity;
    d.autoWorkOnPlug = m_checkBox3->isChecked();
    d.remindWhenMissing = m_checkBox4->isChecked();

    d.filterEnabled = m_highCheck->isChecked();
    d.folderInclusion = m_lists[FolderInclusion];
    d.folderExclusion = m_lists[FolderExclusion];
    d.extensionInclusion = m_lists[ExtensionInclusion];
    d.extensionExclusion = m_lists[ExtensionExclusion];

    d.namePattern = m_cbName->currentIndex();
    d.password = m_password;
    return d;
}

void TfrmProperty::btnOKClick()
{
    // Fewer than two characters counts as no folder, so "C" alone is refused.
    if (m_labeledEdit1->text().size() < 2) {
        m_services.messages.show("You should set the folder copied from!");
        return;
    }
    if (m_labeledEdit2->text().size() < 2) {
        m_services.messages.show("You should set the folder copied to!");
        return;
    }
    // A target typed as a host path is stored in its Windows form, as a chosen one is.
    const std::string target = m_services.folders.typedFolder(toLocal(m_labeledEdit2->text()));
    m_labeledEdit2->setText(fromLocal(target));
    // A target in USB form is neither checked nor created here.
    if (!m_services.fs.directoryExists(target) && !inUsbForm(target)) {
        const MsgAnswer create =
            m_services.messages.show("folder :\"" + target + "\" did not exist, do you want to create it?",
                                     "error", MsgKind::Plain, MsgButtons::YesNo);
        if (create != MsgAnswer::Yes) return;
        if (!m_services.fs.createDirectory(target)) {
            m_services.messages.show("Can't create folder , please check it!");
            return;
        }
    }

    TaskWriteOptions options;
    options.editor = TaskEditor::PropertyDialog;
    // The USB section is written whenever the bind check is enabled within this dialog, whether or
    // not its tab is showing.
    options.writeUsbSection = m_usbCheck->isEnabledTo(this);
    // When replacing an existing task, the log file is written afresh.
    options.replaceLog = m_replacing;
    TaskFile file(m_services.fs, m_services.clock, m_services.formats);
    if (file.save(m_taskFile, m_logFile, definitionFromControls(target), options) != TaskSaveStatus::Saved) {
        m_services.messages.show("Failed to save setup!");
        // A failed save reports the error and closes the dialog as cancelled.
        reject();
        return;
    }
    accept();
}

void TfrmProperty::btnCancelClick()
{
    // The bind file written during this edit belongs to a task that is not saved.
    m_pendingBind.discard(m_services.fs);
    reject();
}

}  // namespace vantle
