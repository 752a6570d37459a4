#pragma once

// What every test of a window or dialog needs: the offscreen set-up and the handling of modal
// windows that the code under test opens itself.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>

namespace vantle::test {

/// While it lives, hands the first modal window that shows to `handle`, which should close it.
/// A watchdog closes any modal window still open after five seconds, so a test fails instead
/// of hanging. Make it right before the call that opens the modal window.
class ModalHandler {
public:
    explicit ModalHandler(std::function<void(QWidget*)> handle) : m_handle(std::move(handle))
    {
        m_clock.start();
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(20);
    }
    ModalHandler(const ModalHandler&) = delete;
    ModalHandler& operator=(const ModalHandler&) = delete;

    bool handled() const { return m_handled; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !m_handled) {
            m_handled = true;
            m_handle(modal);
            if (QApplication::activeModalWidget() == modal) modal->close();
        }
        if (m_clock.elapsed() > 5000) {
            if (QWidget* stuck = QApplication::activeModalWidget()) stuck->close();
        }
    }

    std::function<void(QWidget*)> m_handle;
    QTimer m_poll;
    QElapsedTimer m_clock;
    bool m_handled = false;
};

/// Sets up the environment a QApplication needs here, before it is created.
inline void prepareGuiEnvironment()
{
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace vantle::test
