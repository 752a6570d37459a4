// The wizard's window and its six steps: building the controls. What they do is in
// TfrmWizard.cpp.

#include "wizard/TfrmWizard.h"

#include "tasks/EditorTexts.h"
#include "wizard/WizardPicture.h"
#include "wizard/WizardRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace vantle {

namespace {

// The picture column's fixed size; the height also sets the window's starting height in the
// constructor.
constexpr int kPictureWidth = 130;
constexpr int kPictureHeight = 380;

// Builds a widget with its own arguments first and the parent last, as Qt constructors take them,
// and gives it an object name so it can later be found by name.
template <typename T, typename... Args>
T* make(QWidget* parent, const char* name, Args&&... args)
{
    auto* widget = new T(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The buddy takes the focus for the label's & mnemonic: with "&Source Folder : " and buddy
// m_edSource, Alt+S puts the cursor in the source field.
QLabel* labelFor(QWidget* parent, const char* name, const QString& caption, QWidget* buddy)
{
    auto* label = make<QLabel>(parent, name, caption);
    label->setBuddy(buddy);
    return label;
}

QPushButton* plainButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = make<QPushButton>(parent, name, caption);
    // Enter goes to Next/Finish, whatever button has the focus.
    button->setAutoDefault(false);
    return button;
}

// Converts each item with QString::fromStdString, so the items are read as UTF-8; an empty vector
// gives an empty list.
QStringList texts(const std::vector<std::string>& items)
{
    QStringList list;
    for (const auto& item : items) list << QString::fromStdString(item);
    return list;
}

/// One group of the filter step: two radio buttons that choose the list, its display field and
/// its "Edit List" button, named rd<kind>Include, rd<kind>Exclude, lbl<kind>List, ed<kind>List
/// and btn<kind>List. All disabled, the button hidden.
QGroupBox* listGroup(QWidget* page, const char* name, const QString& caption, const QString& kind,
                     const QString& includeCaption, const QString& excludeCaption)
{
    // Every child is parented to the group, which is what lets buildStep3 find the controls by
    // name with findChild afterwards.
    auto* group = make<QGroupBox>(page, name, caption);
    auto* include = new QRadioButton(includeCaption, group);
    include->setObjectName(QStringLiteral("rd%1Include").arg(kind));
    auto* exclude = new QRadioButton(excludeCaption, group);
    exclude->setObjectName(QStringLiteral("rd%1Exclude").arg(kind));
    auto* field = new QLineEdit(group);
    field->setObjectName(QStringLiteral("ed%1List").arg(kind));
    // Read-only: the list is only changed through its editor, which writes the list's text back
    // into this field.
    field->setReadOnly(true);
    // Both groups start with the same label text, whatever the kind.
    auto* label = new QLabel(QStringLiteral("Exclusion List :"), group);
    label->setObjectName(QStringLiteral("lbl%1List").arg(kind));
    label->setBuddy(field);
    auto* edit = new QPushButton(QStringLiteral("Edit List"), group);
    edit->setObjectName(QStringLiteral("btn%1List").arg(kind));
    edit->setAutoDefault(false);
    edit->hide();
    // The label is not among these, so only the radios, the field and the button start disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{include, exclude, field, edit}) w->setEnabled(false);
    // Row 0 holds the two radios side by side, the label and the field span both columns below,
    // and the button sits in the right column, aligned right.
    auto* grid = new QGridLayout(group);
    grid->addWidget(include, 0, 0);
    grid->addWidget(exclude, 0, 1);
    grid->addWidget(label, 1, 0, 1, 2);
    grid->addWidget(field, 2, 0, 1, 2);
    grid->addWidget(edit, 3, 1, Qt::AlignRight);
    return group;
}

}  // namespace

// Only the window and step 1 are built here; the other steps are added one at a time by
// buildNextStep.
TfrmWizard::TfrmWizard(WizardServices services, std::string taskName, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)), m_taskName(std::move(taskName))
{
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("New Task Wizard"));
    setModal(true);

    m_picture = make<QLabel>(this, "Image1");
    // The pixmap is drawn at exactly the fixed size of the label, so it is never scaled.
    m_picture->setPixmap(wizardPicture(QSize(kPictureWidth, kPictureHeight), 1));
    m_picture->setFixedSize(kPictureWidth, kPictureHeight);
    m_picture->setAlignment(Qt::AlignTop);

    m_pages = make<QTabWidget>(this, "PageControl1");
    // Flat tabs along the top, as buttons that choose a step.
    m_pages->setDocumentMode(true);

    m_btnPrev = plainButton(this, "btnPrev", QStringLiteral("<&Prev"));
    // Step 1 is the only step at first, so there is nothing to go back to.
    m_btnPrev->setEnabled(false);
    // Made without plainButton and set as the default, so Enter presses Next from any control of
    // any step.
    m_btnNext = make<QPushButton>(this, "btnNext", QStringLiteral("&Next>"));
    m_btnNext->setDefault(true);
    m_btnClose = plainButton(this, "btnClose", QStringLiteral("&Cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnPrev);
    buttons->addWidget(m_btnNext);
    buttons->addSpacing(12);
    buttons->addWidget(m_btnClose);

    auto* right = new QVBoxLayout;
    right->addWidget(m_pages, 1);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    // No left or top margin, so the picture touches the window's edge; 10 pixels keep the buttons
    // off the right and bottom edges.
    layout->setContentsMargins(0, 0, 10, 10);
    layout->addWidget(m_picture, 0, Qt::AlignTop);
    layout->addLayout(right, 1);
    // Wide enough for every step, so that the window keeps its size as the steps are built.
    resize(660, kPictureHeight);

    // Building step 1 adds the first tab, which makes it the current one.
    buildStep1();
    // The keyboard starts on the first choice of step 1, not on the tabs.
    m_rdIsLocal->setFocus();

    connect(m_btnPrev, &QPushButton::clicked, this, &TfrmWizard::btnPrevClick);
    connect(m_btnNext, &QPushButton::clicked, this, &TfrmWizard::btnNextClick);
    connect(m_btnClose, &QPushButton::clicked, this, &TfrmWizard::btnCloseClick);
    // Connected only after step 1 exists, so the change to the first tab while it is added never
    // reaches PageControl1Change; later tabs come into view through buildNextStep's
    // setCurrentIndex.
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmWizard::PageControl1Change);
}

