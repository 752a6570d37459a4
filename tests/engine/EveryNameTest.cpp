// Every source file arrives, whatever its name and whatever attributes its folders carry: one
// table of odd names and folders, run through Sync, Backup and Zip Backup by both engines on
// real folders; trees compared byte for byte, archives checked by independent readers.

#include "engine/TInteractiveEngine.h"
#include "engine/TSync.h"

#include "EngineTestSupport.h"
#include "ZipTestSupport.h"

#include "platform/LineFile.h"
#include "platform/fakes/Fakes.h"
#include "tests/support/NullRunView.h"
#include "tests/support/TaskFileText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace vantle {
namespace {

using Strings = std::vector<std::string>;
/// A host tree: relative path to the file's bytes, or to kFolder for a folder.
using Tree = std::map<std::string, std::string>;

const std::string kFolder = "<folder>";
const std::string kStandIn = "\xEF\x81\x9C";  // U+F05C, a host backslash in the Windows view

/// Files of odd names, relative to the source root ('/' separates folders). Each name is one
/// a user's disk may hold: Linux allows everything but "/" and the zero byte.
Strings oddFileNames()
{
    // clang-format off
    Strings names = {
        "a b ",                         // trailing blank
        " leading blank.txt",
        "semi;colon.txt",
        "two;;parts ; here",
        "back\\slash.txt",
        "\\",                           // a backslash alone
        "trailing backslash\\",
        "bad\xFF\xFEutf8.txt",          // bytes that are not UTF-8
        "latin1 caf\xE9.txt",
        "utf8 caf\xC3\xA9.txt",
        "new\nline.txt",
        "carriage\rreturn",
        "tab\there.txt",
        "trailing dot.",
        "...",
        "st*r.txt",
        "quest?on.txt",
        "*.*",
        // Characters and names that Windows refuses in a name and Linux allows.
        "less<greater>.txt",
        "colon:pipe|quote\".txt",
        "ctrl\x01\x1F.txt",
        "CON",
        "nul.txt",
        "empty",
        // Dot-files and dot-folders, hidden by nothing.
        ".env",
        ".gitignore",
        ".config/app/settings",
        ".config/.nested/.deep",
        // Folders with odd names and with extra attributes (read-only, nested, dotted).
        "dir\\with\\backslashes/in;side .txt",
        "folder. /x",
        "ro555/file.txt",
        "ro555/inner555/deep.txt",
        ".dot555/file",
        std::string(251, 'n') + ".txt",                        // 255 bytes
        std::string(120, 'w') + "\\" + std::string(134, 'w'),  // 255 bytes, wider in Windows form
    };
    // clang-format on
    return names;
}

/// Read-only folders of the table, made so after their files are in place (deepest first).
const Strings kReadOnlyFolders = {"ro555/inner555", "ro555", ".dot555"};

Tree treeOf(const std::string& root)
{
    Tree tree;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        tree[path.substr(root.size() + 1)] = it->is_directory() ? kFolder : test::readHostFile(path);
    }
    return tree;
}

std::size_t fileCount(const Tree& tree)
{
    return static_cast<std::size_t>(
        std::count_if(tree.begin(), tree.end(), [](const auto& entry) { return entry.second != kFolder; }));
}

/// A program folder and a source tree of odd names in one temporary folder; runs are driven as
/// the runner drives them.
class EveryName : public ::testing::Test {
protected:
    test::TempFolder dir;
    FakeClock clock{encodeDate(2010, 3, 5) + encodeTime(14, 7, 9)};
    ScriptedMessageBox boxes;
    test::NullRunView view;
    std::string deepFile;  ///< the file at the end of the longest path, relative to src

    void SetUp() override
    {
        dir.makeFolder("prog/Task");
        dir.makeFolder("prog/Log");
        dir.makeFolder("dst");
        int n = 0;
        for (const std::string& name : oddFileNames())
            dir.put("src/" + name,
                    name == "empty" ? std::string() : "file " + std::to_string(++n) + ": " + name);
        // A path of 3,800 bytes, below the host's 4,096: folders of up to 200-byte names.
        const std::string last = "deep file.txt";
        std::size_t left = 3800 - dir.host("src/").string().size() - last.size();
        std::string deep;
        for (char c = 'a'; left > 0; ++c) {
            const std::size_t size = std::min<std::size_t>(left, 201) - 1;  // and its slash
            deep += std::string(size, c) + "/";
            left -= size + 1;
        }
        deepFile = deep + last;
        dir.put("src/" + deepFile, "at the bottom");
        ASSERT_EQ(dir.host("src/" + deepFile).string().size(), 3800u);
        for (const std::string& folder : kReadOnlyFolders)
            std::filesystem::permissions(dir.host("src/" + folder), std::filesystem::perms(0555));
    }

