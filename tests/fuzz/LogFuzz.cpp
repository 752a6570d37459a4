// The task log as the runner and the engine take it: the header stamp after a run and the
// flush of a run's record onto an existing log. The input is the log file; its first byte also
// says whether the run was silent.
#include "engine/TaskLog.h"
#include "formats/LogFormat.h"
#include "platform/LineFile.h"
#include "platform/Values.h"
#include "platform/fakes/Fakes.h"
#include "platform/fakes/MemoryFileSystem.h"
#include "tests/fuzz/FuzzSupport.h"

#include <climits>

namespace {
const std::string kLog = "C:\\Vantle\\Log\\t.log";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantle;
    const std::string input = fuzz::textOf(data, size);
    const bool silent = size > 0 && (data[0] & 1) != 0;
    MemoryFileSystem fs;
    fs.putFile(kLog, input);
    const RegionalFormats formats;
    const FakeClock clock(fuzz::fuzzNow());
    TaskLog log(fs, clock, formats);

    // The stamp rewrites the five header lines and keeps every byte after them.
    const std::vector<std::string> before = splitLines(input);
    const StampResult stamped = log.StampLogHeader(kLog, silent);
    const std::string afterStamp = fs.contents(kLog);
    if (stamped) {
        VANTLE_FUZZ_CHECK(before.size() >= LogHeader::Lines && parseInt(before[LogHeader::RunCounterLine]));
        const std::vector<std::string> header = splitLines(afterStamp);
        const std::string now = dateTimeText(clock.now(), formats);
        VANTLE_FUZZ_CHECK(header.size() >= LogHeader::Lines);
        VANTLE_FUZZ_CHECK(header[LogHeader::PathLine] == before[LogHeader::PathLine]);
        VANTLE_FUZZ_CHECK(header[LogHeader::BuildTimeLine] == before[LogHeader::BuildTimeLine]);
        VANTLE_FUZZ_CHECK(header[LogHeader::LastOperateLine] ==
                          std::string(LogHeader::LastOperatePrefix) + now);
        VANTLE_FUZZ_CHECK(header[LogHeader::LastAutomaticLine] ==
                          (silent ? std::string(LogHeader::LastAutomaticPrefix) + now
                                  : before[LogHeader::LastAutomaticLine]));
        VANTLE_FUZZ_CHECK(
            header[LogHeader::RunCounterLine] ==
            std::to_string(static_cast<long long>(*parseInt(before[LogHeader::RunCounterLine])) + 1));
        const std::string text = input.substr(0, input.find('\0'));
        const std::size_t kept =
            afterStamp.size() - joinLines({header.begin(), header.begin() + LogHeader::Lines}).size();
        VANTLE_FUZZ_CHECK(kept <= text.size() &&
                          afterStamp.substr(afterStamp.size() - kept) == text.substr(text.size() - kept));
    } else {
        VANTLE_FUZZ_CHECK(!stamped.error.empty());
        VANTLE_FUZZ_CHECK(afterStamp == input);
    }

    // The flush appends the record to the lines read, each line then ended by CR LF.
    const std::vector<std::string> entries = {"4/1/2024 09:00:00\n",
                                              "copy from :C:\\a\\b\ncopy to :E:\\b\ncompleted\n",
                                              "Compress add file: C:\\a\\c"};
    VANTLE_FUZZ_CHECK(log.FlushLog(kLog, entries));
    std::vector<std::string> expected = splitLines(afterStamp);
    expected.insert(expected.end(), entries.begin(), entries.end());
    expected.emplace_back("\n");
    VANTLE_FUZZ_CHECK(fs.contents(kLog) == joinLines(expected));

    // A log that took one stamp takes the next (below the counter's limit).
    if (stamped && *parseInt(before[LogHeader::RunCounterLine]) < INT_MAX)
        VANTLE_FUZZ_CHECK(log.StampLogHeader(kLog, !silent));
    return 0;
}
