// The client side of the encrypted layer against the independent test hall.
#include "IndirFixture.h"

#include <numeric>

namespace {

using hallsim::Frame;
using hallsim::HallSim;
using hallsim::LinkOptions;
using hallsim::SimLink;

// Runs the client end of the encrypted layer through handshakes, framing, sending and closing,
// with a simulated hall on the loopback address as its peer. Connect builds a new hall, call-back
// and pool each time, so one test can go through several configurations. Tests then act on one end
// and look at the other: handle sends to link, and frames written on link come out as messages in
// callback. Arrivals are asynchronous, so a wait comes before the recorded data is read.
std::vector<uint8_t> Pattern(int length, int seed)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // The value wraps at 256: with seed 5, byte 20 is 265 and is stored as 9. As 13 is odd, the
    // sequence repeats only after 256 bytes, so a shift by a few bytes shows in a comparison.
    for (int i = 0; i < length; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 13 + seed);
    return bytes;
}

class IndirClientTest : public IndirTest {
protected:
    // A hall and a pool connected to it through one handle with the given call-back.
    bool Connect(const LinkOptions& options = {})
    {
        // A test may connect several times, so the old pool goes first: it has the pointer to the
        // old call-back and a connection to the old hall, and both are replaced in the next lines.
        // The member order gives the same sequence at the end of the test.
        pool.reset();
        hall = std::make_unique<HallSim>(keys);
        hall->SetOptions(options);
        callback = std::make_unique<RecordingCallback>();
        if (!hall->Start())
            return false;
        pool = MakePool(&sink);
        if (!pool)
            return false;
        handle = pool->Connect("127.0.0.1", hall->Port(), false);
        if (!handle || !handle->SetCallback(callback.get()))
            return false;
        link = hall->WaitLink(0, kWaitMs);
        return link != nullptr;
    }
    // As Connect, and both ends have finished the handshake.
    bool ConnectAndHandshake(const LinkOptions& options = {})
    {
        return Connect(options) && callback->WaitConnects(1, kWaitMs) && link->WaitKeyDone(kWaitMs);
    }

    AcceptingSink sink;
    std::unique_ptr<RecordingCallback> callback;
    std::unique_ptr<HallSim> hall;
    std::unique_ptr<IIndirPool> pool;  // destroyed first
    IIndirConnect* handle = nullptr;
    SimLink* link = nullptr;
};

TEST_F(IndirClientTest, HandshakeWithEachKeyLengthCarriesMessagesBothWays)
{
    for (int keyLength : {16, 24, 32}) {
        SCOPED_TRACE(keyLength);
        LinkOptions options;
        options.keyLength = keyLength;
        ASSERT_TRUE(ConnectAndHandshake(options));
        EXPECT_EQ(link->KeyLength(), keyLength);

        Frame version;
        ASSERT_TRUE(link->WaitFrame(1, kWaitMs, &version));
        EXPECT_EQ(version.body, (std::vector<uint8_t>{1, 0, 0, 0}));
        ASSERT_TRUE(link->WaitFrame(2, kWaitMs));

        std::vector<uint8_t> out = Pattern(300, keyLength);
        ASSERT_TRUE(handle->SendMsg(1000, out.data(), 300, 11, -22, 33, 0x7FFFFFFF));
        Frame got;
        ASSERT_TRUE(link->WaitFrame(1000, kWaitMs, &got));
        EXPECT_EQ(got.body, out);
        EXPECT_EQ(std::vector<int32_t>(got.h, got.h + 4), (std::vector<int32_t>{11, -22, 33, 0x7FFFFFFF}));

        std::vector<uint8_t> in = Pattern(77, keyLength + 1);
        ASSERT_TRUE(link->SendFrame(-2, in.data(), 77, -1, 2, -3, 4));
        ASSERT_TRUE(callback->WaitMsgs(1, kWaitMs));
        ReceivedMsg msg = callback->Msgs().back();
        EXPECT_EQ(msg.id, -2);  // the 16-bit id widened with its sign
        EXPECT_EQ(msg.body, in);
        EXPECT_EQ(std::vector<int32_t>(msg.h, msg.h + 4), (std::vector<int32_t>{-1, 2, -3, 4}));
    }
}

