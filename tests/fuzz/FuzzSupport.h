#pragma once

#include "platform/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// What every fuzz target shares: the input as text, a check that stops the run, and the
// regional formats that the readers are tried under.
namespace vantle::fuzz {

inline std::string textOf(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

/// A broken promise of a reader: libFuzzer keeps the input that broke it.
#define VANTLE_FUZZ_CHECK(condition)                                                           \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

/// The locales whose short date and long time formats the date-time texts are read under: the
/// C default and formats with names, blanks, quoted text, a time before its AP marker, digits
/// of other scripts.
inline constexpr const char* kLocales[] = {"C",     "en_US", "de_DE", "en_GB", "fr_FR", "ja_JP", "ko_KR",
                                           "zh_CN", "ar_EG", "fa_IR", "hi_IN", "ru_RU", "fi_FI", "hu_HU",
                                           "es_ES", "th_TH", "my_MM", "bg_BG", "vi_VN", "he_IL"};
inline constexpr std::size_t kLocaleCount = sizeof(kLocales) / sizeof(kLocales[0]);

/// Formats written out by hand besides the locales' own: long names and quoted text.
inline RegionalFormats formatsAt(std::size_t index)
{
    switch (index % (kLocaleCount + 2)) {
        case kLocaleCount:
            return {"dddd, MMMM d, yyyy", "h:mm:ss AP", "en_US"};
        case kLocaleCount + 1:
            return {"d 'de' MMMM 'de' yyyy", "H'h'mm'min'ss's'", "es_ES"};
        default:
            return RegionalFormats::of(kLocales[index % (kLocaleCount + 2)]);
    }
}
inline constexpr std::size_t kFormatCount = kLocaleCount + 2;

/// A fixed "now" for the readers that stamp or schedule: Monday 1 April 2024, 09:00.
inline TDateTime fuzzNow() { return encodeDateTime(2024, 4, 1, 9, 0, 0); }

}  // namespace vantle::fuzz
