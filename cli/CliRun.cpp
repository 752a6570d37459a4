/*
 * Carries out the run and due commands and finds the drives a task's run would use. runCommand
 * parses the arguments and gets the drives from taskDrives, which replays the USB lookup while
 * DriveNotes records each start instead of running it. It then starts one Runner request per drive
 * and blocks in RequestEnds' event loop until every request has ended. Meanwhile ErrorReport draws
 * the terminal status line and keeps one Summary per run, and CliMessageBox ends that line before
 * it prints. The worst outcome picks the exit code, and with --json runDocument joins the ends,
 * drives and summaries. dueCommand rebuilds the scheduler's pending list at one fixed moment and
 * only lists it.
 */
#include "cli/CliRun.h"

#include "cli/CliJson.h"

#include "app/TaskFiles.h"
#include "app/runner/RunProgress.h"
#include "app/runner/Runner.h"
#include "app/scheduler/Scheduler.h"
#include "engine/RunStarter.h"
#include "engine/TSync.h"
#include "platform/FileSystem.h"
#include "platform/HostPlatform.h"
#include "platform/LineFile.h"
#include "platform/MessageBox.h"
#include "tasks/TaskFile.h"
#include "usb/UsbDevices.h"

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTime>

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>

namespace vantle {

namespace {

std::string sizeText(double bytes)
{
    char text[32];
    if (bytes < 1024.0 * 1024.0)
        std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024.0));
    return text;
}

/// What a silent run reports on standard error: on a terminal, the progress line, rewritten in
/// place and ended by finish(); everywhere, the folders that the run leaves out.
class ErrorReport final : public IRunProgress {
public:
    // The clock starts here, so the speed on the line is measured over everything the report has
    // seen, not per run.
    ErrorReport(std::ostream& err, bool terminal) : m_err(err), m_terminal(terminal) { m_clock.start(); }

    // Selected files add up over every copy pass reported, and the forced redraw shows the new
    // total at once.
    void copyPassStarting(std::size_t files) override
    {
        m_files += files;
        show(true);
    }
    // m_bytes feeds the line, while m_runCopied feeds only the current run's Summary and is reset
    // in runFinished.
    void fileCopied(std::uint64_t bytes, bool ok) override
    {
        (ok ? m_copied : m_failed) += 1;
        m_bytes += bytes;
        m_runCopied += bytes;
        show(false);
    }
    void archiveProgress(std::uint64_t done, std::uint64_t total) override
    {
        // The run's packed size is the largest total reported, so a total that shrinks does not
        // lower the summary's byte count.
        m_runPacked = std::max(m_runPacked, total);
        // The first archive call switches the line from copied bytes to packed bytes, so the
        // counter restarts from zero. m_packing is never cleared, so every later line of this
        // report is a packing line.
        if (!m_packing) m_bytes = 0;
        m_packing = true;
        // What the line shows only grows, whatever the writer goes back over.
        m_bytes = std::max(m_bytes, done);
        m_total = std::max(m_total, total);
        // Reaching the total forces a redraw, so 100% is shown even inside the 100 ms throttle.
        show(done == total);
    }

    void folderLeftOut(const std::string& text) override
    {
        // Ending the progress line first keeps the message from being appended to the status text.
        finish();
        m_err << "vantle-cli: " << text << '\n' << std::flush;
    }

