/*
 * Test doubles for the clock, message boxes, folder browser and USB source: each records what the
 * code under test asked for and answers with values the test set or queued. The clock, message box
 * and USB source guard their state with a mutex, so a test thread can set or read them while the
 * code under test calls from another thread; the folder chooser takes no lock. Queued answers are
 * used front first, one per call, and a call that finds the queue empty is recorded as unexpected
 * rather than failing.
 */
#include "platform/fakes/Fakes.h"

namespace vantle {

TDateTime FakeClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void FakeClock::setNow(TDateTime now)
{
    std::lock_guard lock(m_mutex);
    m_now = now;
}

void FakeClock::advance(double days)
{
    std::lock_guard lock(m_mutex);
    // A fraction of a day: advance(1.0 / 24) moves the clock on by one hour.
    m_now += days;
}

MsgAnswer ScriptedMessageBox::show(const std::string& text, const std::string& caption, MsgKind kind,
                                   MsgButtons buttons)
{
    std::lock_guard lock(m_mutex);
    ShownBox box;
    box.text = text;
    box.caption = shownCaption(caption);
    box.kind = kind;
    box.buttons = buttons;
    // With nothing queued the box still returns, with the answer that closedAnswerOf gives for
    // these buttons, and is marked so that unexpected() reports it.
    if (m_answers.empty()) {
        box.expected = false;
        box.answer = closedAnswerOf(buttons);
    } else {
        box.answer = m_answers.front();
        m_answers.pop_front();
    }
    // Recorded after the answer is chosen, so shown() holds the answer that each box actually
    // returned.
    m_shown.push_back(box);
    return box.answer;
}

void ScriptedMessageBox::queue(MsgAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<ShownBox> ScriptedMessageBox::shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::vector<std::string> ScriptedMessageBox::texts() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> result;
    for (const ShownBox& box : m_shown)
        result.push_back(box.text);
    return result;
}

std::vector<ShownBox> ScriptedMessageBox::unexpected() const
{
    std::lock_guard lock(m_mutex);
    std::vector<ShownBox> result;
    for (const ShownBox& box : m_shown) {
        if (!box.expected)
            result.push_back(box);
    }
    return result;
}

std::size_t ScriptedMessageBox::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_answers.size();
}

std::vector<UsbVolume> FakeUsbSource::volumes() const
{
    std::lock_guard lock(m_mutex);
    return m_volumes;
}

void FakeUsbSource::setVolumes(std::vector<UsbVolume> volumes)
{
    std::lock_guard lock(m_mutex);
    m_volumes = std::move(volumes);
}

void FakeUsbSource::setChangeHandler(std::function<void(UsbChange)> handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void FakeUsbSource::raiseChange(UsbChange change)
{
    // The handler is copied under the lock and called outside it, so a handler that calls back
    // into this source (volumes(), setChangeHandler) does not try to take the non-recursive mutex
    // a second time.
    std::function<void(UsbChange)> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_handler;
    }
    if (handler) handler(change);
}

bool FakeUsbSource::hasChangeHandler() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_handler);
}

ScriptedFolderChooser::ScriptedFolderChooser(std::vector<UsbVolume> volumes) { m_drives.update(volumes); }

std::optional<std::string> ScriptedFolderChooser::chooseFolder(const std::string& title, const std::string& start)
{
    // Whether the box was expected is taken before the queue is popped. A queued nullopt counts as
    // expected and means Cancel, while an empty queue also gives nullopt but is marked unexpected.
    ShownChooser shown{title, start, !m_answers.empty()};
    m_shown.push_back(shown);
    if (m_answers.empty()) return std::nullopt;
    std::optional<std::string> answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::string ScriptedFolderChooser::typedFolder(const std::string& text) const
{
    return typedFolderInWindowsForm(m_drives, text);
}

void ScriptedFolderChooser::queue(std::optional<std::string> folder) { m_answers.push_back(std::move(folder)); }

std::vector<ShownChooser> ScriptedFolderChooser::shown() const { return m_shown; }

std::vector<ShownChooser> ScriptedFolderChooser::unexpected() const
{
    std::vector<ShownChooser> result;
    for (const ShownChooser& one : m_shown) {
        if (!one.expected) result.push_back(one);
    }
    return result;
}

}  // namespace vantle
