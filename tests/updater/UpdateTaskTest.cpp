// Update tasks: the manager's ids and threads, the state queue and the update list's reading.
#include "updater/UpdateListFile.h"
#include "updater/UpdateTask.h"
#include "updater/UpdateTaskManager.h"

#include "tests/support/faults/WriteFault.h"
#include "tools/testkit/LogLines.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tools/fixtures/UpdateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace {

// The log's lines while the object lives.
struct CapturedLog {
    // The member is constructed before this body passes its address to the log, and the
    // destructor's body closes the log before the member goes away, so the log has no dangling
    // target.
    CapturedLog() { LogInit("updatetask", 1, LOG_DEBUG, &lines); }
    ~CapturedLog() { LogClose(); }
    LogLines lines;
};

// Tasks get these folders with backslashes, while the tests write and read the same files with
// forward slashes, so the checks on disk also cover that translation.
constexpr const char* kInstall = "game\\Vava\\";
constexpr const char* kTemp = "Update\\Games\\Vava\\";

// A task over a list already lying in the temporary folder (install only, as after a download).
class ListTaskTest : public ::testing::Test {
protected:
    // With kInstall and current files a run ends in TASK_UP_TO_DATE. Tests that pass 0 expect the
    // comparison to end in TASK_INSTALLED, even with outdated files on the update list. A
    // different temp folder keeps two tasks' lists apart.
    CUpdateTask& MakeTask(int32_t flags = CUpdateTask::kInstall, const char* temp = kTemp)
    {
        int32_t id = m_manager.CreateTask("Vava", "瓦瓦", 0, "Update/Games/Vava/Vava.xml.zip", "Update/Games/Vava/",
                                          kInstall, temp, flags);
        // The manager holds the task, so the reference must not be used after RemoveTask for this
        // id.
        return *m_manager.FindTask(id);
    }
    // The zip goes where a task with the default kTemp looks for it. A test using another
    // temporary folder has to write its own.
    void PutList(const std::string& xml) { m_folder.WriteFile("Update/Games/Vava/Vava.xml.zip", ListZip("Vava", xml)); }
    // Runs the task on this thread and returns every state it queued.
    std::vector<TaskStateRecord> RunTask(CUpdateTask& task)
    {
        // Run returns only when the work is over, so a single drain afterwards sees the complete
        // sequence and no waiting is needed.
        task.Run();
        return DrainStates(task);
    }

    // Declared before the manager and therefore destroyed after it, so the folder is still there
    // while the manager is torn down.
    TempProgramFolder m_folder;
    CUpdateTaskManager m_manager;
};

}  // namespace

TEST_F(ListTaskTest, IdsCountUpFromOneProcessWideCounterAndNameTheCancelEvent)
{
    // The paths are empty because neither task is run; only creating, finding and removing them
    // matters here.
    int32_t first = m_manager.CreateTask("A", "A", 0, "", "", "", "", 0);
    int32_t second = m_manager.CreateTask("B", "B", 0, "", "", "", "", 0);
    // Only a lower bound can be checked, because tests run earlier in the same process may already
    // have taken ids. The next id is exact, since nothing else creates a task in between.
    EXPECT_GE(first, 2034);
    EXPECT_EQ(second, first + 1);
    char name[32];
    // An id of 2034 gives "kw_task_event_2034". The prefix has 14 characters and an int32 at most
    // 11, so with the terminator 26 of the 32 bytes suffice.
    snprintf(name, sizeof(name), "kw_task_event_%d", first);
    EXPECT_EQ(m_manager.FindTask(first)->CancelEventName(), name);
    m_manager.RemoveTask(first);
    EXPECT_EQ(m_manager.FindTask(first), nullptr);
    m_manager.RemoveTask(first);  // absent: nothing happens
    EXPECT_NE(m_manager.FindTask(second), nullptr);
}

