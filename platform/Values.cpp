/*
 * Reads and writes the text forms of flags and integers; a true flag is written as "-1".
 */
#include "platform/Values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace vantle {

namespace {

bool equalsIgnoringCase(const std::string& text, const char* word)
{
    std::size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (i >= text.size())
            return false;
        // Only the text is lowered, so the word passed in must already be lowercase.
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    }
    return i == text.size();
}

}  // namespace

std::string flagText(bool value) { return value ? "-1" : "0"; }

std::optional<bool> parseFlag(const std::string& text)
{
    if (equalsIgnoringCase(text, "true"))
        return true;
    if (equalsIgnoringCase(text, "false"))
        return false;
    // Any decimal number, however long: only whether it is zero matters.
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // Empty text or a lone sign is no number.
    if (i == text.size())
        return std::nullopt;
    bool nonZero = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        // For example, "-000" gives false and "+0010" gives true.
        nonZero = nonZero || c != '0';
    }
    return nonZero;
}

std::optional<int> parseInt(const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars accepts a leading minus but no plus, so one plus is skipped here; a second
    // plus or a lone sign is rejected below.
    if (first != last && *first == '+')
        ++first;
    if (first == last || (*first == '-' && first + 1 == last) || (*first == '+'))
        return std::nullopt;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // A value outside int's range sets an error code, and trailing characters leave ptr short of
    // the end; both give nullopt.
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

}  // namespace vantle
