// A lock file has one holder at a time, and probing it never creates or takes it.
#include "platform/ipc/LockFile.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/UpdaterProbe.h"

#include "tools/testkit/ScopedRuntimeFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Checks that a lock file has one holder, using two lock objects in one process. The lock must
// therefore belong to the object that acquired it, not to the process. Probes are made before,
// during and after holding, since they must follow the lock's state without changing it.
TEST(LockFile, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    ScopedRuntimeFolder folder;
    const std::string path = folder.Path() + "/a.lock";
    CLockFile first;
    CLockFile second;
    ASSERT_TRUE(first.Acquire(path));
    EXPECT_FALSE(second.Acquire(path));
    EXPECT_TRUE(CLockFile::IsLockedElsewhere(path));
    first.Release();
    EXPECT_FALSE(CLockFile::IsLockedElsewhere(path));
    EXPECT_TRUE(second.Acquire(path));
}

TEST(LockFile, ProbeOfAMissingFileIsFalseAndCreatesNothing)
{
    ScopedRuntimeFolder folder;
    const std::string path = folder.Path() + "/none.lock";
    EXPECT_FALSE(CLockFile::IsLockedElsewhere(path));
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(UpdaterProbe, TrueOnlyWhileSomeoneHoldsTheUpdaterLock)
{
    ScopedRuntimeFolder folder;
    EXPECT_FALSE(ProbeUpdaterRunning());
    CLockFile updater;
    // The name must be the one the probe looks for, or the probe would stay false here.
    ASSERT_TRUE(updater.Acquire(GetRuntimePath("Vosk.LiveUpdate.Mutex.lock")));
    EXPECT_TRUE(ProbeUpdaterRunning());
    updater.Release();
    EXPECT_FALSE(ProbeUpdaterRunning());
}

}  // namespace