    /// What one run came to, for --json.
    struct Summary {
        SyncMode mode = SyncMode::Sync;
        std::string source;
        std::string target;
        int copied = 0;
        int failed = 0;
        std::uint64_t bytes = 0;  ///< of the files copied, or of the files packed
        bool archiveSaved = false;
        std::vector<RunProblem> problems;
    };
    void runFinished(const TSync& engine) override
    {
        // Bytes come from packing once any archive progress was seen, otherwise from copying.
        Summary summary{engine.mode(), engine.sourceRoot(), engine.targetRoot(), engine.copied(), engine.failed(),
                        m_packing ? m_runPacked : m_runCopied, false, engine.problems()};
        // A saved archive needs the ZipBackup mode and no Archive problem. A ZipBackup run with
        // any Archive problem reports no archive, while a Sync run never does.
        summary.archiveSaved = engine.mode() == SyncMode::ZipBackup &&
                               std::none_of(summary.problems.begin(), summary.problems.end(), [](const RunProblem& p) {
                                   return p.kind == RunProblem::Kind::Archive;
                               });
        m_summaries.push_back(std::move(summary));
        // Resetting the per-run counters makes the next run's summary count only its own bytes.
        m_runCopied = 0;
        m_runPacked = 0;
    }
    const std::vector<Summary>& summaries() const { return m_summaries; }

    /// Shows the final counts and ends the line, so that what follows starts on a line of
    /// its own.
    void finish()
    {
        // Nothing was drawn (never on a non-terminal), so there is no line to end.
        if (!m_shown) return;
        show(true);
        m_err << '\n' << std::flush;
        m_shown = false;
    }

private:
    void show(bool now)
    {
        if (!m_terminal) return;
        // Unforced redraws happen at most once per 100 ms. The first drawing always goes through
        // because m_shown is still false.
        if (!now && m_shown && m_lastShown.isValid() && m_lastShown.elapsed() < 100) return;
        m_lastShown.start();
        // The 1 ms floor keeps the speed finite when the first line comes right after
        // construction.
        const double seconds = std::max(0.001, static_cast<double>(m_clock.elapsed()) / 1000.0);
        const std::string speed = sizeText(static_cast<double>(m_bytes) / seconds) + "/s";
        std::string line;
        if (m_packing) {
            // The byte count is clamped to the total, and a zero total shows 100%. For example,
            // 512 KiB done of 2 MiB gives 524288*100/2097152 = 25.
            const int percent = m_total ? static_cast<int>(std::min(m_bytes, m_total) * 100 / m_total) : 100;
            line = "packing: " + sizeText(static_cast<double>(m_bytes)) + " of " +
                   sizeText(static_cast<double>(m_total)) + " (" + std::to_string(percent) + "%), " + speed;
        } else {
            // Files as new as their counterparts are selected but not copied.
            line = "files: " + std::to_string(m_copied) + " copied, " + std::to_string(m_failed) +
                   " failed, of " + std::to_string(m_files) + " selected; " +
                   sizeText(static_cast<double>(m_bytes)) + " at " + speed;
        }
        // The carriage return redraws over the previous line, and the erase sequence clears what
        // remains of a longer earlier line.
        m_err << '\r' << line << "\x1b[K" << std::flush;
        m_shown = true;
    }

    std::ostream& m_err;
    const bool m_terminal;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastShown;
    bool m_shown = false;
    bool m_packing = false;
    std::size_t m_files = 0;
    std::size_t m_copied = 0;
    std::size_t m_failed = 0;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_total = 0;
    std::uint64_t m_runCopied = 0;  ///< bytes copied by the current run
    std::uint64_t m_runPacked = 0;  ///< bytes packed by the current run
    std::vector<Summary> m_summaries;
};

/// The boxes of a run without windows: the Backup result goes to standard output (to standard
/// error where standard output holds a JSON document), an error to standard error; every box is
/// answered as if closed at once.
class CliMessageBox final : public IMessageBox {
public:
    // progress may be null, as in taskDrives, where no run draws a status line.
    CliMessageBox(std::ostream& out, std::ostream& err, ErrorReport* progress)
        : m_out(out), m_err(err), m_progress(progress)
    {
    }

