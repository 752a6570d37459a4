#pragma once

// Task files for tests, written by hand line by line (not by the program's writer, so the
// readers and the writer are each checked against the file's layout).

#include <optional>
#include <string>
#include <vector>

namespace vantle::test {

/// A task file's settings; `lines()` lays them out with the pointer lines filled in. The
/// defaults make a manual Local Sync task with subfolders and no sections.
struct TaskFileText {
    char type = '0';                            ///< '0' Local, '1' USB
    char mode = '0';                            ///< '0' Sync, '1' Backup, '2' Zip Backup
    std::string written = "3/5/2010 14:07:09";  ///< the date-time text of line 0
    std::string source = "C:\\src";
    std::string target = "C:\\dst";  ///< as stored: in USB form when there is a USB section
    bool includeSubfolders = true;

    struct Schedule {
        int kind = 0;  ///< 0 every day, 1 every few days, 2 every week, 3 every month
        std::string timeOfDay = "10:00:00";
        std::string interval = "1";
        int dayChoice = -1;
        int exceptMask = 0;
        bool workWhenShutDown = false;
    };
    std::optional<Schedule> schedule;  ///< none: a manual task

    struct Usb {
        std::string identity = "usb";
        bool autoWork = false;
        bool remind = false;
    };
    std::optional<Usb> usb;

    struct Filter {
        std::vector<std::string> folderInclusion, folderExclusion, extensionInclusion, extensionExclusion;
    };
    std::optional<Filter> filter;

    /// The backup-name section: pattern and password. Written for Backup and Zip Backup tasks
    /// unless `naming` is cleared.
    std::optional<std::pair<int, std::string>> naming = std::pair<int, std::string>(0, "");

    static std::string flag(bool value) { return value ? "-1" : "0"; }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> out = {std::string(1, type) + mode + " " + written,
                                        source,
                                        target,
                                        flag(includeSubfolders),
                                        flag(!schedule),
                                        "0",
                                        "0",
                                        "0"};
        if (schedule) {
            out.insert(out.end(), {"7", std::to_string(schedule->kind), schedule->timeOfDay,
                                   schedule->interval, std::to_string(schedule->dayChoice),
                                   std::to_string(schedule->exceptMask), flag(schedule->workWhenShutDown)});
        }
        if (usb) {
            out[5] = std::to_string(out.size());
            out.insert(out.end(), {"3", usb->identity, flag(usb->autoWork), flag(usb->remind)});
        }
        if (filter) {
            out[6] = std::to_string(out.size());
            for (const auto* list : {&filter->folderInclusion, &filter->folderExclusion,
                                     &filter->extensionInclusion, &filter->extensionExclusion})
                out.push_back(std::to_string(list->size()));
            for (const auto* list : {&filter->folderInclusion, &filter->folderExclusion,
                                     &filter->extensionInclusion, &filter->extensionExclusion})
                out.insert(out.end(), list->begin(), list->end());
        }
        if (mode != '0' && naming) {
            out[7] = std::to_string(out.size());
            out.push_back(std::to_string(naming->first));
            out.push_back(naming->second);
        }
        return out;
    }

    /// The file's bytes: CR LF after every line.
    std::string text() const
    {
        std::string bytes;
        for (const std::string& line : lines()) bytes += line + "\r\n";
        return bytes;
    }
};

}  // namespace vantle::test
