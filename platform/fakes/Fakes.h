#pragma once

#include "platform/DateTime.h"
#include "platform/DriveMap.h"
#include "platform/FolderChooser.h"
#include "platform/MessageBox.h"
#include "platform/UsbSource.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantle {

/// A clock that shows what the test sets.
class FakeClock final : public IClock {
public:
    explicit FakeClock(TDateTime now = 0.0) : m_now(now) {}
    TDateTime now() const override;
    void setNow(TDateTime now);
    /// Moves the clock on by `days` (1.0 / 86400 is one second).
    void advance(double days);

private:
    mutable std::mutex m_mutex;
    TDateTime m_now;
};

/// One box that a ScriptedMessageBox was asked to show.
struct ShownBox {
    std::string text;
    std::string caption;  ///< as the user sees it: an empty caption is recorded as "Vantle"
    MsgKind kind = MsgKind::Plain;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer answer = MsgAnswer::Ok;
    bool expected = true;  ///< false: no answer was queued for it
};

/// Message boxes answered by script: every box is recorded, and each takes the next queued
/// answer. A box shown with nothing queued is recorded as unexpected and gets the answer that
/// closing it would give (Ok for an OK box, No for Yes/No, Cancel otherwise).
class ScriptedMessageBox final : public IMessageBox {
public:
    ScriptedMessageBox() = default;
    explicit ScriptedMessageBox(std::initializer_list<MsgAnswer> answers) : m_answers(answers) {}

    MsgAnswer show(const std::string& text, const std::string& caption = {},
                   MsgKind kind = MsgKind::Plain, MsgButtons buttons = MsgButtons::Ok) override;

    /// Queues the answer to the next box.
    void queue(MsgAnswer answer);

    /// Every box shown, in order.
    std::vector<ShownBox> shown() const;
    /// The texts of every box shown, in order.
    std::vector<std::string> texts() const;
    /// Boxes shown with no answer queued; a test that scripts all its boxes expects none.
    std::vector<ShownBox> unexpected() const;
    /// Answers queued but not asked for yet.
    std::size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::deque<MsgAnswer> m_answers;
    std::vector<ShownBox> m_shown;
};

/// One folder browser that a ScriptedFolderChooser was asked to open.
struct ShownChooser {
    std::string title;
    std::string start;
    bool expected = true;  ///< an answer was queued for it
};

/// A folder browser that answers as the test queues: a folder in Windows form, or nullopt for
/// Cancel. A browser opened with nothing queued is cancelled and recorded as unexpected. A typed
/// folder is read through a drive map that holds the test's USB volumes (none: C: is "/").
class ScriptedFolderChooser final : public IFolderChooser {
public:
    ScriptedFolderChooser() = default;
    explicit ScriptedFolderChooser(std::vector<UsbVolume> volumes);

    std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) override;
    std::string typedFolder(const std::string& text) const override;

    /// Queues the answer of the next browser.
    void queue(std::optional<std::string> folder);
    std::vector<ShownChooser> shown() const;
    std::vector<ShownChooser> unexpected() const;

private:
    DriveMap m_drives;
    std::deque<std::optional<std::string>> m_answers;
    std::vector<ShownChooser> m_shown;
};

/// A USB source with the volumes the test sets.
class FakeUsbSource final : public IUsbSource {
public:
    FakeUsbSource() = default;
    explicit FakeUsbSource(std::vector<UsbVolume> volumes) : m_volumes(std::move(volumes)) {}

    std::vector<UsbVolume> volumes() const override;
    void setVolumes(std::vector<UsbVolume> volumes);

    void setChangeHandler(std::function<void(UsbChange)> handler) override;
    /// Tells the change handler of a settled change, as the real source does on its thread.
    void raiseChange(UsbChange change);
    bool hasChangeHandler() const;

private:
    mutable std::mutex m_mutex;
    std::vector<UsbVolume> m_volumes;
    std::function<void(UsbChange)> m_handler;
};

}  // namespace vantle