    // The title is ignored, and no box waits for input: Ok is answered Ok, YesNo is answered No,
    // and every other button set is answered Cancel.
    MsgAnswer show(const std::string& text, const std::string&, MsgKind kind, MsgButtons buttons) override
    {
        if (m_progress) m_progress->finish();
        if (kind == MsgKind::Error)
            m_err << "vantle-cli: " << text << '\n' << std::flush;
        else
            m_out << text << '\n' << std::flush;
        switch (buttons) {
            case MsgButtons::Ok:
                return MsgAnswer::Ok;
            case MsgButtons::YesNo:
                return MsgAnswer::No;
            default:
                return MsgAnswer::Cancel;
        }
    }

private:
    std::ostream& m_out;
    std::ostream& m_err;
    ErrorReport* m_progress;
};

/// How one request ended: its outcome and the error its box showed.
struct RequestEnd {
    RunOutcome outcome = RunOutcome::Performed;
    std::string error;
};

/// Waits in an event loop until the requests have ended.
class RequestEnds final : public IRunObserver {
public:
    // Ends that arrive before wait() are kept, so a wait called after enough ends returns at once
    // without entering the loop.
    void runEnded(const std::string&, RunOutcome outcome, const std::string& error) override
    {
        m_ends.push_back({outcome, error});
        if (m_ends.size() >= m_expected) m_loop.quit();
    }
    /// How the first `expected` requests ended, in the order they ended.
    std::vector<RequestEnd> wait(std::size_t expected)
    {
        m_expected = expected;
        // The whole list is returned, in the order the runner reported the ends.
        if (m_ends.size() < m_expected) m_loop.exec();
        return m_ends;
    }

private:
    QEventLoop m_loop;
    std::size_t m_expected = 1;
    std::vector<RequestEnd> m_ends;
};

/// Notes the drive of every request that the USB state would start: a USB task may start once
/// for every bind file of it on its device, or not at all.
class DriveNotes final : public IRunStarter {
public:
    // Records the drive each start would use, in call order, and starts nothing.
    void StartRun(const std::string&, bool, std::optional<char> drive) override { drives.push_back(drive); }
    std::vector<std::optional<char>> drives;
};

/// The identity line of a USB task (more than 6 lines, line 5 above 0); nothing for any other
/// task file or one that cannot be read, which the runner then deals with.
std::optional<std::string> usbIdentityOf(const IFileSystem& fs, const std::string& taskFile)
{
    std::vector<std::string> lines;
    // A file that cannot be read, or has 6 lines or fewer, counts as no USB task.
    if (!readLineFile(fs, taskFile, lines) || lines.size() <= 6) return std::nullopt;
    std::optional<std::string> identity = TaskLines(std::move(lines)).usbIdentity();
    // A Local identity also gives nothing, so the caller runs the task once without a drive.
    if (identity == LocalTaskIdentity) return std::nullopt;
    return identity;
}

bool isDriveLetter(const std::string& text)
{
    // Exactly one ASCII letter, of either case; "E", "e" and "E:" give true, true and false.
    return text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

const char* outcomeWord(RunOutcome outcome)
{
    switch (outcome) {
        case RunOutcome::NotLoaded:
            return "not loaded";
        case RunOutcome::Performed:
            return "performed";
        case RunOutcome::Incomplete:
            return "incomplete";
        case RunOutcome::StampFailed:
            return "stamp failed";
        case RunOutcome::RunFailed:
            return "run failed";
    }
    // The fallback covers values outside the listed enumerators.
    return "run failed";
}

const char* problemWord(RunProblem::Kind kind)
{
    switch (kind) {
        case RunProblem::Kind::Folder:
            return "folder";
        case RunProblem::Kind::Copy:
            return "copy";
        case RunProblem::Kind::Archive:
            return "archive";
        case RunProblem::Kind::Log:
            return "log";
    }
    // The fallback covers values outside the listed enumerators.
    return "copy";
}

}  // namespace

QJsonValue jsonDrive(std::optional<char> drive)
{
    // A drive becomes a one-character string such as "E", in the case the user gave.
    return drive ? QJsonValue(QString(QChar(*drive))) : QJsonValue(QJsonValue::Null);
}

