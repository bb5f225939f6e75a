// Both ends of the pipe in one process: hellos, data both ways, framing, closing and refusals.
#include "PipeTestEndpoint.h"

#include "common/pipe/PipePort.h"
#include "platform/ipc/LocalPipeConnect.h"
#include "platform/ipc/LocalPipeListener.h"

#include "tests/platform/ipc/StaleSocket.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/fixtures/WinTestApp.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Generous: a loaded machine running the tests under a sanitizer.
constexpr int kPipeWaitMs = kEventDeadlineMs;

// Each fixture test gets its own runtime folder and a freshly started port. Endpoints or a raw
// peer then exchange frames while the test pumps the UI thread until the recorded events show up.
// Objects local to a test body are gone before TearDown stops the port.
class PipeChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        // A failed start here skips the test body, but TearDown still runs. A port still running
        // from an earlier test would fail this line, because a second start is refused.
        ASSERT_TRUE(PipePortStart("Test.Pipe"));
    }
    void TearDown() override { PipePortShutdown(); }

    // As a member it is built before SetUp and destroyed after TearDown, so the folder is there
    // for as long as the port runs.
    ScopedRuntimeFolder m_folder;
};

// One message as a peer writes it on the link.
std::string Frame(const std::string& body, uint16_t kind = PIPE_KIND_DATA, uint16_t version = PIPE_VERSION,
                  int32_t id = PIPE_MESSAGE_ID)
{
    // The 16 header bytes are length at 0, id at 4, kind at 8, version at 10 and sequence at 12.
    // The sequence stays zero because nothing is written there.
    std::string bytes(PIPE_HEADER_SIZE, '\0');
    // The length counts the body only: "one" gives 3, though 19 bytes go on the link.
    const uint32_t length = static_cast<uint32_t>(body.size());
    std::memcpy(&bytes[0], &length, 4);
    std::memcpy(&bytes[4], &id, 4);
    std::memcpy(&bytes[8], &kind, 2);
    std::memcpy(&bytes[10], &version, 2);
    return bytes + body;
}

std::string HelloFrame()
{
    // The hello body is a process id as four raw bytes, so the whole frame is 20 bytes long. The
    // number itself is made up.
    const uint32_t pid = 4242;
    return Frame(std::string(reinterpret_cast<const char*>(&pid), 4), PIPE_KIND_HELLO);
}

// Loops because a stream socket may take only part of the bytes in one call. The ASSERT inside
// leaves only this helper; the calling test goes on, already marked as failed.
void WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to an end that has closed would raise SIGPIPE and kill the
        // whole test process.
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EAGAIN) {
            // The socket buffer is full. Pumping gives the other end time to read and keeps UI
            // events moving meanwhile.
            PumpFor(5);
            continue;
        }
        ASSERT_GT(n, 0);
        done += static_cast<size_t>(n);
    }
}

// A peer that speaks raw bytes, connected to the named pipe.
struct RawPeer {
    // A constructor cannot use ASSERT macros, so a failed connect shows only in fd, and each test
    // checks it straight after building the peer.
    RawPeer()
    {
        PeerCredentials server;
        int error = 0;
        fd = ConnectLocalPipe("Quarn.Update", &server, &error);
    }
    ~RawPeer()
    {
        if (fd >= 0)
            close(fd);
    }
    // A negative value means there is nothing to close. A test that closes the descriptor itself
    // must put -1 back, or the destructor would close that number a second time.
    int fd = -1;
};

