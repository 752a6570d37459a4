#pragma once

#include "cli/Cli.h"

#include <QJsonValue>

#include <optional>
#include <string>
#include <vector>

namespace vantle {

enum class SyncMode;

/// The arguments of a command about one task: its name, `--drive LETTER` and, where the
/// command takes it, `--dry-run`.
struct TaskArguments {
    std::string name;
    std::optional<char> drive;
    bool dryRun = false;
};

/// Reads NAME, --drive LETTER and (with `dryRunAllowed`) --dry-run; nothing when they do not fit.
std::optional<TaskArguments> parseTaskArguments(const std::vector<std::string>& arguments, bool dryRunAllowed);

/// The drives on which the task's run takes place, as the Run command finds them: the one given;
/// for a USB task without one, every drive of its USB storage that holds its bind file (the
/// identity "usb": the storage's first drive); none for a Local task. Nothing, with the reason on
/// standard error, when a USB task's storage or bind file is missing. Reads only.
std::optional<std::vector<std::optional<char>>> taskDrives(CliContext& context, const TaskArguments& task);

/// A drive letter in JSON: null for none.
QJsonValue jsonDrive(std::optional<char> drive);

/// `run NAME [--drive LETTER] [--dry-run]`: one silent run of the task through the task runner,
/// as a scheduled run performs it; with --dry-run what that run would do, without writing.
int runCommand(CliContext& context, const std::vector<std::string>& arguments);

/// `run NAME --dry-run`: the steps that the run would take, in its order, and the totals.
int dryRunCommand(CliContext& context, const TaskArguments& task);

/// `verify NAME [--drive LETTER]`: the task's newest result against its source, one line per
/// difference and a summary. 0 whole and matching, 1 not.
int verifyCommand(CliContext& context, const std::vector<std::string>& arguments);

/// `due [--at "YYYY-MM-DD HH:MM:SS"]`: the pending-run list that a rebuild at that local moment
/// (default now) makes: due time, a tab, the task name, a tab, and local, usb or bound.
int dueCommand(CliContext& context, const std::vector<std::string>& arguments);

/// The word of a task's mode in what vantle-cli prints: "sync", "backup", "zip backup".
const char* modeWord(SyncMode mode);

}  // namespace vantle