namespace {

/// The document of `run --json`.
QJsonObject runDocument(const std::string& name, const std::vector<std::optional<char>>& drives, const std::vector<RequestEnd>& ends,
                        const std::vector<ErrorReport::Summary>& summaries, const std::string& error, int code)
{
    QJsonArray runs;
    std::size_t summary = 0;
    // Each end is paired with the drive at the same index, so a missing drive gives null.
    // Summaries are used up in order, only by ends that count as performed. For example, ends
    // [RunFailed, Performed] with one summary give the first run nulls and the second run summary
    // 0.
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const RequestEnd& end = ends[i];
        QJsonObject run{{"drive", jsonDrive(i < drives.size() ? drives[i] : std::nullopt)},
                        {"outcome", outcomeWord(end.outcome)},
                        {"error", jsonTextOrNull(end.error)}};
        // A request that was performed told its summary (one whose run escaped with an error
        // did not).
        const bool performed = end.outcome != RunOutcome::NotLoaded && end.outcome != RunOutcome::RunFailed;
        if (performed && summary < summaries.size()) {
            const ErrorReport::Summary& s = summaries[summary++];
            QJsonArray problems;
            for (const RunProblem& problem : s.problems)
                problems.append(QJsonObject{{"kind", problemWord(problem.kind)},
                                            {"path", jsonText(problem.path)},
                                            {"to", jsonTextOrNull(problem.to)}});
            run.insert("mode", modeWord(s.mode));
            run.insert("source", jsonText(s.source));
            run.insert("target", jsonText(s.target));
            // The archive path is the target followed by ".zip", given only when the summary says
            // the archive was saved.
            run.insert("archive", s.archiveSaved ? jsonText(s.target + ".zip") : QJsonValue(QJsonValue::Null));
            run.insert("copied", s.copied);
            run.insert("failed", s.failed);
            // Bytes go in as qint64 because QJsonValue has no unsigned 64-bit form.
            run.insert("bytes", static_cast<qint64>(s.bytes));
            run.insert("problems", problems);
        } else {
            // Every run object carries the same keys, with nulls and an empty problem list when no
            // summary belongs to it.
            for (const char* key : {"mode", "source", "target", "archive", "copied", "failed", "bytes"})
                run.insert(key, QJsonValue(QJsonValue::Null));
            run.insert("problems", QJsonArray());
        }
        runs.append(run);
    }
    return QJsonObject{{"task", jsonText(name)}, {"exitCode", code}, {"error", jsonTextOrNull(error)}, {"runs", runs}};
}

class FixedClock final : public IClock {
public:
    explicit FixedClock(TDateTime now) : m_now(now) {}
    // Always returns the moment given at construction, so every time read during a rebuild agrees.
    TDateTime now() const override { return m_now; }

private:
    TDateTime m_now;
};

/// "2024-04-01 09:30:00" as a local moment.
std::optional<TDateTime> parseMoment(const std::string& text)
{
    // regex_match must match the whole text, so a trailing space or a missing seconds field is
    // rejected. The pattern is compiled once.
    static const std::regex form(R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2}))");
    std::smatch parts;
    if (!std::regex_match(text, parts, form)) return std::nullopt;
    int values[6];
    for (int i = 0; i < 6; ++i) values[i] = std::stoi(parts[static_cast<std::size_t>(i) + 1].str());
    // The pattern accepts any digits, so Qt checks the calendar: "2023-02-29 10:00:00" and
    // "2024-01-01 24:00:00" both give nothing.
    if (!QDate(values[0], values[1], values[2]).isValid() ||
        !QTime(values[3], values[4], values[5]).isValid())
        return std::nullopt;
    return encodeDateTime(values[0], values[1], values[2], values[3], values[4], values[5]);
}

