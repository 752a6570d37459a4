// Line files as every reader splits them: at CR LF, CR or LF, up to a zero byte. Joined with
// CR LF and split again they give the same lines, and a file written so reads back as written.
#include "platform/LineFile.h"
#include "platform/fakes/MemoryFileSystem.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantle;
    const std::string input = fuzz::textOf(data, size);
    const std::vector<std::string> lines = splitLines(input);
    const std::string text = input.substr(0, input.find('\0'));
    std::size_t bytes = 0;
    for (const std::string& line : lines) {
        VANTLE_FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        bytes += line.size();
    }
    // Only the breaks go: every other byte stays, in order.
    VANTLE_FUZZ_CHECK(bytes + static_cast<std::size_t>(std::count_if(
                                  text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; })) ==
                      text.size());

    const std::string joined = joinLines(lines);
    VANTLE_FUZZ_CHECK(splitLines(joined) == lines);
    VANTLE_FUZZ_CHECK(joinLines(splitLines(joined)) == joined);

    MemoryFileSystem fs;
    fs.putFolder("C:\\Vantle");
    VANTLE_FUZZ_CHECK(writeLineFile(fs, "C:\\Vantle\\delete.lst", lines));
    std::vector<std::string> read;
    VANTLE_FUZZ_CHECK(readLineFile(fs, "C:\\Vantle\\delete.lst", read) && read == lines);
    return 0;
}
