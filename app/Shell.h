#pragma once

#include <string>

namespace vantle {

/// The desktop's "open" action, for the help file and the maker's addresses.
class IShell {
public:
    virtual ~IShell() = default;
    /// Opens a file (Windows path) with the desktop's default handler. Nothing is reported.
    virtual void openFile(const std::string& path) = 0;
    /// Opens an address (a web page, or mailto:) with the desktop's default handler.
    virtual void openUrl(const std::string& url) = 0;
};

}  // namespace vantle