TEST_F(ListTaskTest, EveryFileCurrentGivesCheckingThenUpToDateAndWritesTheCheckFile)
{
    ModuleFile a{"", "a.txt", "alpha"}, b{"res\\", "b.txt", "beta"};
    std::string xml = ListXml({a, b});
    PutList(xml);
    m_folder.WriteFile("game/Vava/a.txt", "alpha");
    m_folder.WriteFile("game/Vava/res/b.txt", "beta");
    auto states = RunTask(MakeTask());
    // One TASK_CHECKING comes for each file in the list, followed by one final state.
    ASSERT_EQ(StatesOf(states), (std::vector<int32_t>{TASK_CHECKING, TASK_CHECKING, TASK_UP_TO_DATE}));
    // The offset 9 skips the characters of ZipSize=" and stoi stops at the closing quote. The sum
    // is what the second checking state must carry, since d adds up file by file.
    int32_t total = std::stoi(a.Xml().substr(a.Xml().find("ZipSize=\"") + 9)) +
        std::stoi(b.Xml().substr(b.Xml().find("ZipSize=\"") + 9));
    EXPECT_EQ(states[0].text, "a.txt");
    EXPECT_EQ(states[1].d, total);
    EXPECT_EQ(states[1].e, total);
    EXPECT_EQ(states[0].displayName, "瓦瓦");
    // The check file holds the MD5 of the unpacked list, not of the zip it came in.
    EXPECT_EQ(m_folder.ReadFile("game/Vava/quarnversion.check"), BytesMd5(xml));
}

// A full disk while the check file is written: the one there stays whole, no temporary is left
// in the game's folder, and the log says which file was not written and why.
TEST_F(ListTaskTest, AFailedWriteOfTheCheckFileKeepsTheOldOneAndIsLogged)
{
    CapturedLog log;
    ModuleFile a{"", "a.txt", "alpha"};
    PutList(ListXml({a}));
    m_folder.WriteFile("game/Vava/a.txt", "alpha");
    m_folder.WriteFile("game/Vava/quarnversion.check", "the old checksum");
    {
        ScopedWriteFault full("quarnversion.check");
        auto states = RunTask(MakeTask());
        // The failed write does not fail the task: the files themselves are current, so the final
        // state is the same as on a good disk.
        ASSERT_EQ(StatesOf(states).back(), TASK_UP_TO_DATE);
        // Proves that the fault really struck a write, so the checks below are about a refused
        // write and not one that was never tried.
        EXPECT_GE(full.Refused(), 1);
    }
    EXPECT_EQ(m_folder.ReadFile("game/Vava/quarnversion.check"), "the old checksum");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path() + "game/Vava"))
        names.push_back(entry.path().filename().string());
    // A directory is read in no particular order. Comparing the whole sorted listing catches a
    // leftover temporary whatever its name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "quarnversion.check"}));
    EXPECT_TRUE(log.lines.Contains("quarnversion.check not written"));
    EXPECT_TRUE(log.lines.Contains("No space left on device"));
}

// Sizes as large as a list may claim: their sums stop at int32's end (they overflowed).
TEST_F(ListTaskTest, TheSizesSumsStopAtInt32sEnd)
{
    ModuleFile a{"", "a.txt", "alpha"}, b{"", "b.txt", "beta"};
    std::string xml = ListXml({a, b});
    // Only ZipSize is changed, so Size and MD5 still match the installed files and both count as
    // current.
    xml = std::regex_replace(xml, std::regex("ZipSize=\"[0-9]+\""), "ZipSize=\"2000000000\"");
    PutList(xml);
    m_folder.WriteFile("game/Vava/a.txt", "alpha");
    m_folder.WriteFile("game/Vava/b.txt", "beta");
    auto states = RunTask(MakeTask());
    ASSERT_EQ(StatesOf(states), (std::vector<int32_t>{TASK_CHECKING, TASK_CHECKING, TASK_UP_TO_DATE}));
    // The first size fits below 2147483647. Adding the second would give 4000000000, so the
    // running sum stays at INT32_MAX.
    EXPECT_EQ(states[0].d, 2000000000);
    EXPECT_EQ(states[1].d, INT32_MAX);
    EXPECT_EQ(states[1].e, INT32_MAX);
}

