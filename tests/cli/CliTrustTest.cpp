// vantle-cli run --dry-run, verify and --json, run as a program on temporary program folders.
// What the JSON documents say is read back with Python's json, never compared as text.

#include "platform/HostPlatform.h"
#include "platform/LineFile.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/support/TaskFileText.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vantle {
namespace {

using test::CliOutcome;
using test::runCli;
using test::TempProgramFolder;

constexpr long long kT = 1'709'294'400;  // 2024-03-01 12:00:00 UTC

/// Runs `code` in Python with `d` the JSON document `json`; what it prints, or the error.
std::string python(const std::string& json, const std::string& code)
{
    // The document is sent to the interpreter's standard input, read as bytes and bound to d
    // before the code runs. Standard error is appended to the output, so a failed assert or a
    // missing key shows up in the compared string.
    QProcess process;
    process.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QString::fromStdString("import json, sys\nd = json.loads(sys.stdin.buffer.read())\n" + code)});
    process.write(json.data(), static_cast<qint64>(json.size()));
    process.closeWriteChannel();
    // After 60 s without ending, the fixed text "python did not finish" is returned, and it will
    // match no expected result.
    if (!process.waitForFinished(60000)) return "python did not finish";
    return process.readAllStandardOutput().toStdString() + process.readAllStandardError().toStdString();
}

/// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text)
{
    // A '\r' is dropped wherever it stands, and '\n' ends a line. A final line without '\n' is
    // kept, and a trailing '\n' adds no empty line, so "a\r\nb" gives "a" and "b".
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

class CliTrustFixture : public ::testing::Test {
protected:
    CliTrustFixture()
    {
        folder.makeFolder("Task");
        folder.makeFolder("Log");
    }

    /// A manual Local task from data/src to data/dst, with its log header.
    void addTask(const std::string& name, char mode, const std::string& password = {})
    {
        // No source files are written here; the tests add them with put. Modes other than Sync
        // also get a naming entry of 0 with the password.
        test::TaskFileText task;
        task.mode = mode;
        task.source = folder.win("data/src");
        task.target = folder.win("data/dst");
        if (mode != '0') task.naming = std::pair<int, std::string>(0, password);
        folder.makeFolder("data/dst");
        ASSERT_TRUE(writeLineFile(folder.fs(), folder.win("Task/" + name + ".tsk"), task.lines()));
        folder.write("Log/" + name + ".log",
                     folder.win("Log/" + name + ".log") +
                         "\r\nbuild time : 3/1/2024\r\nLast operate time : 3/2/2024\r\n"
                         "Last automatic operate time : 3/3/2024\r\n0\r\n");
    }

    // Writes the file and sets its modification time to `at` seconds of system time through
    // file_clock::from_sys. Times such as kT and kT + 60 are therefore exactly one minute apart.
    void put(const std::string& name, const std::string& bytes, long long at = kT)
    {
        folder.write(name, bytes);
        using namespace std::chrono;
        std::filesystem::last_write_time(folder.host(name), file_clock::from_sys(sys_seconds(seconds(at))));
    }

    /// The copies that the newest record of a task's log lists: "from -> to", in order.
    std::vector<std::string> loggedCopies(const std::string& name) const
    {
        // Scans the whole log for a "copy from :" line directly followed by "copy to :". It cuts
        // the 11- and 9-character prefixes and appends the line after them, giving "from -> to
        // result". The bound i + 2 < size keeps lines[i + 2] in range.
        std::vector<std::string> copies;
        const std::vector<std::string> lines = linesOf(folder.read("Log/" + name + ".log"));
        for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
            if (lines[i].rfind("copy from :", 0) == 0 && lines[i + 1].rfind("copy to :", 0) == 0)
                copies.push_back(lines[i].substr(11) + " -> " + lines[i + 1].substr(9) + " " + lines[i + 2]);
        }
        return copies;
    }

    /// The one archive in data/dst.
    std::string archive() const
    {
        // Returns the full path of the first .zip found in data/dst, or an empty string when there
        // is none.
        for (const auto& entry : std::filesystem::directory_iterator(folder.host("data/dst"))) {
            if (entry.path().extension() == ".zip") return entry.path().string();
        }
        return {};
    }

    TempProgramFolder folder;
};

