// The lines that the two editors write into a task file.

#include "tasks/TaskFile.h"

#include "TaskTestSupport.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::sampleNow;
using test::usFormats;
using Lines = std::vector<std::string>;

// The text of sampleNow() in the US formats: month before day, 24-hour time.
const std::string NowText = "3/5/2010 14:07:09";

// A manual Local Sync task with no filter and no USB target, which gives the shortest file of
// eight lines.
TaskDefinition manualSync()
{
    TaskDefinition d;
    d.typeCode = TaskCodes::Local;
    d.modeCode = TaskCodes::Sync;
    d.source = "C:\\Data";
    d.target = "D:\\Backup";
    d.includeSubfolders = true;
    d.manual = true;
    return d;
}

// A scheduled Zip Backup task on a bound stick with filter lists of 2, 0, 1 and 0 entries.
TaskDefinition scheduledZipOnUsb()
{
    TaskDefinition d;
    d.typeCode = TaskCodes::Usb;
    d.modeCode = TaskCodes::ZipBackup;
    d.source = "C:\\Data";
    d.target = "F:\\Backup";
    d.includeSubfolders = true;
    d.manual = false;
    d.scheduleKind = EveryWeek;
    d.timeOfDay = encodeTime(22, 30, 0);
    d.intervalText = "";
    d.dayChoice = 1;
    // 65 is bits 0 and 6, the two days that the WeekdayExclusionMask test below finds excluded for
    // this mask.
    d.exceptMask = 65;
    d.workWhenShutDown = true;
    d.usbIdentity = "0123456789abcdefghij0123456789ABCDEFGHIJ";
    d.autoWorkOnPlug = true;
    d.remindWhenMissing = true;
    d.filterEnabled = true;
    d.folderInclusion = {"C:\\Data\\Letters", "C:\\Data\\Photos"};
    d.extensionInclusion = {".txt"};
    d.namePattern = 2;
    d.password = " secret ";
    return d;
}

Lines linesOf(const TaskDefinition& d, TaskEditor editor = TaskEditor::PropertyDialog, bool usb = false)
{
    return taskFileLines(d, TaskWriteOptions{editor, usb}, sampleNow(), usFormats());
}

TEST(TaskFileLines, ManualSyncTaskWithoutSectionsIsEightLines)
{
    EXPECT_EQ(linesOf(manualSync()),
              (Lines{"00 " + NowText, "C:\\Data", "D:\\Backup", "-1", "-1", "0", "0", "0"}));
}

TEST(TaskFileLines, LineZeroHoldsBothCodesABlankAndTheTimeOfWriting)
{
    struct Case {
        char type, mode;
        TDateTime now;
        std::string expected;
    };
    const Case cases[] = {
        {'0', '0', sampleNow(), "00 3/5/2010 14:07:09"},
        {'1', '1', sampleNow(), "11 3/5/2010 14:07:09"},
        {'0', '2', encodeDate(2010, 12, 31), "02 12/31/2010"},  // midnight: the date alone
    };
    for (const Case& c : cases) {
        TaskDefinition d = manualSync();
        d.typeCode = c.type;
        d.modeCode = c.mode;
        EXPECT_EQ(taskFileLines(d, {}, c.now, usFormats()).at(0), c.expected);
    }
}

TEST(TaskFileLines, FilterSectionFollowsTheHeadOfAManualOrAScheduledTask)
{
    struct Case {
        bool manual;
        std::size_t filterAt;
    };
    for (const Case c : {Case{true, 8}, Case{false, 15}}) {
        TaskDefinition d = manualSync();
        d.manual = c.manual;
        d.scheduleKind = EveryDay;
        d.filterEnabled = true;
        d.folderExclusion = {"C:\\Data\\Temp"};
        const Lines lines = linesOf(d);
        SCOPED_TRACE(c.manual ? "manual" : "scheduled");
        // Four counts and one entry follow the filter pointer. The USB and backup-name pointers
        // stay "0", because this task is a Sync task on no stick.
        ASSERT_EQ(lines.size(), c.filterAt + 5);
        EXPECT_EQ(lines[6], std::to_string(c.filterAt));
        EXPECT_EQ(lines[5], "0");
        EXPECT_EQ(lines[7], "0");
        EXPECT_EQ(Lines(lines.begin() + static_cast<long>(c.filterAt), lines.end()),
                  (Lines{"0", "1", "0", "0", "C:\\Data\\Temp"}));
    }
}

