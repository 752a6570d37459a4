// File selection: the directory walk and the four filter lists.

#include "engine/Selection.h"

#include "EngineTestSupport.h"

#include "platform/Attributes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace vantle {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Strings = std::vector<std::string>;

/// A file system that answers directory searches from a table (pattern -> entries, in the
/// order given) and records every search made. Nothing else is used by the walk.
class SearchTable final : public IFileSystem {
public:
    // Entries are keyed by the exact search pattern, such as "D:\R\*.*". A pattern missing from
    // the table fails like a missing folder.
    std::map<std::string, std::vector<SearchRec>> folders;
    // The log is mutable because findFiles is const, yet every call must be recorded.
    mutable Strings searched;

    bool findFiles(const std::string& pattern, std::vector<SearchRec>& out) const override
    {
        searched.push_back(pattern);
        // The output is cleared first, so a failed search also leaves it empty.
        out.clear();
        const auto it = folders.find(pattern);
        if (it == folders.end())
            return false;
        out = it->second;
        return true;
    }
    // Every other call fails or gives a fixed answer, so the walk's results can only come from
    // findFiles.
    bool fileExists(const std::string&) const override { return false; }
    bool directoryExists(const std::string&) const override { return false; }
    bool stat(const std::string&, FileStat&) const override { return false; }
    bool createDirectory(const std::string&) override { return false; }
    bool deleteFile(const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    bool readFile(const std::string&, std::string&) const override { return false; }
    bool writeFile(const std::string&, const std::string&, bool) override { return false; }
    std::unique_ptr<IReadStream> openRead(const std::string&) const override { return nullptr; }
    std::unique_ptr<IWriteStream> createWhole(const std::string&) override { return nullptr; }
    std::uint32_t logicalDrives() const override { return 4; }
    DriveType driveType(const std::string&) const override { return DriveType::Fixed; }
};

// Files default to the archive attribute and folders to the directory attribute alone. Callers add
// further bits when they need them.
SearchRec file(const std::string& name, std::uint32_t attr = faArchive) { return {name, attr, 1, 0}; }
SearchRec folder(const std::string& name, std::uint32_t attr = faDirectory) { return {name, attr, 0, 0}; }

/// D:\R holding, in search order: z.txt, folder s (b.doc, folder t (c.txt)), a.txt, a hidden
/// folder h (x.txt, a hidden read-only archive folder hr (w.txt)), a read-only folder ro (y.txt),
/// a link to a folder (l), m.TXT.
SearchTable sampleTree()
{
    // The link l has an entry of its own, so any search into it would show up as never.txt and in
    // the search log.
    SearchTable fs;
    fs.folders["D:\\R\\*.*"] = {file("z.txt"),
                               folder("s"),
                               file("a.txt"),
                               folder("h", faDirectory | faHidden),
                               folder("ro", faDirectory | faReadOnly),
                               folder("l", faDirectory | faReparsePoint),
                               file("m.TXT")};
    fs.folders["D:\\R\\s\\*.*"] = {file("b.doc"), folder("t")};
    fs.folders["D:\\R\\s\\t\\*.*"] = {file("c.txt")};
    fs.folders["D:\\R\\h\\*.*"] = {file("x.txt"), folder("hr", faDirectory | faHidden | faReadOnly | faArchive)};
    fs.folders["D:\\R\\h\\hr\\*.*"] = {file("w.txt")};
    fs.folders["D:\\R\\ro\\*.*"] = {file("y.txt")};
    fs.folders["D:\\R\\l\\*.*"] = {file("never.txt")};
    return fs;
}

TEST(SelectionWalk, ListsInSearchOrderDepthFirstAndFoldersWhateverTheirOtherAttributes)
{
    const SearchTable fs = sampleTree();
    // The second argument set to true walks into subfolders, and the test at 463 passes false to
    // compare.
    const FileSelection selection(fs, true);
    Strings folders;
    Strings files;
    selection.ListFolders("D:\\R", {}, folders);
    selection.ListFiles("D:\\R", {}, files);

    // The directory bit makes a folder whatever the other attributes say (hidden, read-only,
    // archive); a link to a folder is a file and is not searched.
    EXPECT_THAT(folders, ElementsAre("D:\\R\\s", "D:\\R\\s\\t", "D:\\R\\h", "D:\\R\\h\\hr", "D:\\R\\ro"));
    // Files appear depth-first in search order: a folder's files sit where that folder appeared.
    // The link l is listed as a file.
    EXPECT_THAT(files, ElementsAre("D:\\R\\z.txt", "D:\\R\\s\\b.doc", "D:\\R\\s\\t\\c.txt", "D:\\R\\a.txt",
                                   "D:\\R\\h\\x.txt", "D:\\R\\h\\hr\\w.txt", "D:\\R\\ro\\y.txt", "D:\\R\\l",
                                   "D:\\R\\m.TXT"));
}

TEST(SelectionWalk, SearchesOnlyFoldersThatAreNoLinks)
{
    const SearchTable fs = sampleTree();
    Strings files;
    FileSelection(fs, true).ListFiles("D:\\R", {}, files);
    // The log proves that l\*.* is never searched, while the hidden, read-only and archive folders
    // all are.
    EXPECT_THAT(fs.searched, ElementsAre("D:\\R\\*.*", "D:\\R\\s\\*.*", "D:\\R\\s\\t\\*.*", "D:\\R\\h\\*.*",
                                         "D:\\R\\h\\hr\\*.*", "D:\\R\\ro\\*.*"));
}

TEST(SelectionWalk, WithoutSubfoldersListsOnlyTheRootsOwnEntries)
{
    const SearchTable fs = sampleTree();
    const FileSelection selection(fs, false);
    Strings folders;
    Strings files;
    selection.ListFolders("D:\\R", {}, folders);
    selection.ListFiles("D:\\R", {}, files);
    EXPECT_THAT(folders, ElementsAre("D:\\R\\s", "D:\\R\\h", "D:\\R\\ro"));
    EXPECT_THAT(files, ElementsAre("D:\\R\\z.txt", "D:\\R\\a.txt", "D:\\R\\l", "D:\\R\\m.TXT"));
    // Without subfolders, only the root is searched, once for each of the two listing calls.
    EXPECT_THAT(fs.searched, ElementsAre("D:\\R\\*.*", "D:\\R\\*.*"));
}

TEST(SelectionWalk, DriveRootGetsASingleBackslash)
{
    SearchTable fs;
    fs.folders["C:\\*.*"] = {file("a.txt"), folder("d")};
    fs.folders["C:\\d\\*.*"] = {file("e.txt")};
    // For a drive root, the pattern and the paths take no doubled backslash, as in "C:\*.*" and
    // "C:\a.txt".
    const SideSelection side = FileSelection(fs, true).selectSide("C:\\", {});
    EXPECT_THAT(side.folders, ElementsAre("C:\\d"));
    EXPECT_THAT(side.files, ElementsAre("C:\\a.txt", "C:\\d\\e.txt"));
}

TEST(SelectionWalk, ExtensionInclusionIsExactAndListsOncePerEqualItem)
{
    const SearchTable fs = sampleTree();
    const FileSelection selection(fs, true);
    struct Case {
        Strings inclusion;
        Strings expected;
    };
    // Inclusion compares extensions case-sensitively. An item given twice lists a file twice, and
    // "" selects only names without a dot.
    const Case cases[] = {
        {{".txt"},
         {"D:\\R\\z.txt", "D:\\R\\s\\t\\c.txt", "D:\\R\\a.txt", "D:\\R\\h\\x.txt", "D:\\R\\h\\hr\\w.txt", "D:\\R\\ro\\y.txt"}},
        {{".TXT"}, {"D:\\R\\m.TXT"}},
        {{".doc", ".doc"}, {"D:\\R\\s\\b.doc", "D:\\R\\s\\b.doc"}},
        // The link has no dot: the empty extension. Folders are never files.
        {{""}, {"D:\\R\\l"}},
    };
    for (const Case& c : cases) {
        Strings files;
        selection.ListFiles("D:\\R", c.inclusion, files);
        EXPECT_EQ(files, c.expected) << ::testing::PrintToString(c.inclusion);
    }
}

TEST(SelectionWalk, FolderInclusionMatchesPathsSubtreesAndBareNames)
{
    const SearchTable fs = sampleTree();
    const FileSelection selection(fs, true);
    struct Case {
        Strings inclusion;
        Strings expected;
    };
    // A full path selects that folder and everything below it. A trailing backslash selects only
    // what lies below. A bare name selects the folder of that last name but nothing beneath it.
    // Paths are compared case-sensitively, and "" selects nothing.
    const Case cases[] = {
        {{"D:\\R\\s"}, {"D:\\R\\s", "D:\\R\\s\\t"}},
        {{"D:\\R\\s\\t"}, {"D:\\R\\s\\t"}},
        // The ticked source folder itself, with its trailing backslash, covers everything below.
        {{"D:\\R\\"}, {"D:\\R\\s", "D:\\R\\s\\t", "D:\\R\\h", "D:\\R\\h\\hr", "D:\\R\\ro"}},
        {{"hr"}, {"D:\\R\\h\\hr"}},
        {{"t"}, {"D:\\R\\s\\t"}},
        {{"D:\\R\\s", "s"}, {"D:\\R\\s", "D:\\R\\s", "D:\\R\\s\\t"}},
        {{"D:\\R\\S"}, {}},
        {{"D:\\R\\s\\"}, {"D:\\R\\s\\t"}},
        {{""}, {}},
    };
    for (const Case& c : cases) {
        Strings folders;
        selection.ListFolders("D:\\R", c.inclusion, folders);
        EXPECT_EQ(folders, c.expected) << ::testing::PrintToString(c.inclusion);
    }
}

TEST(SelectionWalk, FolderInclusionNeverNarrowsFilesOrTheDescent)
{
    const SearchTable fs = sampleTree();
    SelectionFilters filters;
    filters.folderInclusion = {"nothing"};
    const SideSelection side = FileSelection(fs, true).selectSide("D:\\R", filters);
    EXPECT_THAT(side.folders, IsEmpty());
    // All nine files of the tree are still found, so folder inclusion never stops the walk from
    // descending.
    EXPECT_EQ(side.files.size(), 9u);
}

TEST(SelectionFilters, ExcludeByPrefixIsPlainText)
{
    const Strings in = {"R\\s", "R\\s\\c.txt", "R\\s.bak", "R\\t.txt", "R\\subway"};
    struct Case {
        Strings exclusion;
        Strings expected;
    };
    // The comparison is a plain text prefix: "R\s" also removes "R\s.bak" and "R\subway", while
    // "R\s\" removes only what lies below. An empty item excludes nothing, and case must match.
    const Case cases[] = {
        {{"R\\s"}, {"R\\t.txt"}},
        {{"R\\s\\"}, {"R\\s", "R\\s.bak", "R\\t.txt", "R\\subway"}},
        {{}, in},
        {{""}, in},
        {{"r\\s"}, in},
    };
    for (const Case& c : cases) {
        Strings out;
        FileSelection::ExcludeByPrefix(in, c.exclusion, out);
        EXPECT_EQ(out, c.expected) << ::testing::PrintToString(c.exclusion);
    }
    Strings out;
    FileSelection::ExcludeByPrefix({}, {"R"}, out);
    EXPECT_THAT(out, IsEmpty());
}

TEST(SelectionFilters, ExcludeByExtensionComparesTheLastNamesExtension)
{
    const Strings in = {"R\\a.txt", "R\\README", "R\\x.d\\noext", "R\\a.tar.gz", "R\\.profile", "R\\b.TXT"};
    struct Case {
        Strings exclusion;
        Strings expected;
    };
    // Only the last name's text after its last dot counts. "" removes names without a dot there,
    // such as "R\x.d\noext". ".tar.gz" removes nothing, ".profile" counts as an extension, and
    // case must match.
    const Case cases[] = {
        {{""}, {"R\\a.txt", "R\\a.tar.gz", "R\\.profile", "R\\b.TXT"}},
        {{".txt"}, {"R\\README", "R\\x.d\\noext", "R\\a.tar.gz", "R\\.profile", "R\\b.TXT"}},
        {{".gz", ".profile"}, {"R\\a.txt", "R\\README", "R\\x.d\\noext", "R\\b.TXT"}},
        {{".tar.gz"}, in},
        {{}, in},
    };
    for (const Case& c : cases) {
        Strings out;
        FileSelection::ExcludeByExtension(in, c.exclusion, out);
        EXPECT_EQ(out, c.expected) << ::testing::PrintToString(c.exclusion);
    }
}

TEST(SelectionPaths, RelativeAndJoinedPaths)
{
    // The base may end with or without a backslash, and joinPath adds exactly one backslash
    // between target and relative path.
    EXPECT_EQ(joinPath("E:\\dst\\", relativePath("D:\\src\\sub\\a.txt", "D:\\src")), "E:\\dst\\sub\\a.txt");
    EXPECT_EQ(joinPath("E:\\dst", relativePath("D:\\src\\sub\\a.txt", "D:\\src\\")), "E:\\dst\\sub\\a.txt");
    EXPECT_EQ(joinPath("E:\\", relativePath("D:\\a.txt", "D:\\")), "E:\\a.txt");
    EXPECT_EQ(withBackslash("D:\\"), "D:\\");
    EXPECT_EQ(withBackslash("D:\\x"), "D:\\x\\");
    EXPECT_EQ(extensionOf("D:\\x.d\\name"), "");
    EXPECT_EQ(extensionOf("D:\\x\\a.tar.gz"), ".gz");
    EXPECT_EQ(extensionOf("D:\\x\\a.b:c"), ".b:c");  // ":" belongs to the name
    // The only dot is in a folder name, so the last name "c:d" has no extension.
    EXPECT_EQ(extensionOf("D:\\x.d\\c:d"), "");
}

// The same rules on a real folder tree through the host file system.
class SelectionOnDisk : public ::testing::Test {
protected:
    test::TempFolder dir;
    void SetUp() override
    {
        dir.put("R/a.txt", "a");
        dir.put("R/b.doc", "b");
        dir.put("R/s/c.txt", "c");
        dir.put("R/.h/x.txt", "x");    // a dot-folder
        // Files go in before the folders are made read-only, because a read-only folder takes no
        // new entries.
        dir.put("R/ro/ro2/y.txt", "y");  // read-only folders, nested
        std::filesystem::permissions(dir.host("R/ro/ro2"), std::filesystem::perms(0555));
        std::filesystem::permissions(dir.host("R/ro"), std::filesystem::perms(0555));
        dir.put("R/s.bak", "bak");
        dir.put("other/inside.txt", "i");
        // The link points at a folder outside R, so listing inside.txt would show the link had
        // been followed.
        std::filesystem::create_directory_symlink(dir.host("other"), dir.host("R/link"));
    }
    // Nested names are passed with backslashes, as in R("ro\\ro2"), to match the Windows paths the
    // selection returns.
    std::string R(const std::string& rest = {}) const { return dir.win(rest.empty() ? "R" : "R/" + rest); }
};

TEST_F(SelectionOnDisk, SelectsFoldersAndFilesWithoutFilters)
{
    const SideSelection side = FileSelection(dir.fs(), true).selectSide(R(), {});
    // Dot-folders and read-only folders are folders; the link is a file and is not searched.
    EXPECT_THAT(side.folders, UnorderedElementsAre(R("s"), R(".h"), R("ro"), R("ro\\ro2")));
    EXPECT_THAT(side.files, UnorderedElementsAre(R("a.txt"), R("b.doc"), R("s\\c.txt"), R(".h\\x.txt"),
                                                 R("ro\\ro2\\y.txt"), R("s.bak"), R("link")));
}

TEST_F(SelectionOnDisk, FiltersWorkOnRealFolders)
{
    SelectionFilters filters;
    filters.includeSubfolders = true;
    filters.extensionInclusion = {".txt", ".txt"};
    // The exclusion is a plain prefix, so it removes s and everything in it. s.bak would go too,
    // but it is no .txt anyway.
    filters.folderExclusion = {R("s")};
    const SideSelection side = FileSelection(dir.fs(), true).selectSide(R(), filters);
    EXPECT_THAT(side.folders, UnorderedElementsAre(R(".h"), R("ro"), R("ro\\ro2")));
    // ".txt" is given twice, so each selected file appears twice.
    EXPECT_THAT(side.files, UnorderedElementsAre(R("a.txt"), R("a.txt"), R(".h\\x.txt"), R(".h\\x.txt"),
                                                 R("ro\\ro2\\y.txt"), R("ro\\ro2\\y.txt")));

    filters.extensionInclusion = {".TXT"};
    // Extension inclusion is case-sensitive, so ".TXT" selects none of the lower-case files.
    EXPECT_THAT(FileSelection(dir.fs(), true).selectSide(R(), filters).files, IsEmpty());
}

TEST_F(SelectionOnDisk, MissingRootGivesEmptyLists)
{
    // The root's search fails, and both lists come back empty instead of failing.
    const SideSelection side = FileSelection(dir.fs(), true).selectSide(dir.win("missing"), {});
    EXPECT_THAT(side.folders, IsEmpty());
    EXPECT_THAT(side.files, IsEmpty());
}

}  // namespace
}  // namespace vantle
