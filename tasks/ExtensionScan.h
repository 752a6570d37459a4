#pragma once

#include <string>
#include <vector>

namespace vantle {

class IFileSystem;

/// The file name extensions that occur in `source` (and, with `includeSubfolders`, in every
/// folder below it), each once, in the order in which a depth-first walk first meets them: a
/// subfolder is scanned as soon as its entry is met. Extensions are compared exactly, so .txt
/// and .TXT are two; a name without a dot gives the empty extension. Folders are told from files
/// as a run tells them: a link is not entered and counts, like a file, with its extension. A
/// folder that cannot be searched contributes nothing.
std::vector<std::string> scanExtensions(const IFileSystem& fs, const std::string& source,
                                        bool includeSubfolders);

}  // namespace vantle
