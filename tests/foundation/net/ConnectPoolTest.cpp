// Loopback tests of the connection pool: delivery order, sends, closes, accept places, stop.
#include "ConnectRecorder.h"
#include "PoolRecorder.h"
#include "RawSocket.h"
#include "foundation/net/Connect.h"
#include "foundation/net/ConnectPool.h"
#include "foundation/net/ConnectPoolSink.h"
#include "foundation/base/Clock.h"
#include "tools/testkit/EventDeadline.h"
#include "tests/support/TestClock.h"
#include "tests/support/ThreadWakeups.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace connectpool {

std::vector<uint8_t> Pattern(size_t length, uint8_t seed)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

std::vector<uint8_t> Joined(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<uint8_t> bytes = a;
    bytes.insert(bytes.end(), b.begin(), b.end());
    return bytes;
}

// Threads of this process whose name is "dispatcher".
int CountDispatcherThreads()
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "dispatcher")
            ++count;
    }
    closedir(tasks);
    return count;
}

// The count once it reached expected (a new thread names itself shortly after it starts).
int DispatcherThreads(int expected)
{
    int count = 0;
    WaitUntil([&] { return (count = CountDispatcherThreads()) >= expected; }, kEventDeadlineMs, 5);
    return count;
}

class ConnectPoolTest : public ::testing::Test {
protected:
    void SetUp() override { m_pool = CreateConnectPool(); }

    void TearDown() override
    {
        m_pool->Stop();
        ReleaseConnectPool(m_pool);
        if (m_owner) {
            EXPECT_EQ(m_owner->WrongThreadCalls(), 0);
        }
        for (auto& sink : m_sinks)
            EXPECT_EQ(sink->WrongThreadCalls(), 0);
    }

    // Starts the pool with a listener on a free loopback port.
    int StartListening(bool attach, int32_t acceptCount = 4, int32_t outgoingLimit = 4, int32_t frameSize = 0)
    {
        m_owner = std::make_unique<PoolRecorder>(attach, frameSize);
        m_pool->SetCallback(m_owner.get());
        EXPECT_TRUE(m_pool->Start(IConnectPool::kAnyPort, acceptCount, outgoingLimit));
        return m_pool->GetListenPort();
    }

    void StartWithoutListener(int32_t outgoingLimit = 4)
    {
        m_owner = std::make_unique<PoolRecorder>();
        m_pool->SetCallback(m_owner.get());
        ASSERT_TRUE(m_pool->Start(0, 0, outgoingLimit));
    }

    ConnectRecorder* NewSink(int32_t frameSize = 0)
    {
        m_sinks.push_back(std::make_unique<ConnectRecorder>(frameSize));
        return m_sinks.back().get();
    }

    // An outgoing connection to a fresh raw server, with a recorder attached; *peer is the
    // server's side.
    IConnect* ConnectToRawServer(RawSocket* server, RawSocket* peer, ConnectRecorder* sink)
    {
        *server = RawSocket::Listen();
        IConnect* connect = m_pool->Connect("127.0.0.1", server->Port());
        if (connect) {
            *peer = server->Accept();
            connect->SetCallback(sink);
        }
        return connect;
    }

    std::optional<SlowClock> m_slowClock;  // installed by a test; outlives the pool's stop
    std::unique_ptr<PoolRecorder> m_owner;
    std::vector<std::unique_ptr<ConnectRecorder>> m_sinks;
    IConnectPool* m_pool = nullptr;
};

TEST_F(ConnectPoolTest, BytesReceivedBeforeTheSinkAreReplayedAfterOnAttach)
{
    int port = StartListening(false);
    ASSERT_NE(port, 0);
    RawSocket client = RawSocket::Connect(port);
    ASSERT_TRUE(m_owner->WaitAccepts(1));
    std::vector<uint8_t> sent = Pattern(3000, 1);
    ASSERT_TRUE(client.SendAll(sent));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the bytes arrive and be held

    IConnect* connect = m_owner->Accepts()[0];
    EXPECT_EQ(connect->GetPeerAddressText(), "127.0.0.1");
    EXPECT_EQ(connect->GetPeerAddress(), htonl(INADDR_LOOPBACK));
    ConnectRecorder* sink = NewSink();
    connect->SetCallback(sink);
    ASSERT_TRUE(client.SendAll(Pattern(100, 9)));

    ASSERT_TRUE(sink->WaitBytes(3100));
    EXPECT_EQ(sink->Bytes(), Joined(sent, Pattern(100, 9)));
    std::vector<std::string> events = sink->Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "attach");
}

