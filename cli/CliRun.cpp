#include "cli/CliRun.h"

#include "app/TaskFiles.h"
#include "app/runner/RunProgress.h"
#include "app/runner/Runner.h"
#include "app/scheduler/Scheduler.h"
#include "engine/RunStarter.h"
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
    ErrorReport(std::ostream& err, bool terminal) : m_err(err), m_terminal(terminal) { m_clock.start(); }

    void copyPassStarting(std::size_t files) override
    {
        m_files += files;
        show(true);
    }
    void fileCopied(std::uint64_t bytes, bool ok) override
    {
        (ok ? m_copied : m_failed) += 1;
        m_bytes += bytes;
        show(false);
    }
    void archiveProgress(std::uint64_t done, std::uint64_t total) override
    {
        if (!m_packing) m_bytes = 0;
        m_packing = true;
        // What the line shows only grows, whatever the writer goes back over.
        m_bytes = std::max(m_bytes, done);
        m_total = std::max(m_total, total);
        show(done == total);
    }

    void folderLeftOut(const std::string& text) override
    {
        finish();
        m_err << "vantle-cli: " << text << '\n' << std::flush;
    }

    /// Shows the final counts and ends the line, so that what follows starts on a line of
    /// its own.
    void finish()
    {
        if (!m_shown) return;
        show(true);
        m_err << '\n' << std::flush;
        m_shown = false;
    }

private:
    void show(bool now)
    {
        if (!m_terminal) return;
        if (!now && m_shown && m_lastShown.isValid() && m_lastShown.elapsed() < 100) return;
        m_lastShown.start();
        const double seconds = std::max(0.001, static_cast<double>(m_clock.elapsed()) / 1000.0);
        const std::string speed = sizeText(static_cast<double>(m_bytes) / seconds) + "/s";
        std::string line;
        if (m_packing) {
            const int percent = m_total ? static_cast<int>(std::min(m_bytes, m_total) * 100 / m_total) : 100;
            line = "packing: " + sizeText(static_cast<double>(m_bytes)) + " of " +
                   sizeText(static_cast<double>(m_total)) + " (" + std::to_string(percent) + "%), " + speed;
        } else {
            // Files as new as their counterparts are selected but not copied.
            line = "files: " + std::to_string(m_copied) + " copied, " + std::to_string(m_failed) +
                   " failed, of " + std::to_string(m_files) + " selected; " +
                   sizeText(static_cast<double>(m_bytes)) + " at " + speed;
        }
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
};

/// The boxes of a run without windows: the Backup result goes to standard output, an error to
/// standard error; every box is answered as if closed at once.
class CliMessageBox final : public IMessageBox {
public:
    CliMessageBox(std::ostream& out, std::ostream& err, ErrorReport* progress)
        : m_out(out), m_err(err), m_progress(progress)
    {
    }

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

/// Waits in an event loop until the requests have ended.
class RequestEnds final : public IRunObserver {
public:
    void runEnded(const std::string&, RunOutcome outcome, const std::string&) override
    {
        m_outcomes.push_back(outcome);
        if (m_outcomes.size() >= m_expected) m_loop.quit();
    }
    /// The outcomes of the first `expected` requests, in the order they ended.
    std::vector<RunOutcome> wait(std::size_t expected)
    {
        m_expected = expected;
        if (m_outcomes.size() < m_expected) m_loop.exec();
        return m_outcomes;
    }

private:
    QEventLoop m_loop;
    std::size_t m_expected = 1;
    std::vector<RunOutcome> m_outcomes;
};

/// Hands every request on to the runner and counts them: a USB task may start once for every
/// bind file of it on its device, or not at all.
class CountingStarter final : public IRunStarter {
public:
    explicit CountingStarter(IRunStarter& runner) : m_runner(runner) {}
    void StartRun(const std::string& taskRef, bool interactive, std::optional<char> drive) override
    {
        ++started;
        m_runner.StartRun(taskRef, interactive, drive);
    }
    std::size_t started = 0;

private:
    IRunStarter& m_runner;
};

/// The identity line of a USB task (more than 6 lines, line 5 above 0); nothing for any other
/// task file or one that cannot be read, which the runner then deals with.
std::optional<std::string> usbIdentityOf(const IFileSystem& fs, const std::string& taskFile)
{
    std::vector<std::string> lines;
    if (!readLineFile(fs, taskFile, lines) || lines.size() <= 6) return std::nullopt;
    std::optional<std::string> identity = TaskLines(std::move(lines)).usbIdentity();
    if (identity == LocalTaskIdentity) return std::nullopt;
    return identity;
}

bool isDriveLetter(const std::string& text)
{
    return text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

class FixedClock final : public IClock {
public:
    explicit FixedClock(TDateTime now) : m_now(now) {}
    TDateTime now() const override { return m_now; }

private:
    TDateTime m_now;
};

/// "2024-04-01 09:30:00" as a local moment.
std::optional<TDateTime> parseMoment(const std::string& text)
{
    static const std::regex form(R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2}))");
    std::smatch parts;
    if (!std::regex_match(text, parts, form)) return std::nullopt;
    int values[6];
    for (int i = 0; i < 6; ++i) values[i] = std::stoi(parts[static_cast<std::size_t>(i) + 1].str());
    if (!QDate(values[0], values[1], values[2]).isValid() ||
        !QTime(values[3], values[4], values[5]).isValid())
        return std::nullopt;
    return encodeDateTime(values[0], values[1], values[2], values[3], values[4], values[5]);
}