TEST(TaskFileLines, ScheduledZipBackupWithUsbAndFilterIsTwentyEightLines)
{
    const Lines expected = {"12 " + NowText, "C:\\Data", "USB:\\Backup", "-1", "0", "15", "19", "26",
                            // schedule block
                            "7", "2", "22:30:00", "", "1", "65", "-1",
                            // USB section
                            "3", "0123456789abcdefghij0123456789ABCDEFGHIJ", "-1", "-1",
                            // filter section: counts, then 3 entries
                            "2", "0", "1", "0", "C:\\Data\\Letters", "C:\\Data\\Photos", ".txt",
                            // backup-name section
                            "2", " secret "};
    EXPECT_EQ(linesOf(scheduledZipOnUsb(), TaskEditor::PropertyDialog, true), expected);
}

TEST(TaskFileLines, WizardWritesZeroForShutDownAndTheUsbFlags)
{
    const Lines dialog = linesOf(scheduledZipOnUsb(), TaskEditor::PropertyDialog, true);
    Lines wizard = linesOf(scheduledZipOnUsb(), TaskEditor::Wizard, true);
    EXPECT_EQ(wizard[14], "0");
    EXPECT_EQ(wizard[17], "0");
    EXPECT_EQ(wizard[18], "0");
    // Everything else is the same.
    wizard[14] = dialog[14];
    wizard[17] = dialog[17];
    wizard[18] = dialog[18];
    EXPECT_EQ(wizard, dialog);

    // The property dialog writes the states it holds, off as well as on.
    TaskDefinition d = scheduledZipOnUsb();
    d.workWhenShutDown = false;
    d.autoWorkOnPlug = false;
    d.remindWhenMissing = true;
    const Lines mixed = linesOf(d, TaskEditor::PropertyDialog, true);
    EXPECT_EQ(mixed[14], "0");
    EXPECT_EQ(mixed[17], "0");
    EXPECT_EQ(mixed[18], "-1");
}