TEST_F(PipeChannelTest, HelloAndDataTravelBothWaysAndArriveOnTheUiThread)
{
    CPipeTestEndpoint server;
    CPipeTestEndpoint client;
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    // Queued before any client: written after the hello once one is there, in order.
    EXPECT_TRUE(server.Send("first"));
    EXPECT_TRUE(server.Send("second"));
    ASSERT_TRUE(client.Open(PIPE_MODE_CLIENT));
    EXPECT_TRUE(client.Send("from client"));

    // Bodies() holds data only, so the hellos are not in these counts: two bodies for the client,
    // one for the server.
    ASSERT_TRUE(PumpUntil([&] { return client.Bodies().size() == 2 && server.Bodies().size() == 1; }, kPipeWaitMs));
    // The front event must be the hello, even though data was queued on the server before any
    // client existed.
    ASSERT_EQ(client.events.front().message, WM_PIPE_HELLO);
    // Both ends live in this process, so the id each one reports for its peer is our own.
    EXPECT_EQ(client.events.front().value, static_cast<uint32_t>(getpid()));
    ASSERT_EQ(server.events.front().message, WM_PIPE_HELLO);
    EXPECT_EQ(server.events.front().value, static_cast<uint32_t>(getpid()));
    EXPECT_EQ(client.Bodies(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(server.Bodies(), (std::vector<std::string>{"from client"}));
    EXPECT_TRUE(server.AllOnUiThread());
    EXPECT_TRUE(client.AllOnUiThread());
    EXPECT_TRUE(server.Channel()->IsHelloReceived());
    EXPECT_TRUE(client.Channel()->IsHelloReceived());
    EXPECT_TRUE(server.Channel()->IsServer());
    EXPECT_FALSE(client.Channel()->IsServer());
}

TEST_F(PipeChannelTest, ManyMessagesOfAllSizesArriveWholeAndInOrder)
{
    CPipeTestEndpoint server;
    CPipeTestEndpoint client;
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    ASSERT_TRUE(client.Open(PIPE_MODE_CLIENT));
    std::vector<std::string> sent;
    for (int i = 0; i < 200; ++i) {
        // Lengths jump around instead of growing steadily: i = 20 gives 19541 letters and i = 21
        // only 518, so small and large messages follow each other closely.
        std::string body(static_cast<size_t>((i * 977) % 20000 + 1), static_cast<char>('a' + i % 26));
        // The letter repeats after 26 messages. The appended index keeps bodies distinct, so a
        // swapped or doubled message shows up in the comparison.
        body += std::to_string(i);
        sent.push_back(body);
        ASSERT_TRUE(client.Send(body));
    }
    ASSERT_TRUE(PumpUntil([&] { return server.Bodies().size() == sent.size(); }, kPipeWaitMs));
    EXPECT_EQ(server.Bodies(), sent);
}

TEST_F(PipeChannelTest, FramingAcrossReadsAndKindsFromARawPeer)
{
    CPipeTestEndpoint server;
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    RawPeer peer;
    ASSERT_GE(peer.fd, 0);
    // Several whole messages and the start of one more in one write.
    const std::string split = Frame("split over reads");
    // The split frame is 32 bytes, a 16-byte header and 16 of body. Its first 10 bytes end inside
    // the header, right before the version field.
    WriteAll(peer.fd,
             HelloFrame() + Frame("one") + Frame("two", 0x1234, 9) + Frame("three", PIPE_KIND_HELLO, PIPE_VERSION, 7) +
                 split.substr(0, 10));
    ASSERT_TRUE(PumpUntil([&] { return server.Bodies().size() == 3; }, kPipeWaitMs));
    // Waiting for the count alone would not show a message delivered too early, so give one time
    // to arrive before counting again.
    PumpFor(100);
    EXPECT_EQ(server.Bodies().size(), 3u);  // the partial one waits
    // Now 15 bytes are there, one short of a full header, so even the length may not be acted on
    // yet.
    WriteAll(peer.fd, split.substr(10, 5));
    PumpFor(100);
    EXPECT_EQ(server.Bodies().size(), 3u);
    // The last header byte arrives together with the body and a whole second frame. That one is a
    // bare header of length 0 and must still arrive, as an empty body.
    WriteAll(peer.fd, split.substr(15) + Frame(""));
    ASSERT_TRUE(PumpUntil([&] { return server.Bodies().size() == 5; }, kPipeWaitMs));
    // Only id -2 with the hello kind is a hello; every other kind, version or id is data.
    EXPECT_EQ(server.Count(WM_PIPE_HELLO), 1u);
    EXPECT_EQ(server.Bodies(), (std::vector<std::string>{"one", "two", "three", "split over reads", ""}));
}

// A header announcing more than the largest message ends the link at once, instead of waiting for
// (and buffering) the body it announces.
TEST_F(PipeChannelTest, HeaderAnnouncingTooLongABodyClosesAtOnce)
{
    CPipeTestEndpoint server;
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    RawPeer peer;
    ASSERT_GE(peer.fd, 0);
    // The limit itself is allowed: this body of exactly PIPE_MAX_BODY bytes has to be delivered
    // before the bad header ends the link.
    const std::string largest = Frame(std::string(PIPE_MAX_BODY, 'x'));
    std::string tooLong = Frame(std::string(16, 'y'));
    const uint32_t length = PIPE_MAX_BODY + 1;
    // Only the announced length is changed; 16 body bytes really follow. A reader waiting for the
    // rest would never report the close, and the wait below would run out.
    std::memcpy(&tooLong[0], &length, 4);
    WriteAll(peer.fd, HelloFrame() + largest + tooLong);
    ASSERT_TRUE(PumpUntil([&] { return server.Count(WM_PIPE_CLOSED) >= 1; }, kPipeWaitMs));
    ASSERT_EQ(server.Bodies().size(), 1u);
    EXPECT_EQ(server.Bodies()[0].size(), PIPE_MAX_BODY);
    // Nothing longer is sent either.
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    const std::string body(PIPE_MAX_BODY + 1, 'z');
    EXPECT_FALSE(server.Channel()->SendData(body.data(), PIPE_MAX_BODY + 1));
    // No client is connected at this point, so true means the message was accepted into the queue,
    // not that it was written.
    EXPECT_TRUE(server.Channel()->SendData(body.data(), PIPE_MAX_BODY));
}

TEST_F(PipeChannelTest, ServerWritesItsHelloFirstToARawPeer)
{
    CPipeTestEndpoint server;
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    server.Send("after hello");
    RawPeer peer;
    ASSERT_GE(peer.fd, 0);
    std::string received;
    ASSERT_TRUE(PumpUntil(
        [&] {
            char buffer[256];
            // MSG_DONTWAIT keeps the condition from blocking, since PumpUntil has to go on pumping
            // between its calls.
            ssize_t n = recv(peer.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n > 0)
                received.append(buffer, static_cast<size_t>(n));
            // The hello takes 16 + 4 bytes and the data message 16 + 11, so 47 bytes make up both.
            return received.size() >= 20 + 16 + 11;
        },
        kPipeWaitMs));
    const uint32_t pid = static_cast<uint32_t>(getpid());
    // Only the first 12 bytes can be predicted. Bytes 12 to 15 carry the sequence number, which
    // differs from one message to the next, so the comparison resumes at 16.
    EXPECT_EQ(received.substr(0, 12),
              Frame(std::string(reinterpret_cast<const char*>(&pid), 4), PIPE_KIND_HELLO).substr(0, 12));
    EXPECT_EQ(received.substr(16, 4), std::string(reinterpret_cast<const char*>(&pid), 4));
    // Offset 36 skips the hello and the second header. The text runs to the end of what was
    // received, so stray bytes after it would fail the test as well.
    EXPECT_EQ(received.substr(20 + 16), "after hello");
}

// The owner's blocking waits: for the peer's hello and for the queue to be written out.
TEST_F(PipeChannelTest, OwnerWaitsForTheHelloAndForEverythingSent)
{
    CPipeTestEndpoint server;
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    CPipeChannel* channel = server.Channel();
    EXPECT_FALSE(channel->WaitForHello(50));  // nobody there: the wait gives up
    EXPECT_FALSE(channel->WaitUntilSent(5000));  // no peer yet: false at once
    RawPeer peer;
    ASSERT_GE(peer.fd, 0);
    WriteAll(peer.fd, HelloFrame());
    ASSERT_TRUE(channel->WaitForHello(kPipeWaitMs));
    // More than the socket holds: the wait lasts until the peer has read its way through.
    const std::string body(PIPE_MAX_BODY, 'x');
    constexpr int kMessages = 8;
    for (int i = 0; i < kMessages; ++i)
        ASSERT_TRUE(channel->SendData(body.data(), static_cast<uint32_t>(body.size())));
    // The server's own hello, 20 bytes, comes first on the link and has to be counted, or the
    // reader would stop 20 bytes early.
    const size_t total = 20 + kMessages * (16 + body.size());
    std::string received;
    // WaitUntilSent blocks this thread, so another one must empty the socket; otherwise the queue
    // could not drain and the wait would time out.
    std::thread reader([&] {  // the peer's socket does not block: poll, then read
        char buffer[65536];
        ssize_t n = -1;
        // Starting n at -1 lets the loop begin, because 0 from recv means that the server has
        // closed.
        while (received.size() < total && n != 0) {
            pollfd readable{peer.fd, POLLIN, 0};
            poll(&readable, 1, 1000);
            n = recv(peer.fd, buffer, sizeof(buffer), 0);
            if (n > 0)
                received.append(buffer, static_cast<size_t>(n));
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                break;
        }
    });
    EXPECT_TRUE(channel->WaitUntilSent(kPipeWaitMs));
    // The wait covers writing, not reading, so the last bytes may still sit in the socket. Joining
    // also makes it correct to look at the string the thread was filling.
    reader.join();
    ASSERT_EQ(received.size(), total);
    EXPECT_EQ(received.substr(total - body.size()), body);
}

TEST_F(PipeChannelTest, ClosingEitherEndIsReportedToTheOther)
{
    CPipeTestEndpoint server;
    CPipeTestEndpoint client;
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    ASSERT_TRUE(client.Open(PIPE_MODE_CLIENT));
    // Both hellos must be in before the close, so that a link in full use is what gets closed.
    ASSERT_TRUE(
        PumpUntil([&] { return server.Count(WM_PIPE_HELLO) == 1 && client.Count(WM_PIPE_HELLO) == 1; }, kPipeWaitMs));
    client.CloseChannel();
    ASSERT_TRUE(PumpUntil([&] { return server.Count(WM_PIPE_CLOSED) >= 1; }, kPipeWaitMs));

    // The owner reopens the server; a new client reaches it; now the server goes first.
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    // The hello of the first link is still recorded. Left there, it would satisfy the next wait at
    // once, before the new client had heard anything.
    client.events.clear();
    ASSERT_TRUE(client.Open(PIPE_MODE_CLIENT));
    ASSERT_TRUE(PumpUntil([&] { return client.Count(WM_PIPE_HELLO) == 1; }, kPipeWaitMs));
    server.CloseChannel();
    ASSERT_TRUE(PumpUntil([&] { return client.Count(WM_PIPE_CLOSED) >= 1; }, kPipeWaitMs));
    EXPECT_TRUE(client.AllOnUiThread());
}

TEST_F(PipeChannelTest, SecondServerAndSecondClientAreRefused)
{
    CPipeTestEndpoint server;
    CPipeTestEndpoint second;
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    EXPECT_FALSE(second.Open(PIPE_MODE_SERVER));

    CPipeTestEndpoint client;
    ASSERT_TRUE(client.Open(PIPE_MODE_CLIENT));
    // Wait until the first client is really connected, so that the late one meets a taken instance
    // and not a free one.
    ASSERT_TRUE(PumpUntil([&] { return server.Count(WM_PIPE_HELLO) == 1; }, kPipeWaitMs));
    CPipeTestEndpoint late;
    EXPECT_FALSE(late.Open(PIPE_MODE_CLIENT));  // the one instance is taken
    // Give a wrong close event time to appear: the refused client must hear nothing, and the
    // running link must not suffer from the attempt.
    PumpFor(100);
    EXPECT_EQ(late.Count(WM_PIPE_CLOSED), 0u);
    EXPECT_EQ(server.Count(WM_PIPE_CLOSED), 0u);
}

TEST_F(PipeChannelTest, ClientWithoutServerFailsToStartAndHearsNothing)
{
    CPipeTestEndpoint client;
    EXPECT_FALSE(client.Open(PIPE_MODE_CLIENT));
    // The channel object is still there after the failed start, but it refuses to send.
    EXPECT_FALSE(client.Channel()->Send(new CPipeMessage(PIPE_MESSAGE_ID, PIPE_KIND_DATA, PIPE_VERSION)));
    PumpFor(100);
    EXPECT_TRUE(client.events.empty());
}

TEST_F(PipeChannelTest, StaleSocketOfACrashedLobbyDoesNotStopTheNextServer)
{
    // What a killed lobby leaves: its socket file, bound once, with nobody behind it.
    ASSERT_NO_FATAL_FAILURE(LeaveStaleSocket(LocalPipeSocketPath("Quarn.Update")));
    CPipeTestEndpoint server;
    CPipeTestEndpoint client;
    ASSERT_TRUE(server.Open(PIPE_MODE_SERVER));
    ASSERT_TRUE(client.Open(PIPE_MODE_CLIENT));
    // The client's hello reaching the server shows that the new socket really carries data, not
    // just that both Open calls returned true.
    ASSERT_TRUE(PumpUntil([&] { return server.Count(WM_PIPE_HELLO) == 1; }, kPipeWaitMs));
}

// A sink that records on the worker thread directly, to see what happens after Close.
struct CountingSink : IPipeChannelSink {
    void OnMessage(CPipeChannel*, const uint8_t*, uint32_t) override { ++messages; }
    void OnHello(CPipeChannel*, uint32_t) override { ++hellos; }
    void OnClose(CPipeChannel*, int) override { ++closes; }
    // Atomic because the worker thread counts while the test thread reads.
    std::atomic<int> messages{0}, hellos{0}, closes{0};
};

TEST_F(PipeChannelTest, NoCallBackAfterCloseEvenWithTrafficInFlight)
{
    CountingSink sink;
    CPipeChannel* server = CreatePipeChannel("Quarn.Update", &sink, PIPE_MODE_SERVER);
    ASSERT_TRUE(server->Start());
    RawPeer peer;
    ASSERT_GE(peer.fd, 0);
    WriteAll(peer.fd, HelloFrame());
    ASSERT_TRUE(PumpUntil([&] { return sink.hellos.load() == 1; }, kPipeWaitMs));
    for (int i = 0; i < 50; ++i)
        WriteAll(peer.fd, Frame(std::string(100, 'x')));
    server->Close();
    // Any number from 0 to 50 is fine here, depending on how far the worker got. What matters is
    // that it no longer changes once Close has returned.
    const int seen = sink.messages.load();
    EXPECT_FALSE(server->IsHelloReceived());
    // Close is final: a closed channel cannot be started again.
    EXPECT_FALSE(server->Start());
    // On an open channel the peer's leaving would be reported through OnClose, so this offers one
    // more event that must stay silent.
    close(peer.fd);
    peer.fd = -1;
    PumpFor(200);
    EXPECT_EQ(sink.messages.load(), seen);
    EXPECT_EQ(sink.closes.load(), 0);
    // The channel comes straight from CreatePipeChannel with no endpoint around it, so the test
    // has to release it itself.
    server->Release();
}

TEST(PipePort, StartsOncePerProcessAndShutsDownWithNoIoOutstanding)
{
    // This test uses no fixture and expects no port to be running, so it relies on earlier tests
    // having shut theirs down.
    EXPECT_FALSE(PipePortShutdown());
    ASSERT_TRUE(PipePortStart("Quarn.LiveUpdate.Server"));
    EXPECT_TRUE(IsPipePortRunning());
    EXPECT_FALSE(PipePortStart("Quarn.LiveUpdate.Server"));
    EXPECT_TRUE(PipePortShutdown());
    EXPECT_FALSE(IsPipePortRunning());
    EXPECT_FALSE(PipePortShutdown());
    ASSERT_TRUE(PipePortStart("again"));
    bool ran = false;
    // The flag is a plain local read on the next line, so RunOnPipePort has to return only after
    // the function has run.
    RunOnPipePort([&] { ran = IsPipePortWorker(); });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(PipePortShutdown());
}

TEST(MsgDispatcher, BodiesNeverHandedOverAreFreedWithTheWindow)
{
    EnsureWinApp();
    struct Owner : IMsgDispatchOwner {
        LRESULT OnDispatch(UINT, WPARAM, LPARAM) override { return ++calls; }
        int calls = 0;
    } owner;
    // The owner is declared first and so outlives the dispatcher that holds its address.
    CMsgDispatcher dispatcher(&owner);
    ASSERT_TRUE(dispatcher.Create("Quarn.LiveUpdate"));
    EXPECT_FALSE(dispatcher.Create("again"));
    EXPECT_TRUE(dispatcher.PostPipeMessage("abc", 3));
    EXPECT_TRUE(dispatcher.PostHello(7));
    // Nothing has been pumped since the two posts, so both events are still queued when the window
    // goes.
    dispatcher.Destroy();  // the body is freed here (the leak checker watches)
    PumpFor(50);
    EXPECT_EQ(owner.calls, 0);
    EXPECT_FALSE(dispatcher.PostPipeMessage("abc", 3));
    EXPECT_FALSE(dispatcher.PostClosed(0));
}

// Records the bodies and the values the dispatcher hands over.
struct RecordingOwner : IMsgDispatchOwner {
    // For a data message wParam leads to the body, which is taken over and copied here. For the
    // other messages it is the number itself, so hellos and closes both end up in values.
    LRESULT OnDispatch(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_PIPE_MESSAGE)
            bodies.push_back(*CMsgDispatcher::TakePipeMessage(wParam));
        else
            values.push_back(static_cast<uint32_t>(wParam));
        return 0;
    }
    std::vector<std::string> bodies;
    std::vector<uint32_t> values;
};

TEST(MsgDispatcher, DropQueuedDiscardsOnlyWhatWasPostedBefore)
{
    EnsureWinApp();
    RecordingOwner owner;
    CMsgDispatcher dispatcher(&owner);
    ASSERT_TRUE(dispatcher.Create("Quarn.LiveUpdate"));
    dispatcher.PostClosed(1);  // the old channel's events, still queued
    dispatcher.PostPipeMessage("old", 3);
    dispatcher.DropQueued();
    dispatcher.PostHello(2);  // the new channel's
    dispatcher.PostPipeMessage("new", 3);
    ASSERT_TRUE(PumpUntil([&] { return owner.bodies.size() == 1; }, kPipeWaitMs));
    EXPECT_EQ(owner.bodies, std::vector<std::string>{"new"});
    // The hello was posted before "new", so it has arrived by the time that body has. A 1 in the
    // list would mean the old close got through.
    EXPECT_EQ(owner.values, std::vector<uint32_t>{2});
}

TEST(MsgDispatcher, EventsLostWithTheOldWindowDoNotSwallowTheNewWindowsEvents)
{
    EnsureWinApp();
    RecordingOwner owner;
    CMsgDispatcher dispatcher(&owner);
    ASSERT_TRUE(dispatcher.Create("Quarn.LiveUpdate"));
    dispatcher.PostClosed(1);
    dispatcher.PostPipeMessage("old", 3);
    // Two events are marked to be dropped, but the window is destroyed before they arrive. If that
    // mark outlived the window, the next two events, the hello and "new", would be lost in their
    // place.
    dispatcher.DropQueued();
    dispatcher.Destroy();  // both go with the window, never arriving
    ASSERT_TRUE(dispatcher.Create("Quarn.LiveUpdate"));
    dispatcher.PostHello(2);
    dispatcher.PostPipeMessage("new", 3);
    ASSERT_TRUE(PumpUntil([&] { return owner.bodies.size() == 1; }, kPipeWaitMs));
    EXPECT_EQ(owner.bodies, std::vector<std::string>{"new"});
    EXPECT_EQ(owner.values, std::vector<uint32_t>{2});
}

}  // namespace
