#pragma once

// The per-user lock files of the host: an flock on a file in the user's runtime folder. The
// kernel drops an flock when the last descriptor of its open file closes, also when the process
// dies. Lock files are never removed: removing one while another process is about to lock it
// would let two holders have "the" lock at once.

#include <string>

namespace vantle::lockfile {

/// `folder` with a trailing slash; empty: the user's runtime folder ($XDG_RUNTIME_DIR, else /tmp).
std::string folderOf(std::string folder);

/// Opens (making it when missing) and locks the file at `path`; with `wait` it waits for another
/// holder to let go, else it gives up at once. The locked descriptor, or -1.
int lock(const std::string& path, bool wait);

/// Lets go of a descriptor that lock() gave and closes it.
void unlock(int fd);

}  // namespace vantle::lockfile