TEST_F(ListTaskTest, TopFolderStartingWithACommentReadsNothing)
{
    // The comment is the top folder's first child, so the file behind it is not seen and the run
    // counts as up to date. A top folder with no children at all is a failure instead, as the next
    // test shows.
    PutList("<List><Directory Name=\"x\"><!-- c --><File Name=\"a\" Size=\"1\"/></Directory></List>");
    m_folder.WriteFile("game/Vava/old", "an earlier install");
    EXPECT_EQ(StatesOf(RunTask(MakeTask())), (std::vector<int32_t>{TASK_UP_TO_DATE}));
    EXPECT_TRUE(m_folder.Exists("game/Vava/quarnversion.check"));
}

TEST_F(ListTaskTest, UnreadableListsFailWithState8)
{
    // Nesting the parser would recurse into, also where the closing marks sit in attribute
    // values or CDATA and are no ends at all.
    std::string deep = "<List><Directory>";
    std::string quoted = deep;
    std::string cdata = deep;
    for (int i = 0; i < 100000; ++i) {
        deep += "<Directory Name=\"d\">";
        quoted += "<a x=\"/>\">";
        cdata += "<a><![CDATA[</]]>";
    }
    // More bytes, or more files, than a list has: refused whole, nothing compared or fetched.
    std::string big = "<List><Directory><Directory Name=\"d\">";
    // Copied before the loop below makes big grow, so that both lists start from the same short
    // opening.
    std::string many = big;
    while (big.size() <= 4 * 1024 * 1024)
        big += "<File Name=\"a\" Size=\"1\"/>";
    // The <= makes 65537 files. At 16 bytes each they come to about 1 MB, well under the 4 MiB of
    // the other list, so this one is refused for its count and not its size.
    for (int i = 0; i <= 65536; ++i)
        many += "<File Name=\"a\"/>";
    for (std::string* list : {&big, &many})
        *list += "</Directory></Directory></List>";
    // After the oversized and deeply nested lists come text that is no XML, lists without a usable
    // top folder, and names leading out of the install folder: parent steps with either separator,
    // a leading slash, a drive letter. In the last one a good file stands beside a bad package
    // name, and the whole list is still refused.
    std::vector<std::string> lists = {
        big,
        many,
        deep,
        quoted,
        cdata,
        "not xml at all <",
        "<List/>",
        "<List><Directory Name=\"x\"/></List>",
        "<List><Directory><File Name=\"..\\..\\evil\"/></Directory></List>",
        "<List><Directory><File Name=\"/etc/passwd\"/></Directory></List>",
        "<List><Directory><File Name=\"C:x\"/></Directory></List>",
        "<List><Directory><Directory Name=\"a/../..\"><File Name=\"x\"/></Directory></Directory></List>",
        "<List><Directory><File Name=\"ok\"/><ZipPackages><Package Name=\"../p\"/></ZipPackages></Directory></List>",
    };
    // Each list gets its own folder and manager, so a check file or an unpacked list from one case
    // cannot affect the next.
    for (const std::string& xml : lists) {
        TempProgramFolder folder;
        CUpdateTaskManager manager;
        folder.WriteFile("Update/Games/Vava/Vava.xml.zip", ListZip("Vava", xml));
        CUpdateTask& task = *manager.FindTask(manager.CreateTask("Vava", "V", 0, "Update/Games/Vava/Vava.xml.zip", "",
                                                                 kInstall, kTemp, CUpdateTask::kInstall));
        EXPECT_EQ(task.Run(), 0);
        auto states = DrainStates(task);
        // The message shows just the first 80 characters, because some of these lists are
        // megabytes long.
        ASSERT_FALSE(states.empty()) << xml.substr(0, 80);
        EXPECT_EQ(states.back().state, TASK_FAILED) << xml.substr(0, 80);
        EXPECT_EQ(states.back().text, "无法加载列表文件!") << xml.substr(0, 80);
        EXPECT_FALSE(folder.Exists("game/Vava/quarnversion.check"));
    }
}

TEST_F(ListTaskTest, InstallOnlyWithoutAListFails)
{
    // Nothing was put into the temporary folder, and with install only the task does not go and
    // fetch the list, so it fails before any file is checked.
    auto states = RunTask(MakeTask(CUpdateTask::kInstall));
    ASSERT_EQ(StatesOf(states), (std::vector<int32_t>{TASK_FAILED}));
    EXPECT_EQ(states[0].text, "无法加载列表文件!");
}

