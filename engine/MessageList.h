#pragma once

#include <QAbstractItemView>
#include <QAbstractListModel>

#include <cstdint>
#include <string>
#include <vector>

namespace vantle {

/// The lines of a run's message list, kept as the engine gave them (bytes in the system code
/// page) in one block of text, so a run of a million lines costs little more than its text.
/// Lines are added at once but shown to views in batches: `publish` announces every line added
/// since the last call with one insertion.
class MessageModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    /// Adds a line; views see it at the next `publish`.
    void append(const std::string& line);
    /// Announces the lines added since the last call. Returns whether there were any.
    bool publish();
    /// Lines added, shown or not yet.
    std::size_t lineCount() const { return m_ends.size(); }
    /// One line's text, as given.
    std::string_view line(std::size_t row) const;
    /// One line's text for the screen.
    QString displayText(std::size_t row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;  ///< where each line ends in m_text
    int m_published = 0;
};

/// A read-only list of wrapped text rows that lays out only the rows it shows. Each row is drawn
/// on as many lines as its text needs within the list's width (a long path broken anywhere, a
/// line feed inside a row starting a new line of the same row), with a vertical scroll bar only.
/// The scroll bar counts rows, as a plain-text view counts blocks: no row outside the screen is
/// ever measured, so adding a row costs the same however many came before it.
class MessageList final : public QAbstractItemView {
    Q_OBJECT

public:
    explicit MessageList(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    /// Rows measured so far (text layout work), for the check that adding rows stays linear.
    std::uint64_t measuredRows() const { return m_measured; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void reset() override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowCount() const;
    /// The row's height in pixels at the list's width, measured once.
    int rowHeight(int row) const;
    /// The first row of the last screenful: the scroll bar's maximum.
    int lastTopRow() const;
    int textWidth() const;

    static constexpr int kMargin = 3;
    mutable std::vector<std::uint16_t> m_heights;  ///< 0: not measured yet
    mutable int m_heightsWidth = -1;
    mutable std::uint64_t m_measured = 0;
};

}  // namespace vantle
