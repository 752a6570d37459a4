#pragma once

// The task log's header: five lines at the top of every log file, stamped after each run.

#include <cstddef>
#include <string_view>

namespace vantle {

struct LogHeader {
    /// Line indexes of the header.
    static constexpr std::size_t PathLine = 0;       ///< the log file's own path
    static constexpr std::size_t BuildTimeLine = 1;  ///< "build time : " and when the task was made
    static constexpr std::size_t LastOperateLine = 2;
    static constexpr std::size_t LastAutomaticLine = 3;
    static constexpr std::size_t RunCounterLine = 4;
    static constexpr std::size_t Lines = 5;

    static constexpr std::string_view BuildTimePrefix = "build time : ";
    static constexpr std::string_view LastOperatePrefix = "Last operate time : ";
    static constexpr std::string_view LastAutomaticPrefix = "Last automatic operate time : ";

    /// Where the date-time text of the two time lines begins: after their prefixes (20 and 30).
    static constexpr std::size_t LastOperateTextStart = LastOperatePrefix.size();
    static constexpr std::size_t LastAutomaticTextStart = LastAutomaticPrefix.size();
};

}  // namespace vantle
