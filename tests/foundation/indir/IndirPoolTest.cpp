// The encrypted pool: heartbeats, reconnection, stopping, and its creation.
#include "IndirFixture.h"
#include "StderrWatch.h"
#include "foundation/indir/IndirClient.h"
#include "foundation/indir/IndirConnectImpl.h"
#include "foundation/net/ConnectPool.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/ThreadWakeups.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <poll.h>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <set>
#include <future>
#include <condition_variable>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using hallsim::Frame;
using hallsim::HallSim;
using hallsim::SimLink;

// A loopback port nobody listens on.
int UnusedPort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

// A loopback port that refuses connects until Fill makes it a listener with a full backlog: the
// system then drops new handshakes, so a connect to it hangs until its time-out.
class HangingPort {
public:
    HangingPort() : m_fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof(address);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~HangingPort()
    {
        for (int fd : m_fillers)
            close(fd);
        close(m_fd);
    }
    HangingPort(const HangingPort&) = delete;
    HangingPort& operator=(const HangingPort&) = delete;

    int Port() const { return m_port; }
    // Listens with the smallest backlog and connects until a handshake goes unanswered; false
    // when the backlog would not fill. The unanswered filler is closed again, so that every
    // handshake to the port still waiting afterwards is someone else's.
    bool Fill()
    {
        listen(m_fd, 0);
        for (int i = 0; i < 16; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in address = Loopback(m_port);
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            pollfd pfd{fd, POLLOUT, 0};
            if (poll(&pfd, 1, 300) == 0) {
                close(fd);
                return true;
            }
            m_fillers.push_back(fd);
        }
        return false;
    }
    // Connects to the port whose handshake is still unanswered (read from the system's table);
    // -1 when the table cannot be read.
    int PendingConnects() const
    {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        if (!std::getline(table, line))  // the column titles
            return -1;
        int count = 0;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            size_t colon = remote.find(':');
            if (colon != std::string::npos && std::strtol(remote.c_str() + colon + 1, nullptr, 16) == m_port &&
                state == "02")  // SYN_SENT
                ++count;
        }
        return count;
    }

private:
    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    int m_fd;
    int m_port = 0;
    std::vector<int> m_fillers;
};

class IndirPoolTest : public IndirTest {
protected:
    // A handle on a connection to hall with the call-back set and the handshake done, or null;
    // *link is the hall's side of it.
    IIndirConnect* ConnectHandshaken(IIndirPool& pool, HallSim& hall, bool reconnect, RecordingCallback& callback,
                                     SimLink** link)
    {
        IIndirConnect* handle = pool.Connect("127.0.0.1", hall.Port(), reconnect);
        if (!handle || !handle->SetCallback(&callback))
            return nullptr;
        *link = hall.WaitLink(0, kWaitMs);
        return *link && callback.WaitConnects(1, kWaitMs) ? handle : nullptr;
    }

    // A handle on a connection to hall whose link the hall dropped before any call-back was set,
    // once the pool has seen the close; null when that did not happen in time.
    IIndirConnect* ConnectAndLoseLinkBeforeCallBack(IIndirPool& pool, HallSim& hall)
    {
        IIndirConnect* handle = pool.Connect("127.0.0.1", hall.Port(), false);
        SimLink* link = handle ? hall.WaitLink(0, kWaitMs) : nullptr;
        if (!link)
            return nullptr;
        StderrWatch errors;
        link->Drop();
        bool seen = errors.WaitFor("INFO: CIndirPool::OnClose no reconnect encryclient->m_callback == NULL\n", 1,
                                   kWaitMs);
        return seen ? handle : nullptr;
    }

    AcceptingSink sink;
};

