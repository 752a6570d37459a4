/*
 * Helpers that decide what caption a message box shows and what it answers when closed without a
 * button.
 */
#include "platform/MessageBox.h"

namespace vantle {

std::string shownCaption(const std::string& caption)
{
    return caption.empty() ? std::string("Vantle") : caption;
}

MsgAnswer closedAnswerOf(MsgButtons buttons)
{
    switch (buttons) {
        case MsgButtons::Ok:
            return MsgAnswer::Ok;
        case MsgButtons::YesNo:
            return MsgAnswer::No;
        case MsgButtons::OkCancel:
        // Both of these have a Cancel button, which closing the box stands for.
        case MsgButtons::YesNoCancel:
            break;
    }
    return MsgAnswer::Cancel;
}

}  // namespace vantle
