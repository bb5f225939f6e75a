// The manager with a real child program: ready, data both ways, lost, closing, stop, no zombie.
#include "lobby/process/ProcessManager.h"

#include "tools/testkit/WinTestApp.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs the process manager against a real child program and checks what it reports to its owner.
// The owner's sink turns each report into an event, kept in order of arrival, and the tests pump
// the event loop until the expected count is reached. An environment variable set before the start
// tells the child how to behave, while /proc gives a view of the children that does not depend on
// the manager. A test that starts a child must also see to its end, since the teardown waits until
// none is left.
struct Event {
    std::string what;  // "lost", "closed", "ready", "data"
    DWORD value;  // exit code, already-running flag, or main id
    WORD subId;
    std::string data;
};

class RecordingOwner : public IProcessManagerSink {
public:
    void Release() override {}
    void* QueryInterface(const GUID* id, DWORD version) override
    {
        if (IsAcceptedInterfaceVersion(version) && (*id == IID_IProcessManagerSink || *id == IID_IUnknownEx))
            return static_cast<IProcessManagerSink*>(this);
        return nullptr;
    }
    bool OnProcessLost() override { return Add({"lost", 0, 0, ""}); }
    bool OnProcessClosed(DWORD exitCode) override { return Add({"closed", exitCode, 0, ""}); }
    // The flag tells a fresh start (0) from a start while the child was already running (1).
    bool OnProcessReady(bool already) override { return Add({"ready", already ? 1u : 0u, 0, ""}); }
    bool OnProcessData(WORD mainId, WORD subId, const void* data, WORD size) override
    {
        return Add({"data", mainId, subId, std::string(data ? static_cast<const char*>(data) : "", size)});
    }
    size_t Count(const std::string& what) const
    {
        size_t n = 0;
        // The comparison counts as 1 when it holds and 0 otherwise.
        for (const Event& e : events)
            n += e.what == what;
        return n;
    }
    std::vector<Event> events;

private:
    bool Add(Event e)
    {
        events.push_back(std::move(e));
        return true;
    }
};

// Our child processes from /proc: their ids, and whether one of them is a zombie.
std::vector<std::pair<pid_t, char>> Children()
{
    std::vector<std::pair<pid_t, char>> found;
    DIR* proc = opendir("/proc");
    // If /proc cannot be opened the loop ends at once and the list stays empty.
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        // Names that are not numbers, such as "self", turn into 0 and are skipped.
        pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t close = line.rfind(')');
        // A process may go between the listing and this read; its line is then empty and it is
        // skipped.
        if (close == std::string::npos)
            continue;
        // The program's name stands in parentheses and may itself hold spaces or a ')', so the
        // fields are counted from the last one: "12 (a) b) S 3" leaves "S 3", the state and the
        // parent's id.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid())
            found.emplace_back(pid, state);
    }
    if (proc)
        closedir(proc);
    return found;
}

class ProcessManagerTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // A slow start on a loaded machine must not count as silence; only the watch is short.
        CProcessManager::SetTimerPeriods({30000, 30000, 300});
        m_manager = new CProcessManager;
        ASSERT_TRUE(m_manager->SetSink(&m_owner));
    }
    void TearDown() override
    {
        // The manager goes first, then the process-wide settings are put back so that the next
        // test does not inherit them.
        delete m_manager;
        unsetenv("PROCESS_CHILD_MODE");
        CProcessManager::SetTimerPeriods({});
        // Every child ended and was collected: nothing is left, zombies least of all.
        EXPECT_TRUE(PumpUntil([] { return Children().empty(); })) << Children().size() << " children left";
    }
    bool Start(const char* mode)
    {
        // The child inherits the environment, so the mode must be set before the start; the 1
        // replaces a mode set earlier.
        setenv("PROCESS_CHILD_MODE", mode, 1);
        return m_manager->StartProcess(PROCESS_CHILD);
    }

    RecordingOwner m_owner;
    CProcessManager* m_manager = nullptr;
};

