#pragma once

#include <string>

namespace vantle {

enum class MsgKind { Plain, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

/// Every message box of the program goes through this, so tests answer them by script.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    /// Shows a modal box; an empty caption means the application title "Vantle".
    virtual MsgAnswer show(const std::string& text, const std::string& caption = {},
                           MsgKind kind = MsgKind::Plain, MsgButtons buttons = MsgButtons::Ok) = 0;
};

/// The caption a box shows: `caption`, or the application title "Vantle" when it is empty.
std::string shownCaption(const std::string& caption);

/// The answer of a box closed without a button: its cancelling choice (Ok for an OK box, No for
/// Yes/No, Cancel otherwise).
MsgAnswer closedAnswerOf(MsgButtons buttons);

}  // namespace vantle