// The local and the peer's port of a TCP socket (0 where there is none); false for other descriptors.
bool SocketPorts(int fd, int* local, int* remote)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET)
        return false;
    *local = ntohs(address.sin_port);
    length = sizeof(address);
    *remote = getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 ? ntohs(address.sin_port) : 0;
    return true;
}

// Every socket of the pool (its listener, one it accepted, one it connected) is close-on-exec
// from its making on: no program the process starts inherits one.
TEST_F(ConnectPoolTest, EverySocketOfThePoolIsCloseOnExec)
{
    const int port = StartListening(true);
    RawSocket client = RawSocket::Connect(port);
    ASSERT_TRUE(m_owner->WaitAccepts(1));
    RawSocket server, peer;
    ASSERT_NE(ConnectToRawServer(&server, &peer, NewSink()), nullptr);
    int found = 0;
    DIR* folder = opendir("/proc/self/fd");
    ASSERT_NE(folder, nullptr);
    while (dirent* entry = readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        int local = 0, remote = 0;
        if (entry->d_name[0] == '.' || !SocketPorts(fd, &local, &remote))
            continue;
        // The test's own sockets: the client (to the listener) and both ends at the raw server.
        if (local != port && (remote != server.Port() || local == server.Port()))
            continue;
        ++found;
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "socket " << local << " -> " << remote;
    }
    closedir(folder);
    EXPECT_EQ(found, 3);
}

TEST_F(ConnectPoolTest, SentPayloadsArriveIntactAndInOrder)
{
    StartWithoutListener();
    RawSocket server, peer;
    IConnect* connect = ConnectToRawServer(&server, &peer, NewSink());
    ASSERT_NE(connect, nullptr);
    std::vector<uint8_t> large = Pattern(10000, 3), frame = Pattern(4104, 5);
    EXPECT_TRUE(connect->Send(large.data(), static_cast<int32_t>(large.size())));
    EXPECT_TRUE(connect->Send(frame.data(), static_cast<int32_t>(frame.size())));
    EXPECT_EQ(peer.Receive(large.size() + frame.size()), Joined(large, frame));
}

TEST_F(ConnectPoolTest, SendRefusesEmptyInput)
{
    StartWithoutListener();
    RawSocket server, peer;
    IConnect* connect = ConnectToRawServer(&server, &peer, NewSink());
    ASSERT_NE(connect, nullptr);
    uint8_t byte = 1;
    EXPECT_FALSE(connect->Send(nullptr, 10));
    EXPECT_FALSE(connect->Send(&byte, 0));
    EXPECT_FALSE(connect->Send(&byte, -1));
}

// The sink consumes whole frames only, so the reassembly buffer must hold each one entire.
TEST_F(ConnectPoolTest, FramesOfEveryLegalSizeReachTheSinkWhole)
{
    for (int32_t frameSize : {1, 1024, 4104, 10000, 20 + 32767}) {
        SCOPED_TRACE(frameSize);
        RawSocket server, peer;
        IConnectPool* pool = CreateConnectPool();
        PoolRecorder owner;
        pool->SetCallback(&owner);
        ASSERT_TRUE(pool->Start(0, 0, 1));
        server = RawSocket::Listen();
        IConnect* connect = pool->Connect("127.0.0.1", server.Port());
        ASSERT_NE(connect, nullptr);
        peer = server.Accept();
        ConnectRecorder sink(frameSize);
        connect->SetCallback(&sink);
        std::vector<uint8_t> sent = Pattern(3 * frameSize, static_cast<uint8_t>(frameSize));
        ASSERT_TRUE(peer.SendAll(sent));
        EXPECT_TRUE(sink.WaitBytes(sent.size()));
        EXPECT_EQ(sink.Bytes(), sent);
        EXPECT_TRUE(sink.Closings().empty());
        pool->Stop();
        ReleaseConnectPool(pool);
        EXPECT_EQ(sink.WrongThreadCalls(), 0);
    }
}

