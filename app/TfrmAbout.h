#pragma once

#include <QDialog>
#include <QLabel>

class QTimer;

namespace vantle {

class IShell;

/// A link text: blue and underlined, red while the mouse is over it, with a hand cursor; a
/// click opens its address through the shell.
class URLLabel : public QLabel {
    Q_OBJECT

public:
    URLLabel(const QString& text, std::string url, IShell& shell, QWidget* parent = nullptr);
    const std::string& url() const { return m_url; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setColor(const QColor& color);

    std::string m_url;
    IShell& m_shell;
};

/// The about box, also the splash window. In its splash form it closes on the second tick of
/// its one-second timer; in both forms a click on it closes it.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    TfrmAbout(IShell& shell, bool splash, QWidget* parent = nullptr);

    /// Puts the splash at its place on a screen of the given size.
    void placeAsSplash(const QSize& screen);

    void Timer1Timer();
    void FormClick();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTimer* m_timer;
    bool m_splash;
    int m_ticks = 0;
};

}  // namespace vantle