TEST_F(IndirPoolTest, ClientSendsAHeartbeatEveryThirtyTickSeconds)
{
    // With an application that has tick work, and with one that lets the pool sleep through
    // the ticks between beats.
    for (bool tickWork : {true, false}) {
        SCOPED_TRACE(tickWork ? "the application has tick work" : "the pool sleeps between beats");
        AcceptingSink ticking;
        ticking.tickWork = tickWork;
        std::mutex lock;
        std::condition_variable beaten;
        std::vector<int> beats;
        HallSim hall(keys);  // made after what its handler uses, so that it is stopped first
        hall.SetHandler(4, [&](SimLink&, const Frame& frame) {
            std::lock_guard<std::mutex> guard(lock);
            if (frame.body == std::vector<uint8_t>{0xB4, 0x00} && frame.h[0] == 0 && frame.h[3] == 0)
                beats.push_back(ticking.ticks.load());
            beaten.notify_all();
        });
        ASSERT_TRUE(hall.Start());
        RecordingCallback callback;
        auto pool = MakePool(&ticking);
        SimLink* link = nullptr;
        ASSERT_TRUE(ConnectHandshaken(*pool, hall, false, callback, &link));
        // The hall records a frame before its handler runs: the test waits on the handler's count.
        std::unique_lock<std::mutex> guard(lock);
        WaitOn(beaten, guard, [&] { return beats.size() >= 4; });
        guard.unlock();
        pool->Stop();
        guard.lock();
        ASSERT_GE(beats.size(), 4u);
        // The beats are counted in the pool's ticks, read where they arrive. The pool gives one tick
        // per tick second and leaves out those it came too late for, so on a busy machine its ticks
        // fall behind the clock, while its beats keep their count of ticks. A late arrival (a busy
        // machine) shortens the gap after it by as much: bounds with room for that still tell 30
        // ticks from a beat per tick, per 6 ticks or per 60.
        for (size_t i = 1; i < beats.size(); ++i) {
            EXPECT_GE(beats[i] - beats[i - 1], 20);
            EXPECT_LE(beats[i] - beats[i - 1], 40);
        }
    }
}

// A second with a live link and nothing to send: the dispatcher (which also serves the sockets)
// and the reconnect thread (the one without a name) sleep; a message that comes then is
// delivered all the same.
TEST_F(IndirPoolTest, AnIdlePoolSleepsUntilAMessageComes)
{
    SlowClock slowClock;  // made before the pool, so that it outlives it
    HallSim hall(keys);
    ASSERT_TRUE(hall.Start());
    RecordingCallback callback;
    auto pool = MakePool(&sink);
    SimLink* link = nullptr;
    ASSERT_TRUE(ConnectHandshaken(*pool, hall, true, callback, &link));

    const uint64_t before = ThreadWakeups({"dispatcher", ""});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(ThreadWakeups({"dispatcher", ""}) - before, 3u) << "an idle pool keeps waking up";

    uint8_t body[2] = {7, 7};
    ASSERT_TRUE(link->SendFrame(6002, body, 2));
    EXPECT_TRUE(callback.WaitMsgs(1, kWaitMs));
}

TEST_F(IndirPoolTest, DroppedLinkReconnectsOnTheSameHandleWithAFreshHandshake)
{
    HallSim hall(keys);
    ASSERT_TRUE(hall.Start());
    RecordingCallback callback;
    auto pool = MakePool(&sink);
    SimLink* first = nullptr;
    IIndirConnect* handle = ConnectHandshaken(*pool, hall, true, callback, &first);
    ASSERT_TRUE(handle);

    first->Drop();
    ASSERT_TRUE(callback.WaitCloses(1, kWaitMs));
    EXPECT_FALSE(callback.Closes()[0].active);
    EXPECT_TRUE(callback.Closes()[0].reconnect);
    EXPECT_FALSE(handle->SendMsg(6000, nullptr, 0));

    SimLink* second = hall.WaitLink(1, kWaitMs);
    ASSERT_TRUE(second && callback.WaitConnects(2, kWaitMs));
    Frame version;
    ASSERT_TRUE(second->WaitFrame(1, kWaitMs, &version));  // read under the default key again
    EXPECT_EQ(version.body, (std::vector<uint8_t>{1, 0, 0, 0}));
    uint8_t body[2] = {4, 2};
    ASSERT_TRUE(second->WaitKeyDone(kWaitMs));
    ASSERT_TRUE(handle->SendMsg(6001, body, 2));
    EXPECT_TRUE(second->WaitFrame(6001, kWaitMs));
    EXPECT_EQ(callback.Closes().size(), 1u);
}

