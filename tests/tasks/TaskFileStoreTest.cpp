// Task files and their log files on a real file system.

#include "tasks/TaskFile.h"
#include "tasks/TaskLogHeader.h"

#include "TaskTestSupport.h"
#include "platform/fakes/Fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vantle {
namespace {

using test::ProgramFolder;
using test::sampleNow;
using test::usFormats;
using Lines = std::vector<std::string>;

// Every setting away from its default, on a Zip Backup task scheduled every few days.
TaskDefinition everySetting()
{
    TaskDefinition d;
    d.typeCode = TaskCodes::Usb;
    d.modeCode = TaskCodes::ZipBackup;
    d.source = "C:\\home\\alice\\Docs";
    d.target = "USB:\\Backups\\Docs";
    d.includeSubfolders = true;
    d.manual = false;
    d.scheduleKind = EveryFewDays;
    d.timeOfDay = encodeTime(21, 5, 33);
    d.intervalText = "3";
    d.dayChoice = 30;
    d.exceptMask = 0x2A;
    d.workWhenShutDown = true;
    d.usbSection = true;
    // The identity mixes control bytes, a high byte and blanks at both ends, and the password is
    // padded with blanks, so a writer or reader that trims, escapes or stops at odd bytes fails
    // the round trip.
    d.usbIdentity = "\x01\x7f\xfe identity with blanks ";
    d.autoWorkOnPlug = true;
    d.remindWhenMissing = true;
    d.filterEnabled = true;
    // One folder entry ends in a backslash and one does not, and the extension list holds an empty
    // entry and a mixed-case one; all of them must come back exactly as given.
    d.folderInclusion = {"C:\\home\\alice\\Docs\\", "C:\\home\\alice\\Docs\\Letters"};
    d.folderExclusion = {"C:\\home\\alice\\Docs\\Letters\\Old"};
    d.extensionInclusion = {".doc", "", ".Txt"};
    d.extensionExclusion = {".tmp"};
    d.namePattern = 3;
    d.password = "  pass word  ";
    return d;
}

// Gives each test its own program folder, a fake clock fixed at sampleNow and a TaskFile over the
// host file system. Members are built in declaration order, so folder and clock exist before the
// constructor hands them to file, and task and log are built last from the finished folder.
struct Store {
    ProgramFolder folder;
    FakeClock clock{sampleNow()};
    TaskFile file;
    std::string task = folder.windowsPath("Task\\Docs.tsk");
    std::string log = folder.windowsPath("Log\\Docs.log");

    // US formats by default, so expected bytes below show month/day/year and a 24-hour time.
    explicit Store(RegionalFormats formats = usFormats()) : file(folder.fs(), clock, std::move(formats)) {}