std::string momentText(TDateTime value)
{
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
    return "bound";
}

}  // namespace

int runCommand(CliContext& context, const std::vector<std::string>& arguments)
{
    std::string name;
    std::optional<char> drive;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--drive") {
            if (i + 1 >= arguments.size() || !isDriveLetter(arguments[i + 1])) return kUsageError;
            drive = arguments[++i][0];
        } else if (argument.empty() || argument[0] == '-' || !name.empty()) {
            return kUsageError;
        } else {
            name = argument;
        }
    }
    if (name.empty()) return kUsageError;

    // Without a drive a USB task runs where the Run command would find it: on the known
    // device that its identity fits.
    const std::optional<std::string> identity =
        drive ? std::nullopt : usbIdentityOf(context.fs, taskFilePath(context.programFolder, name));

    SystemClock clock;
    ErrorReport report(context.err, standardErrorIsTerminal());
    CliMessageBox messages(context.out, context.err, &report);
    RequestEnds ends;
    RunnerServices services{context.fs, clock, RegionalFormats::system(), context.programFolder, messages};
    services.progress = &report;
    services.observer = &ends;
    std::vector<RunOutcome> outcomes;
    {
        Runner runner(std::move(services));
        CountingStarter starter(runner);
        if (identity) {
            UsbDevices devices(context.fs, context.usbSource, messages, starter);
            devices.RefreshUsbDevices();
            if (!devices.startOnKnownDevice(name, *identity, RunSilent)) {
                context.err << "vantle-cli: " << kNoUsbStorageMessage << '\n';
                return kExitFailed;
            }
            if (starter.started == 0) {
                context.err << "vantle-cli: the task \"" << name
                            << "\" was not started: no drive of its USB storage holds its bind file\n";
                return kExitFailed;
            }
        } else {
            starter.StartRun(name, false, drive);
        }
        outcomes = ends.wait(starter.started);
    }
    // The worst outcome decides.
    int code = kExitOk;
    for (const RunOutcome one : outcomes) {
        switch (one) {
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
    report.finish();
    if (code == kExitFailed)
        context.err << "vantle-cli: the task \"" << name << "\" could not be loaded\n";
    else if (code == kExitIncomplete)
        context.err << "vantle-cli: the task \"" << name << "\" ran, but not all of it succeeded; its log says what failed\n";
    return code;
}

int dueCommand(CliContext& context, const std::vector<std::string>& arguments)
{
    std::optional<TDateTime> at;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--at" || at || i + 1 >= arguments.size()) return kUsageError;
        at = parseMoment(arguments[++i]);
        if (!at) return kUsageError;
    }
    const FixedClock clock(at ? *at : SystemClock().now());
    // The scheduler only lists here: it starts nothing and shows nothing.
    NullRunStarter runs;
    NullUsbTaskDevices devices;
    NullPopupNotice notice;
    IFileSystem& fs = context.fs;
    const std::string folder = context.programFolder;
    Scheduler scheduler(
        fs, clock, RegionalFormats::system(), folder, [&fs, folder] { return listTaskNames(fs, folder); },
        runs, devices, notice, [](const std::string&) {});
    scheduler.RebuildPendingRuns();
    for (const TASKlst& record : scheduler.pendingRuns()) {
        context.out << momentText(record.dueTime) << '\t' << taskNameOfFile(record.taskFile) << '\t'
                    << identityKind(record.usbIdentity) << '\n';
    }
    return 0;
}

}  // namespace vantle