TEST_F(CliTrustFixture, DryRunListsWhatTheRunThenDoesAndChangesNothing)
{
    addTask("Docs", '0');
    // new.txt exists only in the source, and newer.txt is newer in the source by 60 s.
    put("data/src/new.txt", "new");
    put("data/src/newer.txt", "newer", kT + 60);
    put("data/dst/newer.txt", "older");
    // older.txt is newer in the target, so it is copied the other way; same.txt matches in time
    // and content and is not copied.
    put("data/src/older.txt", "older");
    put("data/dst/older.txt", "newer", kT + 60);
    put("data/src/same.txt", "same");
    put("data/dst/same.txt", "same");
    put("data/src/sub/deep.txt", "deep");
    // locked.txt is newer in the source, but its target copy is read-only, so that copy fails in
    // the plan and in the real run.
    put("data/dst/locked.txt", "locked, older");
    put("data/src/locked.txt", "newer", kT + 60);
    std::filesystem::permissions(folder.host("data/dst/locked.txt"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);

    // A snapshot of the whole program folder, compared after both dry runs to show that they
    // changed no file, log or time.
    const auto before = test::treeSnapshot(folder.host());
    // A run of the task holds its lock meanwhile: the dry run takes none, so it does not wait.
    TaskRunLock runLock(folder.win("Task/Docs.tsk"));
    ASSERT_TRUE(runLock.acquire());
    const CliOutcome text = runCli(folder, {"run", "Docs", "--dry-run"});
    const CliOutcome json = runCli(folder, {"run", "Docs", "--dry-run", "--json"});
    runLock.release();
    EXPECT_EQ(test::treeSnapshot(folder.host()), before);
    ASSERT_EQ(text.code, 0) << text.err;
    ASSERT_EQ(json.code, 0) << json.err;

    // The text lists the folder first, then the copies with their direction and reason.
    const std::vector<std::string> lines = linesOf(text.out);
    ASSERT_FALSE(lines.empty());
    // Making the sub folder is listed before any copy.
    EXPECT_EQ(lines.front(), "make folder\t" + folder.win("data/dst/sub"));
    EXPECT_NE(text.out.find("copy\tto target\t" + folder.win("data/src/newer.txt") + "\t" +
                            folder.win("data/dst/newer.txt") + "\tnewer by 1 min 0 s\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("copy\tto source\t" + folder.win("data/dst/older.txt") + "\t" +
                            folder.win("data/src/older.txt") + "\tnewer by 1 min 0 s\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\tfails: the file there is read-only\n"), std::string::npos) << text.out;
    // Five files are listed: new, newer, older, deep and locked. The 17 bytes are 3 + 5 + 5 + 4
    // from the four copies that succeed; the 5 bytes of the failing locked copy are not counted.
    EXPECT_EQ(lines.back(), "total\tfiles 5\tbytes 17\tfolders 1\twould fail 1");

    // Prints one "from -> to completed|failed" line per planned copy in plan order, then the
    // totals. This text must equal what the real run logged, so plan and run agree copy by copy.
    const std::string planned = python(json.out, R"(
run = d["runs"][0]
assert d["task"] == "Docs" and d["dryRun"] is True and d["exitCode"] == 0 and run["mode"] == "sync"
for a in run["actions"]:
    if a["action"] == "copy":
        print(a["from"] + " -> " + a["to"] + " " + ("failed" if a["fails"] else "completed"))
t = run["totals"]
print(t["files"], t["bytes"], t["folders"], t["wouldFail"])
)");
    const CliOutcome real = runCli(folder, {"run", "Docs"});
    EXPECT_EQ(real.code, 3) << real.err;  // the read-only file
    std::string done;
    for (const std::string& copy : loggedCopies("Docs")) done += copy + "\n";
    EXPECT_EQ(planned, done + "5 17 1 1\n");
}

TEST_F(CliTrustFixture, ZipDryRunPacksWhatTheArchiveThenHolds)
{
    addTask("Zip", '2', "secret");
    put("data/src/a.txt", std::string(4000, 'a'));
    put("data/src/sub/b.txt", "b");
    put("data/src/empty.txt", "");
    const auto before = test::treeSnapshot(folder.host());
    // --json in front of the command must work as well as after it.
    const CliOutcome json = runCli(folder, {"--json", "run", "Zip", "--dry-run"});
    EXPECT_EQ(test::treeSnapshot(folder.host()), before);
    ASSERT_EQ(json.code, 0) << json.err;
    // Both sides print a sorted Python list in the same repr form, so the pack targets of the plan
    // and the archive's entry names compare as plain text.
    const std::string planned = python(json.out, R"(
run = d["runs"][0]
assert run["archive"]["path"].endswith(".zip") and run["archive"]["keptEntries"] == 0 and not run["archive"]["fails"]
print(sorted(a["to"] for a in run["actions"] if a["action"] == "pack"))
)");
    ASSERT_EQ(runCli(folder, {"run", "Zip"}).code, 0);
    QProcess names;
    names.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import zipfile, sys; print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))"),
         QString::fromStdString(archive())});
    ASSERT_TRUE(names.waitForFinished(60000));
    EXPECT_EQ(planned, names.readAllStandardOutput().toStdString());
}

