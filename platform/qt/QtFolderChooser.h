#pragma once

#include "platform/FolderChooser.h"

class QWidget;

namespace vantle {

class DriveMap;

/// The folder browser as Qt's folder dialog (folders only); host folders shown through the
/// drive map in their Windows form.
class QtFolderChooser final : public IFolderChooser {
public:
    explicit QtFolderChooser(const DriveMap& drives, QWidget* parent = nullptr);

    std::optional<std::string> chooseFolder(const std::string& title, const std::string& start) override;
    std::string typedFolder(const std::string& text) const override;

private:
    const DriveMap& m_drives;
    QWidget* m_parent;
};

}  // namespace vantle
