#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantle {

/// A flag as written to files: "-1" for true, "0" for false.
std::string flagText(bool value);

/// Reads a flag: any decimal number (non-zero is true) or "True"/"False" in any letter case.
std::optional<bool> parseFlag(const std::string& text);

/// Reads a decimal integer (optional sign, digits only, within 32 bits).
std::optional<int> parseInt(const std::string& text);

}  // namespace vantle
