#pragma once

// Sparse host files for tests: a large file with a little data at a few places, the rest holes.

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantle::test {

/// Bytes written at an offset of a sparse file.
struct SparsePiece {
    std::uint64_t offset;
    std::string data;
};

/// Makes `path` a file of `size` bytes that holds `pieces` and holes everywhere else (where the
/// file system keeps holes). False when it cannot be made.
inline bool writeSparseHostFile(const std::string& path, std::uint64_t size, const std::vector<SparsePiece>& pieces)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    for (const SparsePiece& piece : pieces) {
        ok = ok && ::pwrite(fd, piece.data.data(), piece.data.size(), static_cast<off_t>(piece.offset)) ==
                       static_cast<ssize_t>(piece.data.size());
    }
    return ::close(fd) == 0 && ok;
}

/// The bytes that the file system has given a file (its allocated size); -1 when unknown.
inline std::int64_t allocatedHostBytes(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_blocks) * 512 : -1;
}

/// Whether two host files hold the same bytes, compared piece by piece (they may be large).
inline bool sameHostBytes(const std::string& first, const std::string& second)
{
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    if (!a || !b)
        return false;
    std::string x(std::size_t{1} << 20, '\0');
    std::string y(x.size(), '\0');
    for (;;) {
        a.read(x.data(), static_cast<std::streamsize>(x.size()));
        b.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (a.gcount() != b.gcount() ||
            x.compare(0, static_cast<std::size_t>(a.gcount()), y, 0, static_cast<std::size_t>(b.gcount())) != 0)
            return false;
        if (a.gcount() == 0)
            return true;
    }
}

}  // namespace vantle::test
