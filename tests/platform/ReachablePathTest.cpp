// Host paths longer than the kernel takes in one call are reached a stretch at a time; where a
// folder on the way is missing or not a folder, calls fail with that folder's error.

#include "platform/linux/ReachablePath.h"
#include "tests/support/HostFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace vantle {
namespace {

TEST(ReachablePath, LongPathsReachTheirFileOrFailWithTheErrorOfTheFolderOnTheWay)
{
    test::TempHostFolder dir("vantle-reach");
    std::string deep = dir.host();
    for (int level = 0; level < 20; ++level) {
        deep += "/" + std::string(250, static_cast<char>('a' + level));
        ASSERT_EQ(::mkdir(ReachablePath(deep).c_str(), 0755), 0) << level;
    }
    ASSERT_GT(deep.size(), 5000u);
    const std::string file = deep + "/file.txt";
    const int fd = ::open(ReachablePath(file).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), -1) << "the kernel takes the whole path after all";

    const std::size_t middle = dir.host().size() + 10 * 251;
    struct Case {
        const char* what;
        std::string path;
        int error;  ///< 0: the call succeeds
    };
    const Case cases[] = {
        {"the file", file, 0},
        {"a short path", dir.host(), 0},
        {"a missing file", deep + "/none.txt", ENOENT},
        {"a missing folder on the way", deep.substr(0, middle) + "x" + deep.substr(middle) + "/file.txt", ENOENT},
        {"a file on the way", file + "/" + std::string(200, 'q') + "/more", ENOTDIR},
        {"a file on the way, far from the end", file + "/" + std::string(200, 'q') + "/" + deep.substr(dir.host().size() + 1), ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        const int result = ::stat(ReachablePath(c.path).c_str(), &info);
        EXPECT_EQ(result, c.error == 0 ? 0 : -1);
        EXPECT_EQ(c.error == 0 ? 0 : errno, c.error);
    }
}

}  // namespace
}  // namespace vantle
