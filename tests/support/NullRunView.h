#pragma once

#include "engine/TInteractiveEngine.h"

#include <string>

namespace vantle::test {

/// A run view that shows nothing, for runs whose window the test does not look at.
class NullRunView final : public IRunView {
public:
    void setOperation(const std::string&) override {}
    void addLine(const std::string&) override {}
    void showZipMeters() override {}
    void itemProgress(int) override {}
    void archiveProgress(int) override {}
    void processEvents() override {}
};

}  // namespace vantle::test