TEST_F(IndirClientTest, InvalidKeyLengthLeavesTheLinkOnTheDefaultKey)
{
    LinkOptions options;
    options.keyLength = 20;
    ASSERT_TRUE(ConnectAndHandshake(options));
    // 20 is none of the lengths 16, 24 and 32, so both ends stay on the 32-byte key; the message
    // below shows that they still understand each other.
    EXPECT_EQ(link->KeyLength(), 32);
    uint8_t body[3] = {7, 8, 9};
    ASSERT_TRUE(handle->SendMsg(1200, body, 3));
    Frame got;
    ASSERT_TRUE(link->WaitFrame(1200, kWaitMs, &got));
    EXPECT_EQ(got.body, std::vector<uint8_t>(body, body + 3));
}

TEST_F(IndirClientTest, KeyRecordThatCannotBeDecodedNeverFinishesTheHandshake)
{
    // The first pair announces 33 bytes, one more than the longest key; the second announces 24
    // but carries only 10.
    for (auto [announced, keyBytes] : {std::pair{33, 33}, std::pair{24, 10}}) {
        SCOPED_TRACE(announced);
        LinkOptions options;
        options.keyLength = announced;
        options.keyBytes = keyBytes;
        // Taken before the client exists: its handshake budget (181 to 186 tick seconds) can
        // only seem longer from here, however slowly the connect goes.
        double start = TickSeconds();
        ASSERT_TRUE(Connect(options));
        // The hall counts its part as finished, yet the client reports no connect, so the close
        // that follows is the client's own, once its time is used up.
        ASSERT_TRUE(link->WaitKeyDone(kWaitMs));
        ASSERT_TRUE(callback->WaitCloses(1, kWaitMs));
        // 175 leaves six seconds below the shortest budget of 181. At the fixture's scale of 100
        // it is 1.75 real seconds.
        EXPECT_GE(TickSeconds() - start, 175.0);
        EXPECT_EQ(callback->Connects(), 0);
        EXPECT_TRUE(callback->Closes()[0].active);
        EXPECT_TRUE(link->WaitClosed(kWaitMs));
    }
}

TEST_F(IndirClientTest, VersionTwoIsRefused)
{
    LinkOptions options;
    options.version = 2;
    ASSERT_TRUE(Connect(options));
    ASSERT_TRUE(link->WaitClosed(kWaitMs));
    ASSERT_TRUE(callback->WaitCloses(1, kWaitMs));
    EXPECT_EQ(callback->Connects(), 0);
    EXPECT_TRUE(callback->Closes()[0].active);
    EXPECT_FALSE(callback->Closes()[0].reconnect);
    EXPECT_EQ(link->CountOf(2), 0);  // no key was asked for
}