TEST_F(IndirPoolTest, UnreachableServerWithReconnectGivesAHandleAndIsTriedEveryPass)
{
    int port = UnusedPort();
    RecordingCallback callback;
    auto pool = MakePool(&sink);
    const std::string failedPass = "INFO: CIndirPool::DoReConnectPacket Connect return false ip = 127.0.0.1, port = " +
        std::to_string(port) + "\n";
    {
        StderrWatch errors;
        IIndirConnect* handle = pool->Connect("127.0.0.1", port, true);
        ASSERT_TRUE(handle && handle->SetCallback(&callback));
        EXPECT_TRUE(errors.WaitFor(failedPass, 2, kWaitMs));
        handle->Close();
    }
    ASSERT_TRUE(callback.WaitCloses(1, kWaitMs));
    EXPECT_TRUE(callback.Closes()[0].active);
    EXPECT_FALSE(callback.Closes()[0].reconnect);
    EXPECT_EQ(callback.Connects(), 0);
    EXPECT_EQ(pool->Connect("", port, true), nullptr);
    EXPECT_EQ(pool->Connect(nullptr, port, true), nullptr);
    EXPECT_EQ(pool->Connect("127.0.0.1", port, false), nullptr);
}

TEST_F(IndirPoolTest, CloseRacingTheReconnectPassTellsTheApplicationOnce)
{
    auto pool = MakePool(&sink);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        HallSim hall(keys);
        ASSERT_TRUE(hall.Start());
        RecordingCallback callback;
        SimLink* link = nullptr;
        IIndirConnect* handle = ConnectHandshaken(*pool, hall, true, callback, &link);
        ASSERT_TRUE(handle);
        link->Drop();
        ASSERT_TRUE(callback.WaitCloses(1, kWaitMs));
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 40));
        handle->Close();
        ASSERT_TRUE(callback.WaitCloses(2, kWaitMs));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::vector<CloseEvent> closes = callback.Closes();
        ASSERT_EQ(closes.size(), 2u);
        EXPECT_TRUE(closes[1].active);
        EXPECT_FALSE(closes[1].reconnect);
    }
}

// The application closes while the peer's close still waits for the dispatcher: the client
// ends there and is never queued for reconnection.
TEST_F(IndirPoolTest, CloseMeetingThePeersCloseEndsTheClientWithoutReconnecting)
{
    HallSim hall(keys);
    ASSERT_TRUE(hall.Start());
    RecordingCallback callback;
    auto pool = MakePool(&sink);
    SimLink* link = nullptr;
    IIndirConnect* handle = ConnectHandshaken(*pool, hall, true, callback, &link);
    ASSERT_TRUE(handle);

    sink.paused = true;
    link->Drop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the network layer sees the drop
    handle->Close();
    sink.paused = false;
    ASSERT_TRUE(callback.WaitCloses(1, kWaitMs));
    EXPECT_EQ(hall.WaitLink(1, 1000), nullptr) << "the closed client connected again";
    std::vector<CloseEvent> closes = callback.Closes();
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_FALSE(closes[0].reconnect);
}

TEST_F(IndirPoolTest, LinkLostBeforeTheCallBackIsSetIsReportedOnceItIsSet)
{
    HallSim hall(keys);
    ASSERT_TRUE(hall.Start());
    auto pool = MakePool(&sink);
    IIndirConnect* handle = ConnectAndLoseLinkBeforeCallBack(*pool, hall);
    ASSERT_TRUE(handle);
    size_t clients = CIndirClient::FreeList().FreeCount();
    RecordingCallback callback;
    ASSERT_TRUE(handle->SetCallback(&callback));  // the handle is still valid
    ASSERT_TRUE(callback.WaitCloses(1, kWaitMs));
    EXPECT_FALSE(callback.Closes()[0].active);
    EXPECT_FALSE(callback.Closes()[0].reconnect);
    EXPECT_EQ(callback.Connects(), 0);
    // Released by the dispatcher once it has told the application.
    WaitUntil([&] { return CIndirClient::FreeList().FreeCount() != clients; }, kWaitMs, 10);
    EXPECT_EQ(CIndirClient::FreeList().FreeCount(), clients + 1);
}

