#pragma once

#include "cli/Cli.h"

#include <string>
#include <vector>

namespace vantle {

/// `run NAME [--drive LETTER]`: one silent run of the task through the task runner, as a
/// scheduled run performs it. 0 when the run was performed, 1 when the task could not be loaded.
int runCommand(CliContext& context, const std::vector<std::string>& arguments);

/// `due [--at "YYYY-MM-DD HH:MM:SS"]`: the pending-run list that a rebuild at that local moment
/// (default now) makes: due time, a tab, the task name, a tab, and local, usb or bound.
int dueCommand(CliContext& context, const std::vector<std::string>& arguments);

}  // namespace vantle