TEST_F(ListTaskTest, AListLeftByAnEarlierRunNeverStandsInForABrokenOne)
{
    // This leftover is a valid list naming a missing file. If the run fell back to it, a
    // TASK_CHECKING would show up; instead the broken zip is the only thing that counts, and the
    // leftover is removed.
    m_folder.WriteFile("Update/Games/Vava/Vava.xml", ListXml({ModuleFile{"", "a", "new"}}));
    m_folder.WriteFile("Update/Games/Vava/Vava.xml.zip", "this is not a zip");
    auto states = RunTask(MakeTask());
    ASSERT_EQ(StatesOf(states), (std::vector<int32_t>{TASK_FAILED}));
    EXPECT_FALSE(m_folder.Exists("Update/Games/Vava/Vava.xml"));
}

TEST_F(ListTaskTest, ListReadingFollowsTheFormat)
{
    // An empty folder name adds no separator; a file twice is queued twice; atoi sizes; packages
    // under the root are not seen, and any element behind the first Package is a package.
    std::string xml =
        "<List Version=\"7\"><ZipPackages><Package Name=\"rootpack\"/></ZipPackages>"
        "<Directory Name=\"top\">"
        "<Directory Name=\"\"><File Name=\"a\" Size=\"12abc\" MD5=\"x\"/></Directory>"
        "<File Name=\"a\" Size=\"abc\"/>"
        "<Other><File Name=\"hidden\"/></Other>"
        "<ZipPackages><Before Name=\"no\"/><Package Name=\"p1\" Size=\"5x\"><File MD5=\"m1\"/><Any MD5=\"m2\"/>"
        "</Package><Later Name=\"p2\"/></ZipPackages>"
        "</Directory></List>";
    PutList(xml);
    CUpdateTask& task = MakeTask(0);
    EXPECT_EQ(task.Run(), 1);
    // The two entries are the file in the unnamed folder and the one directly in the top folder.
    // The file inside Other is skipped, and the top folder's own name does not become part of a
    // path.
    ASSERT_EQ(task.UpdateList().size(), 2u);
    EXPECT_EQ(task.UpdateList()[0].folder, "");
    // Digits are read up to the first other character, so "12abc" gives 12, and "abc" without any
    // gives 0.
    EXPECT_EQ(task.UpdateList()[0].size, 12);
    EXPECT_EQ(task.UpdateList()[1].size, 0);
    ASSERT_EQ(task.Packages().size(), 2u);
    EXPECT_EQ(task.Packages()[0]->name, "p1");
    EXPECT_EQ(task.Packages()[0]->size, 5);
    EXPECT_EQ(task.Packages()[0]->files, (std::set<std::string>{"m1", "m2"}));
    EXPECT_EQ(task.Packages()[1]->name, "p2");
    EXPECT_EQ(task.GetListVersion(), "7");
    EXPECT_EQ(task.FindPackagesContaining("m2").size(), 1u);
    // Digests are compared as exact text, so the same digest in upper case finds no package.
    EXPECT_TRUE(task.FindPackagesContaining("M2").empty());
    EXPECT_EQ(StatesOf(DrainStates(task)), (std::vector<int32_t>{TASK_CHECKING, TASK_CHECKING, TASK_INSTALLED}));
}

TEST_F(ListTaskTest, EmptyFileWithoutSizeIsCurrentOnlyWithTheRightDigest)
{
    // Both entries carry the digest of empty contents and have no Size. File e matches it; f has 9
    // bytes on disk, so it alone is queued for update.
    ModuleFile empty{"", "e", ""};
    PutList("<List><Directory><File Name=\"e\" MD5=\"" + empty.Md5() + "\"/><File Name=\"f\" MD5=\"" + empty.Md5() +
            "\"/></Directory></List>");
    m_folder.WriteFile("game/Vava/e", "");
    m_folder.WriteFile("game/Vava/f", "not empty");
    CUpdateTask& task = MakeTask(0);
    task.Run();
    ASSERT_EQ(task.UpdateList().size(), 1u);
    EXPECT_EQ(task.UpdateList()[0].name, "f");
}

