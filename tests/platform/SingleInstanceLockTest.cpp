// The single-instance lock across processes.

#include "platform/HostPlatform.h"
#include "tests/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace vantle {
namespace {

using test::hostMode;
using test::TestFolder;

/// A child process that takes the lock, reports whether it got it, and holds it until killed.
class LockHolder {
public:
    // Forks a child that builds its own SingleInstanceLock and reports over a pipe. The parent
    // blocks on the one-byte read, so the constructor returns only after the child has tried the
    // lock. A failed pipe or fork leaves acquired() false.
    LockHolder(const std::string& name, const std::string& folder)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            SingleInstanceLock lock(name, folder);
            const char answer = lock.acquire() ? 'y' : 'n';
            // If the answer cannot be written, the child exits and its end of the pipe closes, so
            // the parent's read sees end of file instead of 'y'.
            if (::write(fds[1], &answer, 1) != 1)
                ::_exit(2);
            // The child never returns to the test code; it sleeps here, still holding the lock,
            // until kill() sends SIGKILL.
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char answer = 0;
        m_acquired = m_pid > 0 && ::read(fds[0], &answer, 1) == 1 && answer == 'y';
        ::close(fds[0]);
    }
    ~LockHolder() { kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool acquired() const { return m_acquired; }
    /// Ends the child the hard way, as a crash would.
    void kill()
    {
        // Covers a child that was never started and one already killed, so the destructor after an
        // explicit kill() does nothing.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        // Reaping the child before returning means it is gone when the test's next acquire runs.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_acquired = false;
};

TEST(SingleInstanceLock, ASecondProcessFailsWhileTheFirstHoldsTheLockEvenAfterACrash)
{
    TestFolder dir;
    ASSERT_TRUE(dir.valid());
    LockHolder first("Vantle", dir.host());
    ASSERT_TRUE(first.acquired());
    const std::string file = dir.host("Vantle-" + std::to_string(::getuid()) + ".lock");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(hostMode(file), 0600u);

    // This attempt runs in the test process itself, while third tries from another process; both
    // must be refused.
    SingleInstanceLock second("Vantle", dir.host());
    EXPECT_FALSE(second.acquire());
    LockHolder third("Vantle", dir.host());
    EXPECT_FALSE(third.acquired());
    // Another name is another lock.
    SingleInstanceLock other("Other", dir.host());
    EXPECT_TRUE(other.acquire());

    first.kill();
    EXPECT_TRUE(second.acquire());
    EXPECT_TRUE(second.acquire());  // taking it again while holding it
    LockHolder fourth("Vantle", dir.host());
    EXPECT_FALSE(fourth.acquired());

    second.release();
    LockHolder fifth("Vantle", dir.host());
    EXPECT_TRUE(fifth.acquired());
}

TEST(SingleInstanceLock, LivesInTheRuntimeFolderByDefault)
{
    TestFolder dir;
    ASSERT_TRUE(dir.valid());
    // The value is copied before setenv, which may invalidate the pointer that getenv returned.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", dir.host().c_str(), 1);
    {
        // With no folder given, the lock goes to XDG_RUNTIME_DIR, which points at the test folder
        // here. The inner scope ends the lock before the variable is restored.
        SingleInstanceLock lock("Vantle");
        EXPECT_TRUE(lock.acquire());
        EXPECT_TRUE(std::filesystem::exists(dir.host("Vantle-" + std::to_string(::getuid()) + ".lock")));
        LockHolder other("Vantle", dir.host());
        EXPECT_FALSE(other.acquired());
    }
    if (old)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");

    // acquire reports failure when the folder does not exist.
    SingleInstanceLock nowhere("Vantle", dir.host("missing"));
    EXPECT_FALSE(nowhere.acquire());
}

}  // namespace
}  // namespace vantle