TEST_F(ConnectPoolTest, ReassemblyOverflowClosesTheConnection)
{
    int port = StartListening(true, 4, 4, -1);
    RawSocket client = RawSocket::Connect(port);
    ASSERT_TRUE(m_owner->WaitAccepts(1));
    ASSERT_TRUE(client.SendAll(Pattern(40000, 2)));
    ConnectRecorder* sink = m_owner->Recorder(0);
    ASSERT_TRUE(sink->WaitClosed());
    EXPECT_EQ(sink->Closings(), std::vector<bool>{false});
    EXPECT_TRUE(sink->Bytes().empty());
    EXPECT_TRUE(client.WaitPeerClosed(kEventDeadlineMs));
}

TEST_F(ConnectPoolTest, SendsFromTwoThreadsNeverInterleave)
{
    StartWithoutListener();
    RawSocket server, peer;
    IConnect* connect = ConnectToRawServer(&server, &peer, NewSink());
    ASSERT_NE(connect, nullptr);
    constexpr int kMessages = 300;
    constexpr size_t kSize = 2500;
    auto sender = [connect](uint8_t tag) {
        std::vector<uint8_t> message(kSize, tag);
        for (int i = 0; i < kMessages; ++i)
            connect->Send(message.data(), static_cast<int32_t>(message.size()));
    };
    std::thread first(sender, 0xA1), second(sender, 0xB2);
    std::vector<uint8_t> received = peer.Receive(2 * kMessages * kSize);
    first.join();
    second.join();
    ASSERT_EQ(received.size(), 2 * kMessages * kSize);
    int mixed = 0;
    for (size_t at = 0; at < received.size(); at += kSize) {
        for (size_t i = 1; i < kSize; ++i) {
            if (received[at + i] != received[at]) {
                ++mixed;
                break;
            }
        }
    }
    EXPECT_EQ(mixed, 0);
}

TEST_F(ConnectPoolTest, CloseDeliversTheBytesInFlightThenOneActiveClose)
{
    StartWithoutListener();
    RawSocket server, peer;
    ConnectRecorder* sink = NewSink();
    IConnect* connect = ConnectToRawServer(&server, &peer, sink);
    ASSERT_NE(connect, nullptr);
    std::vector<uint8_t> sent;
    for (int i = 0; i < 64; ++i) {
        std::vector<uint8_t> chunk = Pattern(4000, static_cast<uint8_t>(i));
        ASSERT_TRUE(connect->Send(chunk.data(), static_cast<int32_t>(chunk.size())));
        sent.insert(sent.end(), chunk.begin(), chunk.end());
    }
    connect->Close();
    uint8_t late = 1;
    EXPECT_FALSE(connect->Send(&late, 1));

    bool closed = false;
    std::vector<uint8_t> received = peer.ReceiveToEnd(20000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(received, sent);
    ASSERT_TRUE(sink->WaitClosed());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sink->Closings(), std::vector<bool>{true});
    EXPECT_TRUE(m_owner->Closes().empty());
}

// A peer that never reads cannot hold a close up for ever: the flush has a deadline.
TEST_F(ConnectPoolTest, CloseEndsWithinTheFlushDeadlineWhenThePeerNeverReads)
{
    StartWithoutListener();
    RawSocket server, peer;
    ConnectRecorder* sink = NewSink();
    IConnect* connect = ConnectToRawServer(&server, &peer, sink);
    ASSERT_NE(connect, nullptr);
    std::vector<uint8_t> chunk = Pattern(4000, 6);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(connect->Send(chunk.data(), static_cast<int32_t>(chunk.size())));
    connect->Close();
    ASSERT_TRUE(sink->WaitClosed(30000));
    EXPECT_EQ(sink->Closings(), std::vector<bool>{true});
}