TEST_F(ProcessManagerTest, ReadyDataBothWaysAndClosing)
{
    ASSERT_TRUE(Start("echo"));
    ASSERT_TRUE(PumpUntil([&] { return m_owner.Count("ready") == 1; }));
    EXPECT_EQ(m_owner.events[0].what, "ready");
    EXPECT_EQ(m_owner.events[0].value, 0u);
    // One ready command makes two events: the ready report, then the command itself as data with
    // main id 2 and sub id 1.
    ASSERT_EQ(m_owner.events.size(), 2u);
    EXPECT_EQ(m_owner.events[1].what, "data") << "the ready command is handed on too";
    EXPECT_EQ(m_owner.events[1].value, 2u);
    EXPECT_EQ(m_owner.events[1].subId, 1);

    std::string game(10232, 'g');
    ASSERT_TRUE(m_manager->SendData(1, 18002, game.data(), static_cast<WORD>(game.size())));
    // Three data events: the ready command and the two echoes of the one packet sent.
    ASSERT_TRUE(PumpUntil([&] { return m_owner.Count("data") == 3; }));
    EXPECT_EQ(m_owner.events[2].value, 10u) << "the immediate echo";
    EXPECT_EQ(m_owner.events[2].subId, 18002);
    EXPECT_EQ(m_owner.events[2].data, game);
    EXPECT_EQ(m_owner.events[3].value, 11u) << "the asynchronous echo";
    EXPECT_EQ(m_owner.events[3].data, game);
    std::string tooMuch(10233, 't');
    // Beyond the limit by one byte. Had it gone out, its echoes would raise the data count checked
    // at the end.
    m_manager->SendData(1, 18002, tooMuch.data(), static_cast<WORD>(tooMuch.size()));

    ASSERT_TRUE(Start("echo")) << "a start while it runs";
    EXPECT_EQ(m_owner.events.back().what, "ready");
    EXPECT_EQ(m_owner.events.back().value, 1u);
    EXPECT_EQ(Children().size(), 1u) << "no second child";

    // Main id 9 makes the child send its closing notice and exit with 7; the value reported with
    // the closing is 0.
    ASSERT_TRUE(m_manager->SendData(9, 0, nullptr, 0));
    ASSERT_TRUE(PumpUntil([&] { return m_owner.Count("closed") == 1; }));
    EXPECT_EQ(m_owner.events.back().value, 0u);
    EXPECT_EQ(m_owner.Count("data"), 3u) << "the oversized packet never went; closing is not handed on";
}

TEST_F(ProcessManagerTest, ASilentChildIsReportedLostAndLeftRunning)
{
    // Shortens the wait for the ready command, which this child never sends, before the start.
    CProcessManager::SetTimerPeriods({300, 300, 300});
    ASSERT_TRUE(Start("silent"));
    ASSERT_TRUE(PumpUntil([&] { return m_owner.Count("lost") == 1; }));
    EXPECT_EQ(m_owner.events.size(), 1u);
    auto children = Children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_NE(children[0].second, 'Z') << "given up, not stopped";
    // The child would run until killed and keep the teardown waiting for it.
    kill(children[0].first, SIGTERM);  // it ends later by itself; the lobby still collects it
}

TEST_F(ProcessManagerTest, AChildThatStopsAnsweringIsLostAtTheNextWatch)
{
    ASSERT_TRUE(Start("echo"));
    ASSERT_TRUE(PumpUntil([&] { return m_owner.Count("ready") == 1; }));
    auto children = Children();
    ASSERT_EQ(children.size(), 1u);
    // A killed child sends no closing notice, so its end is reported as lost and not as closed.
    kill(children[0].first, SIGKILL);
    ASSERT_TRUE(PumpUntil([&] { return m_owner.Count("lost") == 1; }));
}

TEST_F(ProcessManagerTest, StopWaitsThenTerminatesAChildThatStaysAndReportsIt)
{
    ASSERT_TRUE(Start("deaf"));
    ASSERT_TRUE(PumpUntil([&] { return m_owner.Count("ready") == 1; }));
    // The child ignores what it is sent, so the stop has to end it by force. The call returns with
    // the report made and the child collected, hence no pumping before the checks.
    ASSERT_TRUE(m_manager->StopProcess(true));
    EXPECT_EQ(m_owner.events.back().what, "closed");
    EXPECT_EQ(m_owner.events.back().value, 0u) << "terminated with exit code 0";
    EXPECT_TRUE(Children().empty());
    ASSERT_TRUE(m_manager->StopProcess(true));
    EXPECT_EQ(m_owner.Count("closed"), 1u) << "nothing to stop the second time";
}

TEST_F(ProcessManagerTest, ASecondReadyIsRefusedAndNotHandedOn)
{
    ASSERT_TRUE(Start("twice"));
    ASSERT_TRUE(PumpUntil([&] { return m_owner.Count("ready") == 1; }));
    // The child sends its second ready right after the first; this leaves time for it to arrive.
    PumpFor(200);
    EXPECT_EQ(m_owner.Count("ready"), 1u);
    // The one data event is the first ready command; the second would have made it two.
    EXPECT_EQ(m_owner.Count("data"), 1u);
}

TEST_F(ProcessManagerTest, StartFailsWithoutOwnerOrProgram)
{
    EXPECT_FALSE(m_manager->StartProcess("/nonexistent/Vava.exe"));
    CProcessManager orphan;
    // A manager without a sink refuses even a program that exists.
    EXPECT_FALSE(orphan.StartProcess(PROCESS_CHILD));
    // A failed start is told by the return value alone, with no report to the owner.
    EXPECT_TRUE(m_owner.events.empty());
}

}  // namespace
