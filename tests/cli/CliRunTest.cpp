// vantle-cli run and due, run as a program on temporary program folders and real folders.

#include "app/TaskFiles.h"
#include "platform/LineFile.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskLogHeader.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/support/TaskFileText.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

namespace vantle {
namespace {

using test::CliOutcome;
using test::runCli;
using test::TempProgramFolder;

/// A program folder with tasks whose folders lie inside it.
class CliRunFixture : public ::testing::Test {
protected:
    // The Task and Log folders exist before any test body runs, so even a test that adds no task,
    // such as the one for an unknown task, starts from a program folder that has both.
    CliRunFixture()
    {
        folder.makeFolder("Task");
        folder.makeFolder("Log");
    }

    /// A manual Local task of mode `mode` ('0' Sync, '1' Backup, '2' Zip Backup) from
    /// data/src (two files) to the stored target (default data/dst), with its log header.
    void addTask(const std::string& name, char mode, const std::string& password = {},
                 const std::string& storedTarget = {})
    {
        // Each call writes the same two source files and makes the target folder again. Files
        // written into data/ earlier by a test stay in place unless the test removes data/ itself.
        folder.write("data/src/a.txt", "alpha");
        folder.write("data/src/sub/b.txt", "beta");
        folder.makeFolder("data/dst");
        // The mode character follows a leading '0'. An empty storedTarget falls back to the
        // Windows form of data/dst, so tests can also store targets inside the source, on drives
        // the host lacks or under a USB prefix.
        std::string task = std::string("0") + mode + " 3/5/2010 14:07:09\r\n" + folder.win("data/src") +
                           "\r\n" + (storedTarget.empty() ? folder.win("data/dst") : storedTarget) +
                           "\r\n-1\r\n-1\r\n0\r\n0\r\n";
        // Sync tasks end with one more line. Backup and Zip Backup tasks get two further lines and
        // then the password line, which is empty when no password is given.
        task += mode == '0' ? "0\r\n" : "8\r\n0\r\n" + password + "\r\n";
        folder.write("Task/" + name + ".tsk", task);
        folder.write("Log/" + name + ".log", header(name));
    }
    // Gives the log header as it stands before any run. It holds the log's own Windows path, three
    // stamped lines and a fifth line "0" that expectSilentStamp later expects to read "1".
    // BadArgumentsAreUsageErrors compares the whole log with this text to show that nothing was
    // stamped.
    std::string header(const std::string& name) const
    {
        return folder.win("Log/" + name + ".log") +
               "\r\nbuild time : 3/1/2010\r\nLast operate time : 3/2/2010\r\n"
               "Last automatic operate time : 3/3/2010\r\n0\r\n";
    }
    // The lines come from splitLines without their line ends, so index 4 is the fifth header line,
    // the run count.
    std::vector<std::string> logLines(const std::string& name) const
    {
        return splitLines(folder.read("Log/" + name + ".log"));
    }

    /// The one entry made in data/dst by a Backup or Zip Backup run (the dated name).
    std::string madeInTarget() const
    {
        // Gathers every entry name directly in data/dst and returns one only when exactly one
        // exists. None or several give an empty string, which then fails the callers' "Docs~"
        // prefix checks.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.host("data/dst")))
            names.push_back(entry.path().filename().string());
        return names.size() == 1 ? names[0] : std::string();
    }

    /// The header was stamped as after a silent run: lines 2 and 3 at a new time, one run.
    void expectSilentStamp(const std::string& name) const
    {
        const auto lines = logLines(name);
        // ASSERT_GE ends the helper before the indices below are read from a log that is too
        // short.
        ASSERT_GE(lines.size(), 6u) << name;
        EXPECT_EQ(lines[2].rfind("Last operate time : ", 0), 0u) << lines[2];
        // The stamp must differ from the one header wrote, so a run that left the header alone
        // fails here.
        EXPECT_NE(lines[2], "Last operate time : 3/2/2010");
        EXPECT_EQ(lines[3].rfind("Last automatic operate time : ", 0), 0u) << lines[3];
        // "Last automatic operate time : " is 30 characters and "Last operate time : " is 20. The
        // two substrings are therefore the bare time stamps, and the run must have written the
        // same moment into both lines.
        EXPECT_EQ(lines[3].substr(30), lines[2].substr(20));
        // header writes "0" here and one run must make it "1"; DriveLetterInEitherCaseAndPlace
        // runs twice and expects "2".
        EXPECT_EQ(lines[4], "1");
    }

