// Reading a task definition from the lines of a task file.

#include "tasks/TaskFile.h"

#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace vantle {
namespace {

using test::usFormats;
using Lines = std::vector<std::string>;

// A scheduled Zip Backup task on a bound stick, 28 lines.
Lines fullTask()
{
    // The same layout as a 28-line file written by the property dialog. The differences are an
    // interval of "4", a plain identity and a remind flag of "0", which let every field be told
    // apart.
    return {"12 3/5/2010 14:07:09",
            "C:\\Data",
            "USB:\\Backup",
            "-1",
            "0",
            "15",
            "19",
            "26",
            "7",
            "2",
            "22:30:00",
            "4",
            "1",
            "65",
            "-1",
            "3",
            "identity",
            "-1",
            "0",
            "2",
            "0",
            "1",
            "0",
            "C:\\Data\\Letters",
            "C:\\Data\\Photos",
            ".txt",
            "2",
            " secret "};
}

// The US formats are needed to read the time line.
TaskReadResult parse(const Lines& lines) { return parseTaskLines(lines, usFormats()); }

TEST(TaskFileParse, ReadsEveryLineOfAFullTask)
{
    const TaskReadResult r = parse(fullTask());
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.failedLine);
    EXPECT_FALSE(r.unknownTypeCode);
    EXPECT_FALSE(r.unknownModeCode);
    const TaskDefinition& d = r.definition;
    EXPECT_EQ(d.typeCode, '1');
    EXPECT_EQ(d.modeCode, '2');
    EXPECT_EQ(d.source, "C:\\Data");
    EXPECT_EQ(d.target, "USB:\\Backup");
    EXPECT_TRUE(d.includeSubfolders);
    EXPECT_FALSE(d.manual);
    EXPECT_EQ(d.scheduleKind, EveryWeek);
    EXPECT_DOUBLE_EQ(d.timeOfDay, encodeTime(22, 30, 0));
    EXPECT_EQ(d.intervalText, "4");
    EXPECT_EQ(d.dayChoice, 1);
    EXPECT_EQ(d.exceptMask, 65);
    EXPECT_TRUE(d.workWhenShutDown);
    EXPECT_TRUE(d.usbSection);
    EXPECT_EQ(d.usbIdentity, "identity");
    EXPECT_TRUE(d.autoWorkOnPlug);
    EXPECT_FALSE(d.remindWhenMissing);
    EXPECT_TRUE(d.filterEnabled);
    EXPECT_EQ(d.folderInclusion, (Lines{"C:\\Data\\Letters", "C:\\Data\\Photos"}));
    EXPECT_TRUE(d.folderExclusion.empty());
    EXPECT_EQ(d.extensionInclusion, (Lines{".txt"}));
    EXPECT_TRUE(d.extensionExclusion.empty());
    EXPECT_EQ(d.namePattern, 2);
    EXPECT_EQ(d.password, " secret ");
}

TEST(TaskFileParse, ManualTaskWithoutSectionsKeepsTheDefaultsOfAbsentSettings)
{
    const TaskReadResult r = parse({"00 x", "C:\\A", "C:\\B", "0", "-1", "0", "0", "0"});
    ASSERT_TRUE(r.ok());
    TaskDefinition expected;
    expected.typeCode = '0';
    expected.modeCode = '0';
    expected.source = "C:\\A";
    expected.target = "C:\\B";
    EXPECT_EQ(r.definition, expected);
    // No choice of schedule kind or name pattern: the dialog writes "-1" for them.
    EXPECT_EQ(r.definition.scheduleKind, -1);
    EXPECT_EQ(r.definition.namePattern, -1);
}