// A peer that never reads cannot make the process queue without end: past the bound the send
// is refused and the connection closes.
TEST_F(ConnectPoolTest, UnsentBytesAreBoundedWhenThePeerNeverReads)
{
    StartWithoutListener();
    RawSocket server, peer;
    ConnectRecorder* sink = NewSink();
    IConnect* connect = ConnectToRawServer(&server, &peer, sink);
    ASSERT_NE(connect, nullptr);
    std::vector<uint8_t> chunk = Pattern(4000, 6);
    size_t accepted = 0;
    bool refused = false;
    for (int i = 0; i < 64 * 256 && !refused; ++i) {  // 64 MiB at most
        refused = !connect->Send(chunk.data(), static_cast<int32_t>(chunk.size()));
        if (!refused)
            accepted += chunk.size();
    }
    EXPECT_TRUE(refused);
    EXPECT_GE(accepted, size_t{4} << 20);
    ASSERT_TRUE(sink->WaitClosed(30000));
    EXPECT_EQ(sink->Closings(), std::vector<bool>{false});
    EXPECT_TRUE(peer.WaitPeerClosed(kEventDeadlineMs));
}

// A sink that takes nothing until it is released: the dispatcher stays inside its first call.
class GatedRecorder : public ConnectRecorder {
public:
    int32_t OnReceive(const uint8_t* bytes, int32_t length) override
    {
        std::unique_lock<std::mutex> lock(m_gateLock);
        m_gateChanged.wait(lock, [&] { return m_open; });
        lock.unlock();
        return ConnectRecorder::OnReceive(bytes, length);
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        m_open = true;
        m_gateChanged.notify_all();
    }

private:
    std::mutex m_gateLock;
    std::condition_variable m_gateChanged;
    bool m_open = false;
};

// A peer sending faster than the dispatcher handles cannot make the process queue without end:
// the socket is left unread (the peer waits) until the dispatcher catches up, and nothing is lost.
TEST_F(ConnectPoolTest, ReceivedBytesWaitingForTheDispatcherAreBounded)
{
    StartWithoutListener();
    RawSocket server, peer;
    m_sinks.push_back(std::make_unique<GatedRecorder>());
    auto* sink = static_cast<GatedRecorder*>(m_sinks.back().get());
    IConnect* connect = ConnectToRawServer(&server, &peer, sink);
    ASSERT_NE(connect, nullptr);
    const std::vector<uint8_t> stream = Pattern(size_t{64} << 20, 4);
    // Unbounded, the pool would read all of it into memory at once; bounded, the peer stalls
    // once the queue and the system's socket buffers (a few MiB) are full.
    const size_t taken = peer.SendUntilStalled(stream.data(), stream.size(), 500);
    EXPECT_LT(taken, size_t{32} << 20);
    sink->Open();
    ASSERT_TRUE(peer.SendAll(stream.data() + taken, stream.size() - taken));
    ASSERT_TRUE(sink->WaitBytes(stream.size(), 60000));
    EXPECT_TRUE(sink->Bytes() == stream);
}

TEST_F(ConnectPoolTest, CloseOfAnIdleConnectionIsActive)
{
    StartWithoutListener();
    RawSocket server, peer;
    ConnectRecorder* sink = NewSink();
    IConnect* connect = ConnectToRawServer(&server, &peer, sink);
    ASSERT_NE(connect, nullptr);
    connect->Close();
    EXPECT_TRUE(peer.WaitPeerClosed(kEventDeadlineMs));
    ASSERT_TRUE(sink->WaitClosed());
    EXPECT_EQ(sink->Closings(), std::vector<bool>{true});
}

TEST_F(ConnectPoolTest, PeerCloseGivesOnePassiveClose)
{
    int port = StartListening(true);
    RawSocket client = RawSocket::Connect(port);
    ASSERT_TRUE(m_owner->WaitAccepts(1));
    std::vector<uint8_t> last = Pattern(500, 4);
    ASSERT_TRUE(client.SendAll(last));
    client.Close();
    ConnectRecorder* sink = m_owner->Recorder(0);
    ASSERT_TRUE(sink->WaitClosed());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sink->Closings(), std::vector<bool>{false});
    EXPECT_EQ(sink->Bytes(), last);  // the peer's last bytes come before its close
    EXPECT_EQ(sink->Events().back(), "close");
    EXPECT_TRUE(m_owner->Closes().empty());
}

