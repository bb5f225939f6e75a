// Whether a process runs, for a process that is not this one's child.
#include "platform/ipc/ChildProcess.h"

#include "tools/testkit/EventDeadline.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The name a process gives itself is its own choice: one holding a line end and ")" does not hide
// that it runs, nor that it has ended.
TEST(ChildProcessTest, AProcessRunsWhateverNameItGivesItself)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // A grandchild: its parent ends at once, so it is no child of this process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (fork() == 0) {
            prctl(PR_SET_NAME, "x\n) Z y");
            const pid_t self = getpid();
            (void)!write(ready[1], &self, sizeof self);
            pause();
        }
        _exit(0);
    }
    close(ready[1]);
    pid_t grandchild = 0;
    const bool read = ::read(ready[0], &grandchild, sizeof grandchild) == sizeof grandchild;
    close(ready[0]);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(read);
    EXPECT_TRUE(IsProcessAlive(static_cast<uint32_t>(grandchild)));
    kill(grandchild, SIGKILL);
    EventDeadline deadline;
    while (IsProcessAlive(static_cast<uint32_t>(grandchild)) && !deadline.Passed())
        usleep(10000);
    EXPECT_FALSE(IsProcessAlive(static_cast<uint32_t>(grandchild)));
}

}  // namespace