// Pages are named by their position before being added: the first call sees an empty m_steps and
// names the page TabSheet1, the sixth names it TabSheet6.
QWidget* TfrmWizard::addStep(const QString& caption)
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabSheet%1").arg(m_steps.size() + 1));
    m_steps.push_back(page);
    m_pages->addTab(page, caption);
    return page;
}

// Called at the end of each step's build: the newest step's controls are made after the buttons,
// so without this they would come after the buttons in the tab order; each call moves the three
// buttons behind the newest step's last control.
void TfrmWizard::orderButtonsLast(QWidget* lastOfStep)
{
    setTabOrder(lastOfStep, m_btnPrev);
    setTabOrder(m_btnPrev, m_btnNext);
    setTabOrder(m_btnNext, m_btnClose);
}

void TfrmWizard::buildStep1()
{
    QWidget* page = addStep(QStringLiteral("Step 1"));

    m_groupBox1 = make<QGroupBox>(page, "GroupBox1", QStringLiteral("Select Task Type"));
    m_rdIsLocal = make<QRadioButton>(m_groupBox1, "rdIsLocal", QStringLiteral("&Local Task"));
    // Local is the starting task type.
    m_rdIsLocal->setChecked(true);
    auto* label1 = make<QLabel>(m_groupBox1, "Label1", QStringLiteral("Operate the local hard disk."));
    m_rdIsUSB = make<QRadioButton>(m_groupBox1, "rdIsUSB", QStringLiteral("&USB Task"));
    auto* label2 = make<QLabel>(m_groupBox1, "Label2",
                                QStringLiteral("Operate the USB disk. Config need the USB drive pluged."));
    label2->setWordWrap(true);
    auto* typeLayout = new QGridLayout(m_groupBox1);
    // The radios span both columns while their descriptions sit in column 1, so the 18-pixel
    // column 0 indents each description under its radio.
    typeLayout->setColumnMinimumWidth(0, 18);
    typeLayout->addWidget(m_rdIsLocal, 0, 0, 1, 2);
    typeLayout->addWidget(label1, 1, 1);
    typeLayout->addWidget(m_rdIsUSB, 2, 0, 1, 2);
    typeLayout->addWidget(label2, 3, 1);

    m_groupBox2 = make<QGroupBox>(page, "GroupBox2", QStringLiteral("Select Task Mode"));
    m_cmMode = make<QComboBox>(m_groupBox2, "cmMode");
    m_cmMode->addItems(
        {QStringLiteral("Sync Task"), QStringLiteral("Backup Task"), QStringLiteral("Zip Backup")});
    auto* label3 = labelFor(m_groupBox2, "Label3", QStringLiteral("Task Mode :"), m_cmMode);
    // The starting description is the Sync one, matching the combo's first item "Sync Task".
    m_label4 = make<QLabel>(m_groupBox2, "Label4", QString::fromStdString(modeDescription(WizardSync)));
    m_label4->setWordWrap(true);
    auto* modeLayout = new QGridLayout(m_groupBox2);
    modeLayout->addWidget(label3, 0, 0);
    modeLayout->addWidget(m_cmMode, 0, 1);
    modeLayout->setColumnStretch(1, 1);
    modeLayout->addWidget(m_label4, 1, 0, 1, 2);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_groupBox1);
    layout->addWidget(m_groupBox2);
    layout->addStretch();

    setTabOrder(m_rdIsLocal, m_rdIsUSB);
    setTabOrder(m_rdIsUSB, m_cmMode);
    orderButtonsLast(m_cmMode);

    // Connected after addItems: filling the empty combo moves its index from -1 to 0, and that
    // change does not reach cmModeChange.
    connect(m_cmMode, &QComboBox::currentIndexChanged, this, &TfrmWizard::cmModeChange);
    connect(m_rdIsLocal, &QRadioButton::clicked, this, &TfrmWizard::rdIsLocalClick);
    connect(m_rdIsUSB, &QRadioButton::clicked, this, &TfrmWizard::rdIsUSBClick);
}

