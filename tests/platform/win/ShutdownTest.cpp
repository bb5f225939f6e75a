// Once shut-down has begun (PostQuitMessage begins it), sends from other threads return 0 without
// waiting; a program that exits while another thread waits in a send ends; a program's exit hook
// stops its threads before anything they use goes.
#include "platform/win/ExitHook.h"
#include "platform/win/Messaging.h"
#include "tools/testkit/WinTestApp.h"

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Set in the copy of this program that the exit test starts.
constexpr const char* kExitChild = "HALL_TEST_EXIT_CHILD";

// True once the thread has slept for a while at a stretch (it waits for an answer).
bool WaitAsleep(pid_t tid)
{
    const std::string stat = "/proc/self/task/" + std::to_string(tid) + "/stat";
    int asleep = 0;
    EventDeadline deadline(10000);
    while (asleep < 10 && !deadline.Passed()) {
        std::ifstream file(stat);
        std::string line;
        std::getline(file, line);
        const size_t close = line.rfind(')');
        asleep = close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S' ? asleep + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return asleep >= 10;
}

}  // namespace

TEST_F(WinTest, SendAfterShutdownReturnsZeroWithoutWaiting)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    std::atomic<bool> sending{false};
    std::atomic<LRESULT> pending{-1};
    wnd.handler = [](UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 9; };
    std::thread waiting([&] {
        sending = true;
        pending = SendMessage(wnd.m_hWnd, WM_USER, 0, 0);
    });
    while (!sending)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WinLayerShutdown();
    waiting.join();
    // The UI thread served nothing: the waiting send is answered 0 by the shut-down.
    EXPECT_EQ(pending.load(), 0);
    std::atomic<LRESULT> late{-1};
    std::thread([&] { late = SendMessage(wnd.m_hWnd, WM_USER, 0, 0); }).join();
    EXPECT_EQ(late.load(), 0);
}

namespace {

// Runs the current test again in a copy of this program with kExitChild set to mode; its exit
// status (-1 when it still ran 30 s later).
int RunExitChild(const char* mode)
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = "--gtest_filter=" + std::string(test->test_suite_name()) + "." + test->name();
    std::vector<std::string> env = {std::string(kExitChild) + "=" + mode};
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    pid_t ended = 0;
    WaitUntil([&] { return (ended = waitpid(child, &status, WNOHANG)) != 0; }, kEventDeadlineMs, 10);
    if (ended != child) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }
    return status;
}

}  // namespace

// The child calls exit() on the UI thread, as the display's loss does, while a worker waits in a send.
TEST_F(WinTest, ExitWhileAThreadWaitsInASendEndsTheProgram)
{
    if (std::getenv(kExitChild)) {
        CRecorderWnd wnd;
        ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
        std::atomic<pid_t> tid{0};
        std::thread([&tid, hwnd = wnd.m_hWnd] {
            tid = static_cast<pid_t>(syscall(SYS_gettid));
            SendMessage(hwnd, WM_USER, 0, 0);
        }).detach();
        while (tid == 0)
            std::this_thread::yield();
        ASSERT_TRUE(WaitAsleep(tid));
        std::exit(0);
    }
    const int status = RunExitChild("1");
    ASSERT_NE(status, -1) << "the program still ran 30 s after it called exit()";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// exit() on the UI thread inside the handler of a thread's send: the handler never returns, so
// ending the layer's messaging at exit answers that send too, so the program's exit hook can join
// the thread.
namespace {
std::thread g_sender;
std::atomic<LRESULT> g_senderGot{-1};

// A program's exit hook that stops its threads: registered after the layer's, so it runs first.
void JoinSenderAndReport()
{
    EndMessagingAtExit();
    g_sender.join();
    std::_Exit(g_senderGot == 0 ? 3 : 4);
}
}  // namespace

TEST_F(WinTest, ExitInsideASendsHandlerAnswersThatSendSoItsThreadCanBeJoined)
{
    if (std::getenv(kExitChild)) {
        auto* wnd = new CRecorderWnd;  // still there when the exit hook runs
        ASSERT_TRUE(wnd->CreateTop(CRect(0, 0, 50, 50)));
        wnd->handler = [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_USER) {
                std::atexit(&JoinSenderAndReport);
                std::exit(0);
            }
            return std::nullopt;
        };
        g_sender = std::thread([hwnd = wnd->m_hWnd] { g_senderGot = SendMessage(hwnd, WM_USER, 0, 0); });
        PumpUntil([] { return false; }, 30000);
        return;
    }
    const int status = RunExitChild("1");
    ASSERT_NE(status, -1) << "the exit hook never got the thread back";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the send was answered with 0";
}

