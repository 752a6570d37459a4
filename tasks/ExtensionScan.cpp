#include "tasks/ExtensionScan.h"

#include "formats/PathNames.h"
#include "platform/Attributes.h"
#include "platform/FileSystem.h"

#include <unordered_set>
#include <utility>

namespace vantle {

std::vector<std::string> scanExtensions(const IFileSystem& fs, const std::string& source,
                                        bool includeSubfolders)
{
    std::vector<std::string> found;
    std::unordered_set<std::string> seen;

    // Depth first without recursion: each frame is a searched folder and the entry it is at.
    struct Frame {
        std::string folder;  ///< with its trailing backslash
        std::vector<SearchRec> entries;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    const auto enter = [&fs, &stack](std::string folder) {
        Frame frame{std::move(folder), {}, 0};
        if (fs.findFiles(frame.folder + "*.*", frame.entries)) stack.push_back(std::move(frame));
    };
    enter(withBackslash(source));
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.entries.size()) {
            stack.pop_back();
            continue;
        }
        const SearchRec& entry = top.entries[top.next++];
        if (entry.name == "." || entry.name == "..") continue;
        // Folders and files as a run's selection tells them apart: a link is never entered, and
        // like any other entry that is no folder it counts with its extension.
        const bool folder = (entry.attr & faDirectory) != 0 && (entry.attr & faReparsePoint) == 0;
        if (!folder) {
            // The extension as a run's filter sees it, so a ticked item matches its files.
            std::string extension = extensionOf(entry.name);
            if (seen.insert(extension).second) found.push_back(std::move(extension));
        } else if (includeSubfolders) {
            enter(top.folder + entry.name + '\\');  // `top` is not used after this
        }
    }
    return found;
}

}  // namespace vantle
