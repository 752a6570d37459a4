#pragma once

#include "platform/MessageBox.h"

class QWidget;

namespace vantle {

/// Message boxes shown with QMessageBox. Texts and captions arrive in the system code page.
class QtMessageBox final : public IMessageBox {
public:
    /// Whom a box without a given parent belongs to.
    enum class Owner {
        ActiveWindow,  ///< the application's active window, if any
        None,          ///< no window: the box stands alone, modal to the whole application
    };

    explicit QtMessageBox(QWidget* parent = nullptr, Owner owner = Owner::ActiveWindow);

    MsgAnswer show(const std::string& text, const std::string& caption = {},
                   MsgKind kind = MsgKind::Plain, MsgButtons buttons = MsgButtons::Ok) override;

private:
    QWidget* m_parent;
    Owner m_owner;
};

}  // namespace vantle