    TempProgramFolder folder;
};

TEST_F(CliRunFixture, SyncRunCopiesBothWaysAndStamps)
{
    addTask("Docs", '0');
    // A file that exists only in the target checks the other direction, since Sync must copy it
    // back into the source as well.
    folder.write("data/dst/only-there.txt", "gamma");
    const CliOutcome result = runCli(folder, {"run", "Docs"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");  // no terminal: no progress line
    EXPECT_EQ(folder.read("data/dst/sub/b.txt"), "beta");
    EXPECT_EQ(folder.read("data/src/only-there.txt"), "gamma");
    expectSilentStamp("Docs");
}

TEST_F(CliRunFixture, BackupRunPrintsItsResultAndStamps)
{
    addTask("Docs", '1');
    folder.write("data/src/c.txt", "c");
    const CliOutcome result = runCli(folder, {"run", "Docs"});
    EXPECT_EQ(result.code, 0) << result.err;
    // Three files are counted: a.txt and sub/b.txt from addTask plus c.txt written above. The
    // line's wording is matched byte for byte, spelling included.
    EXPECT_EQ(result.out, "3 files copied succeed , 0 files copied fasild !\n");
    EXPECT_EQ(result.err, "");
    // The run must have made one dated entry whose name starts with the task name and '~'. The
    // copied tree sits inside it and keeps its sub folder.
    const std::string dated = madeInTarget();
    ASSERT_EQ(dated.rfind("Docs~", 0), 0u) << dated;
    EXPECT_EQ(folder.read("data/dst/" + dated + "/sub/b.txt"), "beta");
    expectSilentStamp("Docs");
}

TEST_F(CliRunFixture, ZipBackupRunMakesAnEncryptedArchiveAndStamps)
{
    addTask("Docs", '2', "secret");
    const CliOutcome result = runCli(folder, {"run", "Docs"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "");
    const std::string archive = madeInTarget();
    ASSERT_EQ(archive.rfind("Docs~", 0), 0u) << archive;
    ASSERT_EQ(archive.substr(archive.size() - 4), ".zip");
    const QString path = QString::fromStdString(folder.host("data/dst/" + archive));

    // unzip -t with the right password tests every entry, so exit code 0 means the encrypted
    // archive reads back whole.
    QProcess check;
    check.start(QStringLiteral("unzip"),
                {QStringLiteral("-P"), QStringLiteral("secret"), QStringLiteral("-t"), path});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    // Extracting a.txt to standard output (-p) with a wrong password must not produce its content
    // "alpha". This shows the entry is really encrypted and not stored plainly.
    QProcess wrong;
    wrong.start(QStringLiteral("unzip"), {QStringLiteral("-P"), QStringLiteral("wrong"), QStringLiteral("-p"),
                                          path, QStringLiteral("a.txt")});
    ASSERT_TRUE(wrong.waitForFinished(60000));
    EXPECT_NE(wrong.readAllStandardOutput().toStdString(), "alpha");
    expectSilentStamp("Docs");
}

TEST_F(CliRunFixture, ATargetInsideTheSourceIsLeftOutAndStandardErrorSaysSo)
{
    // Backup and Zip Backup leave out the stored target folder, so an earlier result stays out.
    const struct {
        char mode;
        const char* target;
        const char* result;  ///< what the run makes in the target, "" the copies themselves
    } cases[] = {{'0', "data/src/bk", ""}, {'1', "data/src/bb", "Docs~"}, {'2', "data/src/zz", "Docs~"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The stored target is a Windows path inside the source. The "earlier" subtree written
        // below it stands for the result of an earlier run, which must not be copied again.
        addTask("Docs", c.mode, {}, folder.win(c.target));
        folder.makeFolder(c.target);
        folder.write(std::string(c.target) + "/earlier/old.txt", "an earlier result");
        // This exact line must appear on standard error after the "vantle-cli: " prefix, and
        // exactly once in the log.
        const std::string skip = "Skip target directory inside source :" + folder.win(c.target);
        const CliOutcome result = runCli(folder, {"run", "Docs"});
        EXPECT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(result.err, "vantle-cli: " + skip + "\n");
        const auto log = logLines("Docs");
        // std::count must be exactly 1, so the skip is logged once per run and not once per file
        // met.
        EXPECT_EQ(std::count(log.begin(), log.end(), skip), 1);
        // Nothing of the target went into the run: no target below the target, no earlier result.
        EXPECT_FALSE(folder.exists(std::string(c.target) + "/bk"));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.host(c.target))) {
            const std::string path = entry.path().string();
            // The inner find gives the first "/earlier/"; searching again from one past it finds a
            // second only when the path repeats it, as a copy of the target inside itself would.
            // When the first find is npos, npos + 1 wraps to 0 and the outer find is npos as well,
            // so paths without the word pass.
            EXPECT_EQ(path.find("/earlier/", path.find("/earlier/") + 1), std::string::npos) << path;
            // This is the same test for the dated "Docs~" result: no dated result may appear below
            // another one.
            EXPECT_EQ(path.find("/Docs~", path.find("/Docs~") + 1), std::string::npos) << path;
        }
        // Only Sync writes the copies straight into the target; Backup writes them into the dated
        // folder and Zip Backup into an archive.
        if (c.mode == '0') {
            EXPECT_EQ(folder.read(std::string(c.target) + "/sub/b.txt"), "beta");
        }
        // Only Zip Backup leaves .zip files. For each one, unzip -Z1 lists the entry names one per
        // line, and these must include sub/b.txt and nothing from the earlier subtree.
        for (const auto& entry : std::filesystem::directory_iterator(folder.host(c.target))) {
            if (entry.path().extension() != ".zip") continue;
            QProcess list;
            list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), QString::fromStdString(entry.path().string())});
            ASSERT_TRUE(list.waitForFinished(60000));
            const std::string names = list.readAllStandardOutput().toStdString();
            EXPECT_NE(names.find("sub/b.txt"), std::string::npos) << names;
            EXPECT_EQ(names.find("earlier"), std::string::npos) << names;
        }
        // Removing data/ gives the next mode a fresh source and target; addTask makes them again.
        std::filesystem::remove_all(folder.host("data"));
    }
}

TEST_F(CliRunFixture, UsbTargetTakesTheDriveLetterGiven)
{
    // The root file system is C:, so a task stored as USB:\... runs there with --drive C.
    addTask("Stick", '0', {}, "USB" + folder.win("data/dst").substr(1));
    // --drive C maps the USB target onto C:, so the copy lands in the real data/dst.
    const CliOutcome result = runCli(folder, {"run", "Stick", "--drive", "C"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(folder.read("data/dst/a.txt"), "alpha");
    expectSilentStamp("Stick");
}

TEST_F(CliRunFixture, UnknownTaskExitsWithOneAndRunsNothing)
{
    // No task was added, so Task/Nope.tsk does not exist. The run must give exit code 1 and no
    // output, and must not create a log for the name.
    const CliOutcome result = runCli(folder, {"run", "Nope"});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vantle-cli: the task \"Nope\" could not be loaded\n");
    EXPECT_FALSE(folder.exists("Log/Nope.log"));
}

TEST_F(CliRunFixture, FailedStampIsReportedOnStandardError)
{
    addTask("Docs", '0');
    // With the log removed the header cannot be stamped, yet the copy below still takes place.
    std::filesystem::remove(folder.host("Log/Docs.log"));
    const CliOutcome result = runCli(folder, {"run", "Docs"});
    // The run itself took place, but not all of it succeeded.
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(folder.read("data/dst/a.txt"), "alpha");
    EXPECT_EQ(result.err.rfind("vantle-cli: ", 0), 0u) << result.err;
    // The message must have text after the prefix and not just the prefix and a line end.
    EXPECT_GT(result.err.size(), std::string("vantle-cli: \n").size());
}

TEST_F(CliRunFixture, ExitCodeTellsWhatBecameOfTheRun)
{
    // arrange runs after addTask and spoils one part of the set-up; code is the exit code the run
    // must then give.
    struct Case {
        const char* what;
        char mode;
        std::function<void()> arrange;
        int code;
    };
    const Case cases[] = {
        {"Sync, everything copied", '0', [] {}, 0},
        {"Backup, everything copied", '1', [] {}, 0},
        {"Zip Backup, archive saved", '2', [] {}, 0},
        // A file where the source has a folder: the folder and the copy below it fail.
        {"Sync, a folder and a copy failed", '0', [this] { folder.write("data/dst/sub", "file"); }, 3},
        // The target folder is a file: no archive can be made in it.
        {"Zip Backup, archive not written", '2',
         [this] {
             // The target folder is replaced by a plain file of the same name, so no archive can
             // be created inside it.
             std::filesystem::remove_all(folder.host("data/dst"));
             folder.write("data/dst", "file");
         },
         3},
        {"Backup, target on a drive that is not mapped", '1',
         [this] { addTask("Docs", '1', {}, "Q:\\Backup"); }, 3},
        {"Sync, log header cannot be stamped", '0',
         [this] { folder.write("Log/Docs.log", "only\r\ntwo lines\r\n"); }, 3},
        {"task file cannot be loaded", '0', [this] { folder.write("Task/Docs.tsk", "0x\r\n"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh data tree and a rewritten Docs task and log, so the damage
        // from one case does not reach the next.
        std::filesystem::remove_all(folder.host("data"));
        addTask("Docs", c.mode);
        // arrange runs after addTask so it can overwrite what addTask wrote. The Q: case writes
        // the task again with another target, and the log case replaces the header with two lines.
        c.arrange();
        const CliOutcome result = runCli(folder, {"run", "Docs"});
        EXPECT_EQ(result.code, c.code) << result.err;
        // Every nonzero exit code must come with a "vantle-cli: " message on standard error.
        if (c.code != 0) {
            EXPECT_EQ(result.err.rfind("vantle-cli: ", 0), 0u) << result.err;
        }
    }
}

TEST_F(CliRunFixture, ClosedOrFullStandardOutputIsAnErrorButTheRunFinishes)
{
    // A pipe whose reader has gone before the program writes: a Backup's result line meets a
    // closed pipe. The run must go on to its log stamp and then say what it could not write.
    addTask("Docs", '1');
    // The CLI's standard output is the write end of a pipe whose read end is already closed. Its
    // standard error is captured and passed on. Death by a signal is mapped to 100 minus the
    // negative return code, for example -13 becomes 113, so it cannot be mistaken for the expected
    // 4.
    const char* script =
        "import os, subprocess, sys\n"
        "r, w = os.pipe()\n"
        "os.close(r)\n"
        "p = subprocess.run(sys.argv[1:], stdout=w, stderr=subprocess.PIPE)\n"
        "sys.stderr.write(p.stderr.decode())\n"
        "sys.exit(p.returncode if p.returncode >= 0 else 100 - p.returncode)\n";
    // python3 -c takes the script, and the remaining arguments become sys.argv[1:]: the CLI path,
    // --program-folder, the folder and "run Docs".
    CliOutcome result = test::runProgram({QStringLiteral("-c"), QString::fromLatin1(script),
                                          QStringLiteral(VANTLE_CLI_PATH), QStringLiteral("--program-folder"),
                                          QString::fromStdString(folder.host()), QStringLiteral("run"),
                                          QStringLiteral("Docs")},
                                         QStringLiteral("python3"));
    // Exit code 4 means standard output could not be written. expectSilentStamp then shows that
    // the log was stamped all the same, so the run finished before the error was reported.
    EXPECT_EQ(result.code, 4) << result.err;
    EXPECT_NE(result.err.find("cannot write to standard output"), std::string::npos) << result.err;
    expectSilentStamp("Docs");

    for (const char* command : {"list", "run Docs"}) {
        SCOPED_TRACE(command);
        // sh -c receives the CLI path as $0 and the folder as $1. exec replaces the shell, so the
        // exit code is the CLI's own, and /dev/full makes every write to standard output fail. A
        // plain list and a Backup run must both end with 4.
        result = test::runProgram({QStringLiteral("-c"), QStringLiteral("exec \"$0\" --program-folder \"$1\" %1 > /dev/full")
                                                            .arg(QString::fromLatin1(command)),
                                   QStringLiteral(VANTLE_CLI_PATH), QString::fromStdString(folder.host())},
                                  QStringLiteral("sh"));
        EXPECT_EQ(result.code, 4) << result.err;
    }
}

/// The progress lines that a run shows on a terminal, in order (the line is rewritten in place).
std::vector<std::string> progressLines(const std::string& terminal)
{
    // Splits the captured bytes at '\r' as well as '\n', because a progress line is redrawn after
    // a carriage return. Only pieces that start with "files: " or "packing: " are kept, and text
    // after the last separator is dropped.
    std::vector<std::string> lines;
    std::string line;
    for (const char c : terminal) {
        if (c == '\r' || c == '\n') {
            if (line.rfind("files: ", 0) == 0 || line.rfind("packing: ", 0) == 0) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Each kept line is cut at its first escape byte, which removes whatever terminal control
    // sequence followed the text on that line.
    for (std::string& l : lines) {
        const std::size_t escape = l.find('\x1b');
        if (escape != std::string::npos) l.erase(escape);
    }
    return lines;
}

TEST_F(CliRunFixture, ProgressOnATerminalOnlyGrowsAndEndsWithTheFinalCounts)
{
    // A file that deflates to more than its size is written again stored: the packing line
    // must not go back over it.
    addTask("Docs", '1');
    // 6 << 20 is 6,291,456 bytes. Each byte is the top 8 bits of a 32-bit linear congruential
    // state with a fixed seed, so the content is the same on every run yet does not deflate to
    // less than its size.
    std::string noise(6 << 20, '\0');
    std::uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    folder.write("data/src/noise.bin", noise);
    // -q silences script's own messages, -e passes the command's exit code through, and /dev/null
    // receives the typescript file, which is not needed.
    const auto onTerminal = [&](const char* task) {
        // `script` gives the program a terminal; what it wrote comes back on standard output.
        return test::runProgram({QStringLiteral("-qec"),
                                 QStringLiteral("%1 --program-folder %2 run %3")
                                     .arg(QStringLiteral(VANTLE_CLI_PATH), QString::fromStdString(folder.host()),
                                          QString::fromLatin1(task)),
                                 QStringLiteral("/dev/null")},
                                QStringLiteral("script"));
    };
    CliOutcome result = onTerminal("Docs");
    ASSERT_EQ(result.code, 0) << result.out << result.err;
    std::vector<std::string> lines = progressLines(result.out);
    ASSERT_FALSE(lines.empty()) << result.out;
    // The final line counts a.txt, sub/b.txt and noise.bin: 3 selected files, all copied.
    EXPECT_EQ(lines.back().rfind("files: 3 copied, 0 failed, of 3 selected", 0), 0u) << lines.back();

    addTask("Zip", '2');
    folder.write("data/src/noise.bin", noise);
    result = onTerminal("Zip");
    ASSERT_EQ(result.code, 0) << result.out << result.err;
    lines = progressLines(result.out);
    // last starts at -1 so the first percentage always passes. Each later one must be at least the
    // one before, and after the loop last holds the final value, which must be 100.
    int last = -1;
    for (const std::string& line : lines) {
        if (line.rfind("packing: ", 0) != 0) continue;
        const std::size_t open = line.find('(');
        ASSERT_NE(open, std::string::npos) << line;
        // std::stoi reads the digits right after '(' and stops at the first character that is not
        // a digit.
        const int percent = std::stoi(line.substr(open + 1));
        EXPECT_GE(percent, last) << line;
        last = percent;
    }
    EXPECT_EQ(last, 100);
}

TEST_F(CliRunFixture, TwoRunsIntoOneTargetAtOnceLeaveTheNewerFiles)
{
    // Two Sync tasks with sources of their own and one target, started at the same moment: the
    // newer copy of every file must end at the target, whichever run writes it last.
    constexpr int kFiles = 60;
    // Writes f0.txt to f59.txt, each holding the text plus its index, and sets every modification
    // time to mtime seconds after the file clock's epoch. The two sources written below therefore
    // differ by 1,000,000 seconds.
    const auto writeSource = [&](const std::string& where, const std::string& text, long long mtime) {
        for (int i = 0; i < kFiles; ++i) {
            const std::string file = where + "/f" + std::to_string(i) + ".txt";
            folder.write(file, text + std::to_string(i));
            std::filesystem::last_write_time(folder.host(file),
                                             std::filesystem::file_time_type(std::chrono::seconds(mtime)));
        }
    };
    // Six rounds of the same race give an interleaving that keeps an older copy several chances to
    // show.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(folder.host("data"));
        // Both sources hold contents of equal length, 4000 characters plus the index, so the
        // copies must be settled by modification time and not by size.
        writeSource("data/old", std::string(4000, 'o'), 1'000'000);
        writeSource("data/new", std::string(4000, 'n'), 2'000'000);
        folder.makeFolder("data/dst");
        for (const char* name : {"Old", "New"}) {
            // Apart from source and target, each task keeps TaskFileText's defaults, and each gets
            // its own log header.
            test::TaskFileText task;
            task.source = folder.win(std::string("data/") + (name[0] == 'O' ? "old" : "new"));
            task.target = folder.win("data/dst");
            folder.write(std::string("Task/") + name + ".tsk", task.text());
            folder.write(std::string("Log/") + name + ".log", header(name));
        }
        QProcess first;
        QProcess second;
        const QString program = QStringLiteral(VANTLE_CLI_PATH);
        const QString home = QString::fromStdString(folder.host());
        // The one that sorts first is started first in every other round.
        QProcess& early = round % 2 ? first : second;
        QProcess& late = round % 2 ? second : first;
        early.start(program, {QStringLiteral("--program-folder"), home, QStringLiteral("run"), QStringLiteral("Old")});
        late.start(program, {QStringLiteral("--program-folder"), home, QStringLiteral("run"), QStringLiteral("New")});
        // Both processes run at the same time. Each must end within 60 s and exit 0.
        ASSERT_TRUE(first.waitForFinished(60000));
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        int older = 0;
        for (int i = 0; i < kFiles; ++i) {
            // A target file counts as older when it is anything other than the 'n' content with
            // its own index.
            if (folder.read("data/dst/f" + std::to_string(i) + ".txt") != std::string(4000, 'n') + std::to_string(i))
                ++older;
        }
        EXPECT_EQ(older, 0);
    }
}

TEST_F(CliRunFixture, BadArgumentsAreUsageErrors)
{
    addTask("Docs", '0');
    // The cases are: no name, --drive without a letter, two characters, an empty value, a digit, a
    // colon, a non-ASCII value, a second name and an unknown option.
    const QStringList cases[] = {
        {"run"},
        {"run", "Docs", "--drive"},
        {"run", "Docs", "--drive", "12"},
        {"run", "Docs", "--drive", ""},
        {"run", "Docs", "--drive", "1"},
        {"run", "Docs", "--drive", ":"},
        {"run", "Docs", "--drive", "\xc3\xa4"},
        {"run", "Docs", "Other"},
        {"run", "Docs", "--fast"},
    };
    for (const auto& arguments : cases) {
        const CliOutcome result = runCli(folder, arguments);
        EXPECT_EQ(result.code, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(result.err.find("Usage: vantle-cli"), std::string::npos);
    }
    // The log still equals header exactly and nothing was copied, so every usage error stops
    // before a run begins.
    EXPECT_EQ(folder.read("Log/Docs.log"), header("Docs"));
    EXPECT_FALSE(folder.exists("data/dst/a.txt"));
}

TEST_F(CliRunFixture, DriveLetterInEitherCaseAndPlace)
{
    addTask("Docs", '0');
    // The letter may be lower or upper case and may come before or after the task name.
    for (const QStringList& arguments :
         {QStringList{"run", "--drive", "f", "Docs"}, QStringList{"run", "Docs", "--drive", "Z"}}) {
        const CliOutcome result = runCli(folder, arguments);
        EXPECT_EQ(result.code, 0) << arguments.join(' ').toStdString() << result.err;
    }
    // Both runs stamped the header, so the run count reads "2".
    EXPECT_EQ(logLines("Docs")[4], "2");
}

class CliDueFixture : public CliRunFixture {
protected:
    /// A task scheduled every day at hour:minute, Local or USB with `identity`, and its log.
    void addScheduled(const std::string& name, int hour, int minute, const std::string& identity = {},
                      bool manual = false)
    {
        // Unlike addTask, which writes task text by hand, this fills a TaskDefinition and writes
        // it through taskFileLines and TaskLogHeader::write. One built time is used for both log
        // stamps.
        const RegionalFormats formats;
        TaskDefinition d = TaskDefinition::newTask();
        d.source = "C:\\Data";
        // An empty identity makes a Local task that targets C:\Backup. Any other identity makes a
        // USB task that targets F:\Backup and is bound to that identity.
        d.target = identity.empty() ? "C:\\Backup" : "F:\\Backup";
        d.typeCode = identity.empty() ? TaskCodes::Local : TaskCodes::Usb;
        d.usbIdentity = identity;
        d.manual = manual;
        d.scheduleKind = EveryDay;
        d.timeOfDay = encodeTime(hour, minute, 0);
        d.intervalText = "1";
        const TDateTime built = encodeDate(2024, 3, 30) + encodeTime(8, 0, 0);
        const TaskWriteOptions options{TaskEditor::PropertyDialog, !identity.empty()};
        // An ASSERT in a void helper returns only from the helper. The test goes on, but the
        // failure is recorded.
        ASSERT_TRUE(writeLineFile(folder.fs(), taskFilePath(folder.windows(), name),
                                  taskFileLines(d, options, built, formats)));
        ASSERT_TRUE(
            TaskLogHeader::write(folder.fs(), logFilePath(folder.windows(), name), built, built, formats));
    }
};

TEST_F(CliDueFixture, ListsThePendingRunsOfEveryKindInTaskListOrder)
{
    // This is passed as a USB identity. The due output calls such a task "bound", while the
    // identity "usb" is listed as "usb".
    const std::string bound = "0123456789abcdefghij0123456789ABCDEFGHIJ";
    addScheduled("Local", 10, 0);
    addScheduled("AnyStick", 9, 30, "usb");
    addScheduled("Bound", 11, 0, bound);
    addScheduled("Manual", 10, 0, {}, true);
    addScheduled("Evening", 20, 0);
    // At 09:00 the runs of Local, AnyStick and Bound are pending. Manual is left out although it
    // is scheduled at 10:00, and Evening at 20:00 lies too far ahead to be listed.
    const std::map<std::string, std::string> records = {
        {"Local", "2024-04-01 10:00:00\tLocal\tlocal\n"},
        {"AnyStick", "2024-04-01 09:30:00\tAnyStick\tusb\n"},
        {"Bound", "2024-04-01 11:00:00\tBound\tbound\n"},
    };
    std::string expected;
    // The expected order follows listTaskNames, the order list prints, so the test holds under any
    // ordering of file names.
    for (const auto& name : listTaskNames(folder.fs(), folder.windows())) {
        if (records.count(name)) expected += records.at(name);
    }
    const CliOutcome result = runCli(folder, {"due", "--at", "2024-04-01 09:00:00"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");

    // Shortly before midnight the next day's early runs are pending already.
    const CliOutcome late = runCli(folder, {"due", "--at", "2024-04-01 23:00:00"});
    EXPECT_EQ(late.code, 0) << late.err;
    EXPECT_EQ(late.out, "");
    addScheduled("Early", 0, 30);
    const CliOutcome early = runCli(folder, {"due", "--at", "2024-04-01 23:00:00"});
    // At 23:00 a run at 00:30 lies an hour and a half ahead across midnight, so it is listed with
    // the next day's date.
    EXPECT_EQ(early.out, "2024-04-02 00:30:00\tEarly\tlocal\n");
}

TEST_F(CliDueFixture, BadMomentIsAUsageError)
{
    addScheduled("Local", 10, 0);
    // The rejected moments are: --at without a value, month 13, the 30th of February, hour 24, a
    // date without a time, a 'T' separator, fields without leading zeros, a repeated --at and a
    // positional word.
    const QStringList cases[] = {
        {"due", "--at"},
        {"due", "--at", "2024-13-01 00:00:00"},
        {"due", "--at", "2024-02-30 10:00:00"},
        {"due", "--at", "2024-04-01 24:00:00"},
        {"due", "--at", "2024-04-01"},
        {"due", "--at", "2024-04-01T09:00:00"},
        {"due", "--at", "2024-4-1 9:00:00"},
        {"due", "--at", "2024-04-01 09:00:00", "--at", "2024-04-01 09:00:00"},
        {"due", "now"},
    };
    for (const auto& arguments : cases) {
        const CliOutcome result = runCli(folder, arguments);
        // Each must be a usage error with exit code 2 that prints nothing on standard output.
        EXPECT_EQ(result.code, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(result.out, "") << arguments.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace vantle
