/*
 * Keeps the log's bytes with a start and end offset per line, and decodes only the lines that are
 * painted, copied or measured. setBytes rebuilds the offsets, sizes the scroll bars and resets the
 * selection; the vertical bar counts lines and the horizontal one counts pixels. The mouse and key
 * handlers all go through moveTo, which sets the anchor and cursor lines and scrolls the cursor
 * into view. paintEvent highlights every line between those two.
 */
#include "app/LogLineView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <numeric>

namespace vantle {

namespace {

// Gap in pixels between the viewport's top and left edges and the text; paintEvent, lineAt,
// visibleLines and updateScrollBars must all use the same value.
constexpr int kMargin = 4;
/// How many of the longest lines (by bytes) are measured to size the horizontal scroll bar.
constexpr std::size_t kMeasured = 64;

}  // namespace

LogLineView::LogLineView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
}

void LogLineView::setBytes(std::string bytes)
{
    m_bytes = std::move(bytes);
    // find gives npos when there is no zero byte, so the minimum keeps the whole text.
    const std::size_t end = std::min(m_bytes.find('\0'), m_bytes.size());
    m_bytes.resize(end);
    m_starts.clear();
    m_ends.clear();
    std::size_t start = 0;
    // Example: "a\r\nb\rc\n" gives the lines [0,1), [3,4) and [5,6); a CR LF pair is one break
    // because i skips its LF, and a break at the very end adds no empty last line.
    for (std::size_t i = 0; i < end; ++i) {
        const char c = m_bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        m_starts.push_back(start);
        m_ends.push_back(i);
        if (c == '\r' && i + 1 < end && m_bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own; an empty text gives no lines at all.
    if (start < end) {
        m_starts.push_back(start);
        m_ends.push_back(end);
    }
    // The widest line in pixels is near the longest ones in bytes: those are measured.
    std::vector<std::size_t> order(m_starts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // With 10 lines all are measured; with 10000 only the 64 longest in bytes are, so a wider line
    // outside them is not counted.
    const std::size_t measured = std::min(kMeasured, order.size());
    const auto longer = [this](std::size_t a, std::size_t b) {
        return m_ends[a] - m_starts[a] > m_ends[b] - m_starts[b];
    };
    // Only the first `measured` indices are put in order, longest first, which costs far less than
    // sorting every line.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(measured), order.end(), longer);
    m_widest = 0;
    const QFontMetrics metrics(font());
    for (std::size_t i = 0; i < measured; ++i)
        m_widest = std::max(m_widest, metrics.horizontalAdvance(lineText(order[i])));
    // A new text drops any selection and scrolls back to the top left before the bars get their
    // new ranges.
    m_anchor = m_cursor = 0;
    m_selected = false;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

QString LogLineView::lineText(std::size_t line) const
{
    // Decodes only this line's byte range from the system code page; the break bytes are left out
    // because m_ends points at them.
    return QString::fromLocal8Bit(m_bytes.data() + m_starts[line], static_cast<qsizetype>(m_ends[line] - m_starts[line]));
}

QString LogLineView::selectedText() const
{
    // Nothing is copied when there is no selection or no text.
    if (!m_selected || m_starts.empty())
        return {};
    const std::size_t first = std::min(m_anchor, m_cursor);
    const std::size_t last = std::max(m_anchor, m_cursor);
    QString text;
    // The range is inclusive and the anchor may lie below the cursor, hence min and max; lines are
    // joined with LF whatever break they had.
    for (std::size_t line = first; line <= last; ++line) {
        if (line > first)
            text += QLatin1Char('\n');
        text += lineText(line);
    }
    return text;
}

void LogLineView::selectAll()
{
    if (m_starts.empty())
        return;
    m_anchor = 0;
    m_cursor = m_starts.size() - 1;
    m_selected = true;
    viewport()->update();
}

int LogLineView::lineHeight() const
{
    // At least 1, so the divisions in visibleLines and lineAt never divide by zero.
    return std::max(1, QFontMetrics(font()).lineSpacing());
}

int LogLineView::visibleLines() const
{
    // Whole lines that fit below the top margin, at least 1: a 484-pixel viewport with 16-pixel
    // lines gives (484 - 4) / 16 = 30.
    return std::max(1, (viewport()->height() - kMargin) / lineHeight());
}

std::size_t LogLineView::lineAt(int y) const
{
    if (m_starts.empty())
        return 0;
    const long line = static_cast<long>(verticalScrollBar()->value()) + std::max(0, y - kMargin) / lineHeight();
    return static_cast<std::size_t>(std::min<long>(line, static_cast<long>(m_starts.size()) - 1));
}

void LogLineView::updateScrollBars()
{
    // The line count is capped to fit the scroll bar's int; with 1000 lines and 30 visible, the
    // bar runs from 0 to 970, so the last line can sit at the bottom.
    const int lines = static_cast<int>(std::min<std::size_t>(m_starts.size(), INT32_MAX));
    verticalScrollBar()->setRange(0, std::max(0, lines - visibleLines()));
    verticalScrollBar()->setPageStep(visibleLines());
    verticalScrollBar()->setSingleStep(1);
    // The horizontal bar counts pixels: its maximum is how far the widest measured line sticks out
    // past the viewport, and one step is one average character.
    const int width = viewport()->width() - 2 * kMargin;
    horizontalScrollBar()->setRange(0, std::max(0, m_widest - width));
    horizontalScrollBar()->setPageStep(std::max(1, width));
    horizontalScrollBar()->setSingleStep(std::max(1, QFontMetrics(font()).averageCharWidth()));
}

void LogLineView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport size, so they are recomputed after the base class has
    // resized it.
    updateScrollBars();
}

void LogLineView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(viewport());
    const int height = lineHeight();
    const int ascent = QFontMetrics(font()).ascent();
    const std::size_t first = static_cast<std::size_t>(verticalScrollBar()->value());
    // Every line starts at the same x, shifted left by the horizontal scroll in pixels.
    const int x = kMargin - horizontalScrollBar()->value();
    const std::size_t low = std::min(m_anchor, m_cursor);
    const std::size_t high = std::max(m_anchor, m_cursor);
    const QPalette& colours = palette();
    int y = kMargin;
    // Stops at the viewport's bottom, so only visible lines are decoded; the last line drawn may
    // be cut off.
    for (std::size_t line = first; line < m_starts.size() && y < viewport()->height(); ++line, y += height) {
        const bool selected = m_selected && line >= low && line <= high;
        // Selected lines get a full-width highlight band, whatever the horizontal scroll.
        if (selected)
            painter.fillRect(QRect(0, y, viewport()->width(), height), colours.highlight());
        painter.setPen(selected ? colours.highlightedText().color() : colours.text().color());
        painter.drawText(x, y + ascent, lineText(line));
    }
}

void LogLineView::moveTo(std::size_t line, bool extend)
{
    if (m_starts.empty())
        return;
    line = std::min(line, m_starts.size() - 1);
    // Without extend the anchor follows the cursor, so the selection is just this line.
    if (!extend)
        m_anchor = line;
    m_cursor = line;
    m_selected = true;
    const std::size_t top = static_cast<std::size_t>(verticalScrollBar()->value());
    const std::size_t shown = static_cast<std::size_t>(visibleLines());
    if (line < top)
        verticalScrollBar()->setValue(static_cast<int>(line));
    else if (line >= top + shown)
        verticalScrollBar()->setValue(static_cast<int>(line - shown + 1));
    viewport()->update();
}

void LogLineView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // Shift+click extends the selection from the anchor; a plain click selects one line.
    moveTo(lineAt(event->position().toPoint().y()), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void LogLineView::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) == 0)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const int y = event->position().toPoint().y();
    // Dragging above or below the viewport scrolls one line per mouse move, and the point is
    // clamped inside it so the selection reaches the edge line.
    if (y < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    moveTo(lineAt(std::clamp(y, 0, viewport()->height() - 1)), true);
}

void LogLineView::keyPressEvent(QKeyEvent* event)
{
    // Copy and Select All are matched first, through the platform's key sequences, before the
    // plain key switch.
    if (event == QKeySequence::Copy) {
        QApplication::clipboard()->setText(selectedText());
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    const std::size_t page = static_cast<std::size_t>(visibleLines());
    const std::size_t last = m_starts.empty() ? 0 : m_starts.size() - 1;
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    switch (event->key()) {
    case Qt::Key_Up:
        return moveTo(m_cursor == 0 ? 0 : m_cursor - 1, extend);
    case Qt::Key_Down:
        return moveTo(m_cursor + 1, extend);
    case Qt::Key_PageUp:
        return moveTo(m_cursor > page ? m_cursor - page : 0, extend);
    case Qt::Key_PageDown:
        return moveTo(m_cursor + page, extend);
    case Qt::Key_Home:
        // Without Ctrl, Home and End only scroll sideways to the left or right edge and leave the
        // selection alone.
        if (control)
            return moveTo(0, extend);
        horizontalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        if (control)
            return moveTo(last, extend);
        horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
        return;
    case Qt::Key_Left:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Right:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    default:
        // Any other key goes to the base class; nothing can be typed into the text.
        QAbstractScrollArea::keyPressEvent(event);
    }
}

}  // namespace vantle
