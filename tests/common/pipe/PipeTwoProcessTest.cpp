// The pipe between two processes: each side's events reach its UI thread; refusals across processes.
#include "PipeTestEndpoint.h"

#include "common/pipe/PipePort.h"
#include "platform/ipc/PeerCredentials.h"

#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/fixtures/WinTestApp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs one end of the pipe in the test process and the other in a spawned helper program. A test
// opens a CPipeTestEndpoint, starts the helper in the opposite role and pumps events until the
// expected ones are recorded. What the helper saw comes back as message bodies, lines on its
// standard output and its exit code. The fixture starts the port before a channel opens and stops
// it after the endpoints, which are locals of the test body, are gone.
extern char** environ;

namespace {

// Long enough for a second process started under a sanitizer on a loaded machine.
constexpr int kHelperWaitMs = kEventDeadlineMs;

// The helper program, started with its standard output on a pipe we read.
class HelperProcess {
public:
    explicit HelperProcess(const char* role)
    {
        int out[2];
        // On failure m_pid and m_out stay -1, so the destructor has nothing to kill or close.
        // O_CLOEXEC keeps both ends out of the helper, while the copy dup2 puts on its standard
        // output does not carry the flag.
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(PIPE_PEER_HELPER), const_cast<char*>(role), nullptr};
        if (posix_spawn(&m_pid, PIPE_PEER_HELPER, &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // With our write end closed, the helper's exit can show as end of file on m_out.
        close(out[1]);
        m_out = out[0];
    }
    ~HelperProcess()
    {
        // A negative m_status means the child has not been reaped. Once it has, its id may belong
        // to another process and must not be killed.
        if (m_pid > 0 && m_status < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }
    pid_t Pid() const { return m_pid; }

    // Whether the helper printed the line within the time, pumping our own events meanwhile.
    bool WaitForLine(const std::string& line, int ms = kHelperWaitMs)
    {
        return PumpUntil(
            [&] {
                pollfd p{m_out, POLLIN, 0};
                // The zero timeout keeps the pump from blocking. Output collects in m_output, so a
                // line split over two reads still matches, as does one that arrived during an
                // earlier wait.
                if (poll(&p, 1, 0) > 0) {
                    char buffer[256];
                    ssize_t n = read(m_out, buffer, sizeof(buffer));
                    if (n > 0)
                        m_output.append(buffer, static_cast<size_t>(n));
                }
                return m_output.find(line + "\n") != std::string::npos;
            },
            ms);
    }
    // The helper's exit code, or -1 when it has not ended within the time.
    int WaitForExit(int ms = kHelperWaitMs)
    {
        PumpUntil(
            [&] {
                int status = 0;
                // An end by signal becomes 128, which stops the wait and differs from the 0 and 3
                // the tests expect.
                if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                return m_status >= 0;
            },
            ms);
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = -1;
    std::string m_output;
};

class PipeTwoProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        ASSERT_TRUE(PipePortStart("Quarn.LiveUpdate.Server"));
    }
    void TearDown() override
    {
        // Drops a check left behind by a test that stopped at a failed assertion.
        SetPeerUserCheck(nullptr);
        PipePortShutdown();
    }
    // Built before SetUp and destroyed after TearDown, so the folder outlives the port.
    ScopedRuntimeFolder m_folder;
};

TEST_F(PipeTwoProcessTest, LobbyServesAndAnUpdaterProcessTalksBack)
{
    CPipeTestEndpoint lobby;
    ASSERT_TRUE(lobby.Open(PIPE_MODE_SERVER));
    HelperProcess updater("client");
    ASSERT_GT(updater.Pid(), 0);

    const std::string seen = "hello-seen:" + std::to_string(getpid()) + ":1";
    ASSERT_TRUE(PumpUntil([&] { return lobby.Bodies().size() == 1; }, kHelperWaitMs));
    ASSERT_EQ(lobby.events.front().message, WM_PIPE_HELLO);
    EXPECT_EQ(lobby.events.front().value, static_cast<uint32_t>(updater.Pid()));
    EXPECT_EQ(lobby.Bodies().front(), seen);

    const std::string big(20000, 'b');
    lobby.Send("ping");
    lobby.Send(big);
    // Three bodies are the first report and two echoes. The last is 20007 bytes, a prefix of 7 and
    // 20000 letters, and has to arrive as one event.
    ASSERT_TRUE(PumpUntil([&] { return lobby.Bodies().size() == 3; }, kHelperWaitMs));
    EXPECT_EQ(lobby.Bodies()[1], "echo:1:ping");
    EXPECT_EQ(lobby.Bodies()[2], "echo:1:" + big);

    lobby.Send("quit");
    ASSERT_TRUE(PumpUntil([&] { return lobby.Count(WM_PIPE_CLOSED) >= 1; }, kHelperWaitMs));
    EXPECT_EQ(updater.WaitForExit(), 0);
    EXPECT_TRUE(lobby.AllOnUiThread());
}

TEST_F(PipeTwoProcessTest, SecondServerIsRefusedAndClosingTheClientIsReported)
{
    HelperProcess other("server");
    // The helper must hold the name first, or the second server could win it.
    ASSERT_TRUE(other.WaitForLine("ready"));

    CPipeTestEndpoint second;
    EXPECT_FALSE(second.Open(PIPE_MODE_SERVER));  // another process serves the name

    CPipeTestEndpoint client;
    ASSERT_TRUE(client.Open(PIPE_MODE_CLIENT));
    ASSERT_TRUE(PumpUntil([&] { return client.Bodies().size() == 1; }, kHelperWaitMs));
    EXPECT_EQ(client.events.front().value, static_cast<uint32_t>(other.Pid()));
    EXPECT_EQ(client.Bodies().front(), "hello-seen:" + std::to_string(getpid()) + ":1");
    client.Send("x");
    ASSERT_TRUE(PumpUntil([&] { return client.Bodies().size() == 2; }, kHelperWaitMs));
    EXPECT_EQ(client.Bodies()[1], "echo:1:x");

    client.CloseChannel();
    EXPECT_TRUE(other.WaitForLine("closed"));
    EXPECT_EQ(other.WaitForExit(), 3);
    EXPECT_TRUE(client.AllOnUiThread());
}

TEST_F(PipeTwoProcessTest, ClientOfAnotherUserIsRefusedAndTheServerWaitsOn)
{
    const uint32_t me = geteuid();
    // Turns the check round: it refuses our own user id, under which the helper runs too.
    SetPeerUserCheck([me](uint32_t uid) { return uid != me; });
    CPipeTestEndpoint lobby;
    ASSERT_TRUE(lobby.Open(PIPE_MODE_SERVER));
    {
        HelperProcess stranger("client");
        EXPECT_TRUE(stranger.WaitForLine("closed"));
        EXPECT_EQ(stranger.WaitForExit(), 3);
    }
    // A refused peer leaves no event at all, not even a close.
    EXPECT_TRUE(lobby.events.empty());

    // The lobby is not reopened, so the next hello proves that the same channel kept listening.
    SetPeerUserCheck(nullptr);
    HelperProcess updater("client");
    ASSERT_TRUE(PumpUntil([&] { return lobby.Count(WM_PIPE_HELLO) == 1; }, kHelperWaitMs));
    EXPECT_EQ(lobby.events.front().value, static_cast<uint32_t>(updater.Pid()));
    lobby.Send("quit");
    EXPECT_EQ(updater.WaitForExit(), 0);
}

}  // namespace