void TfrmWizard::buildStep2()
{
    QWidget* page = addStep(QStringLiteral("Step 2"));

    auto* text = make<QLabel>(page, "Label5", QStringLiteral("Specify the directories you want to sync. "));
    m_edSource = make<QLineEdit>(page, "edSource");
    m_lblSource = labelFor(page, "lblSource", QStringLiteral("&Source Folder : "), m_edSource);
    m_btnSource = plainButton(page, "btnSource", QStringLiteral("browse"));
    m_edTarget = make<QLineEdit>(page, "edTarget");
    // The target label starts without a caption; relabelTarget runs below, once every control of
    // the step exists.
    m_lblTarget = labelFor(page, "lblTarget", QString(), m_edTarget);
    m_btnTarget = plainButton(page, "btnTarget", QStringLiteral("browse"));
    m_chkSubDir = make<QCheckBox>(page, "chkSubDir", QStringLiteral("Include Sub &Directories."));
    m_cmBackupName = make<QComboBox>(page, "cmBackupName");
    // One item per entry of kPatternCaptions, in its order, each read as Latin-1.
    for (const char* caption : kPatternCaptions) m_cmBackupName->addItem(QString::fromLatin1(caption));
    // Lets the drop-down list be wider than the combo itself, at least 210 pixels.
    m_cmBackupName->view()->setMinimumWidth(210);
    m_lblBackupName = labelFor(page, "lblBackupName", QStringLiteral("N&ew Folder :"), m_cmBackupName);
    m_btnPassword = plainButton(page, "btnPassword", QStringLiteral("Pass&word"));
    relabelTarget();

    // Column 0 holds the labels, column 1 the fields and stretches with the window, column 2 the
    // browse buttons.
    auto* grid = new QGridLayout;
    grid->addWidget(m_lblSource, 0, 0);
    grid->addWidget(m_edSource, 0, 1);
    grid->addWidget(m_btnSource, 0, 2);
    grid->addWidget(m_lblTarget, 1, 0);
    grid->addWidget(m_edTarget, 1, 1);
    grid->addWidget(m_btnTarget, 1, 2);
    grid->addWidget(m_chkSubDir, 2, 1, 1, 2);
    grid->addWidget(m_lblBackupName, 3, 0);
    grid->addWidget(m_cmBackupName, 3, 1);
    grid->addWidget(m_btnPassword, 4, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text);
    layout->addLayout(grid);
    layout->addStretch();

    // Follows the grid row by row, each field before its browse button.
    setTabOrder(m_edSource, m_btnSource);
    setTabOrder(m_btnSource, m_edTarget);
    setTabOrder(m_edTarget, m_btnTarget);
    setTabOrder(m_btnTarget, m_chkSubDir);
    setTabOrder(m_chkSubDir, m_cmBackupName);
    setTabOrder(m_cmBackupName, m_btnPassword);
    orderButtonsLast(m_btnPassword);

    connect(m_btnSource, &QPushButton::clicked, this, &TfrmWizard::btnSourceClick);
    connect(m_btnTarget, &QPushButton::clicked, this, &TfrmWizard::btnTargetClick);
    connect(m_chkSubDir, &QCheckBox::clicked, this, &TfrmWizard::chkSubDirClick);
    connect(m_btnPassword, &QPushButton::clicked, this, &TfrmWizard::btnPasswordClick);
}

