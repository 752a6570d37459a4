// The fakes that other tests lean on: scripted message boxes and folder browsers, the file system in memory.

#include "platform/fakes/Fakes.h"
#include "platform/fakes/MemoryFileSystem.h"
#include "platform/qt/QtMessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

namespace vantle {
namespace {

// A compile-time check that the Qt message box can stand wherever an IMessageBox is taken, without
// opening a window.
static_assert(std::is_base_of_v<IMessageBox, QtMessageBox>);

TEST(ScriptedMessageBox, AnswersFromTheScriptAndRecordsEveryBox)
{
    // The constructor's answer is the first in the script, so after one queue two answers are
    // pending, and they are given in order.
    ScriptedMessageBox boxes{MsgAnswer::Yes};
    boxes.queue(MsgAnswer::Cancel);
    EXPECT_EQ(boxes.pending(), 2u);
    EXPECT_EQ(boxes.show("Delete it?", {}, MsgKind::Question, MsgButtons::YesNo), MsgAnswer::Yes);
    EXPECT_EQ(boxes.show("Save?", "Title", MsgKind::Warning, MsgButtons::YesNoCancel), MsgAnswer::Cancel);
    EXPECT_TRUE(boxes.unexpected().empty());

    // Nothing queued: recorded as unexpected and answered as closing the box would.
    struct Case {
        MsgButtons buttons;
        MsgAnswer answer;
    };
    // Each row pairs a button set with the answer that closing that box gives: Ok alone answers
    // Ok, a set with Cancel answers Cancel, and Yes/No answers No.
    const Case cases[] = {{MsgButtons::Ok, MsgAnswer::Ok}, {MsgButtons::OkCancel, MsgAnswer::Cancel},
                          {MsgButtons::YesNo, MsgAnswer::No}, {MsgButtons::YesNoCancel, MsgAnswer::Cancel}};
    for (const Case& c : cases)
        EXPECT_EQ(boxes.show("unasked", {}, MsgKind::Plain, c.buttons), c.answer);

    const auto shown = boxes.shown();
    // Six boxes, the two scripted and the four unasked: all are in shown(), and only the four are
    // in unexpected().
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].text, "Delete it?");
    // An empty caption is recorded as the program's caption.
    EXPECT_EQ(shown[0].caption, "Vantle");
    EXPECT_EQ(shown[0].kind, MsgKind::Question);
    EXPECT_EQ(shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(shown[1].caption, "Title");
    EXPECT_EQ(boxes.unexpected().size(), 4u);
    EXPECT_EQ(boxes.texts().front(), "Delete it?");
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST(FolderChooser, TypedHostFoldersTakeTheirWindowsFormAndTheScriptAnswersTheBrowser)
{
    // One USB volume is known, so typed host paths below its mount point take the letter D, and
    // other absolute host paths go under C:, with slashes turned to backslashes and a trailing one
    // dropped except at a root.
    ScriptedFolderChooser chooser({UsbVolume{"/media/me/STICK", "USBSTOR\\Disk&Ven_A&Prod_B&Rev_1\\1&0"}});
    struct Case {
        const char* typed;
        const char* taken;
    };
    const Case cases[] = {
        {"/media/me/STICK/Backup", "D:\\Backup"},
        {"/media/me/STICK/", "D:\\"},
        {"/home/me/Docs/", "C:\\home\\me\\Docs"},
        {"/", "C:\\"},
        {"E:\\Backup", "E:\\Backup"},  // Windows form: as typed
        {"USB:\\Backup", "USB:\\Backup"},
        {"relative/path", "relative/path"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(chooser.typedFolder(c.typed), c.taken) << c.typed;

    chooser.queue(std::string("D:\\Backup"));
    chooser.queue(std::nullopt);
    EXPECT_EQ(chooser.chooseFolder("Select target folder", "C:\\"), std::optional<std::string>("D:\\Backup"));
    EXPECT_EQ(chooser.chooseFolder("Select source folder", ""), std::nullopt);
    EXPECT_TRUE(chooser.unexpected().empty());
    // With the script empty, the browser is answered with nullopt and recorded both as shown and
    // as unexpected, which is why shown() holds three.
    EXPECT_EQ(chooser.chooseFolder("Unasked", ""), std::nullopt);
    ASSERT_EQ(chooser.unexpected().size(), 1u);
    EXPECT_EQ(chooser.unexpected()[0].title, "Unasked");
    ASSERT_EQ(chooser.shown().size(), 3u);
    EXPECT_EQ(chooser.shown()[0].title, "Select target folder");
}

// The file system in memory answers as the host's does where fuzz targets and size tests use it.
TEST(MemoryFileSystem, FilesFoldersStreamsAndWholeWrites)
{
    MemoryFileSystem fs({{'C', DriveType::Fixed}, {'E', DriveType::Removable}});
    // One bit per drive letter, counted from A, so C and E set bits 2 and 4, which gives 20.
    EXPECT_EQ(fs.logicalDrives(), (1u << 2) | (1u << 4));
    EXPECT_EQ(fs.driveType("E:\\"), DriveType::Removable);
    EXPECT_EQ(fs.driveType("F:\\"), DriveType::NoRootDir);
    EXPECT_TRUE(fs.directoryExists("C:\\"));
    // writeFile and createDirectory make no missing parent folders, while putFile makes them,
    // which is why Sub exists afterwards.
    EXPECT_FALSE(fs.writeFile("C:\\P\\a.txt", "no folder yet"));
    EXPECT_TRUE(fs.createDirectory("C:\\P"));
    EXPECT_FALSE(fs.createDirectory("C:\\Q\\R"));
    EXPECT_TRUE(fs.writeFile("C:\\P\\a.txt", "abc"));
    fs.putFile("C:\\P\\Sub\\b.tsk", "xyz", faArchive | faHidden);
    EXPECT_TRUE(fs.directoryExists("C:\\P\\Sub\\"));

    std::vector<SearchRec> found;
    ASSERT_TRUE(fs.findFiles("C:\\P\\*.*", found));
    std::vector<std::string> names;
    for (const SearchRec& rec : found)
        names.push_back(rec.name + ":" + std::to_string(rec.attr));
    std::sort(names.begin(), names.end());
    // findFiles lists only the folder's own children, so b.tsk inside Sub is not among them; the
    // folder and the file carry different attributes.
    EXPECT_EQ(names, (std::vector<std::string>{"Sub:16", "a.txt:32"}));
    ASSERT_TRUE(fs.findFiles("C:\\P\\Sub\\*.tsk", found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].attr, faArchive | faHidden);
    EXPECT_FALSE(fs.findFiles("C:\\Nowhere\\*.*", found));

    // A whole write shows nothing until it is committed; a dropped one leaves the old file.
    auto out = fs.createWhole("C:\\P\\a.txt");
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write("0123456789", 10));
    // writeAt may only overwrite bytes already written: offset 2 plus 2 fits within the 10
    // written, but offset 9 plus 2 would end at 11.
    EXPECT_TRUE(out->writeAt(2, "AB", 2));
    EXPECT_FALSE(out->writeAt(9, "AB", 2));
    EXPECT_EQ(fs.contents("C:\\P\\a.txt"), "abc");
    ASSERT_TRUE(out->commit());
    EXPECT_EQ(fs.contents("C:\\P\\a.txt"), "01AB456789");
    // A stream dropped without commit changes nothing.
    fs.createWhole("C:\\P\\a.txt")->write("lost", 4);
    EXPECT_EQ(fs.contents("C:\\P\\a.txt"), "01AB456789");
    EXPECT_FALSE(fs.createWhole("C:\\Nowhere\\a.txt"));

    auto in = fs.openRead("C:\\P\\a.txt");
    ASSERT_TRUE(in);
    char buffer[6];
    // Reads return what is left (6, then 4, then 0 at the end), and bytesRead counts the 10 bytes
    // delivered.
    EXPECT_EQ(in->read(buffer, 6), 6);
    EXPECT_EQ(in->read(buffer, 6), 4);
    EXPECT_EQ(in->read(buffer, 6), 0);
    EXPECT_EQ(fs.bytesRead(), 10u);

    FileStat stat;
    ASSERT_TRUE(fs.stat("C:\\P\\a.txt", stat));
    EXPECT_EQ(stat.size, 10u);
    ASSERT_TRUE(fs.stat("C:\\P", stat));
    EXPECT_EQ(stat.attr, faDirectory);
    EXPECT_TRUE(fs.copyFile("C:\\P\\a.txt", "C:\\P\\c.txt", true));
    // With the last argument true, the copy refuses an existing destination, so the second copy
    // fails; the copy still holds its data after its source is deleted.
    EXPECT_FALSE(fs.copyFile("C:\\P\\a.txt", "C:\\P\\c.txt", true));
    EXPECT_TRUE(fs.deleteFile("C:\\P\\a.txt"));
    EXPECT_FALSE(fs.fileExists("C:\\P\\a.txt"));
    EXPECT_EQ(fs.contents("C:\\P\\c.txt"), "01AB456789");
}

}  // namespace
}  // namespace vantle
