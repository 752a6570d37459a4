#pragma once

#include <string>

namespace vantle {

/// The sliding pop-up notice of the main window. It does not wait for the user.
class IPopupNotice {
public:
    virtual ~IPopupNotice() = default;
    /// `message` may hold line feeds, each a line break in the notice.
    virtual void show(const std::string& title, const std::string& message) = 0;
};

/// Shows nothing.
class NullPopupNotice final : public IPopupNotice {
public:
    void show(const std::string&, const std::string&) override {}
};

}  // namespace vantle
