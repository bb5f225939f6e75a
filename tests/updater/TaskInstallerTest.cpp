// The package installer: packages and own zips, failures, cancel, hostile zips, and files
// replaced under running processes and under a SIGKILL.
#include "updater/TaskInstaller.h"
#include "common/update/InstallJournal.h"
#include "common/update/InstallLeftovers.h"
#include "updater/UpdatePackage.h"
#include "updater/UpdateListFile.h"
#include "updater/UpdateTask.h"
#include "updater/UpdateTaskManager.h"

#include "foundation/util/TextConv.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/UpdateFixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Forward-slashed and relative to the program folder, so one string serves both to write the
// fixture file and to tell the task where its list lies. Some tests below load the same list under
// its backslash spelling.
constexpr const char* kListZip = "Update/Games/Vava/Vava.xml.zip";

// Every name below the folder, as paths relative to it, sorted.
std::vector<std::string> ListTree(const std::string& folder)
{
    // Directories are named as well as files, so a folder "Sub" holding one file gives two names.
    // Iteration order is unspecified, hence the sort. It goes by bytes and puts capitals before
    // small letters, and the expected lists in the tests must be written in that order.
    std::vector<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(item.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A test lays out a download with PutDownload, then either lets RunTask do everything or takes the
// task from MakeTask to change it before running it. The folder is declared before the manager, so
// the manager and its tasks are destroyed while the folder object still exists.
class InstallTest : public ::testing::Test {
protected:
    // Lays the list and the zips into the temporary folder as a finished download leaves them.
    void PutDownload(const std::string& xml, const std::map<std::string, std::string>& zips)
    {
        // Only the named files are written and nothing is cleared, so zips from an earlier call
        // stay unless they have the same name. Tests that lay out several downloads either
        // overwrite or remove the "Update" folder first.
        m_folder.WriteFile(kListZip, ListZip("Vava", xml));
        for (const auto& [name, bytes] : zips)
            m_folder.WriteFile("Update/Games/Vava/" + name, bytes);
    }
    CUpdateTask& MakeTask()
    {
        // The folders are passed in the list's backslash form, while the tests read the results
        // under forward slashes, so each installed file found also shows that the paths were
        // converted. Each call creates a further task in the same manager, even for the same key.
        int32_t id = m_manager.CreateTask("Vava", "瓦瓦", 0, kListZip, "Update/Games/Vava/", "game\\Vava\\",
                                          "Update\\Games\\Vava\\", CUpdateTask::kInstall);
        return *m_manager.FindTask(id);
    }
    // The records come back in the order the task posted them, so back() is the state in which the
    // run ended.
    std::vector<TaskStateRecord> RunTask()
    {
        CUpdateTask& task = MakeTask();
        task.Run();
        return DrainStates(task);
    }
    std::string Installed(const std::string& name) const { return m_folder.ReadFile("game/Vava/" + name); }
    std::vector<std::string> Listing(const std::string& folder) const { return ListTree(m_folder.Path() + folder); }

    TempProgramFolder m_folder;
    CUpdateTaskManager m_manager;
};

std::vector<ModuleFile> FiveFiles()
{
    // Sizes and letters differ for each file: f1 is 100 times 'b', sub\f2 is 200 times 'c', up to
    // f5 with 500 times 'f'. A mix-up of two files therefore shows in their content. The second
    // one lies in a subfolder, so every test using the set also covers creating or finding a
    // folder.
    std::vector<ModuleFile> files;
    for (int i = 1; i <= 5; ++i)
        files.push_back(ModuleFile{i == 2 ? "sub\\" : "", "f" + std::to_string(i), std::string(100 * i, 'a' + i)});
    return files;
}

std::string ReadWhole(const std::string& path)
{
    // A file that cannot be opened gives an empty string rather than an error, so callers that
    // need real content must check for that.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

TEST_F(InstallTest, AFileOfferedByTwoPackagesComesFromTheSecondWhenTheFirstLacksIt)
{
    ModuleFile file{"res\\", "中文.bmp", "picture"};
    ModulePackage empty{"first"}, full{"second"};
    empty.md5s.push_back(file.Md5());  // claims the file but does not hold it
    empty.entries.push_back(ZipFixtureEntry::File("other", "x"));
    full.Add(file);
    PutDownload(ListXml({file}, PackagesXml({empty.Xml(), full.Xml()})),
                {{"first.zip", empty.Zip()}, {"second.zip", full.Zip()}, {"res/中文.bmp.zip", file.OwnZip()}});
    auto states = RunTask();
    EXPECT_EQ(StatesOf(states), (std::vector<int32_t>{TASK_CHECKING, TASK_INSTALLING, TASK_INSTALLED}));
    // The list carries the name in its own encoding, while the file on disk is expected under the
    // UTF-8 name, so the path is converted before the lookup.
    EXPECT_EQ(Installed(AnsiToUtf8("res/中文.bmp")), "picture");
    // A successful run removes the whole download folder, including zips it had no need of.
    EXPECT_FALSE(m_folder.Exists("Update/Games/Vava"));
}

TEST_F(InstallTest, PackageNamesAreLookedUpWithoutRegardToCase)
{
    // The list says Res\A.txt and the package entry says res\a.TXT. No own zip is laid out, so the
    // package is the sole source and the run can succeed only if the lookup ignores case. The file
    // is then expected under the list's spelling.
    ModuleFile file{"Res\\", "A.txt", "content"};
    ModulePackage package{"p"};
    package.md5s.push_back(file.Md5());
    package.entries.push_back(ZipFixtureEntry::File("res\\a.TXT", file.data));
    PutDownload(ListXml({file}, PackagesXml({package.Xml()})), {{"p.zip", package.Zip()}});
    EXPECT_EQ(RunTask().back().state, TASK_INSTALLED);
    EXPECT_EQ(Installed("Res/A.txt"), "content");
}

// The comparison with the list finds an installed file whatever the letter case of its name;
// the install replaces that file. Written under the list's spelling beside it, the old copy stayed
// (the one a program opens) and every later run found the new one current.
TEST_F(InstallTest, AnInstalledFileNamedInAnotherCaseIsReplaced)
{
    // Both a file name and a folder name differ in case from the list, one at the top level and
    // one below it, so the match has to hold for every part of the path.
    m_folder.WriteFile("game/Vava/ONE.txt", "old content");
    m_folder.WriteFile("game/Vava/Sub/TWO.txt", "old two");
    const std::vector<ModuleFile> files{{"", "one.txt", "new content"}, {"sub\\", "two.txt", "new two"}};
    std::map<std::string, std::string> zips;
    for (const ModuleFile& file : files)
        zips[ToForwardSlashesForTest(file.folder) + file.name + ".zip"] = file.OwnZip();
    PutDownload(ListXml(files), zips);
    EXPECT_EQ(RunTask().back().state, TASK_INSTALLED);
    EXPECT_EQ(Installed("ONE.txt"), "new content");
    EXPECT_EQ(Installed("Sub/TWO.txt"), "new two");
    // The exact listing matters here: had the new files been written as one.txt or sub/two.txt,
    // the content checks above could pass on neither, and the extra names would appear here.
    EXPECT_EQ(Listing("game/Vava"), (std::vector<std::string>{"ONE.txt", "Sub", "Sub/TWO.txt", "quarnversion.check"}));
}

TEST_F(InstallTest, AnOwnZipHoldingAnotherNameFailsNamingTheZip)
{
    ModuleFile file{"", "a.txt", "data"};
    // The content is the same as the listed file's, so its MD5 would match. The name alone is
    // wrong, and the installer must not accept the entry under either name.
    std::string zip = ZipBytes({ZipFixtureEntry::File("b.txt", "data")});
    PutDownload(ListXml({file}), {{"a.txt.zip", zip}});
    auto states = RunTask();
    EXPECT_EQ(states.back().state, TASK_FAILED);
    EXPECT_EQ(states.back().text, "安装文件出错!(Update\\Games\\Vava\\a.txt.zip)");
    EXPECT_FALSE(m_folder.Exists("game/Vava/a.txt"));
    EXPECT_FALSE(m_folder.Exists("game/Vava/b.txt"));
}

TEST_F(InstallTest, AFailureOnTheThirdOfFiveKeepsTheFirstTwoAndTheTemporaryFolder)
{
    auto files = FiveFiles();
    std::map<std::string, std::string> zips;
    for (const ModuleFile& file : files)
        zips[ToForwardSlashesForTest(file.folder) + file.name + ".zip"] = file.OwnZip();
    // The zip itself is sound and holds an entry of the right name, but its bytes do not have the
    // MD5 that the list gives for f3. The failure thus comes from the content check, after f1 and
    // f2 have been handled.
    zips["f3.zip"] = ModuleFile{"", "f3", "broken"}.OwnZip();
    PutDownload(ListXml(files), zips);
    m_folder.WriteFile("game/Vava/f3", "old three");
    auto states = RunTask();
    EXPECT_EQ(states.back().state, TASK_FAILED);
    EXPECT_EQ(states.back().text, "安装文件出错!(Update\\Games\\Vava\\f3.zip)");
    EXPECT_TRUE(Installed("f1") == files[0].data);
    EXPECT_TRUE(Installed("sub/f2") == files[1].data);
    EXPECT_EQ(Installed("f3"), "old three");
    EXPECT_FALSE(m_folder.Exists("game/Vava/f4"));
    // After a failure the downloaded zips stay, both the one that failed and the ones after it,
    // unlike after success or cancel, where the folder goes.
    EXPECT_TRUE(m_folder.Exists("Update/Games/Vava/f3.zip"));
    EXPECT_TRUE(m_folder.Exists("Update/Games/Vava/f4.zip"));
    // The version file appears only when a run completes. Written after a partial install, it
    // would stand beside a mixture of old and new files.
    EXPECT_FALSE(m_folder.Exists("game/Vava/quarnversion.check"));
}

// The lobby's own update goes in place whole: a file that fails leaves every old file as it was
// (a failure on the third of five puts no file in place); a set that succeeds is kept under its
// journal, with the old files' second names, until its version is recorded.
TEST_F(InstallTest, AWholeSetGoesInPlaceAllOrNone)
{
    auto files = FiveFiles();
    std::map<std::string, std::string> zips;
    for (const ModuleFile& file : files)
        zips[ToForwardSlashesForTest(file.folder) + file.name + ".zip"] = file.OwnZip();
    // Picks out the names that contain the installer's temporary mark, which here means both
    // staged new files and the second names kept for old ones.
    const auto temporaries = [&] {
        std::vector<std::string> found;
        for (const std::string& name : Listing("game/Vava"))
            if (name.find(kTemporaryMark) != std::string::npos)
                found.push_back(name);
        return found;
    };
    m_folder.WriteFile("game/Vava/f1", "old one");
    m_folder.WriteFile("game/Vava/f3", "old three");
    std::map<std::string, std::string> broken = zips;
    broken["f3.zip"] = ModuleFile{"", "f3", "broken"}.OwnZip();
    PutDownload(ListXml(files), broken);
    CUpdateTask& failing = MakeTask();
    // The mode has to be set between creating the task and running it, which is why this test
    // cannot use RunTask.
    failing.Installer()->SetWholeSet(true);
    failing.Run();
    auto states = DrainStates(failing);
    EXPECT_EQ(states.back().state, TASK_FAILED);
    EXPECT_EQ(states.back().text, "安装文件出错!(Update\\Games\\Vava\\f3.zip)");
    EXPECT_EQ(0, failing.Installer()->InstalledCount());
    // The folder "sub" was not there before: it was made for f2 and stays, while the staged files
    // in it are gone. The absence of "config" shows that no journal is left either.
    EXPECT_EQ(Listing("game/Vava"), (std::vector<std::string>{"f1", "f3", "sub"})) << "no file in place, nothing left";
    EXPECT_EQ(Installed("f1"), "old one");

    // This overwrites the broken f3.zip with the good one. The second task then starts from the
    // old f1 and f3 that the failed run left untouched.
    PutDownload(ListXml(files), zips);
    CUpdateTask& task = MakeTask();
    task.Installer()->SetWholeSet(true);
    task.Run();
    EXPECT_EQ(DrainStates(task).back().state, TASK_INSTALLED);
    for (const ModuleFile& file : files)
        EXPECT_TRUE(Installed(ToForwardSlashesForTest(file.folder) + file.name) == file.data) << file.name;
    InstallJournal journal;
    ASSERT_TRUE(ReadInstallJournal(m_folder.Path() + "game/Vava/", &journal));
    EXPECT_EQ("Vava", journal.key);
    // The journal lists all five files, yet only f1 and f3 existed before, so just those two have
    // an old version to keep under a second name. The other three have nothing to go back to.
    EXPECT_EQ(5u, journal.files.size());
    EXPECT_EQ(2u, temporaries().size()) << "the second names of the two old files";
    // Until this call the old versions can still be restored from the journal. It drops the
    // journal and the second names together, after which only the new files remain.
    task.Installer()->EndWholeSet();
    EXPECT_FALSE(m_folder.Exists("game/Vava/config/install.journal"));
    EXPECT_EQ(std::vector<std::string>{}, temporaries());
}

TEST_F(InstallTest, CancelCompletesTheCurrentFileThenRemovesTheTemporaryFolder)
{
    auto files = FiveFiles();
    std::map<std::string, std::string> zips;
    for (const ModuleFile& file : files)
        zips[ToForwardSlashesForTest(file.folder) + file.name + ".zip"] = file.OwnZip();
    PutDownload(ListXml(files), zips);
    CUpdateTask& task = MakeTask();
    // The steps of a run are called one by one so that the cancel falls between loading the list
    // and installing. The states posted by the load are drained first, which leaves only those of
    // the install to compare.
    ASSERT_TRUE(task.ListFile()->Load(kListZip));
    DrainStates(task);
    task.Cancel();
    // The cancel is already set when the install begins, and f1 is still put in place: the request
    // takes effect between files, never in the middle of one. The second file is then not started.
    EXPECT_FALSE(task.Installer()->Install());
    auto states = DrainStates(task);
    ASSERT_EQ(StatesOf(states), (std::vector<int32_t>{TASK_INSTALLING, TASK_CANCELLED}));
    EXPECT_EQ(states[1].text, "任务被终止!");
    EXPECT_TRUE(Installed("f1") == files[0].data);
    EXPECT_FALSE(m_folder.Exists("game/Vava/sub/f2"));
    EXPECT_FALSE(m_folder.Exists("Update/Games/Vava"));
}

TEST_F(InstallTest, HostileZipsAreNeverInstalledAndNothingOutsideChanges)
{
    // From game/Vava the path ../../outside.txt leads to exactly this file, so both an installed
    // link and a followed traversal entry would reach it.
    m_folder.WriteFile("outside.txt", "precious");
    struct Case {
        const char* what;
        std::vector<ZipFixtureEntry> entries;
    };
    ModuleFile file{"", "mod.so", "the real module"};
    // Each case breaks a different check. Mode 0120777 marks a symbolic link whose content is its
    // target; "longer content" starts with the correct bytes and has one more; "bad checksum" has
    // the right bytes but a wrong CRC in the zip; the last holds no mod.so at all.
    std::vector<Case> cases = {
        {"link entry", {ZipFixtureEntry::File("mod.so", "../../outside.txt").Mode(0120777)}},
        {"other content", {ZipFixtureEntry::File("mod.so", "the fake module")}},
        {"longer content", {ZipFixtureEntry::File("mod.so", file.data + "!")}},
        {"bad checksum", {ZipFixtureEntry::File("mod.so", file.data).BadCrc()}},
        {"traversal only", {ZipFixtureEntry::File("../../outside.txt", "evil"), ZipFixtureEntry::File("x", "")}},
    };
    // Each zip is tried both as the file's own zip and as a package, ten runs in all, since the
    // two ways of installing must refuse the same things.
    for (bool asPackage : {false, true}) {
        for (const Case& c : cases) {
            m_folder.WriteFile("game/Vava/mod.so", "old module");
            std::string zip = ZipBytes(c.entries);
            ModulePackage package{"pack"};
            package.md5s.push_back(file.Md5());
            std::string xml = asPackage ? ListXml({file}, PackagesXml({package.Xml(zip)})) : ListXml({file});
            // A failed run leaves its zips behind. Without this, mod.so.zip from an earlier round
            // would still lie there when the package rounds begin and could decide their result.
            fs::remove_all(m_folder.Path() + "Update");
            PutDownload(xml, {{asPackage ? "pack.zip" : "mod.so.zip", zip}});
            auto states = RunTask();
            // Nothing verified these zips in this run, so each file is held to its own MD5.
            EXPECT_EQ(states.back().state, TASK_FAILED) << c.what << asPackage;
            EXPECT_EQ(Installed("mod.so"), "old module") << c.what << asPackage;
            EXPECT_EQ(m_folder.ReadFile("outside.txt"), "precious") << c.what;
            struct stat st;
            // lstat looks at the name itself. With stat a link to a regular file would pass as a
            // regular file and the check below would prove nothing.
            EXPECT_EQ(lstat((m_folder.Path() + "game/Vava/mod.so").c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        }
    }
    // Only the installed file and what the test wrote are there: no stray temporary files.
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(m_folder.Path() + "game/Vava"))
        names.push_back(item.path().filename().string());
    // The missing quarnversion.check is part of the expectation, as none of the runs completed.
    EXPECT_EQ(names, (std::vector<std::string>{"mod.so"}));
}

TEST_F(InstallTest, TheNextRunRemovesTheLeftoversOfAKilledInstallAndNothingElse)
{
    auto files = FiveFiles();
    for (const ModuleFile& file : files)
        m_folder.WriteFile("game/Vava/" + ToForwardSlashesForTest(file.folder) + file.name, file.data);
    // Of the unmarked form of earlier installs, only what lies beside a listed file.
    const char* leftovers[] = {"f1.hall-new-Ab12Cd", "sub/f2.new-000000", "quarnversion.check.hall-new-Zz9Yy8"};
    // Each name misses one condition: a suffix of five characters instead of six, no temporary
    // form at all, a base name "notes" that the list does not have, and f1 in "sub", where the
    // list has it only at the top level.
    const char* kept[] = {"f1.hall-new-Ab12C", "f1.backup", "notes.new-Ab12Cd", "notes.hall-new-Ab12Cd",
                          "sub/f1.new-Ab12Cd"};
    for (const char* name : leftovers)
        m_folder.WriteFile(std::string("game/Vava/") + name, "half written");
    for (const char* name : kept)
        m_folder.WriteFile(std::string("game/Vava/") + name, "the player's own");
    // No zips are needed because every listed file already has its listed content. The clean-up
    // must therefore happen even in a run that installs nothing.
    PutDownload(ListXml(files), {});
    EXPECT_EQ(RunTask().back().state, TASK_UP_TO_DATE) << "every file is current";
    for (const char* name : leftovers)
        EXPECT_FALSE(m_folder.Exists(std::string("game/Vava/") + name)) << name;
    for (const char* name : kept)
        EXPECT_EQ(m_folder.ReadFile(std::string("game/Vava/") + name), "the player's own") << name;
}

TEST_F(InstallTest, AReplacedFileKeepsItsModeAndANewOneTakesTheStoredMode)
{
    ModuleFile tool{"", "tool", "#!/bin/sh\n"}, script{"", "run", "#!/bin/sh\necho\n"};
    m_folder.WriteFile("game/Vava/tool", "old");
    // 0750 is unlike the usual mode of a new file, so it can survive only if the installer carries
    // it over from the file being replaced.
    chmod((m_folder.Path() + "game/Vava/tool").c_str(), 0750);
    std::string runZip = ZipBytes({ZipFixtureEntry::File("run", script.data).Mode(0100755)});
    // The list is put together by hand because run is described by a zip of its own making, with a
    // stored mode, and not by the default zip of the fixture.
    std::string xml = "<List><Directory>" + tool.Xml() + script.Xml(runZip) + "</Directory></List>";
    PutDownload(xml, {{"tool.zip", tool.OwnZip()}, {"run.zip", runZip}});
    EXPECT_EQ(RunTask().back().state, TASK_INSTALLED);
    struct stat st;
    ASSERT_EQ(stat((m_folder.Path() + "game/Vava/tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    ASSERT_EQ(stat((m_folder.Path() + "game/Vava/run").c_str(), &st), 0);
    // The mask drops the file type bits: the stored 0100755 leaves 0755.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(InstallTest, ARunningProcessKeepsRunningWhileItsLoadedLibraryIsReplaced)
{
    std::string v1 = ReadWhole(TEST_MODULE_V1);
    std::string v2 = ReadWhole(TEST_MODULE_V2);
    // An unread module would make the test meaningless, and two equal ones would leave the
    // installer nothing to replace.
    ASSERT_FALSE(v1.empty());
    ASSERT_NE(v1, v2);
    std::string path = m_folder.WriteFile("game/Vava/libmod.so", v1);
    // One pipe for each direction: the child reports that the library is loaded, then waits until
    // the parent has replaced the file. Without this exchange the install could come before the
    // dlopen or after the child's last call.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit, so that it does not go on with the test or run the
    // destructors of the fixture it inherited. Exit code 0 means that the old version still
    // answers from memory; 3 means any other result.
    if (child == 0) {
        void* module = dlopen(path.c_str(), RTLD_NOW);
        auto version = module ? reinterpret_cast<int (*)()>(dlsym(module, "ModuleVersion")) : nullptr;
        auto touch = module ? reinterpret_cast<int (*)()>(dlsym(module, "TouchPayload")) : nullptr;
        char go = version ? 'y' : 'n';
        (void)!write(toParent[1], &go, 1);
        (void)!read(toChild[0], &go, 1);
        // Pages of the library not read before the replacement are read now.
        _exit(version && touch && version() == 1 && touch() == 1 ? 0 : 3);
    }
    char ready = 0;
    ASSERT_EQ(read(toParent[0], &ready, 1), 1);
    ASSERT_EQ(ready, 'y');
    ModuleFile module{"", "libmod.so", v2};
    PutDownload(ListXml({module}), {{"libmod.so.zip", module.OwnZip()}});
    auto states = RunTask();
    EXPECT_EQ(states.back().state, TASK_INSTALLED) << Describe(states);
    char go = 'g';
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Had the new bytes been written into the old file, the child's mapped pages could change
    // under it and the calls crash or answer as the new version. A new file under the same name
    // leaves the old one intact for as long as it is mapped.
    EXPECT_TRUE(WIFEXITED(status)) << "the running process died with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ReadWhole(path) == v2);
}

TEST_F(InstallTest, AnInstallKilledAtAnyMomentLeavesEveryFileOldOrNewAndWhole)
{
    // Forty files of one package, each 64 KiB new against 48 KiB old, killed at moments spread
    // over the whole install and past its end.
    std::vector<ModuleFile> files;
    std::vector<std::string> old;
    ModulePackage package{"pack"};
    // A fixed seed gives the same bytes in every run of the test, and random bytes hardly
    // compress, so the package stays near 2.5 MiB and the install has real work to be interrupted
    // in.
    std::mt19937 random(20261214);
    for (int i = 0; i < 40; ++i) {
        std::string data(64 * 1024, '\0');
        for (char& c : data)
            c = static_cast<char>(random());
        files.push_back(ModuleFile{i % 2 ? "sub\\" : "", "file" + std::to_string(i), data});
        // The old content is one repeated letter and a different length from the new, so a file
        // cut short or half overwritten equals neither version. The size in the failure message
        // then helps tell which happened.
        old.push_back(std::string(48 * 1024, static_cast<char>('A' + i % 26)));
        package.Add(files.back());
    }
    std::string xml = ListXml(files, PackagesXml({package.Xml()}));
    std::string zip = package.Zip();
    // Both trees are rebuilt from nothing, since a killed run may leave new files, temporary files
    // or a used-up download, and each round must begin with all forty files old.
    auto prepare = [&] {
        fs::remove_all(m_folder.Path() + "game");
        for (size_t i = 0; i < files.size(); ++i)
            m_folder.WriteFile("game/Vava/" + ToForwardSlashesForTest(files[i].folder) + files[i].name, old[i]);
        fs::remove_all(m_folder.Path() + "Update");
        PutDownload(xml, {{"pack.zip", zip}});
    };
    // The install runs in a process of its own so that SIGKILL can end it without ending the test.
    // It builds its own manager, and exit code 0 stands for Run returning 1.
    auto runChild = [&]() -> pid_t {
        pid_t child = fork();
        if (child == 0) {
            CUpdateTaskManager manager;
            int32_t id = manager.CreateTask("Vava", "V", 0, kListZip, "", "game\\Vava\\", "Update\\Games\\Vava\\",
                                            CUpdateTask::kInstall);
            _exit(manager.FindTask(id)->Run() == 1 ? 0 : 1);
        }
        return child;
    };
    // One whole run tells how long an install takes here.
    prepare();
    auto started = std::chrono::steady_clock::now();
    pid_t whole = runChild();
    int status = 0;
    ASSERT_EQ(waitpid(whole, &status, 0), whole);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    int newCount = 0, oldCount = 0;
    // With a divisor of 14, round 0 kills after 1/14 of the timed run, round 13 after the full
    // time and round 18 after 19/14 of it. Round 19 runs to its end.
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        // The files go in place only at the end of a run: the last rounds come after it, and the
        // very last is not killed at all (on a loaded machine a run can take longer than the one
        // timed, and every kill may then land before the end).
        const std::chrono::microseconds moment(span.count() * (round + 1) / 14);
        pid_t child = runChild();
        ASSERT_GT(child, 0);
        if (round < kRounds - 1) {
            std::this_thread::sleep_for(moment);
            kill(child, SIGKILL);
        }
        // Waiting also makes sure the process is gone before its files are read; kill alone only
        // sends the signal.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        for (size_t i = 0; i < files.size(); ++i) {
            std::string now = Installed(ToForwardSlashesForTest(files[i].folder) + files[i].name);
            bool isOld = now == old[i], isNew = now == files[i].data;
            EXPECT_TRUE(isOld || isNew) << "round " << round << " file " << i << " has " << now.size() << " bytes";
            newCount += isNew;
            oldCount += isOld;
        }
        // The next run, given the download again, ends with the new files and nothing else.
        fs::remove_all(m_folder.Path() + "Update");
        PutDownload(xml, {{"pack.zip", zip}});
        pid_t rerun = runChild();
        ASSERT_EQ(waitpid(rerun, &status, 0), rerun);
        // Forty files, the version file and the folder "sub" make 42 names. Comparing the full
        // listing means that any temporary file the killed run left, and the rerun did not remove,
        // fails the round.
        std::vector<std::string> expected = {"quarnversion.check"};
        for (size_t i = 0; i < files.size(); ++i) {
            expected.push_back(ToForwardSlashesForTest(files[i].folder) + files[i].name);
            EXPECT_TRUE(Installed(expected.back()) == files[i].data) << "round " << round << " file " << i;
        }
        expected.push_back("sub");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listing("game/Vava"), expected) << "round " << round;
    }
    // The kills landed at different moments: both versions were seen.
    EXPECT_GT(newCount, 0);
    // If one of the counts were zero, the kills would all have fallen on the same side of the
    // replacement, and the rounds would have shown nothing about the moments between.
    EXPECT_GT(oldCount, 0);
}

// A list that names one file twice, unpacked ahead once: the two entries may be staged on two
// threads; one takes the unpacked file, the other unpacks its own, and the run succeeds.
TEST_F(InstallTest, AFileNamedTwiceAndUnpackedAheadInstallsWhole)
{
    const ModuleFile twice{"", "twice.txt", std::string(5000, 't')};
    ModulePackage package{"pack"};
    package.Add(twice);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(twice.data.data()), static_cast<uInt>(twice.data.size())));
    const std::string target = m_folder.Path() + "game/Vava/twice.txt";
    // Which thread takes the unpacked file depends on timing, so the same install is repeated to
    // give both orders a chance.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        PutDownload(ListXml({twice, twice}, PackagesXml({package.Xml()})), {{"pack.zip", package.Zip()}});
        // The round before left the new content here; without the old text the file would count as
        // current and nothing would be installed.
        m_folder.WriteFile("game/Vava/twice.txt", "old");
        CUpdateTask& task = MakeTask();
        // Load fills the package list without installing, which leaves room to set the package up
        // as if its content had been verified and unpacked while downloading.
        ASSERT_TRUE(task.ListFile()->Load("Update\\Games\\Vava\\Vava.xml.zip"));
        ASSERT_EQ(task.Packages().size(), 1u);
        UpdatePackage& pack = *task.Packages()[0];
        pack.verified = true;
        pack.unpacked.Add(
            target, UnpackedFile{m_folder.WriteFile("game/Vava/twice.txt.hall-new-AAAAAA", twice.data), crc, 5000});
        EXPECT_TRUE(task.Installer()->Install());
        pack.unpacked.Clear();
        EXPECT_TRUE(Installed("twice.txt") == twice.data);
        // The file planted under the temporary name must be gone, whether it was moved into place
        // or not.
        EXPECT_EQ(Listing("game/Vava"), (std::vector<std::string>{"quarnversion.check", "twice.txt"}));
        m_manager.RemoveTask(task.TaskId());
    }
}

TEST_F(InstallTest, AFileUnpackedAheadIsPutInPlaceOnlyWhenThePackagesDirectoryConfirmsIt)
{
    const ModuleFile good{"", "good.txt", std::string(4000, 'g')}, stale{"", "stale.txt", std::string(3000, 's')};
    ModulePackage package{"pack"};
    package.Add(good).Add(stale);
    PutDownload(ListXml({good, stale}, PackagesXml({package.Xml()})), {{"pack.zip", package.Zip()}});
    m_folder.WriteFile("game/Vava/good.txt", "old");
    m_folder.WriteFile("game/Vava/stale.txt", "old");
    CUpdateTask& task = MakeTask();
    ASSERT_TRUE(task.ListFile()->Load("Update\\Games\\Vava\\Vava.xml.zip"));
    // As the stream leaves them while the list is compared: one file as the package holds it, one
    // of the same size whose checksum the package's directory does not confirm.
    const std::string goodTarget = m_folder.Path() + "game/Vava/good.txt";
    const std::string staleTarget = m_folder.Path() + "game/Vava/stale.txt";
    const std::string goodAhead = m_folder.WriteFile("game/Vava/good.txt.hall-new-AAAAAA", good.data);
    // This has the size of the listed file but 'x' for 's'. The checksum recorded for it below is
    // the true one of these wrong bytes, so neither size nor record gives it away; only the
    // comparison with the package's directory does.
    const std::string staleAhead = m_folder.WriteFile("game/Vava/stale.txt.hall-new-BBBBBB", std::string(3000, 'x'));
    // A rename keeps the inode number, while unpacking again or copying would create another file.
    // Noting it now lets the check after the install tell these apart, which equal content could
    // not.
    struct stat aheadInode;
    ASSERT_EQ(stat(goodAhead.c_str(), &aheadInode), 0);
    auto crc = [](const std::string& data) {
        return static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    };
    ASSERT_EQ(task.Packages().size(), 1u);
    UpdatePackage& pack = *task.Packages()[0];
    pack.verified = true;  // the whole package matched the list
    pack.unpacked.Add(goodTarget, UnpackedFile{goodAhead, crc(good.data), 4000});
    pack.unpacked.Add(staleTarget, UnpackedFile{staleAhead, crc(std::string(3000, 'x')), 3000});
    ASSERT_TRUE(task.Installer()->Install());
    pack.unpacked.Clear();

    struct stat installed;
    ASSERT_EQ(stat(goodTarget.c_str(), &installed), 0);
    EXPECT_EQ(installed.st_ino, aheadInode.st_ino) << "the file unpacked ahead is the one put in place";
    EXPECT_TRUE(Installed("good.txt") == good.data);
    EXPECT_TRUE(Installed("stale.txt") == stale.data) << "unpacked from the package instead";
    // Neither temporary name is left: the good file was moved to its target and the stale one
    // removed.
    EXPECT_EQ(Listing("game/Vava"), (std::vector<std::string>{"good.txt", "quarnversion.check", "stale.txt"}));
}
