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

}  // namespace
}  // namespace vantle