TEST_F(CliTrustFixture, VerifyFindsWhatDiffersAndWritesNothing)
{
    struct Case {
        const char* what;
        std::function<void()> change;  ///< after the run
        int code;
        std::string kind;    ///< of the one difference, "" none
        std::string path;    ///< its source or result path ends with this
        std::string detail;  ///< a part of its detail
    };
    // archive() is a full host path. Cutting off folder.host()'s length gives the part below the
    // program folder, which read and write take. "noise.bin" is 9 bytes long, so the flipped byte
    // lies 1000 bytes past the name, inside the 3000 bytes of noise.
    const auto flipInStored = [this] {
        // The random bytes are stored: a flipped byte in the middle of the archive's first
        // entry of them is a CRC-32 mismatch.
        std::string bytes = folder.read(archive().substr(folder.host().size()));
        const std::size_t at = bytes.find("noise.bin");
        ASSERT_NE(at, std::string::npos);
        bytes[at + 9 + 1000] ^= 0x01;
        folder.write(archive().substr(folder.host().size()), bytes);
    };
    const Case cases[] = {
        {"a fresh archive", [] {}, 0, "", "", ""},
        {"a source file changed since", [this] { put("data/src/a.txt", "changed"); }, 1, "changed", "a.txt",
         "size"},
        {"a byte flipped inside an entry", flipInStored, 1, "damaged", "noise.bin", "CRC-32"},
        {"a truncated archive",
         [this] { std::filesystem::resize_file(archive(), std::filesystem::file_size(archive()) / 2); }, 1,
         "damaged", ".zip", "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds data/ and runs the Zip task once, so every change starts from a fresh
        // archive.
        std::filesystem::remove_all(folder.host("data"));
        addTask("Zip", '2', "secret");
        put("data/src/a.txt", std::string(3000, 'a'));
        // mt19937 seeded with 7 gives the same noise in every case.
        std::mt19937 random(7);
        std::string noise(3000, '\0');
        for (char& byte : noise) byte = static_cast<char>(random());
        put("data/src/sub/noise.bin", noise);
        ASSERT_EQ(runCli(folder, {"run", "Zip"}).code, 0);
        c.change();

        const auto before = test::treeSnapshot(folder.host());
        const CliOutcome text = runCli(folder, {"verify", "Zip"});
        const CliOutcome json = runCli(folder, {"verify", "Zip", "--json"});
        EXPECT_EQ(test::treeSnapshot(folder.host()), before);
        EXPECT_EQ(text.code, c.code) << text.out << text.err;
        EXPECT_EQ(json.code, c.code) << json.out << json.err;
        const std::vector<std::string> lines = linesOf(text.out);
        // The text output has one summary line when nothing differs. Otherwise it has one line for
        // the difference followed by the summary.
        ASSERT_EQ(lines.size(), c.kind.empty() ? 1u : 2u) << text.out;
        EXPECT_NE(lines.back().find(c.kind.empty() ? "whole and matching" : "1 difference"),
                  std::string::npos)
            << text.out;
        const std::string facts = python(json.out, R"(
print(d["exitCode"], d["matches"], d["mode"], len(d["differences"]))
for x in d["differences"]:
    print(x["kind"]); print(x["source"] or x["result"]); print(x["detail"])
)");
        const std::vector<std::string> found = linesOf(facts);
        ASSERT_GE(found.size(), 1u) << facts;
        // Python prints booleans as True and False. A fresh archive therefore gives "0 True zip
        // backup 0".
        EXPECT_EQ(found[0], std::to_string(c.code) + (c.code ? " False" : " True") + " zip backup " +
                                (c.kind.empty() ? "0" : "1"));
        if (c.kind.empty()) continue;
        ASSERT_EQ(found.size(), 4u) << facts;
        EXPECT_EQ(found[1], c.kind);
        EXPECT_TRUE(found[2].ends_with(c.path)) << found[2];
        EXPECT_NE(found[3].find(c.detail), std::string::npos) << found[3];
    }
}

TEST_F(CliTrustFixture, VerifyOfAHandMadeArchiveWithAHostileNameTrustsNothingAndWritesNothing)
{
    addTask("Zip", '2');
    put("data/src/a.txt", "a");
    ASSERT_EQ(runCli(folder, {"run", "Zip"}).code, 0);
    // Python's zipfile writes names as given: one that climbs out, one that is absolute.
    QProcess make;
    make.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                           QStringLiteral("import zipfile, sys\n"
                                                          "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                          "    z.writestr('../x', 'climbs out')\n"
                                                          "    z.writestr('/etc/y', 'absolute')\n"),
                                           QString::fromStdString(archive())});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    const auto before = test::treeSnapshot(folder.host());
    const CliOutcome json = runCli(folder, {"verify", "Zip", "--json"});
    EXPECT_EQ(test::treeSnapshot(folder.host()), before);
    // data/x is where "../x" would land if the entry were written below data/dst.
    EXPECT_FALSE(std::filesystem::exists(folder.host("data/x")));
    EXPECT_EQ(json.code, 1) << json.err;
    // For a difference with no result path, the source is cut to its last backslash-separated
    // part, which gives a.txt. The two unsafe names come first, then the missing file.
    EXPECT_EQ(python(json.out, R"(
for x in d["differences"]:
    print(x["kind"], x["result"] or x["source"].rsplit("\\", 1)[-1])
)"),
              "unsafe name ../x\nunsafe name /etc/y\nnot in result a.txt\n");
}

