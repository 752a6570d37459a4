#pragma once

#include <string>
#include <vector>

namespace vantle {

class IFileSystem;

/// Splits text into lines at CR LF, a lone CR or a lone LF. A final break adds no empty line;
/// a zero byte ends the text.
std::vector<std::string> splitLines(const std::string& text);

/// Joins lines, each followed by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

/// Reads a line file whole. False when the file cannot be read.
bool readLineFile(const IFileSystem& fs, const std::string& path, std::vector<std::string>& lines);

/// Replaces a line file whole, every line followed by CR LF.
bool writeLineFile(IFileSystem& fs, const std::string& path, const std::vector<std::string>& lines,
                   bool ownerOnly = false);

}  // namespace vantle
