#pragma once

#include <cstdint>

namespace vantle {

/// What the archive writer reports while it saves. Every call comes on the thread that called
/// save(), regularly also while the writer waits for its worker threads, so that a window on
/// that thread stays responsive.
class IZipProgress {
public:
    virtual ~IZipProgress() = default;
    /// Bytes of the current entry's file done, of `total`.
    virtual void entryProgress(std::uint64_t done, std::uint64_t total) = 0;
    /// Bytes of all files to pack done, of `total`.
    virtual void archiveProgress(std::uint64_t done, std::uint64_t total) = 0;
    /// Entries of the archive written, of `total` (entries kept from an earlier archive
    /// included; files that cannot be read leave the total).
    virtual void entriesWritten(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
    /// Lets the caller's event loop run.
    virtual void processEvents() = 0;
};

}  // namespace vantle
