// vantle-cli run NAME --dry-run: what a run would do, found by the run itself on a file system
// that writes nothing.

#include "cli/CliJson.h"
#include "cli/CliRun.h"

#include "app/runner/DryRun.h"
#include "engine/Selection.h"
#include "platform/DateTime.h"

#include <cstdio>
#include <ostream>

namespace vantle {

namespace {

// Shared by durationText and the JSON "newerBySeconds" value.
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

/// How much newer, in words: "2.5 s", "3 min 20 s", "2 h 5 min", "4 days 3 h".
std::string durationText(std::int64_t ns)
{
    char text[64];
    const std::int64_t seconds = ns / kNsPerSecond;
    // Anything under 1,000,000 ns is given this fixed text; the check comes before the branches
    // that use seconds.
    if (ns < kNsPerSecond / 1000) return "less than 1 ms";
    // Under a minute, %.3g keeps three significant digits: 2,500,000,000 ns gives "2.5 s" and
    // 12,345,000,000 ns gives "12.3 s". 200 s gives "3 min 20 s", 7,500 s gives "2 h 5 min", and
    // 356,400 s gives "4 days 3 h".
    if (seconds < 60)
        std::snprintf(text, sizeof text, "%.3g s", static_cast<double>(ns) / kNsPerSecond);
    else if (seconds < 3600)
        std::snprintf(text, sizeof text, "%lld min %lld s", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    else if (seconds < 86400)
        std::snprintf(text, sizeof text, "%lld h %lld min", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60));
    else
        std::snprintf(text, sizeof text, "%lld days %lld h", static_cast<long long>(seconds / 86400),
                      static_cast<long long>(seconds / 3600 % 24));
    return text;
}

const char* actionWord(PreviewAction::Kind kind)
{
    switch (kind) {
        case PreviewAction::Kind::Folder:
            return "make folder";
        case PreviewAction::Kind::Copy:
            return "copy";
        case PreviewAction::Kind::Pack:
            return "pack";
        case PreviewAction::Kind::Unreadable:
            return "unreadable";
        case PreviewAction::Kind::LeaveOut:
            return "leave out";
    }
    // Reached only for a value outside the listed kinds.
    return "copy";
}

/// Which way a copy goes: a Sync run copies both ways.
const char* direction(const RunPreview& preview, const PreviewAction& action)
{
    // A prefix test: rfind at position 0 matches only at the start. A copy whose source path
    // begins with the task's source folder and a backslash goes to the target; any other copy is
    // counted as going to the source.
    return action.from.rfind(withBackslash(preview.source), 0) == 0 ? "to target" : "to source";
}

std::string archiveText(const RunPreview& preview)
{
    // The failure is checked first, so a failing archive reports its failure even when it has kept
    // entries.
    if (preview.archiveFails)
        return "fails: it cannot be written there (its folder is missing, or a file of its name is no "
               "archive)";
    if (preview.keptEntries > 0)
        return "extends the archive of this minute, keeping its " + std::to_string(preview.keptEntries) +
               " entries";
    return "new";
}

struct Totals {
    std::uint64_t files = 0;    ///< files it would copy or pack
    std::uint64_t bytes = 0;    ///< their bytes, of those that would work
    std::uint64_t folders = 0;  ///< folders it would make
    std::uint64_t failing = 0;  ///< steps that would fail
};

Totals totalsOf(const RunPreview& preview)
{
    Totals totals;
    for (const PreviewAction& action : preview.actions) {
        // A step counts as working when its failure text is empty.
        const bool ok = action.failure.empty();
        switch (action.kind) {
            case PreviewAction::Kind::Folder:
                totals.folders += ok ? 1 : 0;
                break;
            case PreviewAction::Kind::Copy:
            // Copies and packs count as files even when they fail, but only working ones add their
            // bytes. For example, three copies of 100 bytes each with one failing give files 3,
            // bytes 200, and would fail 1.
            case PreviewAction::Kind::Pack:
                ++totals.files;
                totals.bytes += ok ? action.bytes : 0;
                break;
            case PreviewAction::Kind::Unreadable:
            case PreviewAction::Kind::LeaveOut:
                break;
        }
        totals.failing += ok ? 0 : 1;
    }
    // A failing archive adds one failing step on top of the failing actions.
    totals.failing += preview.archiveFails ? 1 : 0;
    return totals;
}

void printLines(std::ostream& out, const RunPreview& preview, std::optional<char> drive, bool severalDrives)
{
    // The drive line is printed only when the task runs on more than one drive, so that each block
    // of lines can be told apart.
    if (severalDrives && drive) out << "drive\t" << *drive << ":\n";
    // For any mode other than Zip Backup this starts true, so no archive line is ever printed. A
    // Zip Backup prints it once: before its first pack or unreadable line, or after all the
    // actions if there is none.
    bool archiveShown = preview.mode != SyncMode::ZipBackup;
    const auto showArchive = [&] {
        if (!archiveShown) out << "archive\t" << preview.archive << '\t' << archiveText(preview) << '\n';
        archiveShown = true;
    };
    for (const PreviewAction& action : preview.actions) {
        if (action.kind == PreviewAction::Kind::Pack || action.kind == PreviewAction::Kind::Unreadable)
            showArchive();
        out << actionWord(action.kind);
        switch (action.kind) {
            case PreviewAction::Kind::Folder:
                out << '\t' << action.to;
                break;
            case PreviewAction::Kind::Copy:
                // The last field gives the reason for the copy: how much newer the source is when
                // it replaces a file, or "missing" when there is no file to replace.
                out << '\t' << direction(preview, action) << '\t' << action.from << '\t' << action.to << '\t'
                    << (action.replaces ? "newer by " + durationText(action.newerByNs)
                                        : std::string("missing"));
                break;
            case PreviewAction::Kind::Pack:
                out << '\t' << action.from << '\t' << action.to;
                break;
            case PreviewAction::Kind::Unreadable:
                out << '\t' << action.from;
                break;
            case PreviewAction::Kind::LeaveOut:
                out << '\t' << action.to << '\t' << action.from;
                break;
        }
        // The failure text comes after all of the action's other fields.
        if (!action.failure.empty()) out << "\tfails: " << action.failure;
        out << '\n';
    }
    showArchive();
    const Totals totals = totalsOf(preview);
    out << "total\tfiles " << totals.files << "\tbytes " << totals.bytes << "\tfolders " << totals.folders
        << "\twould fail " << totals.failing << '\n';
}

QJsonObject previewObject(const RunPreview& preview, std::optional<char> drive)
{
    QJsonObject run{
        {"drive", jsonDrive(drive)},
        {"loaded", preview.loaded}};
    // A task that could not be loaded gets only its drive and the loaded flag.
    if (!preview.loaded) return run;
    QJsonArray actions;
    for (const PreviewAction& action : preview.actions) {
        const bool copy = action.kind == PreviewAction::Kind::Copy;
        const bool file = copy || action.kind == PreviewAction::Kind::Pack;
        // Fields that do not apply to an action's kind are null rather than left out, so every
        // action object carries the same keys.
        actions.append(QJsonObject{
            {"action", actionWord(action.kind)},
            {"from", jsonTextOrNull(action.from)},
            {"to", jsonTextOrNull(action.to)},
            {"direction", copy ? QJsonValue(direction(preview, action)) : QJsonValue(QJsonValue::Null)},
            {"reason",
             copy ? QJsonValue(action.replaces ? "newer" : "missing") : QJsonValue(QJsonValue::Null)},
            {"newerBySeconds", copy && action.replaces
                                   ? QJsonValue(static_cast<double>(action.newerByNs) / kNsPerSecond)
                                   : QJsonValue(QJsonValue::Null)},
            {"bytes", file ? QJsonValue(static_cast<qint64>(action.bytes)) : QJsonValue(QJsonValue::Null)},
            {"fails", jsonTextOrNull(action.failure)},
        });
    }
    const Totals totals = totalsOf(preview);
    run.insert("mode", modeWord(preview.mode));
    run.insert("source", jsonText(preview.source));
    run.insert("target", jsonText(preview.target));
    // The archive is an object only for Zip Backup, and null for every other mode.
    run.insert("archive",
               preview.mode == SyncMode::ZipBackup
                   ? QJsonValue(QJsonObject{{"path", jsonText(preview.archive)},
                                            {"keptEntries", static_cast<qint64>(preview.keptEntries)},
                                            {"fails", preview.archiveFails}})
                   : QJsonValue(QJsonValue::Null));
    run.insert("actions", actions);
    run.insert("totals", QJsonObject{{"files", static_cast<qint64>(totals.files)},
                                     {"bytes", static_cast<qint64>(totals.bytes)},
                                     {"folders", static_cast<qint64>(totals.folders)},
                                     {"wouldFail", static_cast<qint64>(totals.failing)}});
    return run;
}

}  // namespace

int dryRunCommand(CliContext& context, const TaskArguments& task)
{
    // Builds the one top-level JSON document; an empty error text becomes null.
    const auto document = [&](const QJsonArray& runs, const std::string& error, int code) {
        return QJsonObject{{"task", jsonText(task.name)},
                           {"dryRun", true},
                           {"exitCode", code},
                           {"error", jsonTextOrNull(error)},
                           {"runs", runs}};
    };
    const std::optional<std::vector<std::optional<char>>> drives = taskDrives(context, task);
    // No drive list means the USB storage or the bind file is missing, so nothing is previewed and
    // the run fails with 1.
    if (!drives) {
        if (context.json)
            printJson(context.out,
                      document({}, "the task's USB storage or bind file is missing", kExitFailed));
        return kExitFailed;
    }
    SystemClock clock;
    QJsonArray runs;
    int code = kExitOk;
    // One preview per entry of the drive list. A task that fails to load sets the code to 1 but
    // does not stop the later entries, and it still appears in the JSON with loaded set to false.
    for (const std::optional<char> drive : *drives) {
        // The file system seen through the read-only view: no probe file, no write of any kind.
        const RunPreview preview = previewRun(context.readOnlyFs, clock, RegionalFormats::system(),
                                              context.programFolder, task.name, drive);
        if (!preview.loaded) {
            code = kExitFailed;
            context.err << "vantle-cli: the task \"" << task.name << "\" could not be loaded\n";
        } else if (!context.json) {
            printLines(context.out, preview, drive, drives->size() > 1);
        }
        runs.append(previewObject(preview, drive));
    }
    // The JSON is printed only after every preview is done, so the output stays a single document.
    if (context.json) printJson(context.out, document(runs, {}, code));
    return code;
}

}  // namespace vantle
