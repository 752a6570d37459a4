#pragma once

#include "tests/support/HostFolder.h"

#include <string>

#include <sys/stat.h>

namespace vantle::test {

/// A fresh host folder under $TMPDIR, removed with everything in it.
class TestFolder : public TempHostFolder {
public:
    TestFolder() : TempHostFolder("vantle-platform") {}
};

inline mode_t hostMode(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

}  // namespace vantle::test
