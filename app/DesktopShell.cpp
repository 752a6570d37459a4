/*
 * Opens files and addresses with the desktop's handlers; file paths are first mapped to host
 * paths, and one without a host form is dropped.
 */
#include "app/DesktopShell.h"

#include "platform/DriveMap.h"

#include <QDesktopServices>
#include <QUrl>

namespace vantle {

void DesktopShell::openFile(const std::string& path)
{
    const auto host = m_drives.toHost(path);
    if (host)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(*host)));
}

void DesktopShell::openUrl(const std::string& url)
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(url)));
}

}  // namespace vantle
