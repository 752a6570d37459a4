// The scripted message box that other tests lean on.

#include "platform/fakes/Fakes.h"
#include "platform/qt/QtMessageBox.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace vantle {
namespace {

static_assert(std::is_base_of_v<IMessageBox, QtMessageBox>);

TEST(ScriptedMessageBox, AnswersFromTheScriptAndRecordsEveryBox)
{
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
    const Case cases[] = {{MsgButtons::Ok, MsgAnswer::Ok}, {MsgButtons::OkCancel, MsgAnswer::Cancel},
                          {MsgButtons::YesNo, MsgAnswer::No}, {MsgButtons::YesNoCancel, MsgAnswer::Cancel}};
    for (const Case& c : cases)
        EXPECT_EQ(boxes.show("unasked", {}, MsgKind::Plain, c.buttons), c.answer);

    const auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].text, "Delete it?");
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
    EXPECT_EQ(chooser.chooseFolder("Unasked", ""), std::nullopt);
    ASSERT_EQ(chooser.unexpected().size(), 1u);
    EXPECT_EQ(chooser.unexpected()[0].title, "Unasked");
    ASSERT_EQ(chooser.shown().size(), 3u);
    EXPECT_EQ(chooser.shown()[0].title, "Select target folder");
}

}  // namespace
}  // namespace vantle
