// The runtime folder is made private to the user, and names in it stay inside it and fit a socket.
#include "platform/ipc/RuntimeFolder.h"

#include "tools/testkit/ScopedRuntimeFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points the runtime folder at places in different states and checks the resulting path and
// permission bits. The mode is read with lstat, so a link would show its own mode, and a failed
// call leaves the zeroed struct, giving 0, which never matches 0700.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(RuntimeFolder, MissingFolderIsCreatedPrivate)
{
    ScopedRuntimeFolder base;
    const std::string folder = base.Path() + "/rt";
    setenv("HALL_RUNTIME_DIR", folder.c_str(), 1);
    EXPECT_EQ(GetRuntimeFolder(), folder + "/");
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(RuntimeFolder, OpenFolderLosesGroupAndOtherAccess)
{
    ScopedRuntimeFolder base;
    chmod(base.Path().c_str(), 0755);
    EXPECT_EQ(GetRuntimeFolder(), base.Path() + "/");
    EXPECT_EQ(ModeOf(base.Path()), 0700u);
}

TEST(RuntimeFolder, LinkInPlaceOfTheFolderIsRefused)
{
    ScopedRuntimeFolder base;
    const std::string link = base.Path() + "/link";
    // The target is a usable folder, so the refusal rests on the link alone.
    ASSERT_EQ(symlink(base.Path().c_str(), link.c_str()), 0);
    setenv("HALL_RUNTIME_DIR", link.c_str(), 1);
    EXPECT_EQ(GetRuntimeFolder(), "");
    EXPECT_EQ(GetRuntimePath("quarn.x"), "");
}

TEST(RuntimeFolder, PathsStayInsideAndFitASocketAddress)
{
    ScopedRuntimeFolder base;
    EXPECT_EQ(GetRuntimePath("quarn.Quarn.Update"), base.Path() + "/quarn.Quarn.Update");
    EXPECT_EQ(GetRuntimePath("../x"), "");
    EXPECT_EQ(GetRuntimePath(""), "");
    // 200 characters exceed a Unix socket address, whose path holds 108 bytes on Linux, terminator
    // included.
    EXPECT_EQ(GetRuntimePath(std::string(200, 'a')), "");
}

}  // namespace
