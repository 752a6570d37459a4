#pragma once

#include "app/scheduler/PopupNotice.h"

#include <QFrame>
#include <QPoint>

#include <string>

class QLabel;
class QPropertyAnimation;
class QScreen;
class QTimer;

namespace vantle {

/// The pop-up notice: a small frameless window that slides up into the bottom-right corner of
/// the screen's free area in 400 ms, stays 3500 ms and then hides. It takes no focus, stays on
/// top and ignores clicks. A notice shown while one is up replaces its text and stays its full
/// time from then on.
///
/// Make it without a parent, so that it also shows while the main window is hidden in the
/// notification area; its owner deletes it.
class frmPop : public QFrame, public IPopupNotice {
    Q_OBJECT

public:
    static constexpr int kSlideMs = 400;
    static constexpr int kStayMs = 3500;

    explicit frmPop(QWidget* parent = nullptr);
    ~frmPop() override;

    /// `message` may hold line feeds, each a line break.
    void show(const std::string& title, const std::string& message) override;
    using QFrame::show;

    /// Where the notice comes to rest, and where its slide begins (just below the free area).
    QPoint restPosition() const;
    QPoint startPosition() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect freeArea() const;

    QLabel* m_title;
    QLabel* m_message;
    QPropertyAnimation* m_slide;
    QTimer* m_stay;
};

}  // namespace vantle
