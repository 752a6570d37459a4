#pragma once

#include "platform/MessageBox.h"

class QWidget;

namespace vantle {

/// Message boxes shown with QMessageBox. Texts and captions arrive in the system code page.
class QtMessageBox final : public IMessageBox {
public:
    /// `parent` null: the box belongs to the application's active window, if any.
    explicit QtMessageBox(QWidget* parent = nullptr);

    MsgAnswer show(const std::string& text, const std::string& caption = {},
                   MsgKind kind = MsgKind::Plain, MsgButtons buttons = MsgButtons::Ok) override;

private:
    QWidget* m_parent;
};

}  // namespace vantle
