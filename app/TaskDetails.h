#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantle {

class IFileSystem;

/// One row of the details list: its caption and, where it got one, its value.
struct DetailRow {
    std::string caption;
    std::optional<std::string> value;

    bool operator==(const DetailRow&) const = default;
};

/// The six rows shown when no task is selected: captions only.
std::vector<DetailRow> emptyDetailRows();

/// The rows of one task, read from its task file and log file in the program folder.
/// Each row gets its caption first and then its value: a code digit without a wording leaves
/// its row without a value, a code that is not a digit ends the task rows after that caption,
/// and an unreadable task file, a missing line or a flag that does not read ends the task rows
/// there. The "Last run" row follows whenever the log file has a line 2.
std::vector<DetailRow> taskDetailRows(const IFileSystem& fs, const std::string& programFolder,
                                      const std::string& taskName);

}  // namespace vantle