std::string momentText(TDateTime value)
{
    // Prints the same "YYYY-MM-DD HH:MM:SS" form that parseMoment reads, zero-padded.
    const DateParts t = decodeDateTime(value);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

const char* identityKind(const std::string& identity)
{
    if (identity == LocalTaskIdentity) return "local";
    if (identity == AnyUsbIdentity) return "usb";
    // Any identity other than Local or any-USB is treated as a task bound to one device.
    return "bound";
}

}  // namespace

const char* modeWord(SyncMode mode)
{
    switch (mode) {
        case SyncMode::Sync:
            return "sync";
        case SyncMode::Backup:
            return "backup";
        case SyncMode::ZipBackup:
            return "zip backup";
    }
    return "sync";
}

// Accepts at most one --drive, which must be followed by one letter, at most one --dry-run (only
// when allowed), and exactly one name that is neither empty nor starts with '-'. Any other
// argument fails. For example, ["B","--drive","e"] gives name "B" and drive 'e', while
// ["B","--dry-run"] with dryRunAllowed false gives nothing.
std::optional<TaskArguments> parseTaskArguments(const std::vector<std::string>& arguments, bool dryRunAllowed)
{
    TaskArguments task;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--drive") {
            if (task.drive || i + 1 >= arguments.size() || !isDriveLetter(arguments[i + 1])) return std::nullopt;
            task.drive = arguments[++i][0];
        } else if (argument == "--dry-run" && dryRunAllowed && !task.dryRun) {
            task.dryRun = true;
        } else if (argument.empty() || argument[0] == '-' || !task.name.empty()) {
            return std::nullopt;
        } else {
            task.name = argument;
        }
    }
    if (task.name.empty()) return std::nullopt;
    return task;
}

std::optional<std::vector<std::optional<char>>> taskDrives(CliContext& context, const TaskArguments& task)
{
    // A given drive is used as it is, with no lookup of the task file, even for a Local task.
    if (task.drive) return std::vector<std::optional<char>>{task.drive};
    // Without a drive a USB task runs where the Run command would find it: on the known
    // device that its identity fits.
    const std::optional<std::string> identity =
        usbIdentityOf(context.readOnlyFs, taskFilePath(context.programFolder, task.name));
    // A non-USB task, or one whose file cannot be read, runs once without a drive, and the runner
    // handles it.
    if (!identity) return std::vector<std::optional<char>>{std::nullopt};
    // In JSON mode the boxes go to standard error so that standard output holds only the document.
    // No progress line exists here.
    CliMessageBox messages(context.json ? context.err : context.out, context.err, nullptr);
    DriveNotes notes;
    UsbDevices devices(context.readOnlyFs, context.usbSource, messages, notes);
    // The devices are refreshed before the lookup, so that startOnKnownDevice sees the drives
    // currently present.
    devices.RefreshUsbDevices();
    if (!devices.startOnKnownDevice(task.name, *identity, RunSilent)) {
        context.err << "vantle-cli: " << kNoUsbStorageMessage << '\n';
        return std::nullopt;
    }
    // A device fitted the identity, but DriveNotes was never called, which means none of its
    // drives held the bind file.
    if (notes.drives.empty()) {
        context.err << "vantle-cli: the task \"" << task.name
                    << "\" was not started: no drive of its USB storage holds its bind file\n";
        return std::nullopt;
    }
    return notes.drives;
}

