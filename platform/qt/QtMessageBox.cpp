/*
 * Maps the platform's message kinds and button sets onto QMessageBox, shows the box modally, and
 * turns the pressed button back into a MsgAnswer. The caption passes through shownCaption. The
 * owner is the given parent, or else the active window when the owner mode asks for it.
 */
#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace vantle {

namespace {

QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Question:
        return QMessageBox::Question;
    case MsgKind::Plain:
        // Plain falls through so it gets no icon, the same as any value outside the enum.
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::Ok:
        // Ok falls through to a single OK button, the same as any value outside the enum.
        break;
    }
    return QMessageBox::Ok;
}

/// The first button is the default one, as in a Windows message box.
QMessageBox::StandardButton defaultButtonOf(MsgButtons buttons)
{
    return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? QMessageBox::Yes
                                                                               : QMessageBox::Ok;
}

}  // namespace

QtMessageBox::QtMessageBox(QWidget* parent, Owner owner) : m_parent(parent), m_owner(owner) {}

MsgAnswer QtMessageBox::show(const std::string& text, const std::string& caption, MsgKind kind,
                             MsgButtons buttons)
{
    const QString title = QString::fromLocal8Bit(shownCaption(caption));
    QWidget* parent = m_parent;
    // With Owner::None and no given parent, the box is left without a parent window.
    if (!parent && m_owner == Owner::ActiveWindow)
        parent = QApplication::activeWindow();
    QMessageBox box(iconOf(kind), title, QString::fromLocal8Bit(text), buttonsOf(buttons), parent);
    // Plain text, so characters such as '<' in a message show as typed instead of being read as
    // markup.
    box.setTextFormat(Qt::PlainText);
    // For example, YesNoCancel makes Yes the button that Enter presses.
    box.setDefaultButton(defaultButtonOf(buttons));
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        // Any other result from exec() is mapped by closedAnswerOf, according to the button set
        // that was shown.
        return closedAnswerOf(buttons);
    }
}

}  // namespace vantle