void TfrmWizard::buildStep3()
{
    QWidget* page = addStep(QStringLiteral("Step 3"));

    m_chkFilter = make<QCheckBox>(page, "chkFilter", QStringLiteral("&Enable file filter."));

    QGroupBox* folders =
        listGroup(page, "GroupBox3", QStringLiteral("Folder Filter"), "Folder",
                  QStringLiteral("Edit Folder Inclusion"), QStringLiteral("Edit Folder Exclusion"));
    QGroupBox* types =
        listGroup(page, "GroupBox4", QStringLiteral("File Type Filter"), "Type",
                  QStringLiteral("Edit File Type Inclusion"), QStringLiteral("Edit File Type Exclusion"));
    // The names are the ones listGroup built from its kind: kind "Folder" gives "rdFolderInclude",
    // kind "Type" gives "rdTypeInclude"; a name that does not match leaves the pointer null.
    m_rdFolderInclude = folders->findChild<QRadioButton*>(QStringLiteral("rdFolderInclude"));
    m_rdFolderExclude = folders->findChild<QRadioButton*>(QStringLiteral("rdFolderExclude"));
    m_lblFolderList = folders->findChild<QLabel*>(QStringLiteral("lblFolderList"));
    m_edFolderList = folders->findChild<QLineEdit*>(QStringLiteral("edFolderList"));
    m_btnFolderList = folders->findChild<QPushButton*>(QStringLiteral("btnFolderList"));
    m_rdTypeInclude = types->findChild<QRadioButton*>(QStringLiteral("rdTypeInclude"));
    m_rdTypeExclude = types->findChild<QRadioButton*>(QStringLiteral("rdTypeExclude"));
    m_lblTypeList = types->findChild<QLabel*>(QStringLiteral("lblTypeList"));
    m_edTypeList = types->findChild<QLineEdit*>(QStringLiteral("edTypeList"));
    m_btnTypeList = types->findChild<QPushButton*>(QStringLiteral("btnTypeList"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_chkFilter);
    layout->addWidget(folders);
    layout->addWidget(types);
    layout->addStretch();

    // The read-only list fields stay in the tab order between their radios and their buttons.
    setTabOrder(m_chkFilter, m_rdFolderInclude);
    setTabOrder(m_rdFolderInclude, m_rdFolderExclude);
    setTabOrder(m_rdFolderExclude, m_edFolderList);
    setTabOrder(m_edFolderList, m_btnFolderList);
    setTabOrder(m_btnFolderList, m_rdTypeInclude);
    setTabOrder(m_rdTypeInclude, m_rdTypeExclude);
    setTabOrder(m_rdTypeExclude, m_edTypeList);
    setTabOrder(m_edTypeList, m_btnTypeList);
    orderButtonsLast(m_btnTypeList);

    connect(m_chkFilter, &QCheckBox::clicked, this, &TfrmWizard::chkFilterClick);
    connect(m_rdFolderInclude, &QRadioButton::clicked, this, &TfrmWizard::rdFolderClick);
    // Both radios of a group go to one handler, which can read which of the two is checked.
    connect(m_rdFolderExclude, &QRadioButton::clicked, this, &TfrmWizard::rdFolderClick);
    connect(m_rdTypeInclude, &QRadioButton::clicked, this, &TfrmWizard::rdTypeClick);
    connect(m_rdTypeExclude, &QRadioButton::clicked, this, &TfrmWizard::rdTypeClick);
    connect(m_btnFolderList, &QPushButton::clicked, this, &TfrmWizard::btnFolderListClick);
    connect(m_btnTypeList, &QPushButton::clicked, this, &TfrmWizard::btnTypeListClick);
}

void TfrmWizard::buildStep4()
{
    QWidget* page = addStep(QStringLiteral("Step 4"));

    m_rdManual = make<QRadioButton>(page, "rdManual", QStringLiteral("&Manual Task"));
    // Manual is the starting choice, which is why the schedule group below starts disabled.
    m_rdManual->setChecked(true);
    m_rdScheduled = make<QRadioButton>(page, "rdScheduled", QStringLiteral("Sc&heduled Task"));

    m_gbSchedule = make<QGroupBox>(page, "GroupBox5", QStringLiteral("Schedule"));
    m_cmFrequency = make<QComboBox>(m_gbSchedule, "cmFrequency");
    // One item per entry of kScheduleKindCaptions, in its order; the combo's index is the position
    // in that list.
    for (const char* caption : kScheduleKindCaptions) m_cmFrequency->addItem(QString::fromLatin1(caption));
    auto* lblFrequency =
        labelFor(m_gbSchedule, "lblFrequency", QStringLiteral("Work &Frequence :"), m_cmFrequency);
    // Starts at noon, shown with a 24-hour clock and seconds.
    m_dtTime = make<QTimeEdit>(m_gbSchedule, "dtTime", QTime(12, 0, 0));
    m_dtTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* lblTime = labelFor(m_gbSchedule, "lblTime", QStringLiteral("Time Setting :"), m_dtTime);
    // The interval is typed as free text, starting as "0".
    m_edInterval = make<QLineEdit>(m_gbSchedule, "edInterval", QStringLiteral("0"));
    m_lblInterval = labelFor(m_gbSchedule, "lblInterval", QStringLiteral("Interval days : "), m_edInterval);
    m_cmWorkDay = make<QComboBox>(m_gbSchedule, "cmWorkDay");
    m_cmWorkDay->addItems(texts(weekdayItems()));
    m_lblWorkDay = labelFor(m_gbSchedule, "lblWorkDay", QStringLiteral("Work day :"), m_cmWorkDay);
    // The interval and work day rows start hidden, while the frequency and time rows show.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{m_edInterval, m_lblInterval, m_cmWorkDay, m_lblWorkDay})
        hidden->hide();

    m_gbExcept = make<QGroupBox>(m_gbSchedule, "gbExcept", QStringLiteral("Work Except :"));
    auto* days = new QHBoxLayout(m_gbExcept);
    // Shown Monday first; kept Sunday first, in the order of the mask's bits.
    const std::vector<std::string> names = weekdayItems();
    // Position shown maps to day (shown + 1) % 7: shown 0 is day 1, the second name of
    // weekdayItems, and shown 6 wraps to day 0, so the first name's box comes last; weekdayItems
    // must hold at least seven names.
    for (int shown = 0; shown < 7; ++shown) {
        const int day = (shown + 1) % 7;
        // Each box's object name is "chkExcept" followed by its day's name.
        const std::string name = "chkExcept" + names[static_cast<std::size_t>(day)];
        m_chkExcept[static_cast<std::size_t>(day)] = make<QCheckBox>(
            m_gbExcept, name.c_str(), QString::fromStdString(names[static_cast<std::size_t>(day)]));
        days->addWidget(m_chkExcept[static_cast<std::size_t>(day)]);
    }
    days->addStretch();

    auto* grid = new QGridLayout(m_gbSchedule);
    grid->addWidget(lblFrequency, 0, 0);
    grid->addWidget(m_cmFrequency, 0, 1);
    grid->addWidget(lblTime, 1, 0);
    grid->addWidget(m_dtTime, 1, 1);
    grid->addWidget(m_lblInterval, 2, 0);
    grid->addWidget(m_edInterval, 2, 1);
    grid->addWidget(m_lblWorkDay, 3, 0);
    grid->addWidget(m_cmWorkDay, 3, 1);
    grid->addWidget(m_gbExcept, 4, 0, 1, 3);
    // Only the empty third column stretches, so the fields keep their own widths at the left.
    grid->setColumnStretch(2, 1);
    // Disabling the group disables every control inside it, the exception boxes included.
    m_gbSchedule->setEnabled(false);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_rdManual);
    layout->addWidget(m_rdScheduled);
    layout->addWidget(m_gbSchedule);
    layout->addStretch();

    setTabOrder(m_rdManual, m_rdScheduled);
    setTabOrder(m_rdScheduled, m_cmFrequency);
    setTabOrder(m_cmFrequency, m_dtTime);
    // The interval field and work day combo stay in the tab order while hidden.
    setTabOrder(m_dtTime, m_edInterval);
    setTabOrder(m_edInterval, m_cmWorkDay);
    // The boxes join the tab order in the order shown, the same (shown + 1) % 7 mapping as above,
    // so the last one linked, and so the one the buttons follow, is the box of day 0.
    QWidget* last = m_cmWorkDay;
    for (int shown = 0; shown < 7; ++shown) {
        QWidget* box = m_chkExcept[static_cast<std::size_t>((shown + 1) % 7)];
        setTabOrder(last, box);
        last = box;
    }
    orderButtonsLast(last);

    connect(m_rdManual, &QRadioButton::clicked, this, &TfrmWizard::rdManualClick);
    connect(m_rdScheduled, &QRadioButton::clicked, this, &TfrmWizard::rdScheduledClick);
    // Connected after the items are added, so filling the combo does not call cmFrequencyChange.
    connect(m_cmFrequency, &QComboBox::currentIndexChanged, this, &TfrmWizard::cmFrequencyChange);
}