TEST_F(IndirClientTest, FramesAreCutOutOfAnySplitOfTheStream)
{
    ASSERT_TRUE(ConnectAndHandshake());
    struct Case {
        const char* name;
        std::vector<int> lengths;  // bodies of the frames sent together
        size_t firstWrite;  // bytes of the first write (0: all), the rest follows later
        size_t chunk;  // then written in chunks of this size
        int delivered;  // messages expected after the first write
    };
    // A header takes 20 bytes. In the first row the frames take 60, 20 and 80 bytes, and a first
    // write of 130 ends 30 bytes into the third body, so two messages arrive. In the last row 3000
    // bytes end inside the first frame of 4104, so none arrives until the remaining 5208 bytes
    // follow in pieces of up to 700.
    const Case cases[] = {
        {"two and a half frames, then the rest", {40, 0, 60}, 20 + 40 + 20 + 0 + 20 + 30, 0, 2},
        {"byte by byte", {25}, 1, 1, 0},
        {"zero-byte body", {0}, 0, 0, 1},
        {"largest body", {4084}, 0, 0, 1},
        {"largest body in small pieces", {4084, 4084}, 3000, 700, 0},
    };
    // The cases share one connection, so the message count and the ids run on from case to case.
    int seen = 0;
    int id = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream;
        std::vector<std::vector<uint8_t>> bodies;
        int firstId = id;
        for (int length : c.lengths) {
            bodies.push_back(Pattern(length, id));
            std::vector<uint8_t> frame = link->EncodeFrame(id, bodies.back().data(), length, id + 1, 0, 0, -(id + 1));
            ++id;
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        size_t first = c.firstWrite ? c.firstWrite : stream.size();
        ASSERT_TRUE(link->SendRaw(stream.data(), first));
        ASSERT_TRUE(callback->WaitMsgs(seen + c.delivered, kWaitMs));
        if (first < stream.size()) {
            size_t chunk = c.chunk ? c.chunk : stream.size();
            ASSERT_TRUE(link->SendRaw(stream.data() + first, stream.size() - first, chunk, 2));
        }
        seen += static_cast<int>(c.lengths.size());
        ASSERT_TRUE(callback->WaitMsgs(seen, kWaitMs));
        std::vector<ReceivedMsg> msgs = callback->Msgs();
        ASSERT_EQ(static_cast<int>(msgs.size()), seen);
        for (size_t i = 0; i < bodies.size(); ++i) {
            // The case's messages are the last ones recorded: in the second case, with four in all
            // and one body, index 0 gives entry 3.
            const ReceivedMsg& msg = msgs[msgs.size() - bodies.size() + i];
            EXPECT_EQ(msg.id, firstId + static_cast<int>(i));
            EXPECT_EQ(msg.length, static_cast<int>(bodies[i].size()));
            EXPECT_EQ(msg.body, bodies[i]);
            EXPECT_EQ(msg.h[0], firstId + static_cast<int>(i) + 1);
            EXPECT_EQ(msg.h[3], -(firstId + static_cast<int>(i) + 1));
        }
    }
    EXPECT_EQ(callback->Closes().size(), 0u);
}

TEST_F(IndirClientTest, SendAcceptsTheLargestBodyAndRefusesOneByteMore)
{
    ASSERT_TRUE(ConnectAndHandshake());
    std::vector<uint8_t> body = Pattern(4085, 5);
    EXPECT_FALSE(handle->SendMsg(3000, body.data(), 4085));
    ASSERT_TRUE(handle->SendMsg(3001, body.data(), 4084));
    ASSERT_TRUE(handle->SendMsg(3002, nullptr, 0));
    Frame largest, empty;
    ASSERT_TRUE(link->WaitFrame(3001, kWaitMs, &largest));
    ASSERT_TRUE(link->WaitFrame(3002, kWaitMs, &empty));
    EXPECT_EQ(largest.body, std::vector<uint8_t>(body.begin(), body.begin() + 4084));
    EXPECT_EQ(empty.length, 0);
    // The stream keeps its order, so a frame 3000 would have been recorded before 3002, and the
    // count is final.
    EXPECT_EQ(link->CountOf(3000), 0);
}

TEST_F(IndirClientTest, CallBackAnsweringFalseClosesTheConnection)
{
    ASSERT_TRUE(ConnectAndHandshake());
    callback->answer = false;
    uint8_t body[1] = {1};
    std::vector<uint8_t> two = link->EncodeFrame(4000, body, 1);
    std::vector<uint8_t> second = link->EncodeFrame(4001, body, 1);
    two.insert(two.end(), second.begin(), second.end());
    // Both frames go out together, so the second is normally at hand when the first is refused.
    ASSERT_TRUE(link->SendRaw(two.data(), two.size()));
    ASSERT_TRUE(callback->WaitCloses(1, kWaitMs));
    EXPECT_TRUE(link->WaitClosed(kWaitMs));
    ASSERT_EQ(callback->Msgs().size(), 1u);  // parsing stopped at the refused message
    EXPECT_TRUE(callback->Closes()[0].active);
}

TEST_F(IndirClientTest, NegativeBodyLengthClosesInsteadOfStalling)
{
    ASSERT_TRUE(ConnectAndHandshake());
    // 0xFFFF takes the place of the real length 0 in the header; as a signed 16-bit number it is
    // -1.
    std::vector<uint8_t> frame = link->EncodeFrame(4100, nullptr, 0, 0, 0, 0, 0, 0xFFFF);
    ASSERT_TRUE(link->SendRaw(frame.data(), frame.size()));
    ASSERT_TRUE(callback->WaitCloses(1, kWaitMs));
    EXPECT_TRUE(link->WaitClosed(kWaitMs));
    EXPECT_TRUE(callback->Msgs().empty());
}

}  // namespace
