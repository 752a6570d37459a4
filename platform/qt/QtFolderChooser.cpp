/*
 * Shows Qt's folder-only dialog for paths kept in Windows form. The start folder is turned into
 * its host form through the drive map, and the chosen host folder is turned back into Windows
 * form. Typed text goes through the shared conversion instead.
 */
#include "platform/qt/QtFolderChooser.h"

#include "platform/qt/LocalText.h"
#include "platform/DriveMap.h"

#include <QApplication>
#include <QFileDialog>

namespace vantle {

namespace {

}  // namespace

QtFolderChooser::QtFolderChooser(const DriveMap& drives, QWidget* parent) : m_drives(drives), m_parent(parent)
{
}

std::optional<std::string> QtFolderChooser::chooseFolder(const std::string& title, const std::string& start)
{
    // A start that the drive map cannot place becomes empty, so the dialog picks its own starting
    // folder.
    const std::string hostStart = m_drives.toHost(start).value_or(std::string());
    // Without a given parent the active window owns the dialog; when there is none, the dialog has
    // no parent.
    QWidget* parent = m_parent ? m_parent : QApplication::activeWindow();
    const QString chosen = QFileDialog::getExistingDirectory(parent, fromLocal(title), fromLocal(hostStart),
                                                             QFileDialog::ShowDirsOnly);
    // An empty result means the dialog was cancelled.
    if (chosen.isEmpty()) return std::nullopt;
    // Trailing slashes are trimmed next, keeping a lone "/" for the root; for example, "/home/a/"
    // becomes "/home/a".
    std::string host = chosen.toLocal8Bit().toStdString();
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return m_drives.toWindows(host);
}

std::string QtFolderChooser::typedFolder(const std::string& text) const
{
    return typedFolderInWindowsForm(m_drives, text);
}

}  // namespace vantle
