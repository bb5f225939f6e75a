// The server side of the encrypted layer, with the independent test hall as its client.
#include "IndirFixture.h"

#include <thread>

namespace {

using hallsim::Frame;
using hallsim::SimLink;

const char kPolicyAnswer[] =
    "<?xml version=\"1.0\"?>\n<cross-domain-policy>\n<allow-access-from domain=\"*\" to-ports=\"*\"/>\n"
    "</cross-domain-policy>";

class IndirServerTest : public IndirTest {
protected:
    std::unique_ptr<SimLink> Dial() { return SimLink::Connect(pool->GetListenPort(), keys); }

    AcceptingSink sink;
    std::unique_ptr<IIndirPool> pool;
};

TEST_F(IndirServerTest, HandshakeAfterPolicyRequestAndMessagesBothWays)
{
    clock.SetScale(1);  // the steps before the key exchange take real time under load
    pool = MakePool(&sink, true);
    ASSERT_TRUE(pool);
    ASSERT_GT(pool->GetListenPort(), 0);
    std::unique_ptr<SimLink> link = Dial();
    ASSERT_TRUE(link);
    ASSERT_TRUE(link->SendPolicyRequest());
    std::string policy;
    ASSERT_TRUE(link->WaitPolicyReply(kWaitMs, &policy));
    EXPECT_EQ(policy, kPolicyAnswer);
    RecordingCallback* callback = sink.WaitAccepted(0, kWaitMs);
    ASSERT_TRUE(callback);

    // An application message before the handshake is dropped without closing.
    uint8_t early[2] = {1, 2};
    ASSERT_TRUE(link->SendFrame(5000, early, 2));
    ASSERT_TRUE(link->StartHandshake());
    ASSERT_TRUE(link->WaitKeyDone(kWaitMs));
    ASSERT_TRUE(callback->WaitConnects(1, kWaitMs));
    Frame version, key;
    ASSERT_TRUE(link->WaitFrame(1, kWaitMs, &version));
    EXPECT_EQ(version.body, (std::vector<uint8_t>{1, 0, 0, 0}));
    ASSERT_TRUE(link->WaitFrame(3, kWaitMs, &key));
    ASSERT_FALSE(key.body.empty());
    EXPECT_EQ(static_cast<int>(key.body.size()), 1 + key.body[0]);
    EXPECT_EQ(link->KeyLength(), key.body[0]);

    uint8_t in[5] = {5, 4, 3, 2, 1};
    ASSERT_TRUE(link->SendFrame(5001, in, 5, 100, 200, 300, 400));
    ASSERT_TRUE(callback->WaitMsgs(1, kWaitMs));
    std::vector<ReceivedMsg> msgs = callback->Msgs();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].id, 5001);
    EXPECT_EQ(msgs[0].body, std::vector<uint8_t>(in, in + 5));
    EXPECT_EQ(std::vector<int32_t>(msgs[0].h, msgs[0].h + 4), (std::vector<int32_t>{100, 200, 300, 400}));

    uint8_t out[4] = {9, 9, 9, 9};
    ASSERT_TRUE(sink.Handle(0)->SendMsg(5002, out, 4, -1, -2, -3, -4));
    Frame got;
    ASSERT_TRUE(link->WaitFrame(5002, kWaitMs, &got));
    EXPECT_EQ(got.body, std::vector<uint8_t>(out, out + 4));
    EXPECT_EQ(std::vector<int32_t>(got.h, got.h + 4), (std::vector<int32_t>{-1, -2, -3, -4}));
    EXPECT_TRUE(callback->Closes().empty());
}

TEST_F(IndirServerTest, ShortFirstChunkNeverGetsThePolicyAnswer)
{
    pool = MakePool(&sink, true);
    ASSERT_TRUE(pool);
    std::unique_ptr<SimLink> link = Dial();
    ASSERT_TRUE(link);
    ASSERT_TRUE(sink.WaitAccepted(0, kWaitMs));
    ASSERT_TRUE(link->SendRaw("<policy-file", 12));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // read alone, as the first chunk
    // A slow server may have closed the link on that chunk already: then the request finds it
    // closed, which is no answer either.
    link->SendPolicyRequest();
    std::string policy;
    EXPECT_FALSE(link->WaitPolicyReply(500, &policy));
}

