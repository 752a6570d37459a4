/*
 * Converts between text and lines for line files that are read and written whole through
 * IFileSystem; lines are split at any break style and always joined with CR LF.
 */
#include "platform/LineFile.h"

#include "platform/FileSystem.h"

namespace vantle {

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    // Everything from the first zero byte on is ignored.
    const std::size_t end = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < end) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text, start, i - start);
            // A CR followed by LF is one break: "a\r\nb\n" gives "a" and "b", while "a\n\nb" gives
            // "a", "" and "b".
            i += (c == '\r' && i + 1 < end && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < end)
        lines.emplace_back(text, start, end - start);
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    std::string text;
    // Each line takes its length plus two bytes of CR LF, so the text is allocated once.
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool readLineFile(const IFileSystem& fs, const std::string& path, std::vector<std::string>& lines)
{
    std::string text;
    if (!fs.readFile(path, text))
        return false;
    lines = splitLines(text);
    return true;
}

bool writeLineFile(IFileSystem& fs, const std::string& path, const std::vector<std::string>& lines,
                   bool ownerOnly)
{
    return fs.writeFile(path, joinLines(lines), ownerOnly);
}

}  // namespace vantle