TEST(TaskFileLines, UsbFormOfTheTarget)
{
    struct Case {
        std::string target, stored;
    };
    const Case cases[] = {
        {"F:\\Backup", "USB:\\Backup"},
        {"USB:\\Backup", "USB:\\Backup"},
        {"USB", "USB"},
        {"usb:\\Backup", "USBsb:\\Backup"},  // the prefix is compared case-sensitively
        {"F:", "USB:"},
        {"F", "USB"},
        {"", "USB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(usbFormOfTarget(c.target), c.stored) << c.target;
        // A target already in USB form is the one that stays as it is.
        EXPECT_EQ(inUsbForm(c.target), c.stored == c.target) << c.target;
        TaskDefinition d = manualSync();
        d.target = c.target;
        EXPECT_EQ(linesOf(d, TaskEditor::PropertyDialog, true).at(2), c.stored) << c.target;
        EXPECT_EQ(linesOf(d, TaskEditor::Wizard, true).at(2), c.stored) << c.target;
        // Without the USB option the target is written exactly as it is held.
        EXPECT_EQ(linesOf(d, TaskEditor::PropertyDialog, false).at(2), c.target) << c.target;
    }
}

TEST(TaskFileLines, UsbSectionIsWrittenWhenTheCallerAsksWhateverTheTaskType)
{
    // The property dialog writes it for a Local task whose target lies on a stick; the
    // definition's own usbSection (what was read) does not decide.
    TaskDefinition d = manualSync();
    d.typeCode = TaskCodes::Local;
    d.usbSection = false;
    d.usbIdentity = "usb";
    EXPECT_EQ(linesOf(d, TaskEditor::PropertyDialog, true),
              (Lines{"00 " + NowText, "C:\\Data", "USB:\\Backup", "-1", "-1", "8", "0", "0", "3", "usb", "0",
                     "0"}));

    d.typeCode = TaskCodes::Usb;
    d.usbSection = true;
    // The reverse also holds: a Usb task read with a USB section gets none without the option, so
    // the file keeps its eight lines.
    EXPECT_EQ(linesOf(d, TaskEditor::PropertyDialog, false).size(), 8u);

    // The wizard's identity of a typed, never bound target is empty: still one line.
    d.usbIdentity.clear();
    const Lines wizard = linesOf(d, TaskEditor::Wizard, true);
    ASSERT_EQ(wizard.size(), 12u);
    EXPECT_EQ(wizard[9], "");
}

TEST(TaskFileLines, EnabledFilterWithFourEmptyListsWritesFourZeroCounts)
{
    TaskDefinition d = manualSync();
    d.modeCode = TaskCodes::Backup;
    d.namePattern = 0;
    d.filterEnabled = true;
    EXPECT_EQ(linesOf(d), (Lines{"01 " + NowText, "C:\\Data", "D:\\Backup", "-1", "-1", "0", "8", "12", "0",
                                 "0", "0", "0", "0", ""}));
}

TEST(TaskFileLines, DisabledFilterLosesItsLists)
{
    TaskDefinition d = manualSync();
    d.folderInclusion = {"C:\\Data\\A"};
    d.extensionExclusion = {".tmp"};
    d.filterEnabled = false;
    // With the filter off, its pointer is "0" and nothing of the lists is written, so the file
    // keeps eight lines.
    EXPECT_EQ(linesOf(d).size(), 8u);
}

TEST(TaskFileLines, FilterEntriesKeepTheirOrderAndEmptyExtensions)
{
    TaskDefinition d = manualSync();
    d.filterEnabled = true;
    d.folderInclusion = {"C:\\Data\\", "C:\\Data\\B"};
    d.folderExclusion = {"C:\\Data\\B\\Old"};
    d.extensionInclusion = {".doc", "", ".TXT"};
    d.extensionExclusion = {""};
    const Lines lines = linesOf(d);
    // The counts come in the order folder inclusion, folder exclusion, extension inclusion,
    // extension exclusion, and the entries follow in that same order. Empty extensions still take
    // a line each.
    EXPECT_EQ(Lines(lines.begin() + 8, lines.end()), (Lines{"2", "1", "3", "1", "C:\\Data\\", "C:\\Data\\B",
                                                            "C:\\Data\\B\\Old", ".doc", "", ".TXT", ""}));
}

TEST(TaskFileLines, BackupNameSectionOnlyForBackupAndZipBackup)
{
    struct Case {
        char mode;
        Lines tail;  // lines from 7 on
    };
    const Case cases[] = {
        {TaskCodes::Sync, {"0"}},  // a Sync task loses pattern and password
        {TaskCodes::Backup, {"8", "3", "kept from Zip Backup"}},
        {TaskCodes::ZipBackup, {"8", "3", "kept from Zip Backup"}},
    };
    for (const Case& c : cases) {
        TaskDefinition d = manualSync();
        d.modeCode = c.mode;
        d.namePattern = 3;
        d.password = "kept from Zip Backup";
        const Lines lines = linesOf(d);
        EXPECT_EQ(Lines(lines.begin() + 7, lines.end()), c.tail) << c.mode;
    }
}

TEST(TaskFileLines, PasswordAndPatternAreStoredExactly)
{
    struct Case {
        int pattern;
        std::string password;
    };
    const Case cases[] = {
        {0, ""},                  // an empty line, not a missing one
        {1, "  two blanks  "},    // leading and trailing blanks kept
        {-1, "p\xe4ss w\xf6rd"},  // no pattern chosen; bytes of the code page unchanged
    };
    for (const Case& c : cases) {
        TaskDefinition d = manualSync();
        d.modeCode = TaskCodes::ZipBackup;
        d.namePattern = c.pattern;
        d.password = c.password;
        const Lines lines = linesOf(d);
        // The eight head lines are followed by the pattern and the password, so there are ten
        // lines. An empty password still takes a line.
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[7], "8");
        EXPECT_EQ(lines[8], std::to_string(c.pattern));
        EXPECT_EQ(lines[9], c.password);
    }
}