    // Always saves to the one task path and log path of this folder. The options carry only the
    // editor and the USB flag; the one test that needs a third flag calls file.save itself.
    TaskSaveStatus save(const TaskDefinition& d, TaskEditor editor, bool usb = false)
    {
        return file.save(task, log, d, TaskWriteOptions{editor, usb});
    }
};

// Pins the exact bytes of the smallest task: eight CRLF-ended lines. The first is a two-character
// code, then the fake clock's time in the regional formats; then source, target and five fixed
// values.
TEST(TaskFileStore, ManualSyncTaskIsWrittenByteForByte)
{
    Store s;
    TaskDefinition d;
    d.modeCode = TaskCodes::Sync;
    d.source = "C:\\Data";
    d.target = "D:\\Backup";
    ASSERT_EQ(s.save(d, TaskEditor::PropertyDialog), TaskSaveStatus::Saved);
    EXPECT_EQ(s.folder.bytes("Task/Docs.tsk"),
              "00 3/5/2010 14:07:09\r\nC:\\Data\r\nD:\\Backup\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n");
}

// With everySetting the file holds a password, and the save must leave group and others no
// permission bits at all while the owner can still read it.
TEST(TaskFileStore, TaskFileIsReadableByItsOwnerOnly)
{
    Store s;
    ASSERT_EQ(s.save(everySetting(), TaskEditor::PropertyDialog, true), TaskSaveStatus::Saved);
    const auto perms = std::filesystem::status(s.folder.host() / "Task" / "Docs.tsk").permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    EXPECT_NE(perms & std::filesystem::perms::owner_read, std::filesystem::perms::none);
}

// Each TEST_P below runs once for every format in the instantiation further down.
class TaskFileRoundTrip : public ::testing::TestWithParam<RegionalFormats> {};

// Comparing whole definitions with operator== catches any single field that is lost, reordered or
// altered.
TEST_P(TaskFileRoundTrip, EverySettingReadsBackAsWritten)
{
    Store s(GetParam());
    const TaskDefinition d = everySetting();
    ASSERT_EQ(s.save(d, TaskEditor::PropertyDialog, true), TaskSaveStatus::Saved);
    const TaskReadResult r = s.file.read(s.task);
    ASSERT_TRUE(r.ok()) << "failed at line " << r.failedLine.value_or(0);
    EXPECT_EQ(r.definition, d);
}

// With the USB flag the target is written with "USB:" in place of its drive, so the read target
// differs from the saved one. Because the clock is fake, the first line also repeats, and the
// second save must give identical bytes.
TEST_P(TaskFileRoundTrip, SecondSaveOfWhatWasReadGivesTheSameFile)
{
    // Opening a task in the property dialog and confirming changes nothing but line 0.
    Store s(GetParam());
    TaskDefinition d = everySetting();
    d.target = "F:\\Backups\\Docs";
    ASSERT_EQ(s.save(d, TaskEditor::PropertyDialog, true), TaskSaveStatus::Saved);
    const std::string first = s.folder.bytes("Task/Docs.tsk");
    const TaskReadResult r = s.file.read(s.task);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.definition.target, "USB:\\Backups\\Docs");
    // Passes back the USB flag that was read, as a dialog reopening the task would.
    ASSERT_EQ(s.save(r.definition, TaskEditor::PropertyDialog, r.definition.usbSection),
              TaskSaveStatus::Saved);
    EXPECT_EQ(s.folder.bytes("Task/Docs.tsk"), first);
}

// The same full definition saved by the wizard reads back with the shutdown, plug and reminder
// flags off, and every other field unchanged.
TEST_P(TaskFileRoundTrip, WizardTaskReadsBackWithItsFlagsOff)
{
    Store s(GetParam());
    const TaskDefinition d = everySetting();
    ASSERT_EQ(s.save(d, TaskEditor::Wizard, true), TaskSaveStatus::Saved);
    const TaskReadResult r = s.file.read(s.task);
    ASSERT_TRUE(r.ok());
    TaskDefinition expected = d;
    expected.workWhenShutDown = false;
    expected.autoWorkOnPlug = false;
    expected.remindWhenMissing = false;
    EXPECT_EQ(r.definition, expected);
}

// A manual Sync task without the USB section or a filter reads back only type, mode, source,
// target and the include-subfolders flag. Schedule, USB and filter fields and the password come
// back at their defaults, so none of them are in the file.
TEST_P(TaskFileRoundTrip, SettingsThatAreSwitchedOffAreNotWritten)
{
    Store s(GetParam());
    TaskDefinition d = everySetting();
    d.modeCode = TaskCodes::Sync;
    d.manual = true;
    d.filterEnabled = false;
    ASSERT_EQ(s.save(d, TaskEditor::PropertyDialog, false), TaskSaveStatus::Saved);
    const TaskReadResult r = s.file.read(s.task);
    ASSERT_TRUE(r.ok());
    TaskDefinition expected;
    expected.typeCode = d.typeCode;
    expected.modeCode = d.modeCode;
    expected.source = d.source;
    expected.target = d.target;
    expected.includeSubfolders = true;
    EXPECT_EQ(r.definition, expected);
}

// One second is 1/86400 of a day, about 1.16e-5, so a tolerance of 1e-9 demands the very same
// second back. Midnight and noon are the hard cases for the 12-hour format.
TEST_P(TaskFileRoundTrip, TimesOfDayAcrossTheDay)
{
    Store s(GetParam());
    TaskDefinition d = everySetting();
    for (const TDateTime time : {encodeTime(0, 0, 0), encodeTime(0, 0, 1), encodeTime(12, 0, 0),
                                 encodeTime(13, 14, 15), encodeTime(23, 59, 59)}) {
        d.timeOfDay = time;
        ASSERT_EQ(s.save(d, TaskEditor::PropertyDialog, true), TaskSaveStatus::Saved);
        const TaskReadResult r = s.file.read(s.task);
        ASSERT_TRUE(r.ok());
        EXPECT_NEAR(r.definition.timeOfDay, time, 1e-9);
    }
}