TEST_F(ConnectPoolTest, AcceptCountHoldsFurtherClientsUntilOneCloses)
{
    int port = StartListening(true, 2, 0);
    std::vector<RawSocket> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(RawSocket::Connect(port));
    ASSERT_TRUE(m_owner->WaitAccepts(2));
    EXPECT_FALSE(m_owner->WaitAccepts(3, 300));
    clients[0].Close();
    ASSERT_TRUE(m_owner->WaitAccepts(3));
    EXPECT_EQ(m_owner->Accepts().size(), 3u);
    // Either of the first two may be the closed client: their accepts complete in either order.
    int closed = 0;
    for (size_t i = 0; i < 2; ++i)
        closed += m_owner->Recorder(i)->Closings() == std::vector<bool>{false} ? 1 : 0;
    EXPECT_EQ(closed, 1);
}

// Only a few places wait from the start; the rest follow the accepts, up to the count: a burst of
// clients beyond the first places is accepted whole, and the count still holds the next one.
TEST_F(ConnectPoolTest, AcceptPlacesGrowWithTheAcceptsUpToTheCount)
{
    constexpr int kCount = 30;
    int port = StartListening(true, kCount, 0);
    std::vector<RawSocket> clients;
    for (int i = 0; i < kCount + 1; ++i)
        clients.push_back(RawSocket::Connect(port));
    ASSERT_TRUE(m_owner->WaitAccepts(kCount));
    EXPECT_FALSE(m_owner->WaitAccepts(kCount + 1, 300));
    clients[0].Close();
    EXPECT_TRUE(m_owner->WaitAccepts(kCount + 1));
}

TEST_F(ConnectPoolTest, DeniedAddressReachesTheOwnerOnlyAsAClose)
{
    int port = StartListening(true);
    m_pool->AddDeniedAddress("127.0.0.1");
    m_pool->AddDeniedAddress(nullptr);
    RawSocket denied = RawSocket::Connect(port);
    ASSERT_TRUE(m_owner->WaitCloses(1));
    EXPECT_FALSE(m_owner->Closes()[0].second);
    EXPECT_TRUE(m_owner->Accepts().empty());
    EXPECT_TRUE(denied.WaitPeerClosed(kEventDeadlineMs));

    m_pool->RemoveDeniedAddress(nullptr);
    RawSocket welcome = RawSocket::Connect(port);
    EXPECT_TRUE(m_owner->WaitAccepts(1));
}

TEST_F(ConnectPoolTest, OutgoingLimitOfOneRefusesASecondConnectUntilTheFirstClosed)
{
    StartWithoutListener(1);
    RawSocket server = RawSocket::Listen();
    IConnect* first = m_pool->Connect("127.0.0.1", server.Port());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_pool->Connect("127.0.0.1", server.Port()), nullptr);
    ConnectRecorder* sink = NewSink();
    first->SetCallback(sink);
    first->Close();
    ASSERT_TRUE(sink->WaitClosed());
    IConnect* again = nullptr;
    EventDeadline deadline;
    while (!again && !deadline.Passed()) {
        again = m_pool->Connect("localhost", server.Port());
        if (!again)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(again, nullptr);
}