TEST(TaskFileLines, ScheduleBlockHoldsTheValuesAsTheyAre)
{
    struct Case {
        int kind;
        TDateTime time;
        std::string interval;
        int day;
        int mask;
        Lines block;
    };
    const Case cases[] = {
        {EveryDay, encodeTime(12, 0, 0), "", -1, 0, {"7", "0", "12:00:00", "", "-1", "0", "0"}},
        {EveryFewDays, encodeTime(6, 5, 4), "3", -1, 127, {"7", "1", "06:05:04", "3", "-1", "127", "0"}},
        {EveryWeek, encodeTime(0, 0, 0), "0", 6, 1, {"7", "2", "00:00:00", "0", "6", "1", "0"}},
        {EveryMonth, encodeTime(23, 59, 59), " x ", 30, 64, {"7", "3", "23:59:59", " x ", "30", "64", "0"}},
        {-1, encodeTime(8, 0, 0), "", -1, 0, {"7", "-1", "08:00:00", "", "-1", "0", "0"}},  // no kind chosen
    };
    for (const Case& c : cases) {
        TaskDefinition d = manualSync();
        d.manual = false;
        d.scheduleKind = c.kind;
        d.timeOfDay = c.time;
        d.intervalText = c.interval;
        d.dayChoice = c.day;
        d.exceptMask = c.mask;
        const Lines lines = linesOf(d);
        ASSERT_EQ(lines.size(), 15u);
        EXPECT_EQ(lines[4], "0");
        EXPECT_EQ(Lines(lines.begin() + 8, lines.end()), c.block) << c.kind;
    }
}

TEST(TaskFileLines, TimeOfDayIgnoresADatePart)
{
    TaskDefinition d = manualSync();
    d.manual = false;
    d.scheduleKind = EveryDay;
    d.timeOfDay = encodeDate(2011, 1, 2) + encodeTime(7, 8, 9);
    // Only the time of day is written, even when the value also carries a date.
    EXPECT_EQ(linesOf(d).at(10), "07:08:09");
}

TEST(TaskFileLines, WeekdayExclusionMask)
{
    // Bit number `day` of the mask excludes that day, so 65 = 1 + 64 excludes days 0 and 6.
    for (int day = 0; day < 7; ++day) {
        EXPECT_TRUE(weekdayExcluded(127, day)) << day;
        EXPECT_FALSE(weekdayExcluded(0, day)) << day;
        EXPECT_EQ(weekdayExcluded(65, day), day == 0 || day == 6) << day;
        EXPECT_EQ(weekdayExcluded(1 << day, day), true) << day;
    }
    // A day outside 0 to 6 is never excluded, even by -1, which has every bit set.
    EXPECT_FALSE(weekdayExcluded(-1, 7));
    EXPECT_FALSE(weekdayExcluded(-1, -1));
}

TEST(TaskFilePaths, NamesAndFoldersOfATask)
{
    EXPECT_EQ(taskFilePath("C:\\Vantle\\", "Docs"), "C:\\Vantle\\Task\\Docs.tsk");
    EXPECT_EQ(logFilePath("C:\\Vantle\\", "Docs"), "C:\\Vantle\\Log\\Docs.log");

    struct Case {
        std::string taskFile, name, log;
    };
    // The name is the file name with a final ".tsk" taken off; other dots stay. The log goes into
    // a Log folder beside the task file's own folder, named after the task. A bare "Docs.tsk" has
    // no folder above it, so its log path is relative.
    const Case cases[] = {
        {"C:\\Vantle\\Task\\Docs.tsk", "Docs", "C:\\Vantle\\Log\\Docs.log"},
        {"C:\\Program Files\\Vantle\\Task\\My.Docs.tsk", "My.Docs",
         "C:\\Program Files\\Vantle\\Log\\My.Docs.log"},
        {"D:\\Task\\a b.tsk", "a b", "D:\\Log\\a b.log"},
        {"C:\\Vantle\\Task\\NoExtension", "NoExtension", "C:\\Vantle\\Log\\NoExtension.log"},
        {"C:\\Vantle\\Task\\.tsk", "", "C:\\Vantle\\Log\\.log"},
        {"Docs.tsk", "Docs", "Log\\Docs.log"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(taskNameOfFile(c.taskFile), c.name) << c.taskFile;
        EXPECT_EQ(logFileBesideTaskFolder(c.taskFile), c.log) << c.taskFile;
    }
}

}  // namespace
}  // namespace vantle
