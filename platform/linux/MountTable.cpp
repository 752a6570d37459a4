/*
 * Reads a Linux mountinfo table into MountEntry records. readMountInfo loads the whole file and
 * hands the text to parseMountInfo, which splits each line into blank-separated fields, finds the
 * "-" that ends the optional fields, and takes the device number, root, mount point, type and
 * source, unescaping the path-like fields.
 */
#include "platform/linux/MountTable.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace vantle {

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

std::vector<std::string> splitBlanks(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (in >> field) fields.push_back(field);
    return fields;
}

bool parseDeviceNumber(const std::string& text, unsigned& major, unsigned& minor)
{
    const std::size_t colon = text.find(':');
    // Rejects text with no colon, or one that comes first or last, such as "8", ":1" or "8:".
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    try {
        std::size_t used = 0;
        const unsigned long ma = std::stoul(text.substr(0, colon), &used);
        // Every character before the colon must be consumed, so "8a:1" fails.
        if (used != colon) return false;
        const unsigned long mi = std::stoul(text.substr(colon + 1), &used);
        if (used != text.size() - colon - 1) return false;
        major = static_cast<unsigned>(ma);
        minor = static_cast<unsigned>(mi);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string unescapeMountField(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Decodes only a backslash followed by three octal digits: "\040" gives 0*64+4*8+0 = 32, a
        // blank; any other backslash is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.push_back(static_cast<char>(value));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<MountEntry> parseMountInfo(const std::string& text)
{
    std::vector<MountEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const std::vector<std::string> fields = splitBlanks(line);
        if (fields.size() < 9) continue;
        // Optional fields begin at index 6, so the search for the separator starts there.
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") ++dash;
        // The type and source must follow the separator.
        if (dash + 2 >= fields.size()) continue;
        MountEntry entry;
        if (!parseDeviceNumber(fields[2], entry.major, entry.minor)) continue;
        entry.root = unescapeMountField(fields[3]);
        entry.mountPoint = unescapeMountField(fields[4]);
        entry.fsType = fields[dash + 1];
        entry.source = unescapeMountField(fields[dash + 2]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool readMountInfo(const std::string& path, std::vector<MountEntry>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() tells a read error apart from the normal end of file.
    if (in.bad()) return false;
    out = parseMountInfo(text);
    return true;
}

}  // namespace vantle
