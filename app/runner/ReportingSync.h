#pragma once

#include "engine/TSync.h"

#include <memory>

namespace vantle {

class IRunProgress;

/// The silent engine with a progress report: the same run as TSync (it only fills hooks that
/// TSync leaves empty), telling an IRunProgress about the copy passes, the packing and the
/// folders left out.
class ReportingSync final : public TSync {
public:
    ReportingSync(EngineContext context, IMessageBox& messages, IRunProgress& progress);
    ~ReportingSync() override;

protected:
    void folderLeftOut(const std::string& folder, const std::string& entry) override;
    void copyPassStarting(std::size_t count) override;
    void copyAttempted(const std::string& from, const std::string& to, const std::string& entry, bool ok,
                       bool replaced) override;
    IZipProgress* zipProgress() override;

private:
    class ZipRelay;

    IRunProgress& m_progress;
    std::unique_ptr<ZipRelay> m_zipRelay;
};

}  // namespace vantle
