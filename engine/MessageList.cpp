/*
 * Keeps a run's message lines in one text block with an end offset per line, and shows them in a
 * list view whose scroll bar steps by row rather than by pixel. MessageModel::append grows the
 * block without telling views; publish then reports all new rows in one insertion, which reaches
 * MessageList::rowsInserted and refits the scroll bar's range. The view measures a row's wrapped
 * height only when it lays out, paints, hit-tests or scrolls to that row, and caches heights for
 * the current text width. Painting, indexAt and visualRect all walk downward from the scroll bar's
 * value, which is the top row.
 */
#include "engine/MessageList.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace vantle {

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

}  // namespace

// Lines are joined with nothing between them; m_ends records the offset just past each, so line()
// finds a line from the end before it.
void MessageModel::append(const std::string& line)
{
    m_text += line;
    m_ends.push_back(m_text.size());
}

bool MessageModel::publish()
{
    // Qt models count rows in int, so rows are capped at int's maximum; lines beyond it stay in
    // the block but are never published.
    const int total = static_cast<int>(std::min<std::size_t>(m_ends.size(), std::numeric_limits<int>::max()));
    // With nothing new, no empty insertion is announced. Example: 5 lines added and 3 published
    // gives rows 3..4 inserted, and m_published becomes 5.
    if (total == m_published) return false;
    beginInsertRows(QModelIndex(), m_published, total - 1);
    m_published = total;
    endInsertRows();
    return true;
}

std::string_view MessageModel::line(std::size_t row) const
{
    // Row 0 starts at offset 0, and row n where row n-1 ended. Example: ends {4, 9} make row 1 the
    // bytes 4..8.
    const std::size_t begin = row == 0 ? 0 : m_ends[row - 1];
    return std::string_view(m_text).substr(begin, m_ends[row] - begin);
}

QString MessageModel::displayText(std::size_t row) const
{
    const std::string_view text = line(row);
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

int MessageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_published; }

QVariant MessageModel::data(const QModelIndex& index, int role) const
{
    // Rows appended but not yet published are out of range, so a view never sees a row before its
    // insertion is announced.
    if (!index.isValid() || index.row() >= m_published || role != Qt::DisplayRole) return {};
    return displayText(static_cast<std::size_t>(index.row()));
}

MessageList::MessageList(QWidget* parent) : QAbstractItemView(parent)
{
    // Per-item scrolling with a single step of 1 makes the scroll bar's value the index of the top
    // row, which every layout loop below relies on.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setSingleStep(1);
}

void MessageList::setModel(QAbstractItemModel* model)
{
    // Cached heights belong to the old model's rows.
    m_heights.clear();
    QAbstractItemView::setModel(model);
    updateGeometries();
}

int MessageList::rowCount() const { return model() ? model()->rowCount() : 0; }

// At least 1, so a collapsed viewport still gives a positive wrap width.
int MessageList::textWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

int MessageList::rowHeight(int row) const
{
    const int width = textWidth();
    // Heights depend on the wrap width, so any change of width drops every cached height; the
    // initial -1 matches no width.
    if (width != m_heightsWidth) {
        m_heights.clear();
        m_heightsWidth = width;
    }
    // The cache grows to the current row count with zeros, meaning unmeasured; only rows actually
    // asked for get measured.
    if (static_cast<std::size_t>(row) >= m_heights.size())
        m_heights.resize(static_cast<std::size_t>(rowCount()), 0);
    std::uint16_t& height = m_heights[static_cast<std::size_t>(row)];
    if (height == 0) {
        ++m_measured;
        const QString text = model()->index(row, 0).data(Qt::DisplayRole).toString();
        // The very tall bound lets wrapped text take all the height it needs; 2 pixels are added
        // and the result clamped to 1..65535 to fit the 16-bit cache, keeping 0 for unmeasured.
        const QRect needed = fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), kTextFlags, text);
        height = static_cast<std::uint16_t>(std::clamp(needed.height() + 2, 1, 0xFFFF));
    }
    return height;
}

