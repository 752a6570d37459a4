#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantle {

class TSync;

/// What a silent run reports while it works, for a caller that shows progress (vantle-cli on a
/// terminal). Called on the thread that performs the run.
class IRunProgress {
public:
    virtual ~IRunProgress() = default;
    /// A copy pass over `files` selected files begins (a Sync run has two).
    virtual void copyPassStarting(std::size_t files) = 0;
    /// One copy of the pass ended; `bytes` is the size of the copied file.
    virtual void fileCopied(std::uint64_t bytes, bool ok) = 0;
    /// A Zip Backup run packs: `done` of `total` bytes of the selected files.
    virtual void archiveProgress(std::uint64_t done, std::uint64_t total) = 0;
    /// The run leaves a folder out because one of its roots lies inside the other; `text` is
    /// the log entry that says so, without its line feed.
    virtual void folderLeftOut(const std::string& text) = 0;
    /// The run has ended; `engine` tells what it came to (its mode, roots, counters and
    /// problems). The log header is stamped after this.
    virtual void runFinished(const TSync& engine) { static_cast<void>(engine); }
};

}  // namespace vantle
