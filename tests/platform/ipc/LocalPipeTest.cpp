// The local pipe's two ends: one server per name, stale sockets, refusals and peer credentials.
#include "platform/ipc/LocalPipeConnect.h"
#include "platform/ipc/LocalPipeListener.h"
#include "platform/ipc/PeerCredentials.h"

#include "tests/platform/ipc/StaleSocket.h"
#include "tools/testkit/ScopedRuntimeFolder.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs both ends of a local pipe inside one process and checks how they meet. The listener opens a
// socket under a name in a runtime folder of the test's own, and the client looks up the same name
// and learns who serves it. Failures are told apart by errno value. The user check is shared by
// the whole process, so it is cleared after each test.
class LocalPipe : public ::testing::Test {
protected:
    void TearDown() override { SetPeerUserCheck(nullptr); }
    ScopedRuntimeFolder m_folder;
};

TEST_F(LocalPipe, ClientReachesServerAndBothKnowEachOther)
{
    CLocalPipeListener listener;
    int error = 0;
    ASSERT_TRUE(listener.Open("Quarn.Update", &error)) << strerror(error);
    // From here the test closes the listening descriptor itself.
    const int listening = listener.TakeSocket();
    PeerCredentials server;
    const int client = ConnectLocalPipe("Quarn.Update", &server, &error);
    ASSERT_GE(client, 0) << strerror(error);
    EXPECT_EQ(server.pid, static_cast<uint32_t>(getpid()));
    EXPECT_EQ(server.uid, geteuid());

    // The connect above already succeeded: the kernel queues a connection until it is accepted, so
    // one thread can play both ends.
    const int accepted = accept(listening, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    PeerCredentials peer;
    ASSERT_TRUE(ReadPeerCredentials(accepted, &peer));
    EXPECT_EQ(peer.pid, static_cast<uint32_t>(getpid()));
    close(accepted);
    close(client);
    close(listening);
}

TEST_F(LocalPipe, SecondServerOfANameIsRefusedUntilTheFirstCloses)
{
    CLocalPipeListener first;
    CLocalPipeListener second;
    int error = 0;
    ASSERT_TRUE(first.Open("Quarn.Update", &error));
    EXPECT_FALSE(second.Open("Quarn.Update", &error));
    EXPECT_EQ(error, EBUSY);
    // The refusal belongs to the name, not the object: the same listener opens under another one.
    EXPECT_TRUE(second.Open("Other", &error));
    first.Close();
    EXPECT_TRUE(second.Open("Quarn.Update", &error));
}

TEST_F(LocalPipe, StaleSocketOfACrashedServerDoesNotStopTheNextOne)
{
    ASSERT_NO_FATAL_FAILURE(LeaveStaleSocket(LocalPipeSocketPath("Quarn.Update")));
    int error = 0;
    PeerCredentials server;
    // The file exists but nobody listens, hence ECONNREFUSED; with no file at all the error is
    // ENOENT, as after a proper Close.
    EXPECT_LT(ConnectLocalPipe("Quarn.Update", &server, &error), 0);
    EXPECT_EQ(error, ECONNREFUSED);

    CLocalPipeListener listener;
    ASSERT_TRUE(listener.Open("Quarn.Update", &error)) << strerror(error);
    const int client = ConnectLocalPipe("Quarn.Update", &server, &error);
    EXPECT_GE(client, 0) << strerror(error);
    close(client);
}

TEST_F(LocalPipe, ClosedServerLeavesNoSocketBehind)
{
    CLocalPipeListener listener;
    int error = 0;
    ASSERT_TRUE(listener.Open("Quarn.Update", &error));
    listener.Close();
    EXPECT_NE(access(LocalPipeSocketPath("Quarn.Update").c_str(), F_OK), 0);
    PeerCredentials server;
    EXPECT_LT(ConnectLocalPipe("Quarn.Update", &server, &error), 0);
    EXPECT_EQ(error, ENOENT);
}

TEST_F(LocalPipe, ServerOfAnotherUserIsRefused)
{
    CLocalPipeListener listener;
    int error = 0;
    ASSERT_TRUE(listener.Open("Quarn.Update", &error));
    const uint32_t me = geteuid();
    // Rejects just this process's own user, so its own server passes for a stranger's and no
    // second account is needed.
    SetPeerUserCheck([me](uint32_t uid) { return uid != me; });
    PeerCredentials server;
    EXPECT_LT(ConnectLocalPipe("Quarn.Update", &server, &error), 0);
    EXPECT_EQ(error, EACCES);
    SetPeerUserCheck(nullptr);
    // With no check set, the default rule applies: this user is accepted, the next uid is not.
    EXPECT_TRUE(IsPeerUserAccepted(me));
    EXPECT_FALSE(IsPeerUserAccepted(me + 1));
}

}  // namespace
