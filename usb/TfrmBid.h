#pragma once

#include "usb/BindFile.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace vantle {

/// The bind dialog: binds the one USB storage device plugged in to the task being edited.
/// Modal; lives for one opening.
class TfrmBid final : public QDialog {
    Q_OBJECT
public:
    /// `identity` is the edit's USB identity, replaced by a successful Bind; `targetPath` the
    /// task's target folder, whose drive receives the bind file; `pending` the edit's pending bind
    /// file. With `rebind` the Bind button opens captioned "Rebind".
    TfrmBid(BindServices services, std::string& identity, const std::string& targetPath,
            PendingBindFile& pending, bool rebind, QWidget* parent = nullptr);

    /// Where the editors open it: left edge at half the screen width minus 160, top edge at half
    /// the screen height minus 250.
    void placeOnScreen(const QSize& screen);

    /// The drive the bind file goes to ("E:", \\server\share, or empty).
    const std::string& drive() const { return m_drive; }

    void btnBindClick();
    void btnCancelClick();

private:
    BindServices m_services;
    std::string& m_identity;
    PendingBindFile& m_pending;
    std::string m_drive;

    QLabel* m_image = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_bind = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace vantle
