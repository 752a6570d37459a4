// Date-time texts under many regional formats, in both directions. The first byte of the input
// picks the formats; the rest is a text to read, and its first eight bytes also a moment to write.
// Whatever reads as a moment is written and read again to the same moment, and every moment of
// the calendar is written as a text that reads back as it (to the second the formats show).
#include "tests/fuzz/FuzzSupport.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

using namespace vantle;

const std::array<RegionalFormats, fuzz::kFormatCount>& allFormats()
{
    static const std::array<RegionalFormats, fuzz::kFormatCount> formats = [] {
        std::array<RegionalFormats, fuzz::kFormatCount> out;
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = fuzz::formatsAt(i);
        return out;
    }();
    return formats;
}

// 1 January of the year 1 and 31 December 9999, in days since 30 December 1899.
constexpr std::int64_t kFirstDay = -693593;
constexpr std::int64_t kLastDay = 2958465;

void checkReadsBack(TDateTime value, const RegionalFormats& formats)
{
    VANTLE_FUZZ_CHECK(std::isfinite(value));
    const std::string text = dateTimeText(value, formats);
    const std::optional<TDateTime> again = parseDateTime(text, formats);
    VANTLE_FUZZ_CHECK(again.has_value() && *again == value);
    VANTLE_FUZZ_CHECK(dateTimeText(*again, formats) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const RegionalFormats& formats = allFormats()[data[0] % fuzz::kFormatCount];
    const std::string text = fuzz::textOf(data + 1, size - 1);

    if (const std::optional<TDateTime> value = parseDateTime(text, formats)) checkReadsBack(*value, formats);
    if (const std::optional<TDateTime> time = parseTime(text, formats)) {
        VANTLE_FUZZ_CHECK(std::isfinite(*time));
        const std::optional<TDateTime> again = parseTime(timeText(*time, formats), formats);
        VANTLE_FUZZ_CHECK(again.has_value() && timeText(*again, formats) == timeText(*time, formats));
    }

    if (text.size() >= 8) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, text.data(), sizeof bits);
        const std::int64_t day =
            kFirstDay + static_cast<std::int64_t>((bits >> 17) % (kLastDay - kFirstDay + 1));
        const int second = static_cast<int>(bits % 86400);
        const DateParts date = decodeDateTime(static_cast<double>(day));
        checkReadsBack(
            encodeDateTime(date.year, date.month, date.day, second / 3600, second / 60 % 60, second % 60),
            formats);
    }
    return 0;
}