// The first two sets equal usFormats and germanFormats; the third adds a 12-hour clock. The
// suffixes come out as C, deDE and enUS.
INSTANTIATE_TEST_SUITE_P(Formats, TaskFileRoundTrip,
                         ::testing::Values(RegionalFormats{"M/d/yyyy", "HH:mm:ss", "C"},
                                           RegionalFormats{"dd.MM.yyyy", "HH:mm:ss", "de_DE"},
                                           RegionalFormats{"M/d/yyyy", "h:mm:ss AP", "en_US"}),
                         [](const ::testing::TestParamInfo<RegionalFormats>& info) {
                             std::string name = info.param.locale;
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

// Day and month keep their leading zeros in the first line: 22 characters plus CRLF make the 24
// compared. The time of day also gets its own line with a two-digit hour.
TEST(TaskFileStore, LineZeroAndTimeOfDayFollowTheRegionalFormats)
{
    Store s(test::germanFormats());
    TaskDefinition d;
    d.manual = false;
    d.scheduleKind = EveryDay;
    d.timeOfDay = encodeTime(7, 5, 0);
    ASSERT_EQ(s.save(d, TaskEditor::PropertyDialog), TaskSaveStatus::Saved);
    const std::string bytes = s.folder.bytes("Task/Docs.tsk");
    EXPECT_EQ(bytes.substr(0, 24), "01 05.03.2010 14:07:09\r\n");
    EXPECT_NE(bytes.find("\r\n7\r\n0\r\n07:05:00\r\n"), std::string::npos);
}

// A file that is simply absent is Missing with a default definition, which a caller can take as a
// new task.
TEST(TaskFileStore, ReadingAMissingFileIsNotABadFile)
{
    Store s;
    TaskReadResult r = s.file.read(s.task);
    EXPECT_EQ(r.status, TaskReadStatus::Missing);
    EXPECT_EQ(r.definition, TaskDefinition());

    // A folder where the task file should be cannot be a new task.
    std::filesystem::create_directory(s.folder.host() / "Task" / "Docs.tsk");
    r = s.file.read(s.task);
    EXPECT_EQ(r.status, TaskReadStatus::Unreadable);

    // Nor a path on a drive that does not exist.
    r = s.file.read("Q:\\Task\\Docs.tsk");
    // Only the outcome "not Ok" is fixed for an unknown drive; either failure status passes.
    EXPECT_NE(r.status, TaskReadStatus::Ok);
}

// Lines count from zero, and failedLine is checked only for BadLine. In the first case the char
// literal is cut at its embedded zero, so the file ends with a zero byte after "0" and the read
// fails at 6. In the second case an explicit length of 24 keeps the zero inside "tr\0ue". A first
// line "00" with no time, a 1 MiB source and lone CR or LF breaks are all accepted. Source must
// read as given up to the failure.
TEST(TaskFileStore, BadBytesInTheFileEndTheReadWithoutHarm)
{
    struct Case {
        const char* what;
        std::string bytes;
        TaskReadStatus status;
        std::size_t failedLine;
        std::string source;
    };
    const std::string head = "01 x\r\nC:\\A\r\n";
    const Case cases[] = {
        {"zero byte ends the text", head + "C:\\B\r\n0\r\n-1\r\n0\0\r\n0\r\n0\r\n" + std::string("\0", 1),
         TaskReadStatus::BadLine, 6, "C:\\A"},
        {"zero byte inside a line", head + std::string("C:\\B\r\ntr\0ue\r\n-1\r\n0\r\n0\r\n0\r\n", 24),
         TaskReadStatus::BadLine, 3, "C:\\A"},
        {"binary bytes as values", "0\xff\x01\r\n\x80\x81\x82\r\nC:\\B\r\n\x7f\r\n-1\r\n0\r\n0\r\n0\r\n",
         TaskReadStatus::BadLine, 3, "\x80\x81\x82"},
        {"a megabyte in one line",
         "00\r\n" + std::string(1 << 20, 's') + "\r\nC:\\B\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n", TaskReadStatus::Ok,
         0, std::string(1 << 20, 's')},
        {"lone CR and lone LF", "00\rC:\\A\nC:\\B\r0\n-1\r\n0\r0\n0", TaskReadStatus::Ok, 0, "C:\\A"},
        {"empty file", "", TaskReadStatus::BadLine, 0, ""},
        {"line breaks only", "\r\n\r\n\r\n", TaskReadStatus::BadLine, 3, ""},
    };
    // Each case gets a fresh folder, so no file from one case can leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store s;
        s.folder.put("Task/Docs.tsk", c.bytes);
        const TaskReadResult r = s.file.read(s.task);
        EXPECT_EQ(r.status, c.status);
        if (c.status == TaskReadStatus::BadLine) {
            EXPECT_EQ(r.failedLine, c.failedLine);
        }
        EXPECT_EQ(r.definition.source, c.source);
    }
}

// The single empty extension takes an empty line of its own, and so does the empty password. The
// list must read back with one entry rather than none, and the password as empty rather than
// missing.
TEST(TaskFileStore, EmptyExtensionAndEmptyPasswordSurviveTheFile)
{
    Store s;
    TaskDefinition d;
    d.modeCode = TaskCodes::ZipBackup;
    d.filterEnabled = true;
    d.extensionExclusion = {""};
    d.namePattern = 0;
    d.password = "";
    ASSERT_EQ(s.save(d, TaskEditor::PropertyDialog), TaskSaveStatus::Saved);
    // Skips the first line by the length of its expected text and compares everything after it.
    EXPECT_EQ(s.folder.bytes("Task/Docs.tsk").substr(std::string("02 3/5/2010 14:07:09\r\n").size()),
              "\r\n\r\n0\r\n-1\r\n0\r\n8\r\n13\r\n0\r\n0\r\n0\r\n1\r\n\r\n0\r\n\r\n");
    const TaskReadResult r = s.file.read(s.task);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.definition.extensionExclusion, Lines{""});
    EXPECT_EQ(r.definition.password, "");
}

