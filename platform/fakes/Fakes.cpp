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
    if (m_answers.empty()) {
        box.expected = false;
        box.answer = closedAnswerOf(buttons);
    } else {
        box.answer = m_answers.front();
        m_answers.pop_front();
    }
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

}  // namespace vantle