TEST_F(ConnectPoolTest, StopWithOpenConnectionsEndsEveryCallBack)
{
    int port = StartListening(true);
    std::vector<RawSocket> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(RawSocket::Connect(port));
    ASSERT_TRUE(m_owner->WaitAccepts(3));
    RawSocket server, peer;
    IConnect* outgoing = ConnectToRawServer(&server, &peer, NewSink());
    ASSERT_NE(outgoing, nullptr);

    std::atomic<bool> running{true};
    std::thread chatter([&] {
        std::vector<uint8_t> bytes = Pattern(700, 8);
        while (running) {
            clients[0].SendAll(bytes);
            clients[2].SendAll(bytes);
            peer.SendAll(bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_pool->Stop();
    m_owner->Forbid();
    m_sinks[0]->Forbid();
    clients[1].Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    running = false;
    chatter.join();
    EXPECT_EQ(m_owner->ForbiddenCalls(), 0);
    EXPECT_EQ(m_sinks[0]->ForbiddenCalls(), 0);
    EXPECT_TRUE(clients[0].WaitPeerClosed(kEventDeadlineMs));
    EXPECT_TRUE(peer.WaitPeerClosed(kEventDeadlineMs));
    EXPECT_EQ(m_pool->Connect("127.0.0.1", server.Port()), nullptr);
}

TEST_F(ConnectPoolTest, ConnectToAPortWithNothingListeningFailsAtOnce)
{
    StartWithoutListener();
    int port;
    {
        RawSocket reserved = RawSocket::Listen();
        port = reserved.Port();
    }
    EventDeadline bound(5000);
    EXPECT_EQ(m_pool->Connect("127.0.0.1", port), nullptr);
    EXPECT_FALSE(bound.Passed());
    EXPECT_EQ(m_pool->Connect(nullptr, port), nullptr);
    EXPECT_EQ(m_pool->Connect("127.0.0.1", 0), nullptr);
}

// A listener whose backlog is full drops new handshakes, so a connect to it hangs.
class FullBacklog {
public:
    FullBacklog() : m_listener(RawSocket::Listen(0))
    {
        for (int i = 0; i < 16 && !m_full; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(m_listener.Port()));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            pollfd pfd{fd, POLLOUT, 0};
            m_full = poll(&pfd, 1, 300) == 0;
            m_fillers.push_back(fd);
        }
    }
    ~FullBacklog()
    {
        for (int fd : m_fillers)
            close(fd);
    }
    bool IsFull() const { return m_full; }
    int Port() const { return m_listener.Port(); }

private:
    RawSocket m_listener;
    std::vector<int> m_fillers;
    bool m_full = false;
};

TEST_F(ConnectPoolTest, ConnectGivesUpAfterTheTimeOut)
{
    FullBacklog target;
    if (!target.IsFull())
        GTEST_SKIP() << "the backlog did not fill";
    StartWithoutListener();
    SetConnectTimeout(500);
    auto began = std::chrono::steady_clock::now();
    EventDeadline bound(10000);
    IConnect* connect = m_pool->Connect("127.0.0.1", target.Port());
    auto took = std::chrono::steady_clock::now() - began;
    const bool tooLong = bound.Passed();
    SetConnectTimeout(20000);
    EXPECT_EQ(connect, nullptr);
    EXPECT_GE(took, std::chrono::milliseconds(400));
    EXPECT_FALSE(tooLong);
}

// The connect holds no lock the dispatcher or Stop needs, and Stop cuts it short.
TEST_F(ConnectPoolTest, StopCutsAConnectInProgressShort)
{
    FullBacklog target;
    if (!target.IsFull())
        GTEST_SKIP() << "the backlog did not fill";
    TestClock clock(1700000000, 100);
    StartWithoutListener();
    std::atomic<bool> returned{false};
    IConnect* result = reinterpret_cast<IConnect*>(1);
    std::thread connecting([&] {
        result = m_pool->Connect("127.0.0.1", target.Port());
        returned = true;
    });
    EXPECT_TRUE(m_owner->WaitTicks(3)) << "the dispatcher stalled during the connect";
    EXPECT_FALSE(returned);
    EventDeadline bound(5000);
    m_pool->Stop();
    connecting.join();
    EXPECT_FALSE(bound.Passed());
    EXPECT_EQ(result, nullptr);
}

TEST_F(ConnectPoolTest, StartFollowsThePoolStates)
{
    EXPECT_FALSE(m_pool->Start(0, 0, 1));  // no sink yet
    m_pool->SetCallback(nullptr);
    EXPECT_FALSE(m_pool->Start(0, 0, 1));
    EXPECT_EQ(m_pool->Connect("127.0.0.1", 1), nullptr);

    m_owner = std::make_unique<PoolRecorder>();
    m_pool->SetCallback(m_owner.get());
    int before = CountDispatcherThreads();
    RawSocket taken = RawSocket::Listen();
    EXPECT_FALSE(m_pool->Start(taken.Port(), 2, 1));
    EXPECT_EQ(m_pool->GetListenPort(), 0);
    EXPECT_TRUE(m_pool->Start(IConnectPool::kAnyPort, 2, 1));
    EXPECT_NE(m_pool->GetListenPort(), 0);
    EXPECT_EQ(DispatcherThreads(before + 1), before + 1);
    EXPECT_FALSE(m_pool->Start(IConnectPool::kAnyPort, 2, 1));  // already started

    m_pool->Stop();
    EXPECT_EQ(m_pool->GetListenPort(), 0);
    EXPECT_TRUE(m_pool->Start(0, 0, 1));  // port 0: the dispatcher without a listener
    EXPECT_EQ(m_pool->GetListenPort(), 0);
}

TEST_F(ConnectPoolTest, TicksFollowTheTickClock)
{
    TestClock clock(1700000000, 200);
    StartWithoutListener();
    EXPECT_TRUE(m_owner->WaitTicks(3, 10000));
    m_pool->Stop();
}

// An owner whose work falls every fifth tick: the four ticks before each only count. It records
// the tick clock's second at each tick.
class FifthTickOwner : public IConnectPoolSink {
public:
    void OnTick() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seconds.push_back(GetTickMs() / 1000);
        m_changed.notify_all();
    }
    uint32_t QuietTicks() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return 4 - static_cast<uint32_t>(m_seconds.size() % 5);
    }
    void OnAccept(IConnect*) override {}
    void OnClose(IConnect*, bool) override {}

    // The second of each tick given, once count were.
    std::vector<uint64_t> WaitTicks(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        WaitOn(m_changed, lock, [&] { return m_seconds.size() >= count; });
        return m_seconds;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<uint64_t> m_seconds;
};

// Ticks with nothing but counting in them are slept through and given, all of them, when the
// dispatcher wakes: the owner's count of ticks keeps up with the clock.
TEST_F(ConnectPoolTest, QuietTicksAreSleptThroughAndAllGivenOnWaking)
{
    TestClock clock(1700000000, 50);  // a tick second every 20 ms
    FifthTickOwner owner;
    m_pool->SetCallback(&owner);
    const uint64_t start = GetTickMs() / 1000;
    ASSERT_TRUE(m_pool->Start(0, 0, 1));
    const std::vector<uint64_t> seconds = owner.WaitTicks(20);
    m_pool->Stop();
    ASSERT_GE(seconds.size(), 20u);
    size_t together = 0;  // ticks given in the same second as the one before
    for (size_t i = 1; i < seconds.size(); ++i)
        together += seconds[i] == seconds[i - 1];
    EXPECT_GE(together, 8u) << "quiet ticks each woke the dispatcher";
    for (size_t i = 0; i < seconds.size(); ++i) {
        // Never a tick ahead of the clock.
        EXPECT_LE(i + 1, seconds[i] - start) << "tick " << i;
        // None lost: each waking gives every tick due since the first one, whenever a loaded
        // machine lets the dispatcher wake (a second may turn while it gives them).
        const bool lastOfWaking = i + 1 == seconds.size() || seconds[i + 1] != seconds[i];
        if (lastOfWaking) {
            EXPECT_GE(i + 1, seconds[i] - seconds[0]) << "tick " << i;
        }
    }
}

// A second with a live connection and nothing to do: the dispatcher (which also serves the
// sockets) does not wake; a packet that comes then is delivered all the same.
TEST_F(ConnectPoolTest, AnIdlePoolSleepsUntilAPacketComes)
{
    m_slowClock.emplace();
    int port = StartListening(true);
    RawSocket client = RawSocket::Connect(port);
    ASSERT_TRUE(m_owner->WaitAccepts(1));
    ConnectRecorder* sink = m_owner->Recorder(0);
    ASSERT_TRUE(client.SendAll(Pattern(10, 1)));
    ASSERT_TRUE(sink->WaitBytes(10));

    const uint64_t before = ThreadWakeups({"dispatcher"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(ThreadWakeups({"dispatcher"}) - before, 3u) << "an idle pool keeps waking up";

    ASSERT_TRUE(client.SendAll(Pattern(10, 2)));
    EXPECT_TRUE(sink->WaitBytes(20));
}

TEST_F(ConnectPoolTest, APausedOwnerGetsNoPacket)
{
    int port = StartListening(true);
    m_owner->m_paused = true;
    RawSocket client = RawSocket::Connect(port);
    EXPECT_FALSE(m_owner->WaitAccepts(1, 300));
    m_owner->m_paused = false;
    EXPECT_TRUE(m_owner->WaitAccepts(1));
}

}  // namespace connectpool
