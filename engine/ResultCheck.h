#pragma once

#include "engine/TSync.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantle {

/// One way in which the result of a task's run and the task's source, as they are now, differ.
struct ResultDifference {
    enum class Kind {
        Damaged,      ///< the result cannot be read back whole: the archive, or one entry of it
        UnsafeName,   ///< an archive entry whose name would lead out of the folder it is extracted to
        Unreadable,   ///< a folder of either side that cannot be searched: what it holds is not checked
        NotInSource,  ///< the result holds it; the source, as the task selects it now, does not
        NotInResult,  ///< the source holds it; the result does not
        Changed,      ///< both hold it, with another size or last-write time
    };
    Kind kind = Kind::Changed;
    std::string source;  ///< the source file (or folder); empty where there is none
    std::string result;  ///< the archive entry's name or the result's file; empty where there is none
    std::string detail;  ///< what differs, in words
};

/// The word of a kind of difference in what the program prints: "damaged", "unsafe name",
/// "unreadable", "not in source", "not in result", "changed".
const char* differenceWord(ResultDifference::Kind kind);

/// The check of a task's newest result against its source.
struct ResultCheck {
    /// False when the task file cannot be loaded: nothing was checked.
    bool loaded = false;
    SyncMode mode = SyncMode::Sync;
    std::string source;
    /// Zip Backup: the newest archive of the task's naming pattern in its target folder;
    /// Backup: the newest dated folder there; Sync: the target folder. Empty when there is none.
    std::string result;
    /// Why there is no result to check, when there is none.
    std::string noResult;
    std::uint64_t checked = 0;  ///< archive entries, or files of either side, looked at
    std::uint64_t equal = 0;    ///< of those, the ones whole and equal on both sides
    std::vector<ResultDifference> differences;

    /// Whether the result is there, whole, and matches the source.
    bool matches() const { return loaded && !result.empty() && differences.empty(); }
};

/// Checks the newest result of the task of `taskFile`, its target on `drive` for a USB task, against its
/// source as it is now, with the task's own selection:
/// - Zip Backup: every entry of the archive is read back (local header, decryption with the
///   task's password, inflating, size and CRC-32) and compared with the source file of its name
///   (size, and last-write time in the archive's 2 s steps); an entry whose name would lead out
///   of the folder it is extracted to is reported and never compared with anything;
/// - Backup: the dated folder's files against the source's, by size and last-write time (equal
///   within the coarser time step of the two volumes);
/// - Sync: the target's files against the source's in the same way.
/// Files that one side holds and the other does not are differences too. Nothing is written
/// anywhere, and the archive is only read, within its own bounds.
ResultCheck checkResult(const IFileSystem& fs, const IClock& clock, const RegionalFormats& formats,
                        const std::string& programFolder, const std::string& taskFile,
                        std::optional<char> drive);

}  // namespace vantle