int runCommand(CliContext& context, const std::vector<std::string>& arguments)
{
    const std::optional<TaskArguments> task = parseTaskArguments(arguments, true);
    if (!task) return kUsageError;
    // --dry-run hands over to dryRunCommand before any drive is looked up.
    if (task->dryRun) return dryRunCommand(context, *task);
    const std::string& name = task->name;

    const std::optional<std::vector<std::optional<char>>> drives = taskDrives(context, *task);
    if (!drives) {
        // The JSON document is still printed, with no runs and the reason as its error.
        if (context.json)
            printJson(context.out, runDocument(name, {}, {}, {}, "the task's USB storage or bind file is missing",
                                               kExitFailed));
        return kExitFailed;
    }

    SystemClock clock;
    ErrorReport report(context.err, standardErrorIsTerminal());
    // The report is passed both as the boxes' progress and as the runner's, so that each box ends
    // the status line before printing.
    CliMessageBox messages(context.json ? context.err : context.out, context.err, &report);
    RequestEnds ends;
    RunnerServices services{context.fs, clock, RegionalFormats::system(), context.programFolder, messages};
    services.progress = &report;
    services.observer = &ends;
    std::vector<RequestEnd> outcomes;
    {
        // The Runner lives only in this block, so it is destroyed before the final line and the
        // document are written.
        Runner runner(std::move(services));
        // Every request is started before the wait, and the loop then collects as many ends as
        // there were drives.
        for (const std::optional<char> drive : *drives) runner.StartRun(name, false, drive);
        outcomes = ends.wait(drives->size());
    }
    // The worst outcome decides.
    int code = kExitOk;
    // NotLoaded forces failure. Any other non-performed outcome lowers an OK code to incomplete
    // but never overrides failure. For example, [Performed, Incomplete, NotLoaded] gives
    // kExitFailed.
    for (const RequestEnd& one : outcomes) {
        switch (one.outcome) {
            case RunOutcome::NotLoaded:
                code = kExitFailed;
                break;
            case RunOutcome::Incomplete:
            case RunOutcome::StampFailed:
            case RunOutcome::RunFailed:
                if (code == kExitOk) code = kExitIncomplete;
                break;
            case RunOutcome::Performed:
                break;
        }
    }
    // The status line is ended before the closing messages, so they start on their own line.
    report.finish();
    if (code == kExitFailed)
        context.err << "vantle-cli: the task \"" << name << "\" could not be loaded\n";
    else if (code == kExitIncomplete)
        context.err << "vantle-cli: the task \"" << name << "\" ran, but not all of it succeeded; its log says what failed\n";
    if (context.json) printJson(context.out, runDocument(name, *drives, outcomes, report.summaries(), {}, code));
    return code;
}

int dueCommand(CliContext& context, const std::vector<std::string>& arguments)
{
    std::optional<TDateTime> at;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Only "--at MOMENT", given once, is accepted. Any other argument, a repeat, or a missing
        // moment is a usage error.
        if (arguments[i] != "--at" || at || i + 1 >= arguments.size()) return kUsageError;
        at = parseMoment(arguments[++i]);
        if (!at) return kUsageError;
    }
    // The current time is read once, so the listing and the "at" field show the same moment.
    const FixedClock clock(at ? *at : SystemClock().now());
    // The scheduler only lists here: it starts nothing and shows nothing.
    NullRunStarter runs;
    NullUsbTaskDevices devices;
    NullPopupNotice notice;
    IFileSystem& fs = context.fs;
    const std::string folder = context.programFolder;
    // The name lister captures the file system by reference and the folder by copy. The final
    // callback does nothing.
    Scheduler scheduler(
        fs, clock, RegionalFormats::system(), folder, [&fs, folder] { return listTaskNames(fs, folder); },
        runs, devices, notice, [](const std::string&) {});
    scheduler.RebuildPendingRuns();
    QJsonArray pending;
    // Each pending run becomes either a tab-separated line or a JSON entry, never both.
    for (const TASKlst& record : scheduler.pendingRuns()) {
        const std::string due = momentText(record.dueTime);
        const std::string task = taskNameOfFile(record.taskFile);
        const char* device = identityKind(record.usbIdentity);
        if (context.json)
            pending.append(QJsonObject{{"due", jsonText(due)}, {"task", jsonText(task)}, {"device", device}});
        else
            context.out << due << '\t' << task << '\t' << device << '\n';
    }
    if (context.json) printJson(context.out, QJsonObject{{"at", jsonText(momentText(clock.now()))}, {"runs", pending}});
    // Listing cannot fail here, so the command always returns 0 once its arguments parsed.
    return 0;
}

}  // namespace vantle