TEST(TaskFileParse, FlagLines)
{
    struct Case {
        std::string text;
        std::optional<bool> value;  // nullopt: a read error
    };
    // Case is ignored for "true" and "false". Any integer is a flag, true when it is not zero, so
    // "2" is true. Anything else, including an empty line, "1.0" and "T", is a bad line.
    const Case cases[] = {
        {"True", true},        {"1", true},        {"false", false},    {"TRUE", true},
        {"-1", true},          {"0", false},       {"fAlSe", false},    {"2", true},
        {"yes", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"1.0", std::nullopt},
        {"T", std::nullopt},
    };
    for (const Case& c : cases) {
        // Every flag line of a file: include subfolders, manual, line 14 and both USB flags.
        for (const std::size_t line : {3u, 4u, 14u, 17u, 18u}) {
            Lines lines = fullTask();
            lines[line] = c.text;
            if (line == 4u && c.value == std::optional<bool>(true))
                continue;  // a manual task has no line 14: covered by the other lines
            const TaskReadResult r = parse(lines);
            SCOPED_TRACE("line " + std::to_string(line) + " \"" + c.text + "\"");
            if (!c.value) {
                // The failed line is the index of the flag's own line.
                EXPECT_EQ(r.status, TaskReadStatus::BadLine);
                EXPECT_EQ(r.failedLine, line);
                continue;
            }
            ASSERT_TRUE(r.ok());
            const TaskDefinition& d = r.definition;
            const bool read = line == 3u    ? d.includeSubfolders
                              : line == 4u  ? d.manual
                              : line == 14u ? d.workWhenShutDown
                              : line == 17u ? d.autoWorkOnPlug
                                            : d.remindWhenMissing;
            EXPECT_EQ(read, *c.value);
        }
    }
}

TEST(TaskFileParse, CodesOutsideTheTableKeepTheDefaults)
{
    struct Case {
        std::string line0;
        char type, mode;
        bool unknownType, unknownMode;
    };
    const Case cases[] = {
        {"10 3/5/2010", '1', '0', false, false},
        {"01", '0', '1', false, false},
        {"02", '0', '2', false, false},
        {"9x 3/5/2010", '0', '1', true, true},
        {"13", '1', '1', false, true},
        {"20", '0', '0', true, false},
        {"1", '1', '1', false, true},  // only the first character
        {"", '0', '1', true, true},
    };
    for (const Case& c : cases) {
        Lines lines = {c.line0, "C:\\A", "C:\\B", "0", "-1", "0", "0", "0"};
        const TaskReadResult r = parse(lines);
        SCOPED_TRACE("\"" + c.line0 + "\"");
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.definition.typeCode, c.type);
        EXPECT_EQ(r.definition.modeCode, c.mode);
        EXPECT_EQ(r.unknownTypeCode, c.unknownType);
        EXPECT_EQ(r.unknownModeCode, c.unknownMode);
    }
}

TEST(TaskFileParse, UnboundUsbSectionLeavesItsFlagsUnread)
{
    // For "usb" the two flag lines are not read: they may even be missing or bad.
    Lines lines = {"10", "C:\\A", "USB:\\B", "0", "-1", "8", "0", "0", "3", "usb", "-1", "yes"};
    TaskReadResult r = parse(lines);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.definition.usbSection);
    EXPECT_EQ(r.definition.usbIdentity, "usb");
    EXPECT_FALSE(r.definition.autoWorkOnPlug);
    EXPECT_FALSE(r.definition.remindWhenMissing);

    // The file now ends just after the identity, and the read still succeeds.
    lines.resize(10);
    EXPECT_TRUE(parse(lines).ok());

    // A bound (or empty) identity has its flags read.
    for (const std::string identity : {"USB", "", "bound identity"}) {
        lines[9] = identity;
        r = parse(lines);
        EXPECT_EQ(r.status, TaskReadStatus::BadLine) << identity;
        EXPECT_EQ(r.failedLine, 10u) << identity;
        EXPECT_EQ(r.definition.usbIdentity, identity);
        EXPECT_TRUE(r.definition.usbSection);
    }
}

TEST(TaskFileParse, EmptyEntriesAndEmptyPasswordAreValues)
{
    const Lines lines = {"02", "C:\\A", "C:\\B", "0", "-1", "0",    "8", "14",
                         "0",  "0",     "2",     "0", "",   ".txt", "0", ""};
    const TaskReadResult r = parse(lines);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.definition.extensionInclusion, (Lines{"", ".txt"}));
    EXPECT_EQ(r.definition.namePattern, 0);
    EXPECT_EQ(r.definition.password, "");
}

TEST(TaskFileParse, PasswordIsReadWhateverTheModeButRequiredOnlyForZipBackup)
{
    // Callers decide whether they use it (the dialog only for Zip Backup).
    for (const char mode : {'0', '1', '2'}) {
        SCOPED_TRACE(mode);
        // Mode '2' is Zip Backup; the other two modes also read the password when its line is
        // there.
        const TaskReadResult r =
            parse({std::string{'0', mode}, "C:\\A", "C:\\B", "0", "-1", "0", "0", "8", "1", "pw"});
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.definition.password, "pw");
        EXPECT_EQ(r.definition.namePattern, 1);

        // A file that ends after the pattern line: only a Zip Backup task needs the password line.
        const TaskReadResult shortFile =
            parse({std::string{'0', mode}, "C:\\A", "C:\\B", "0", "-1", "0", "0", "8", "3"});
        // A missing password line fails the read only for Zip Backup. Even then the pattern read
        // before it is kept.
        EXPECT_EQ(shortFile.ok(), mode != '2');
        EXPECT_EQ(shortFile.definition.namePattern, 3);
        EXPECT_EQ(shortFile.definition.password, "");
    }
}

