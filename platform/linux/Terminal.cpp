/*
 * Detects a terminal on standard error; ignoring SIGPIPE makes broken-pipe writes fail.
 */
#include "platform/HostPlatform.h"

#include <csignal>

#include <unistd.h>

namespace vantle {

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void ignoreClosedOutput() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace vantle