TEST_F(IndirServerTest, SilentPeerIsClosedAfterTheSilenceLimitWhileABeatingPeerStays)
{
    clock.SetScale(1);  // each handshake within the four seconds an accepted link has for it
    sink.tickWork = false;  // as the lobby's: the pool sleeps between its alive checks
    pool = MakePool(&sink, true);
    ASSERT_TRUE(pool);
    std::unique_ptr<SimLink> silent = Dial();
    ASSERT_TRUE(silent && silent->StartHandshake() && silent->WaitKeyDone(kWaitMs));
    std::unique_ptr<SimLink> beating = Dial();
    ASSERT_TRUE(beating && beating->StartHandshake() && beating->WaitKeyDone(kWaitMs));
    clock.SetScale(kScale);
    double keyDone = TickSeconds();
    RecordingCallback* silentCallback = sink.WaitAccepted(0, kWaitMs);
    RecordingCallback* beatingCallback = sink.WaitAccepted(1, kWaitMs);
    ASSERT_TRUE(silentCallback && beatingCallback);

    std::atomic<bool> stop{false};
    std::thread heart([&] {
        while (!stop) {
            beating->SendHeartbeat();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // 10 tick seconds
        }
    });
    bool closed = silent->WaitClosed(kWaitMs);
    double elapsed = TickSeconds() - keyDone;
    bool beatingOpen = !beating->IsClosed();
    stop = true;
    heart.join();

    ASSERT_TRUE(closed);
    EXPECT_GE(elapsed, 175.0);
    ASSERT_TRUE(silentCallback->WaitCloses(1, kWaitMs));
    EXPECT_TRUE(silentCallback->Closes()[0].active);
    EXPECT_TRUE(beatingOpen);
    EXPECT_TRUE(beatingCallback->Closes().empty());
}

// A peer that floods key requests (and reads none of the answers) is closed after a few.
TEST_F(IndirServerTest, FloodOfKeyRequestsClosesTheConnection)
{
    clock.SetScale(1);
    pool = MakePool(&sink, true);
    ASSERT_TRUE(pool);
    std::unique_ptr<SimLink> link = Dial();
    ASSERT_TRUE(link && link->StartHandshake() && link->WaitKeyDone(kWaitMs));
    RecordingCallback* callback = sink.WaitAccepted(0, kWaitMs);
    ASSERT_TRUE(callback);
    // Empty key requests: only the clear header matters, whatever key each side holds.
    std::vector<uint8_t> flood;
    for (int i = 0; i < 200; ++i) {
        const int16_t header[2] = {0, 2};
        const int32_t values[4] = {0, 0, 0, 0};
        flood.insert(flood.end(), reinterpret_cast<const uint8_t*>(header),
                     reinterpret_cast<const uint8_t*>(header) + 4);
        flood.insert(flood.end(), reinterpret_cast<const uint8_t*>(values),
                     reinterpret_cast<const uint8_t*>(values) + 16);
    }
    ASSERT_TRUE(link->SendRaw(flood.data(), flood.size()));
    ASSERT_TRUE(callback->WaitCloses(1, kWaitMs));
    EXPECT_TRUE(callback->Closes()[0].active);  // this side ended it
    EXPECT_TRUE(link->WaitClosed(kWaitMs));
    EXPECT_LE(callback->Connects(), 10);  // the first handshake and a few more at most
}

TEST_F(IndirServerTest, AcceptedConnectionWithoutCallBackIsClosedWhenItsBudgetRunsOut)
{
    AcceptingSink silentApplication(false);
    std::unique_ptr<IIndirPool> quiet = MakePool(&silentApplication, true);
    ASSERT_TRUE(quiet);
    double start = TickSeconds();
    const int startTicks = silentApplication.ticks;
    std::unique_ptr<SimLink> link = SimLink::Connect(quiet->GetListenPort(), keys);
    ASSERT_TRUE(link && link->StartHandshake());
    ASSERT_TRUE(link->WaitClosed(kWaitMs));
    EXPECT_GE(TickSeconds() - start, 3.0);
    // Counted in the pool's ticks: it gives one per tick second and leaves out those it came too
    // late for, so on a busy machine its ticks fall behind the clock.
    EXPECT_LT(silentApplication.ticks - startTicks, 120);
    EXPECT_EQ(link->CountOf(1), 0);  // nothing is answered before the call-back is set
}

// Anyone on the machine may open the local link: connections that never exchange keys are closed
// within seconds, and a real client waiting behind them gets in. Ticks run at real pace, so the
// real client's handshake has its whole four seconds however loaded the machine is.
TEST_F(IndirServerTest, ConnectionsThatNeverExchangeKeysAreClosedWithinSeconds)
{
    clock.SetScale(1);
    pool = MakePool(&sink, true);
    ASSERT_TRUE(pool);
    std::vector<std::unique_ptr<SimLink>> idle;
    for (int i = 0; i < kAcceptCount; ++i) {  // every place the pool accepts at once
        idle.push_back(SimLink::Connect(pool->GetListenPort(), keys));
        ASSERT_TRUE(idle.back());
    }
    ASSERT_TRUE(sink.WaitAccepted(kAcceptCount - 1, kWaitMs));
    EventDeadline bound(60000);
    std::unique_ptr<SimLink> real = Dial();
    ASSERT_TRUE(real && real->StartHandshake() && real->WaitKeyDone(kWaitMs));
    for (const std::unique_ptr<SimLink>& link : idle)
        ASSERT_TRUE(link->WaitClosed(kWaitMs));
    // Each is closed five seconds after its accept, long before the 180 seconds of a link the
    // application opened.
    EXPECT_FALSE(bound.Passed());
    EXPECT_FALSE(real->IsClosed());
}

}  // namespace
