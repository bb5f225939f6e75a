// The updater's private copy as the lobby makes it for its own update: where the copy's libraries
// come from, where its log goes, and that nothing of it stays behind.
#include "lobby/liveupdate/UpdaterPacker.h"
#include "platform/ipc/ChildProcess.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tools/testkit/UpdaterFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// The library each name the program needs resolves to, as the dynamic loader would load them
// for it (through ldd, with no library path of this process).
std::map<std::string, std::string> Resolve(const std::string& program)
{
    std::map<std::string, std::string> resolved;
    FILE* out = popen(("env -u LD_LIBRARY_PATH ldd '" + program + "' 2>&1").c_str(), "r");
    if (!out)
        return resolved;
    char line[4096];
    while (fgets(line, sizeof(line), out)) {
        char name[1024], path[3072];
        if (sscanf(line, " %1023s => %3071s", name, path) == 2)
            resolved[name] = path;
    }
    pclose(out);
    return resolved;
}

class UpdaterCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        m_temp = m_folder.Path() + reinterpret_cast<const char*>(u8"临时/");  // any name the system may give
        fs::create_directories(m_temp);
        setenv("TMPDIR", m_temp.c_str(), 1);
        InstallUpdaterFiles(HALL_PROGRAM_FOLDER, m_folder.Path());
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    ScopedRuntimeFolder m_runtime;
    TempProgramFolder m_folder;
    std::string m_temp;  // the temporary folder the copy is made in, shared with every user
};

TEST_F(UpdaterCopyTest, TheCopyTakesLibrariesOnlyFromItsOwnFolderAndTheSystem)
{
    const std::string program = CUpdaterPacker::PackAndUnpack();
    ASSERT_FALSE(program.empty());
    const std::string copy = fs::path(program).parent_path().string() + "/";
    ASSERT_EQ(copy.rfind(m_temp, 0), 0u) << copy;
    const std::map<std::string, std::string> before = Resolve(program);
    ASSERT_FALSE(before.empty());
    // Anyone may put files into the temporary folder: here, beside the copy's folder, a library
    // of every name the copy takes from the system.
    for (const auto& [name, path] : before)
        if (path.rfind(copy, 0) != 0)
            fs::copy_file(path, m_temp + name, fs::copy_options::overwrite_existing);
    for (const auto& [name, path] : Resolve(program))
        EXPECT_TRUE(path.rfind(copy, 0) == 0 || path.rfind(m_temp, 0) != 0) << name << " from " << path;
}

TEST_F(UpdaterCopyTest, TheCopyLogsIntoTheProgramFolderAndNothingOfItStays)
{
    const std::string program = CUpdaterPacker::PackAndUnpack();
    ASSERT_FALSE(program.empty());
    EXPECT_FALSE(m_folder.Exists("Update.zip")) << "the archive only carried the files over";
    // Without a lobby serving the pipe the copy logs that and ends, as a failed update does.
    const uint32_t pid = StartChildProgram(program, m_folder.Path());
    ASSERT_NE(0u, pid);
    ASSERT_TRUE(PumpUntil([&] { return !IsProcessAlive(pid); }, 30000));
    EXPECT_FALSE(fs::exists(fs::path(program).parent_path())) << "the copy removed its folder";
    std::string logs;
    if (fs::exists(m_folder.Path() + "log"))
        for (const auto& item : fs::recursive_directory_iterator(m_folder.Path() + "log"))
            if (item.is_regular_file())
                logs += m_folder.ReadFile(fs::relative(item.path(), m_folder.Path()).string());
    EXPECT_NE(logs.find("初始化管道失败"), std::string::npos) << "the copy's log is in the program folder";
}

}  // namespace