// Adds heights upward from the last row until they exceed the viewport. Example: 10 rows of 40
// pixels in a 100-pixel viewport: rows 9 and 8 give 80, row 7 makes 120, so the loop stops with 8.
int MessageList::lastTopRow() const
{
    const int rows = rowCount();
    const int room = viewport()->height();
    int top = rows;
    int used = 0;
    while (top > 0) {
        used += rowHeight(top - 1);
        // The top < rows test lets the last row be the top even when it alone is taller than the
        // viewport.
        if (used > room && top < rows) break;
        --top;
    }
    return std::min(top, std::max(rows - 1, 0));
}

void MessageList::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    const int last = lastTopRow();
    bar->setRange(0, last);
    // The page step is the number of rows on the last screenful (2 in the example above), at least
    // 1.
    bar->setPageStep(std::max(1, rowCount() - last));
    QAbstractItemView::updateGeometries();
}

void MessageList::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

void MessageList::reset()
{
    m_heights.clear();
    QAbstractItemView::reset();
    updateGeometries();
    viewport()->update();
}

void MessageList::scrollContentsBy(int, int)
{
    // The scroll bar counts rows: the rows shown change, not their pixels.
    viewport()->update();
}

void MessageList::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

QRect MessageList::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int top = verticalScrollBar()->value();
    int y = 0;
    if (index.row() >= top) {
        // The walk stops once past the viewport's bottom, measuring no farther.
        for (int row = top; row < index.row() && y <= viewport()->height(); ++row) y += rowHeight(row);
        if (y > viewport()->height()) return {};  // below the screen: where exactly is never needed
    } else {
        // A row above the top row gets a negative y: minus the heights from it down to the top
        // row.
        for (int row = index.row(); row < top; ++row) y -= rowHeight(row);
    }
    return QRect(0, y, viewport()->width(), rowHeight(index.row()));
}

void MessageList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid()) return;
    QScrollBar* bar = verticalScrollBar();
    const int row = index.row();
    // Positioning at the top, or bringing a row above the screen into view, just makes it the top
    // row.
    if (hint == PositionAtTop || (hint == EnsureVisible && row < bar->value())) {
        bar->setValue(row);
        return;
    }
    // The highest top row that still shows the whole row at the bottom of the screen.
    int top = row;
    int used = rowHeight(row);
    while (top > 0 && used + rowHeight(top - 1) <= viewport()->height()) {
        --top;
        used += rowHeight(top);
    }
    // EnsureVisible moves only when the row is not wholly on screen below the current top;
    // PositionAtCenter takes the row index midway between that top and the row.
    if (hint == PositionAtBottom || (hint == EnsureVisible && top > bar->value()))
        bar->setValue(top);
    else if (hint == PositionAtCenter)
        bar->setValue((top + row) / 2);
}

QModelIndex MessageList::indexAt(const QPoint& point) const
{
    int y = 0;
    // Points below the last shown row give an invalid index.
    for (int row = verticalScrollBar()->value(); row < rowCount() && y <= viewport()->height(); ++row) {
        const int height = rowHeight(row);
        if (point.y() >= y && point.y() < y + height) return model()->index(row, 0);
        y += height;
    }
    return {};
}

// No keyboard cursor: the list has no focus or selection.
QModelIndex MessageList::moveCursor(CursorAction, Qt::KeyboardModifiers) { return {}; }

void MessageList::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const int bottom = event->rect().bottom();
    const int width = textWidth();
    int y = 0;
    for (int row = verticalScrollBar()->value(); row < rowCount() && y <= bottom; ++row) {
        const int height = rowHeight(row);
        // Rows above the dirty rectangle are measured to advance y but not drawn; the loop ends
        // past its bottom.
        if (y + height >= event->rect().top()) {
            const QString text = model()->index(row, 0).data(Qt::DisplayRole).toString();
            painter.drawText(QRect(kMargin, y, width, height), kTextFlags, text);
        }
        y += height;
    }
}

}  // namespace vantle