    EngineContext context()
    {
        return EngineContext{dir.fs(), clock, {"M/d/yyyy", "HH:mm:ss", "C"}, dir.win("prog") + "\\", 7u};
    }

    /// Writes the task Docs of `mode` from src to dst with subfolders and runs it by the silent
    /// engine or the run window's; the entries of the run.
    Strings run(char mode, bool silent, const std::string& password = {})
    {
        test::TaskFileText text;
        text.mode = mode;
        text.source = dir.win("src");
        text.target = dir.win("dst");
        text.naming->second = password;
        const Strings lines = text.lines();
        const std::string task = dir.win("prog/Task/Docs.tsk");
        EXPECT_TRUE(writeLineFile(dir.fs(), task, lines));
        std::unique_ptr<TSync> engine;
        if (silent)
            engine = std::make_unique<TSync>(context(), boxes);
        else
            engine = std::make_unique<TInteractiveEngine>(context(), view);
        EXPECT_TRUE(engine->LoadTask(task));
        engine->PrepareFolders(lines[1], engine->RunTarget(lines, "Docs", std::nullopt), true);
        engine->RunTask();
        m_copied = engine->copied();
        m_failed = engine->failed();
        return engine->entries();
    }

    int m_copied = 0;
    int m_failed = 0;
};

TEST_F(EveryName, SyncCopiesEveryFileBothWaysAndNothingOnTheNextRun)
{
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "interactive");
        test::removeHostFolder(dir.host("dst"));
        dir.makeFolder("dst");
        dir.put("dst/only there\\; .txt", "from the target");
        run('0', silent);
        const Tree source = treeOf(dir.host("src"));
        ASSERT_EQ(source.count("only there\\; .txt"), 1u);
        EXPECT_EQ(treeOf(dir.host("dst")), source);
        EXPECT_EQ(m_copied, static_cast<int>(fileCount(source)));
        EXPECT_EQ(m_failed, 0);

        run('0', silent);
        EXPECT_EQ(m_copied, 0);
        EXPECT_EQ(m_failed, 0);
        std::filesystem::remove(dir.host("src/only there\\; .txt"));
    }
}

TEST_F(EveryName, BackupCopiesEveryFile)
{
    const Tree source = treeOf(dir.host("src"));
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "interactive");
        test::removeHostFolder(dir.host("dst"));
        dir.makeFolder("dst");
        run('1', silent);
        EXPECT_EQ(treeOf(dir.host("dst/Docs~ 3- 5-2010~14- 7")), source);
        EXPECT_EQ(m_copied, static_cast<int>(fileCount(source)));
        EXPECT_EQ(m_failed, 0);
    }
    EXPECT_EQ(boxes.texts(),
              Strings{std::to_string(fileCount(source)) + " files copied succeed , 0 files copied fasild !"});
}

TEST_F(EveryName, ZipBackupPacksEveryFileItLogsAndReadersOpenTheArchive)
{
    const Tree source = treeOf(dir.host("src"));
    // The entry names: the host paths without the leading slash, each backslash of a name U+F05C.
    std::set<std::string> expected;
    for (const auto& [relative, bytes] : source) {
        if (bytes == kFolder) continue;
        std::string name = dir.host("src/" + relative).string().substr(1);
        for (std::size_t at = name.find('\\'); at != std::string::npos;
             at = name.find('\\', at + kStandIn.size()))
            name.replace(at, 1, kStandIn);
        expected.insert(name);
    }
    const std::string archive = dir.host("dst/Docs~ 3- 5-2010~14- 7.zip").string();
    for (const bool silent : {true, false}) {
        for (const std::string password : {"", "pw"}) {
            SCOPED_TRACE(std::string(silent ? "silent" : "interactive") + " password " + password);
            std::filesystem::remove(archive);
            const Strings entries = run('2', silent, password);
            EXPECT_EQ(
                std::count_if(entries.begin(), entries.end(),
                              [](const std::string& e) { return e.rfind("Compress add file: ", 0) == 0; }),
                static_cast<long>(expected.size()));
            EXPECT_EQ(std::count(entries.begin(), entries.end(), "Compress zip file error."), 0);

            const test::ParsedArchive parsed = test::parseArchive(test::readHostFile(archive));
            ASSERT_TRUE(parsed.ok);
            std::set<std::string> names;
            for (const test::ParsedEntry& entry : parsed.entries) names.insert(entry.name);
            EXPECT_EQ(names, expected);
            EXPECT_EQ(test::readersComplaints(archive, password, "", expected.size()), "");
        }
    }
}

}  // namespace
}  // namespace vantle
