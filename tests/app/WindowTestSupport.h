#pragma once

#include "app/InstanceGuard.h"
#include "app/Shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vantle::test {

/// The marker of a running copy, as the test decides.
class FakeInstanceGuard final : public IInstanceGuard {
public:
    explicit FakeInstanceGuard(bool free = true) : m_free(free) {}
    bool acquire() override
    {
        ++acquired;
        return m_free;
    }
    void release() override { ++released; }
    int acquired = 0;
    int released = 0;

private:
    bool m_free;
};

/// Records what would have been opened.
class RecordingShell final : public IShell {
public:
    void openFile(const std::string& path) override { files.push_back(path); }
    void openUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> files;
    std::vector<std::string> urls;
};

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
            if (QApplication::activeModalWidget() == modal)
                modal->close();
        }
        if (m_clock.elapsed() > 5000) {
            if (QWidget* stuck = QApplication::activeModalWidget())
                stuck->close();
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