// The application closes a handle whose link was lost before it set a call-back: nobody is told,
// and the client and its handle go back to their lists at the dispatcher's next tick.
TEST_F(IndirPoolTest, LinkLostBeforeTheCallBackIsReleasedWhenTheHandleIsClosed)
{
    HallSim hall(keys);
    ASSERT_TRUE(hall.Start());
    auto pool = MakePool(&sink);
    IIndirConnect* handle = ConnectAndLoseLinkBeforeCallBack(*pool, hall);
    ASSERT_TRUE(handle);
    size_t clients = CIndirClient::FreeList().FreeCount();
    size_t handles = CIndirConnect::FreeList().FreeCount();
    handle->Close();
    WaitUntil([&] { return CIndirClient::FreeList().FreeCount() != clients; }, kWaitMs, 10);
    EXPECT_EQ(CIndirClient::FreeList().FreeCount(), clients + 1);
    EXPECT_EQ(CIndirConnect::FreeList().FreeCount(), handles + 1);
}

// A call-back that holds the telling of a loss (OnClose with reconnect) until the test lets it
// go, as the lobby's blocking hand-off to its window thread does, and notes where each close runs.
class HeldLossCallback : public RecordingCallback {
public:
    bool OnClose(bool active, bool reconnect) override
    {
        const int inside = ++m_inside;
        int seen = m_mostInside.load();
        while (inside > seen && !m_mostInside.compare_exchange_weak(seen, inside)) {}
        {
            std::unique_lock<std::mutex> lock(m_holdLock);
            m_threads.insert(std::this_thread::get_id());
            if (reconnect) {
                m_lossEntered = true;
                m_holdChanged.notify_all();
                WaitOn(m_holdChanged, lock, [&] { return m_lossReleased; });
            }
        }
        --m_inside;
        return RecordingCallback::OnClose(active, reconnect);
    }
    bool WaitLossEntered()
    {
        std::unique_lock<std::mutex> lock(m_holdLock);
        return WaitOn(m_holdChanged, lock, [&] { return m_lossEntered; });
    }
    void ReleaseLoss()
    {
        std::lock_guard<std::mutex> lock(m_holdLock);
        m_lossReleased = true;
        m_holdChanged.notify_all();
    }
    int MostInside() const { return m_mostInside.load(); }
    std::set<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> lock(m_holdLock);
        return m_threads;
    }

private:
    std::atomic<int> m_inside{0};
    std::atomic<int> m_mostInside{0};
    std::mutex m_holdLock;
    std::condition_variable m_holdChanged;
    bool m_lossEntered = false;
    bool m_lossReleased = false;
    std::set<std::thread::id> m_threads;
};

