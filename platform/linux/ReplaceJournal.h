#pragma once

// Replacing some bytes of a file so that a crash leaves its old bytes or its new ones: the new
// bytes go whole into a journal beside the file, .vantle-journal-<name>, flushed and named only
// once complete; then into the file; then the journal goes. A journal found later (after a crash)
// is applied again before the file is read or written, unless the file there is another one by
// now (its device and inode are in the journal).

#include "platform/FileSystem.h"
#include "platform/linux/HostFiles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vantle::host {

/// Makes a temporary file beside a destination: the host file system's own, which removes the
/// leftovers of ended writers.
using TempFileMaker = std::function<TempFile(const std::string& destination, mode_t mode)>;

/// The journal of the file `hostPath`; empty where its name would be too long.
std::string journalPath(const std::string& hostPath);

/// Starts replacing the `length` bytes at `offset` of the existing file `target` with what is
/// written to the stream; commit() puts them in place. Only a range that reaches the end of the
/// file may change its length (a stream for another range fails unless exactly `length` bytes
/// were written). Room for a file that grows is set aside before anything changes, so a full disk
/// fails the commit with the file as it was. Null when the file cannot be opened, has changed
/// since `target` was prepared, or the range lies outside it.
std::unique_ptr<IWriteStream> beginReplacement(const Destination& target, std::uint64_t offset,
                                               std::uint64_t length, const TempFileMaker& makeTemp);

/// Completes the replacement that a journal beside `hostPath` (a final link followed) holds, if
/// there is one, and removes the journal. False when a replacement is due and cannot be made now.
bool finishJournal(const std::string& hostPath);

}  // namespace vantle::host
