#pragma once

#include "app/Shell.h"

namespace vantle {

class DriveMap;

/// Opens files and addresses with the desktop's default handlers.
class DesktopShell final : public IShell {
public:
    /// `drives` maps the Windows paths handed in to host paths; it must outlive the shell.
    explicit DesktopShell(const DriveMap& drives) : m_drives(drives) {}
    void openFile(const std::string& path) override;
    void openUrl(const std::string& url) override;

private:
    const DriveMap& m_drives;
};

}  // namespace vantle