// The application closes a link while the dispatcher is still telling it of the link's loss: the
// close is told after the loss, on the dispatcher too, never beside it (the application freed its
// client on the first close while the second was still running on it). Nothing of the closed
// client reaches the hall afterwards. The reconnect passes wait until the test lets them run, so
// that each row meets one order: the close while the client still waits for its pass, or after a
// pass's connect has reached the hall (the held dispatcher has not begun its handshake).
TEST_F(IndirPoolTest, ACloseWhileTheLossIsBeingToldIsToldAfterIt)
{
    constexpr int32_t kNoPassSeconds = 24 * 3600;
    constexpr int32_t kPassSeconds = 3;
    for (const bool passFirst : {false, true}) {
        SCOPED_TRACE(passFirst ? "a pass connected before the close" : "closed while waiting for a pass");
        HallSim hall(keys);
        ASSERT_TRUE(hall.Start());
        HeldLossCallback callback;
        auto pool = MakePool(&sink);
        pool->SetSink(&sink, kNoPassSeconds);
        SimLink* link = nullptr;
        IIndirConnect* handle = ConnectHandshaken(*pool, hall, true, callback, &link);
        ASSERT_TRUE(handle);
        link->Drop();
        ASSERT_TRUE(callback.WaitLossEntered());
        SimLink* passLink = nullptr;
        if (passFirst) {
            pool->SetSink(&sink, kPassSeconds);
            passLink = hall.WaitLink(1, kWaitMs);
            ASSERT_TRUE(passLink);
        }
        handle->Close();
        // Passes run while the loss is still being told and the close not yet.
        pool->SetSink(&sink, kPassSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        callback.ReleaseLoss();
        ASSERT_TRUE(callback.WaitCloses(2, kWaitMs));
        std::vector<CloseEvent> closes = callback.Closes();
        ASSERT_EQ(closes.size(), 2u);
        EXPECT_TRUE(closes[0].reconnect);
        EXPECT_TRUE(closes[1].active);
        EXPECT_FALSE(closes[1].reconnect);
        EXPECT_EQ(callback.MostInside(), 1);
        const std::set<std::thread::id> threads = callback.Threads();
        EXPECT_EQ(threads.size(), 1u);
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
        if (passLink) {
            // Everything the client sent on it has arrived once the hall has read its close.
            EXPECT_TRUE(passLink->WaitClosed(kWaitMs)) << "the connection closed by the application stayed open";
            EXPECT_TRUE(passLink->Frames().empty()) << "the closed client began a handshake";
        }
        EXPECT_EQ(hall.WaitLink(passFirst ? 2 : 1, 500), nullptr) << "the closed client connected again";
    }
}

// The application told of a loss connects another link and waits for it (its window thread, which
// the telling waits for, connecting): the pool's locks are not held while it is told.
TEST_F(IndirPoolTest, AClientToldOfALossMayWaitForAConnect)
{
    HallSim hall(keys);
    ASSERT_TRUE(hall.Start());
    auto pool = MakePool(&sink);
    IIndirConnect* handle = ConnectAndLoseLinkBeforeCallBack(*pool, hall);
    ASSERT_TRUE(handle);
    struct ConnectingCallback : RecordingCallback {
        IIndirPool* pool = nullptr;
        int port = 0;
        std::atomic<bool> connected{false};
        bool OnClose(bool active, bool reconnect) override
        {
            auto done = std::async(std::launch::async, [this] { return pool->Connect("127.0.0.1", port, false); });
            if (done.wait_for(std::chrono::milliseconds(kEventDeadlineMs)) == std::future_status::ready) {
                if (IIndirConnect* other = done.get()) {
                    connected = true;
                    other->Close();
                }
            }
            return RecordingCallback::OnClose(active, reconnect);
        }
    } callback;
    callback.pool = pool.get();
    callback.port = hall.Port();
    ASSERT_TRUE(handle->SetCallback(&callback));
    ASSERT_TRUE(callback.WaitCloses(1, kWaitMs * 2));
    EXPECT_TRUE(callback.connected);
}

// A reconnect pass is stuck in a connect that the peer never answers: Stop, or destroying the
// pool without it, cuts it short instead of waiting for the connect's time-out.
TEST_F(IndirPoolTest, StopCutsARunningReconnectShort)
{
    // A connect's time-out far beyond the bound below, however far a loaded machine stretches it.
    SetConnectTimeout(600000);
    struct Restore {
        ~Restore() { SetConnectTimeout(20000); }
    } restore;
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Stop" : "destructor");
        HangingPort target;
        std::unique_ptr<IIndirPool> pool(CreateIndirPool());
        ASSERT_TRUE(pool);
        pool->SetSink(&sink, 1000000);  // no pass until the port hangs
        ASSERT_TRUE(pool->Start(0, 10, 10));
        RecordingCallback callback;
        IIndirConnect* handle = pool->Connect("127.0.0.1", target.Port(), true);  // refused: queued
        ASSERT_TRUE(handle && handle->SetCallback(&callback));
        if (!target.Fill() || target.PendingConnects() < 0)
            GTEST_SKIP() << "the backlog did not fill, or connects cannot be watched";
        pool->SetSink(&sink, 1);
        WaitUntil([&] { return target.PendingConnects() != 0; }, kWaitMs, 20);
        ASSERT_GT(target.PendingConnects(), 0) << "no reconnect pass connected";

        EventDeadline bound(5000 * kSanitizerSlowdown);
        if (stop)
            pool->Stop();
        pool.reset();
        EXPECT_FALSE(bound.Passed()) << "the stop waited for the connect";
        EXPECT_EQ(callback.Events(), 0);
    }
}

