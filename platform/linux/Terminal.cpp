#include "platform/HostPlatform.h"

#include <unistd.h>

namespace vantle {

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace vantle