// exit() on the UI thread with the exit hook armed: the hook runs first of all, before a static object
// made after it was armed is destroyed and before an exit handler registered after it runs, so the
// thread it stops still finds what it uses whole.
namespace {
struct Watched {
    std::atomic<bool> whole{true};
    ~Watched() { whole = false; }
};

// Made on first use, after the hook was armed.
Watched& LateStatic()
{
    static Watched watched;
    return watched;
}

std::atomic<bool> g_stopReader{false};
std::atomic<bool> g_laterHandlerRan{false};
std::atomic<bool> g_hookRan{false};
std::thread* g_reader = nullptr;  // never destroyed: a hook that never ran leaves it running

void StopReader()
{
    if (g_laterHandlerRan)
        std::_Exit(5);
    g_stopReader = true;
    g_reader->join();
    g_hookRan = true;
}
}  // namespace

TEST_F(WinTest, TheExitHookStopsAThreadBeforeAStaticItUsesGoes)
{
    if (std::getenv(kExitChild)) {
        // Registered first, it runs last of the exit handlers: the hook must have run by then.
        std::atexit([] { std::_Exit(g_hookRan ? 0 : 6); });
        CExitHook hook({&StopReader, "display lost", "ended in the loop", 1000});
        LateStatic();
        std::atexit([] { g_laterHandlerRan = true; });
        std::atomic<bool> reading{false};
        g_reader = new std::thread([&reading] {
            // Reads once more after its stop: the static must still be whole then.
            do {
                if (!LateStatic().whole)
                    std::_Exit(4);
                reading = true;
            } while (!g_stopReader);
            if (!LateStatic().whole)
                std::_Exit(4);
        });
        PumpUntil([&] { return reading.load(); }, 30000);
        std::exit(0);
    }
    const int status = RunExitChild("1");
    ASSERT_NE(status, -1) << "the copy still ran 30 s after it called exit()";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // 4: the thread met the static destroyed; 5: a later exit handler ran first; 6: no hook ran.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The programs run their loops without QApplication::exec (the main window's DoModal), so the quit
// itself begins the shut-down. In a copy of this program: shut-down is for good.
TEST_F(WinTest, PostQuitMessageBeginsTheShutdown)
{
    if (std::getenv(kExitChild)) {
        CRecorderWnd wnd;
        ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
        int served = 0;
        wnd.handler = [&served](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_USER)
                return std::nullopt;
            ++served;
            return 9;
        };
        ASSERT_FALSE(IsMessagingShutDown());
        QEventLoop loop;
        QTimer::singleShot(0, [] { PostQuitMessage(0); });
        EXPECT_EQ(loop.exec(), 0);
        EXPECT_TRUE(IsMessagingShutDown());
        std::atomic<LRESULT> answer{-1};
        std::thread sender([&] { answer = SendMessage(wnd.m_hWnd, WM_USER, 0, 0); });
        // The UI thread still runs its events: a send it were to serve would be served here.
        PumpUntil([&] { return answer != -1; });
        sender.join();
        EXPECT_EQ(answer.load(), 0);
        EXPECT_EQ(served, 0);
        return;
    }
    const int status = RunExitChild("1");
    ASSERT_NE(status, -1) << "the copy still ran 30 s later";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy's checks failed: " << status;
}