TEST_F(IndirPoolTest, StopIsFollowedByNoApplicationCall)
{
    clock.SetScale(1);  // the peer's handshake within the four seconds an accepted link has for it
    HallSim hall(keys);
    ASSERT_TRUE(hall.Start());
    RecordingCallback live, waiting;
    auto client = MakePool(&sink);
    IIndirConnect* liveHandle = client->Connect("127.0.0.1", hall.Port(), false);
    ASSERT_TRUE(liveHandle && liveHandle->SetCallback(&live));
    IIndirConnect* waitingHandle = client->Connect("127.0.0.1", UnusedPort(), true);
    ASSERT_TRUE(waitingHandle && waitingHandle->SetCallback(&waiting));
    ASSERT_TRUE(live.WaitConnects(1, kWaitMs));

    auto server = MakePool(&sink, true);
    std::unique_ptr<SimLink> peer = SimLink::Connect(server->GetListenPort(), keys);
    ASSERT_TRUE(peer && peer->StartHandshake() && peer->WaitKeyDone(kWaitMs));
    RecordingCallback* accepted = sink.WaitAccepted(0, kWaitMs);
    ASSERT_TRUE(accepted && accepted->WaitConnects(1, kWaitMs));

    client->Stop();
    server->Stop();
    int events = live.Events() + waiting.Events() + accepted->Events();
    EXPECT_FALSE(liveHandle->SendMsg(7000, nullptr, 0));
    EXPECT_TRUE(hall.WaitLink(0, kWaitMs)->WaitClosed(kWaitMs));
    EXPECT_TRUE(peer->WaitClosed(kWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    client.reset();
    server.reset();
    EXPECT_EQ(live.Events() + waiting.Events() + accepted->Events(), events);
}

TEST_F(IndirPoolTest, TwoPoolsTalkToEachOther)
{
    clock.SetScale(1);  // the handshake within the four seconds an accepted link has for it
    auto server = MakePool(&sink, true);
    ASSERT_TRUE(server);
    AcceptingSink clientSink;
    auto client = MakePool(&clientSink);
    RecordingCallback callback;
    IIndirConnect* handle = client->Connect("127.0.0.1", server->GetListenPort(), false);
    ASSERT_TRUE(handle && handle->SetCallback(&callback));
    ASSERT_TRUE(callback.WaitConnects(1, kWaitMs));
    RecordingCallback* accepted = sink.WaitAccepted(0, kWaitMs);
    ASSERT_TRUE(accepted && accepted->WaitConnects(1, kWaitMs));
    for (int i = 0; i < 50; ++i) {
        int32_t value = i;
        ASSERT_TRUE(handle->SendMsg(8000 + i, reinterpret_cast<uint8_t*>(&value), 4, i));
    }
    ASSERT_TRUE(accepted->WaitMsgs(50, kWaitMs));
    std::vector<ReceivedMsg> msgs = accepted->Msgs();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(msgs[static_cast<size_t>(i)].id, 8000 + i);
        EXPECT_EQ(msgs[static_cast<size_t>(i)].h[0], i);
    }
    handle->Close();
    ASSERT_TRUE(callback.WaitCloses(1, kWaitMs));
    ASSERT_TRUE(accepted->WaitCloses(1, kWaitMs));
    EXPECT_TRUE(callback.Closes()[0].active);
    EXPECT_FALSE(accepted->Closes()[0].active);
}

TEST(IndirPoolCreation, NoPoolWithoutDeploymentSettings)
{
    TempProgramFolder folder;
    SetDeploymentSettings(nullptr);
    testing::internal::CaptureStderr();
    IIndirPool* pool = CreateIndirPool();
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pool, nullptr);
    EXPECT_NE(output.find("deploy.ini"), std::string::npos);
    SetDeploymentSettings(nullptr);
}

}  // namespace