void TfrmWizard::buildStep5()
{
    QWidget* page = addStep(QStringLiteral("Step5"));

    m_chkAutoUSB = make<QCheckBox>(page, "chkAutoUSB", QStringLiteral("&Automatic recognize the USB drive."));
    m_gbUsb = make<QGroupBox>(page, "gbUsb", QStringLiteral("&USB setup"));
    auto* text = make<QPlainTextEdit>(m_gbUsb, "mmUsb");
    text->setPlainText(
        QStringLiteral("This step helps the task to build a USB ID file to recognize the USB drive you "
                       "selected. Click the bind "
                       "button to do it. To clear the usb info, click the clear button."));
    // Disabled, so the explanation is greyed out and takes no typing or focus.
    text->setEnabled(false);
    m_btnBind = plainButton(m_gbUsb, "btnBind", QStringLiteral("&Bind"));
    m_btnClear = plainButton(m_gbUsb, "btnClear", QStringLiteral("&Clear"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnBind);
    buttons->addWidget(m_btnClear);
    auto* group = new QVBoxLayout(m_gbUsb);
    group->addWidget(text);
    group->addLayout(buttons);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_chkAutoUSB);
    // Stretch factor 1: the USB group takes all the page's height below the check box.
    layout->addWidget(m_gbUsb, 1);

    setTabOrder(m_chkAutoUSB, m_btnBind);
    setTabOrder(m_btnBind, m_btnClear);
    orderButtonsLast(m_btnClear);

    connect(m_chkAutoUSB, &QCheckBox::clicked, this, &TfrmWizard::chkAutoUSBClick);
    connect(m_btnBind, &QPushButton::clicked, this, &TfrmWizard::btnBindClick);
    connect(m_btnClear, &QPushButton::clicked, this, &TfrmWizard::btnClearClick);
}

void TfrmWizard::buildStep6()
{
    QWidget* page = addStep(QStringLiteral("Step6"));
    m_mmSummary = make<QPlainTextEdit>(page, "mmSummary");
    m_mmSummary->setReadOnly(true);
    // The scroll bar shows even when the summary fits.
    m_mmSummary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_mmSummary);
    // The summary is the step's only control, so the buttons follow it directly.
    orderButtonsLast(m_mmSummary);
}

void TfrmWizard::buildNextStep()
{
    // The number of steps built so far chooses the one to build next: with 3 built, step 4 is
    // built.
    switch (stepCount()) {
        case 1:
            buildStep2();
            break;
        case 2:
            buildStep3();
            break;
        case 3:
            buildStep4();
            break;
        case 4:
            buildStep5();
            break;
        case 5:
            buildStep6();
            break;
        // With all six built nothing is added and the current page is left as it is.
        default:
            return;
    }
    // Shows the step just built: after step 4 is built the count is 4 and index 3 comes into view,
    // which reaches PageControl1Change through currentChanged.
    m_pages->setCurrentIndex(stepCount() - 1);
}

}  // namespace vantle
