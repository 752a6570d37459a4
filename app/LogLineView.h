#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <string>
#include <vector>

namespace vantle {

/// A long text shown line by line without wrapping, for logs too big for a text editor: the
/// bytes are kept as they came (the system code page) with the end of each line, and only the
/// lines on the screen are decoded and drawn, so opening a log of a million lines costs little
/// more than its bytes. Both scroll bars; lines can be selected with the mouse or the keys
/// (Shift with the arrows, Ctrl+A) and copied (Ctrl+C). Nothing can be typed into it.
class LogLineView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LogLineView(QWidget* parent = nullptr);

    /// Shows `bytes`, split into lines at CR LF, a lone CR or a lone LF; a zero byte ends the text.
    void setBytes(std::string bytes);

    std::size_t lineCount() const { return m_starts.size(); }
    /// One line, decoded.
    QString lineText(std::size_t line) const;
    /// The selected lines (a range), each followed by a line feed but the last.
    QString selectedText() const;
    void selectAll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int lineHeight() const;
    int visibleLines() const;
    /// The line under a point of the viewport (clamped to the text).
    std::size_t lineAt(int y) const;
    void updateScrollBars();
    /// Moves the cursor line to `line`, extending the selection when `extend`, and scrolls to it.
    void moveTo(std::size_t line, bool extend);

    std::string m_bytes;
    std::vector<std::size_t> m_starts;  ///< where each line begins in m_bytes
    std::vector<std::size_t> m_ends;    ///< where each line ends (its break excluded)
    int m_widest = 0;                     ///< pixels of the widest line, as measured
    std::size_t m_anchor = 0;             ///< selection: from the anchor line to the cursor line
    std::size_t m_cursor = 0;
    bool m_selected = false;
};

}  // namespace vantle