TEST(TaskFileParse, FourEmptyFilterListsAreAnEnabledFilter)
{
    // A filter pointer above zero turns the filter on even when all four lists are empty.
    const TaskReadResult r = parse({"00", "C:\\A", "C:\\B", "0", "-1", "0", "8", "0", "0", "0", "0", "0"});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.definition.filterEnabled);
    EXPECT_TRUE(r.definition.folderInclusion.empty());
    EXPECT_TRUE(r.definition.extensionExclusion.empty());
}

TEST(TaskFileParse, SectionPointersOfZeroOrBelowMeanNoSection)
{
    const TaskReadResult r = parse({"01", "C:\\A", "C:\\B", "0", "-1", "-3", "0", "-1"});
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.definition.usbSection);
    EXPECT_FALSE(r.definition.filterEnabled);
    EXPECT_EQ(r.definition.namePattern, -1);
}

// A read that stops at a line keeps every value read before it, in the order in which the
// property dialog applies them: line 0, 1 to 4, the pointers, USB, filter, schedule
// (kind, day, time, interval, mask, line 14), backup name.
TEST(TaskFileParse, FailedReadKeepsWhatCameBeforeTheFailingLine)
{
    struct Case {
        const char* what;
        Lines lines;
        std::size_t failedLine;
        void (*check)(const TaskDefinition&);
    };
    const Case cases[] = {
        {"empty file", {}, 0, [](const TaskDefinition& d) { EXPECT_EQ(d, TaskDefinition()); }},
        {"file ends after line 4",
         [] {
             Lines l = fullTask();
             l.resize(5);
             return l;
         }(),
         5,
         [](const TaskDefinition& d) {
             EXPECT_EQ(d.typeCode, '1');
             EXPECT_EQ(d.modeCode, '2');
             EXPECT_EQ(d.target, "USB:\\Backup");
             EXPECT_TRUE(d.includeSubfolders);
             EXPECT_FALSE(d.manual);
             EXPECT_FALSE(d.usbSection);
         }},
        {"bad manual flag",
         [] {
             Lines l = fullTask();
             l[4] = "yes";
             return l;
         }(),
         4,
         [](const TaskDefinition& d) {
             EXPECT_TRUE(d.includeSubfolders);
             EXPECT_TRUE(d.manual);  // the default stays
         }},
        {"bad filter pointer",
         [] {
             Lines l = fullTask();
             // Trailing characters make the integer bad.
             l[6] = "19x";
             return l;
         }(),
         6,
         [](const TaskDefinition& d) {
             EXPECT_EQ(d.source, "C:\\Data");
             EXPECT_FALSE(d.usbSection);  // the sections come after all three pointers
         }},
        {"bad first filter count",
         [] {
             Lines l = fullTask();
             l[19] = "two";
             return l;
         }(),
         19,
         [](const TaskDefinition& d) {
             EXPECT_EQ(d.usbIdentity, "identity");
             EXPECT_TRUE(d.autoWorkOnPlug);
             EXPECT_TRUE(d.filterEnabled);
             EXPECT_TRUE(d.folderInclusion.empty());
             EXPECT_EQ(d.scheduleKind, -1);
         }},
        {"negative filter count",
         [] {
             Lines l = fullTask();
             l[20] = "-1";
             return l;
         }(),
         20, [](const TaskDefinition& d) { EXPECT_TRUE(d.folderInclusion.empty()); }},
        {"filter entries past the end",
         [] {
             Lines l = fullTask();
             l[21] = "5";
             return l;
         }(),
         28,
         [](const TaskDefinition& d) {
             EXPECT_EQ(d.folderInclusion, (Lines{"C:\\Data\\Letters", "C:\\Data\\Photos"}));
             EXPECT_EQ(d.extensionInclusion, (Lines{".txt", "2", " secret "}));
             EXPECT_EQ(d.scheduleKind, -1);
         }},
        {"a count as large as an int can be",
         [] {
             Lines l = fullTask();
             l[19] = "2147483647";
             return l;
         }(),
         28, [](const TaskDefinition& d) { EXPECT_EQ(d.folderInclusion.size(), 5u); }},
        {"bad time of day",
         [] {
             Lines l = fullTask();
             l[10] = "25:99:00";
             return l;
         }(),
         10,
         [](const TaskDefinition& d) {
             EXPECT_EQ(d.folderInclusion.size(), 2u);
             EXPECT_EQ(d.scheduleKind, EveryWeek);
             EXPECT_EQ(d.dayChoice, 1);  // read before the time
             EXPECT_DOUBLE_EQ(d.timeOfDay, 0.5);
             EXPECT_EQ(d.intervalText, "");
             EXPECT_EQ(d.namePattern, -1);
         }},
        {"bad weekday mask",
         [] {
             Lines l = fullTask();
             l[13] = "6 5";
             return l;
         }(),
         13,
         [](const TaskDefinition& d) {
             EXPECT_EQ(d.intervalText, "4");
             EXPECT_EQ(d.exceptMask, 0);
             EXPECT_FALSE(d.workWhenShutDown);
         }},
        {"integer beyond 32 bits",
         [] {
             Lines l = fullTask();
             // 4294967296 is 2 to the 32nd power. It fails instead of wrapping to 0, and the day
             // keeps its default of -1.
             l[12] = "4294967296";
             return l;
         }(),
         12, [](const TaskDefinition& d) { EXPECT_EQ(d.dayChoice, -1); }},
        {"backup-name pointer past the end",
         [] {
             Lines l = fullTask();
             l[7] = "50";
             return l;
         }(),
         50,
         [](const TaskDefinition& d) {
             // The schedule block was read in full before the backup-name pointer led past the end
             // of the file.
             EXPECT_TRUE(d.workWhenShutDown);
             EXPECT_EQ(d.namePattern, -1);
             EXPECT_EQ(d.password, "");
         }},
        {"USB pointer at the end of int",
         [] {
             Lines l = fullTask();
             l[5] = "2147483647";
             return l;
         }(),
         2147483648u,
         [](const TaskDefinition& d) {
             EXPECT_TRUE(d.usbSection);
             EXPECT_EQ(d.usbIdentity, "");
         }},
        {"password line missing",
         [] {
             Lines l = fullTask();
             l.pop_back();
             return l;
         }(),
         27,
         [](const TaskDefinition& d) {
             EXPECT_EQ(d.namePattern, 2);
             EXPECT_EQ(d.password, "");
         }},
        {"a megabyte of digits as a pointer",
         [] {
             Lines l = fullTask();
             l[5] = std::string(1 << 20, '7');
             return l;
         }(),
         5, [](const TaskDefinition& d) { EXPECT_EQ(d.source, "C:\\Data"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TaskReadResult r = parse(c.lines);
        EXPECT_EQ(r.status, TaskReadStatus::BadLine);
        EXPECT_EQ(r.failedLine, c.failedLine);
        c.check(r.definition);
    }
}

TEST(TaskFileParse, LinesPastTheLastSectionAreIgnored)
{
    Lines lines = fullTask();
    lines.push_back("anything");
    // Reading stops after the last section; a line beyond it is not looked at.
    EXPECT_TRUE(parse(lines).ok());
}

TEST(TaskLines, TypedAccessByIndex)
{
    // Each accessor gives nullopt for an index past the end or for text of the wrong kind. An
    // index of SIZE_MAX does not overflow into a valid index.
    const TaskLines lines({"-1", "12", "x", "07:08:09"});
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.flag(0), true);
    EXPECT_EQ(lines.integer(0), -1);
    EXPECT_EQ(lines.integer(1), 12);
    EXPECT_EQ(lines.flag(2), std::nullopt);
    EXPECT_EQ(lines.integer(2), std::nullopt);
    EXPECT_EQ(lines.text(2), "x");
    ASSERT_TRUE(lines.time(3, usFormats()));
    // The time is compared within 1e-9 of a day, not exactly.
    EXPECT_NEAR(*lines.time(3, usFormats()), encodeTime(7, 8, 9), 1e-9);
    EXPECT_EQ(lines.text(4), std::nullopt);
    EXPECT_EQ(lines.flag(SIZE_MAX), std::nullopt);
}

}  // namespace
}  // namespace vantle