TEST_F(ListTaskTest, CancelDuringTheListWalkEndsTheRun)
{
    PutList(ListXml({ModuleFile{"", "a", "x"}}));
    CUpdateTask& task = MakeTask();
    // The cancel comes before the run starts and must still be seen by it. No TASK_CHECKING is
    // queued ahead of TASK_CANCELLED.
    task.Cancel();
    auto states = RunTask(task);
    ASSERT_EQ(StatesOf(states), (std::vector<int32_t>{TASK_CANCELLED}));
    EXPECT_EQ(states[0].text, "当前任务被取消!");
}

TEST_F(ListTaskTest, TheComparisonReportsACancelItself)
{
    PutList(ListXml({ModuleFile{"", "a", "x"}}));
    CUpdateTask& task = MakeTask();
    ASSERT_TRUE(task.ListFile() != nullptr);
    task.Cancel();
    UpdateFileEntry entry;
    // False here does not mean that the file is current. A caller can tell a cancel from a match
    // only by the queued state.
    EXPECT_FALSE(task.ListFile()->IsInstalledFileOutdated(entry));
    EXPECT_EQ(StatesOf(DrainStates(task)), (std::vector<int32_t>{TASK_CANCELLED}));
}

TEST_F(ListTaskTest, StartTwiceStartsOneThreadAndRemovalJoinsIt)
{
    PutList(ListXml({ModuleFile{"", "a", "x"}}));
    CUpdateTask& task = MakeTask(0);
    EXPECT_TRUE(task.StartThread());
    EXPECT_FALSE(task.StartThread());
    std::vector<TaskStateRecord> states;
    // The states are collected before the removal below, because the task must not be touched
    // afterwards.
    ASSERT_TRUE(WaitForFinalState(task, &states));
    EXPECT_EQ(states.back().state, TASK_INSTALLED);
    m_manager.RemoveTask(task.TaskId());
}

TEST_F(ListTaskTest, EachStatePostsOneMessageToTheNotificationWindow)
{
    EnsureWinApp();
    CRecorderWnd window;
    ASSERT_TRUE(window.CreateTop(RECT{0, 0, 10, 10}));
    // Set before the thread starts, so that the first state is posted too.
    m_manager.SetNotifyWindow(window.GetSafeHwnd());
    PutList(ListXml({ModuleFile{"", "a", "x"}, ModuleFile{"", "b", "y"}}));
    CUpdateTask& task = MakeTask(0);
    task.StartThread();
    // Two files give two checking states and one final state, hence three messages. They are
    // posted to a window of this thread, so it has to pump them itself.
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_TASK_STATE) == 3; }));
    std::vector<int32_t> posted;
    for (const auto& entry : window.Only({WM_TASK_STATE})) {
        EXPECT_EQ(entry.wParam, static_cast<WPARAM>(task.TaskId()));
        posted.push_back(static_cast<int32_t>(entry.lParam));
    }
    EXPECT_EQ(posted, (std::vector<int32_t>{TASK_CHECKING, TASK_CHECKING, TASK_INSTALLED}));
    // A message carries just the task's id and the state number. The full records stay queued
    // until drained, in the same order.
    EXPECT_EQ(StatesOf(DrainStates(task)), posted);
    window.DestroyWindow();
}

TEST_F(ListTaskTest, TwoTasksRunAtOnceEachWithItsOwnQueueAndEvent)
{
    PutList(ListXml({ModuleFile{"", "a", "x"}}));
    m_folder.WriteFile("Update/Games/Other/Vava.xml.zip", ListZip("Vava", ListXml({ModuleFile{"", "a", "x"}})));
    CUpdateTask& first = MakeTask(0);
    CUpdateTask& second = MakeTask(0, "Update\\Games\\Other\\");
    EXPECT_NE(first.CancelEventName(), second.CancelEventName());
    // Only the second task is cancelled, and before either thread starts. Were the event shared,
    // the first would end in TASK_CANCELLED as well.
    second.Cancel();
    first.StartThread();
    second.StartThread();
    std::vector<TaskStateRecord> a, b;
    ASSERT_TRUE(WaitForFinalState(first, &a));
    ASSERT_TRUE(WaitForFinalState(second, &b));
    EXPECT_EQ(a.back().state, TASK_INSTALLED);
    EXPECT_EQ(b.back().state, TASK_CANCELLED);
}