// A CR, LF or zero byte in any value would split one value over several lines, so save refuses
// with BadValue in either editor and writes neither file. The zero-byte entry is built with an
// explicit length of 5 so it is not cut short.
TEST(TaskFileStore, ValueThatIsNotOneLineIsRefusedAndNothingIsWritten)
{
    struct Case {
        const char* what;
        void (*spoil)(TaskDefinition&);
    };
    const Case cases[] = {
        {"LF in the password", [](TaskDefinition& d) { d.password = "a\nb"; }},
        {"CR in the source", [](TaskDefinition& d) { d.source = "C:\\A\rB"; }},
        {"zero byte in an entry", [](TaskDefinition& d) { d.folderExclusion = {std::string("C:\\\0A", 5)}; }},
        {"CR LF in the interval", [](TaskDefinition& d) { d.intervalText = "1\r\n"; }},
        {"LF in the identity", [](TaskDefinition& d) { d.usbIdentity = "x\ny"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store s;
        TaskDefinition d = everySetting();
        c.spoil(d);
        EXPECT_EQ(s.save(d, TaskEditor::PropertyDialog, true), TaskSaveStatus::BadValue);
        EXPECT_EQ(s.save(d, TaskEditor::Wizard, true), TaskSaveStatus::BadValue);
        EXPECT_FALSE(s.folder.exists("Task/Docs.tsk"));
        EXPECT_FALSE(s.folder.exists("Log/Docs.log"));
    }
}

// A short file saved over a long one must leave no trailing bytes of the old file.
TEST(TaskFileStore, SaveReplacesTheWholeFile)
{
    Store s;
    ASSERT_EQ(s.save(everySetting(), TaskEditor::PropertyDialog, true), TaskSaveStatus::Saved);
    TaskDefinition small;
    small.modeCode = TaskCodes::Sync;
    ASSERT_EQ(s.save(small, TaskEditor::PropertyDialog), TaskSaveStatus::Saved);
    EXPECT_EQ(s.folder.bytes("Task/Docs.tsk"), "00 3/5/2010 14:07:09\r\n\r\n\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n");
}

// ---- The companion log file ----

std::string header(const std::string& logPath, const std::string& now, const std::string& automatic)
{
    // Builds the five header lines the log starts with: the log's own path, three time fields and
    // a final "0". Build time and last operate time are always the same "now" here.
    return logPath + "\r\nbuild time : " + now + "\r\nLast operate time : " + now +
           "\r\nLast automatic operate time : " + automatic + "\r\n0\r\n";
}

// No log exists yet, so the dialog creates one with the clock's time in all three fields.
TEST(TaskLogCreation, PropertyDialogCreatesAMissingLogWithNowEverywhere)
{
    Store s;
    ASSERT_EQ(s.save(everySetting(), TaskEditor::PropertyDialog, true), TaskSaveStatus::Saved);
    EXPECT_EQ(s.folder.bytes("Log/Docs.log"), header(s.log, "3/5/2010 14:07:09", "3/5/2010 14:07:09"));
}

// The existing log is not even a valid header (note the lone LF), and the dialog must leave its
// bytes as they are.
TEST(TaskLogCreation, PropertyDialogLeavesAnExistingLogAlone)
{
    Store s;
    const std::string old = "old header\r\nand records\n\r\n";
    s.folder.put("Log/Docs.log", old);
    ASSERT_EQ(s.save(everySetting(), TaskEditor::PropertyDialog, true), TaskSaveStatus::Saved);
    EXPECT_EQ(s.folder.bytes("Log/Docs.log"), old);
}

TEST(TaskLogCreation, PropertyDialogReplacingAnOldTaskWritesItsLogAnew)
{
    Store s;
    s.folder.put("Log/Docs.log", "old header\r\nand the old task's records\r\n");
    // The third option flag marks a task that replaces an old one. The log is then rewritten from
    // scratch and the old records are dropped.
    const TaskSaveStatus saved =
        s.file.save(s.task, s.log, everySetting(), TaskWriteOptions{TaskEditor::PropertyDialog, true, true});
    ASSERT_EQ(saved, TaskSaveStatus::Saved);
    EXPECT_EQ(s.folder.bytes("Log/Docs.log"), header(s.log, "3/5/2010 14:07:09", "3/5/2010 14:07:09"));
}

// The wizard overwrites any log. Its automatic time is the clock's time minus the interval in
// days: "3" gives three days earlier, "7" a week earlier across a month boundary, "-1" a day later
// and "+2" two days earlier. The manual flag changes nothing.
TEST(TaskLogCreation, WizardAlwaysWritesTheLogWithNowMinusTheIntervalDays)
{
    struct Case {
        std::string interval;
        bool manual;
        std::string automatic;
    };
    const Case cases[] = {
        {"0", true, "3/5/2010 14:07:09"},  // a manual task: the field keeps its "0"
        {"3", false, "3/2/2010 14:07:09"},  {"7", true, "2/26/2010 14:07:09"},
        {"-1", false, "3/6/2010 14:07:09"}, {"+2", false, "3/3/2010 14:07:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        Store s;
        s.folder.put("Log/Docs.log", "an old log of a task of the same name\r\n");
        TaskDefinition d = everySetting();
        d.manual = c.manual;
        d.intervalText = c.interval;
        ASSERT_EQ(s.save(d, TaskEditor::Wizard, true), TaskSaveStatus::Saved);
        EXPECT_EQ(s.folder.bytes("Log/Docs.log"), header(s.log, "3/5/2010 14:07:09", c.automatic));
    }
}

// Empty text, letters, a fraction, trailing words and numbers beyond or at the 32-bit limit are
// all refused. refusal must report this without writing, and save must return the same status
// while leaving the old task and log byte-for-byte.
TEST(TaskLogCreation, WizardIntervalThatIsNoWholeNumberIsRefusedBeforeAnythingIsWritten)
{
    // An old task of the same name, which a refused save must leave as it is.
    const std::string oldTask = "00 3/1/2010\r\nC:\\a\r\nC:\\b\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n";
    const std::string oldLog = "old header\r\n";
    for (const std::string interval : {"", "abc", "1.5", "3 days", "99999999999", "2147483647"}) {
        SCOPED_TRACE("\"" + interval + "\"");
        Store s;
        s.folder.put("Task/Docs.tsk", oldTask);
        s.folder.put("Log/Docs.log", oldLog);
        TaskDefinition d = everySetting();
        d.intervalText = interval;
        EXPECT_EQ(s.file.refusal(d, TaskWriteOptions{TaskEditor::Wizard, true}), TaskSaveStatus::BadInterval);
        EXPECT_EQ(s.save(d, TaskEditor::Wizard, true), TaskSaveStatus::BadInterval);
        EXPECT_EQ(s.folder.bytes("Task/Docs.tsk"), oldTask);
        EXPECT_EQ(s.folder.bytes("Log/Docs.log"), oldLog);
        // The property dialog keeps no interval in its log.
        EXPECT_EQ(s.file.refusal(d, TaskWriteOptions{TaskEditor::PropertyDialog, true}), std::nullopt);
    }
}

// Five days back crosses into the previous month, and both times use two-digit day and month.
TEST(TaskLogCreation, GermanFormatsInTheHeader)
{
    Store s(test::germanFormats());
    TaskDefinition d = everySetting();
    d.intervalText = "5";
    ASSERT_EQ(s.save(d, TaskEditor::Wizard, true), TaskSaveStatus::Saved);
    EXPECT_EQ(s.folder.bytes("Log/Docs.log"), header(s.log, "05.03.2010 14:07:09", "28.02.2010 14:07:09"));
}

// The task file is written before the log. A missing Task folder fails before the log is touched.
// With a missing Log folder the dialog keeps its task file, but the wizard removes it again.
TEST(TaskLogCreation, FailuresAreReportedInTheOrderOfWriting)
{
    struct Case {
        const char* what;
        const char* removeFolder;
        TaskEditor editor;
        TaskSaveStatus status;
        bool taskFile;
    };
    const Case cases[] = {
        {"no Task folder, dialog", "Task", TaskEditor::PropertyDialog, TaskSaveStatus::TaskFileFailed, false},
        {"no Task folder, wizard", "Task", TaskEditor::Wizard, TaskSaveStatus::TaskFileFailed, false},
        {"no Log folder, dialog", "Log", TaskEditor::PropertyDialog, TaskSaveStatus::LogFileFailed, true},
        // The wizard's task file goes again: a task without its log would never be scheduled.
        {"no Log folder, wizard", "Log", TaskEditor::Wizard, TaskSaveStatus::LogFileFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store s;
        // Both folders start empty, so std::filesystem::remove can delete either one.
        std::filesystem::remove(s.folder.host() / c.removeFolder);
        TaskDefinition d = everySetting();
        d.intervalText = "0";
        EXPECT_EQ(s.save(d, c.editor, true), c.status);
        EXPECT_EQ(s.folder.exists("Task/Docs.tsk"), c.taskFile);
        EXPECT_FALSE(s.folder.exists("Log/Docs.log"));
    }
}

// A folder at the log path makes creating the log fail, yet the task file already written stays.
TEST(TaskLogCreation, FolderInPlaceOfTheLogFileFailsTheLog)
{
    Store s;
    std::filesystem::create_directory(s.folder.host() / "Log" / "Docs.log");
    EXPECT_EQ(s.save(everySetting(), TaskEditor::PropertyDialog, true), TaskSaveStatus::LogFileFailed);
    EXPECT_TRUE(s.folder.exists("Task/Docs.tsk"));
}

// An automatic time with no time-of-day part is written as a date alone.
TEST(TaskLogCreation, HeaderLinesAndAutomaticTime)
{
    EXPECT_EQ(
        TaskLogHeader::lines("C:\\V\\Log\\A.log", sampleNow(), encodeDate(2010, 3, 1), usFormats()),
        (Lines{"C:\\V\\Log\\A.log", "build time : 3/5/2010 14:07:09", "Last operate time : 3/5/2010 14:07:09",
               "Last automatic operate time : 3/1/2010", "0"}));
    // 20 is the length of "Last operate time : " and 30 that of "Last automatic operate time : ",
    // so these constants are where each value's text begins.
    EXPECT_EQ(LogHeader::LastOperateTextStart, 20u);
    EXPECT_EQ(LogHeader::LastAutomaticTextStart, 30u);
    // The interval is subtracted as whole days from the time, so "10" gives exactly sampleNow() -
    // 10.
    EXPECT_EQ(TaskLogHeader::wizardAutomaticTime(sampleNow(), "10"), sampleNow() - 10);
    EXPECT_EQ(TaskLogHeader::wizardAutomaticTime(sampleNow(), "x"), std::nullopt);
    EXPECT_EQ(TaskLogHeader::wizardAutomaticTime(sampleNow(), "-2147483648"),
              std::nullopt);  // past year 9999
}

}  // namespace
}  // namespace vantle
