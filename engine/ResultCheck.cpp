/*
 * Loads a task file as a run would, through a PreviewSync on a PreviewFileSystem so that loading
 * writes nothing, then finds the task's newest result and compares it with the source as the task
 * selects it now. For a Sync the result is the target folder itself; for a Backup it is the newest
 * dated folder; for a Zip Backup it is the newest dated archive. Folder results are compared file
 * by file by relative path, and archives entry by entry by entry name. Every finding is appended
 * to ResultCheck::differences, while checked and equal count what was looked at. The order is
 * fixed: load the task, locate the result, compute the nested roots, then run one of the two
 * checks.
 */
#include "engine/ResultCheck.h"

#include "engine/PreviewSync.h"
#include "engine/Selection.h"
#include "engine/ZipReader.h"
#include "formats/TaskFormat.h"

#include <QDateTime>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace vantle {

namespace {

using Kind = ResultDifference::Kind;

/// A file time as local "YYYY-MM-DD HH:MM:SS".
std::string localTimeText(FileTime time)
{
    // Integer division truncates toward zero, so a negative remainder means ms must step down once
    // to round toward the earlier millisecond: -1,500,000 gives -1, then -2.
    std::int64_t ms = time / 1000000;
    if (time % 1000000 < 0) --ms;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

/// An MS-DOS date and time as "YYYY-MM-DD HH:MM:SS".
std::string dosTimeText(std::uint16_t date, std::uint16_t time)
{
    // The MS-DOS fields are year since 1980 in bits 9-15, month in bits 5-8 and day in bits 0-4;
    // in the time, hours are bits 11-15, minutes bits 5-10 and seconds halved in bits 0-4. For
    // example, time (13<<11)|(45<<5)|10 prints 13:45:20.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (date >> 9), (date >> 5) & 15,
                  date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
    return text;
}

/// What the folder `folder` holds that is named by the task's dated names, the newest of them:
/// folders for a Backup, archives for a Zip Backup. Empty when there is none.
std::string newestResult(const IFileSystem& fs, const std::string& folder, const std::string& taskName,
                         int pattern, bool archive)
{
    std::vector<SearchRec> entries;
    // A folder that cannot be searched reads as having no result.
    if (!fs.findFiles(withBackslash(folder) + "*.*", entries)) return {};
    std::optional<TDateTime> newest;
    std::string found;
    for (const SearchRec& entry : entries) {
        const bool isFolder = (entry.attr & faDirectory) != 0 && (entry.attr & faReparsePoint) == 0;
        std::string name = entry.name;
        if (archive) {
            // The name must be longer than ".zip" and end in it exactly, case included; the suffix
            // is cut off before the dated-name match, while found keeps the full name.
            if (isFolder || name.size() <= 4 || name.compare(name.size() - 4, 4, ".zip") != 0) continue;
            name.resize(name.size() - 4);
        } else if (!isFolder) {
            continue;
        }
        const std::optional<TDateTime> when = TSync::DatedNameTime(taskName, pattern, name);
        // A strictly newer time is needed to replace the current one, so of two equal times the
        // first entry listed wins.
        if (when && (!newest || *when > *newest)) {
            newest = when;
            found = joinPath(folder, entry.name);
        }
    }
    return found;
}

/// The walks of a check: the task's selection, with the folders that the run leaves out.
FileSelection selectionOf(const IFileSystem& fs, const TSync& task, const NestedRoots& nested)
{
    // The nested roots' left-out folders are dropped from every walk, so that neither side counts
    // folders the run itself would leave out.
    FileSelection walks(fs, task.includeSubfolders());
    for (const auto& [root, folder] : nested.leftOut) walks.leaveOut(root, folder);
    return walks;
}

// Turns each folder that a walk could not search into one Unreadable difference, set in the source
// or result field according to the side.
void unreadableFolders(const SideSelection& side, ResultCheck& check, bool inSource)
{
    for (const std::string& folder : side.unreadable) {
        ResultDifference difference{
            Kind::Unreadable, {}, {}, "the folder cannot be searched: its files are not checked"};
        (inSource ? difference.source : difference.result) = folder;
        check.differences.push_back(std::move(difference));
    }
}

void checkArchive(const IFileSystem& fs, const TSync& task, const NestedRoots& nested, ResultCheck& check)
{
    const std::string& archivePath = check.result;
    const auto damaged = [&](std::string name, std::string detail) {
        check.differences.push_back({Kind::Damaged, {}, std::move(name), std::move(detail)});
    };
    FileStat stat;
    zip::ExistingArchive archive;
    std::vector<zip::ExistingEntry> directory;
    // Any failure to stat the archive or read its central directory ends the check with a single
    // Damaged difference and nothing else compared.
    if (!fs.stat(archivePath, stat) ||
        !zip::readArchiveDirectory(fs, archivePath, stat.size, archive, directory)) {
        damaged(archivePath, "its central directory cannot be read: the archive is damaged or cut short");
        return;
    }

    // The entries that are safe to look at any further, and what their names are.
    std::vector<zip::EntryRecord> entries;
    for (const zip::ExistingEntry& raw : directory) {
        // Each directory entry counts as checked, including those that turn out damaged or unsafe.
        ++check.checked;
        zip::EntryRecord entry;
        // Entries with a bad header or an unsafe name are reported here and kept out of entries,
        // so readEntriesBack never touches them.
        if (!zip::parseCentralHeader(raw.centralHeader, entry)) {
            damaged(raw.name, "its directory entry is damaged");
            continue;
        }
        if (!zip::safeEntryName(entry.name)) {
            check.differences.push_back(
                {Kind::UnsafeName,
                 {},
                 entry.name,
                 "its name leads out of the folder it would be extracted to: not trusted"});
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // problems runs parallel to entries; an empty string means that entry read back whole.
    const std::vector<std::string> problems =
        zip::readEntriesBack(fs, archivePath, archive, entries, task.zipPassword());

    // The source files that a run would pack now, by entry name: hidden and system files, and
    // folders, never become entries.
    struct SourceFile {
        std::string path;
        FileStat stat;
        bool seen = false;
    };
    std::map<std::string, SourceFile> sources;
    std::vector<std::string> sourceOrder;
    const SideSelection side = selectionOf(fs, task, nested).selectSide(check.source, task.filters());
    unreadableFolders(side, check, true);
    for (std::string_view view : side.files) {
        SourceFile file{std::string(view), {}, false};
        // Files that cannot be stat'ed, and hidden, system or folder entries, are skipped, since a
        // run never packs them.
        if (!fs.stat(file.path, file.stat) || (file.stat.attr & (faDirectory | faHidden | faSysFile)) != 0)
            continue;
        std::string name = zip::entryName(file.path);
        // When two paths map to the same entry name, the first in walk order is kept; sourceOrder
        // keeps that order for the report at the end.
        if (sources.emplace(name, std::move(file)).second) sourceOrder.push_back(std::move(name));
    }

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const zip::EntryRecord& entry = entries[i];
        const auto source = sources.find(entry.name);
        // The source is marked seen before the damage check, so a damaged entry does not also
        // produce a NotInResult difference for its file.
        if (source != sources.end()) source->second.seen = true;
        if (!problems[i].empty()) {
            damaged(entry.name, problems[i]);
            continue;
        }
        // Such folder entries are counted as checked but never counted as equal.
        if (entry.name.ends_with('/') && entry.uncompressedSize == 0)
            continue;  // a folder entry of another program's archive: nothing to compare
        if (source == sources.end()) {
            check.differences.push_back({Kind::NotInSource,
                                         {},
                                         entry.name,
                                         "the source holds no file of this name that the task selects"});
            continue;
        }
        const SourceFile& file = source->second;
        // The source time is converted to the archive's DOS date and time, so the comparison works
        // in the archive's 2 s steps.
        const zip::DosDateTime now = zip::dosDateTime(file.stat.writeTime);
        std::string detail;
        // Size is compared first; the time is compared only when the sizes match, so each file
        // gets at most one detail.
        if (file.stat.size != entry.uncompressedSize)
            detail = "size: " + std::to_string(entry.uncompressedSize) + " bytes in the archive, " +
                     std::to_string(file.stat.size) + " in the source";
        else if (now.date != entry.dosDate || now.time != entry.dosTime)
            detail = "last written: " + dosTimeText(entry.dosDate, entry.dosTime) + " in the archive, " +
                     dosTimeText(now.date, now.time) + " in the source";
        if (detail.empty())
            ++check.equal;
        else
            check.differences.push_back({Kind::Changed, file.path, entry.name, std::move(detail)});
    }
    // Source files matched by no entry are reported in walk order; unlike in checkFolders, they
    // are not added to checked.
    for (const std::string& name : sourceOrder) {
        const SourceFile& file = sources.at(name);
        if (!file.seen) check.differences.push_back({Kind::NotInResult, file.path, {}, "not in the archive"});
    }
}

/// Backup and Sync: the files of the result folder against the source's, by their place below
/// each root. `resultWord` names the result in the texts.
void checkFolders(const IFileSystem& fs, const TSync& task, const NestedRoots& nested,
                  const std::string& resultWord, ResultCheck& check)
{
    const FileSelection walks = selectionOf(fs, task, nested);
    const SideSelection source = walks.selectSide(check.source, task.filters());
    const SideSelection result = walks.selectSide(check.result, task.filters());
    unreadableFolders(source, check, true);
    unreadableFolders(result, check, false);
    // Source files are keyed by their path below the source root; if two map to the same key, the
    // first in walk order wins.
    std::map<std::string, std::string> sourceFiles;  // by the place below the root
    std::vector<std::string> sourceOrder;
    for (std::string_view view : source.files) {
        const std::string path(view);
        std::string relative = relativePath(path, check.source);
        if (sourceFiles.emplace(relative, path).second) sourceOrder.push_back(std::move(relative));
    }
    std::set<std::string> seen;
    for (std::string_view view : result.files) {
        const std::string path(view);
        const std::string relative = relativePath(path, check.result);
        // A relative path already met on the result side is skipped before it is counted.
        if (!seen.insert(relative).second) continue;
        ++check.checked;
        const auto there = sourceFiles.find(relative);
        if (there == sourceFiles.end()) {
            check.differences.push_back({Kind::NotInSource, {}, path, "not in the source"});
            continue;
        }
        FileStat kept;
        FileStat now;
        if (!fs.stat(path, kept) || !fs.stat(there->second, now)) {
            check.differences.push_back(
                {Kind::Unreadable, there->second, path, "its size and time cannot be read"});
            continue;
        }
        std::string detail;
        if (kept.size != now.size)
            detail = "size: " + std::to_string(kept.size) + " bytes in the " + resultWord + ", " +
                     std::to_string(now.size) + " in the source";
        else if (compareFileTimes(kept.writeTime, now.writeTime, std::max(kept.timeStepNs, now.timeStepNs)) !=
                 0)
            detail = "last written: " + localTimeText(kept.writeTime) + " in the " + resultWord + ", " +
                     localTimeText(now.writeTime) + " in the source";
        if (detail.empty())
            ++check.equal;
        else
            check.differences.push_back({Kind::Changed, there->second, path, std::move(detail)});
    }
    // Source-only files are counted as checked here as well, so checked covers both sides.
    for (const std::string& relative : sourceOrder) {
        if (seen.count(relative)) continue;
        ++check.checked;
        check.differences.push_back(
            {Kind::NotInResult, sourceFiles.at(relative), {}, "not in the " + resultWord});
    }
}

}  // namespace

const char* differenceWord(ResultDifference::Kind kind)
{
    switch (kind) {
        case Kind::Damaged:
            return "damaged";
        case Kind::UnsafeName:
            return "unsafe name";
        case Kind::Unreadable:
            return "unreadable";
        case Kind::NotInSource:
            return "not in source";
        case Kind::NotInResult:
            return "not in result";
        case Kind::Changed:
            return "changed";
    }
    // Reached only for a value outside the enumerators.
    return "damaged";
}

ResultCheck checkResult(const IFileSystem& fs, const IClock& clock, const RegionalFormats& formats,
                        const std::string& programFolder, const std::string& taskFile,
                        std::optional<char> drive)
{
    ResultCheck check;
    // The task is loaded as a run loads it, on a file system that keeps what loading would make.
    PreviewFileSystem preview(fs);
    PreviewSync task(preview, clock, formats, programFolder);
    // On failure the other fields keep their defaults and matches() stays false.
    check.loaded = task.LoadTask(taskFile);
    if (!check.loaded) return check;
    check.mode = task.mode();
    check.source = task.sourceRoot();
    const std::string folder = task.targetFolderOn(drive);

    const std::string name = taskNameOfFile(taskFile);
    switch (check.mode) {
        case SyncMode::Sync:
            check.result = folder;
            // Existence is asked of fs, not the preview, so a folder that loading would only make
            // in the preview does not count.
            if (!fs.directoryExists(folder)) {
                check.result.clear();
                check.noResult = "the target folder " + folder + " does not exist";
            }
            break;
        case SyncMode::Backup:
        case SyncMode::ZipBackup: {
            const bool archive = check.mode == SyncMode::ZipBackup;
            check.result = newestResult(fs, folder, name, task.namePattern(), archive);
            if (check.result.empty())
                check.noResult =
                    std::string(archive ? "no archive" : "no dated folder") + " of the task in " + folder;
            break;
        }
    }
    // Returns with noResult explaining why nothing was compared.
    if (check.result.empty()) return check;

    // newestResult only returns names ending in ".zip" and longer than it, so cutting four
    // characters leaves the archive's name without its suffix, which serves as the result root for
    // nestedRoots.
    const std::string resultRoot =
        check.mode == SyncMode::ZipBackup ? check.result.substr(0, check.result.size() - 4) : check.result;
    const NestedRoots nested = nestedRoots(fs, check.mode, check.source, resultRoot, task.storedTarget());
    switch (check.mode) {
        case SyncMode::ZipBackup:
            checkArchive(fs, task, nested, check);
            break;
        case SyncMode::Backup:
            checkFolders(fs, task, nested, "backup", check);
            break;
        case SyncMode::Sync:
            checkFolders(fs, task, nested, "target", check);
            break;
    }
    return check;
}

}  // namespace vantle
