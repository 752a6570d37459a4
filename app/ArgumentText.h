#pragma once

#include <string>
#include <vector>

namespace vantle {

/// The argument text: the command line after the program's own name, its arguments joined
/// with single blanks. No arguments give the empty text, which counts as "/c".
std::string argumentText(const std::vector<std::string>& arguments);

/// True when the program starts hidden in the notification area: only the first two
/// characters of the argument text count, and they must be exactly "/m".
bool startsHidden(const std::string& argumentText);

}  // namespace vantle