TEST_F(CliTrustFixture, EveryCommandSpeaksJson)
{
    addTask("Docs", '0');
    put("data/src/a.txt", "alpha");
    struct Case {
        QStringList arguments;
        std::string check;  ///< Python, printing what the document says
        std::string expected;
    };
    // Running Docs copies a.txt, which holds "alpha", so copied is 1 and bytes is 5. Python prints
    // null as None, and the first USB drive is expected to be C, a fixed drive.
    const Case cases[] = {
        {{"list", "--json"}, "print(d['tasks'])", "['Docs']\n"},
        {{"--json", "show", "Docs"},
         "print(d['task'], d['details'][1]['caption'], d['details'][1]['value'])",
         "Docs Task Mode Sync Task\n"},
        {{"due", "--at", "2024-04-01 09:00:00", "--json"},
         "print(d['at'], d['runs'])",
         "2024-04-01 09:00:00 []\n"},
        {{"usb", "--json"},
         "print([x['letter'] for x in d['drives']][0], d['drives'][0]['type'], d['storage'])",
         "C fixed []\n"},
        {{"run", "Docs", "--json"},
         "r = d['runs'][0]\nprint(d['exitCode'], r['outcome'], r['mode'], r['copied'], r['failed'], "
         "r['bytes'], "
         "r['archive'], r['problems'], r['drive'])",
         "0 performed sync 1 0 5 None [] None\n"},
        {{"verify", "Docs", "--json"},
         "print(d['matches'], d['checked'], d['equal'], d['differences'])",
         "True 1 1 []\n"},
        {{"run", "Nope", "--json"}, "print(d['exitCode'], d['runs'][0]['outcome'])", "1 not loaded\n"},
        {{"verify", "Nope", "--json"}, "print(d['exitCode'], d['loaded'], d['matches'])", "1 False False\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliOutcome result = runCli(folder, c.arguments);
        // Only what the Python prints is compared, so key order and spacing in the JSON do not
        // matter.
        EXPECT_EQ(python(result.out, c.check), c.expected) << result.out << result.err;
    }
}

TEST_F(CliTrustFixture, BadArgumentsOfTheNewCommandsAreUsageErrors)
{
    addTask("Docs", '0');
    // The cases are: verify without a name, with two names, with --dry-run, and with --drive but
    // no letter; then a repeated --dry-run, and --dry-run without a task name.
    const QStringList cases[] = {
        {"verify"},
        {"verify", "Docs", "Other"},
        {"verify", "Docs", "--dry-run"},
        {"verify", "Docs", "--drive"},
        {"run", "Docs", "--dry-run", "--dry-run"},
        {"run", "--dry-run"},
    };
    for (const auto& arguments : cases) {
        const CliOutcome result = runCli(folder, arguments);
        // Each must exit with 2 and print nothing on standard output.
        EXPECT_EQ(result.code, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace vantle
