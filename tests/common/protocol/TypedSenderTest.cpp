// The typed-sender families against a fake connection: ids, header values, bodies, the
// connection check and the failure behaviour of each family.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "FakeIndirConnect.h"
#include "RecordCodec.h"
#include "WireBytes.h"
#include "foundation/base/Log.h"
#include "common/protocol/CoinSender.h"
#include "common/protocol/GameSender.h"
#include "common/protocol/LobbySender.h"
#include "common/protocol/MatchSender.h"
#include "common/protocol/ShellSender.h"
#include "tools/testkit/LogLines.h"
#include "tools/testkit/TempProgramFolder.h"

namespace {

// A family with the connection check answered by a flag.
template <typename Family> class Harness : public Family {
public:
    using Family::SendRecord;

    // Belongs to the harness, and GetSendLink hands out its address, so the harness must outlive
    // every thread that sends through it.
    FakeIndirConnect connect;
    // Atomic because GetSendLink reads it on whichever thread is sending, and one test sends from
    // several at once.
    std::atomic<bool> connected{true};

protected:
    // Null is how a family learns that there is no link; it must then return false without sending
    // or logging.
    IIndirConnect* GetSendLink() override { return connected ? &connect : nullptr; }
};

// Gives each test a running log whose lines it can inspect. The members are built before the
// constructor body calls LogInit and destroyed after the destructor body calls LogClose, so the
// logger never holds a pointer to a dead sink.
class TypedSenderTest : public testing::Test {
protected:
    TypedSenderTest() { LogInit("sendertest", 1, LOG_DEBUG, &lines); }  // the sink sees file output only
    ~TypedSenderTest() override { LogClose(); }

    TempProgramFolder folder;
    LogLines lines;
};

// One row of a test table: a call to make, and the id and body it must produce. The std::function
// hides the record type, so rows for different records fit into one vector.
struct SendCase {
    std::string name;
    std::function<bool()> send;
    int id;
    std::vector<uint8_t> body;
};

// Builds a record whose content follows from the seed. The pattern also lands in counts and
// lengths, so callers set those afterwards where the writer depends on them.
template <typename Record> Record Sample(uint8_t seed)
{
    Record record;
    Pattern(record, seed);
    return record;
}

// Record has to be named at each call, because the compiler can't deduce it from a lambda passed
// as a std::function. The expected body comes from the write function given here, so a row proves
// that the sender picks the right layout for its id, not that the layout itself is right.
template <typename Record>
SendCase Case(std::string name, std::function<bool(const Record*)> send, int id, WriteFn<Record> write, Record record)
{
    // Shared ownership keeps the record at one address while the row is copied into its vector,
    // and the lambda holds it until the send has run. Sender and expected body therefore use the
    // same record.
    auto held = std::make_shared<Record>(record);
    return {std::move(name), [send, held] { return send(held.get()); }, id, Encode(write, *held)};
}

// Runs the rows in order and empties the fake connection after each one, so a message is always
// matched with the row that sent it. A row with no message or with several ends the run, since
// sent[0] could not be relied on.
void ExpectSent(FakeIndirConnect& connect, const std::vector<SendCase>& cases)
{
    for (const SendCase& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_TRUE(item.send());
        std::vector<FakeIndirConnect::Sent> sent = connect.TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, item.id);
        EXPECT_EQ(sent[0].body, item.body);
        // Each row passes 5 and 6 as its header values, so swapped or lost arguments show up; the
        // other two values must stay 0.
        EXPECT_EQ(sent[0].h1, 5);
        EXPECT_EQ(sent[0].h2, 6);
        EXPECT_EQ(sent[0].h3, 0);
        EXPECT_EQ(sent[0].h4, 0);
    }
}

TEST_F(TypedSenderTest, LobbySendersSendTheirIdsWithTheCallersHeaderValues)
{
    Harness<CLobbySender> lobby;
    // The rows call through this reference and don't own the sender, so they must run before the
    // harness goes out of scope.
    auto& l = lobby;
    // SendSystemInfo and SendLobbyRequest don't carry their ids, 25005 and 25040, in their names,
    // so the rows are what ties them together. 25170 and 25201 share TextRecord and one write
    // function and differ only in the id.
    std::vector<SendCase> cases = {
        Case<LobbyRequest25005>(
            "25005", [&](auto* r) { return l.SendSystemInfo(r, 5, 6); }, 25005, Serialize25005,
            Sample<LobbyRequest25005>(1)),
        Case<LoginRequest>(
            "25010", [&](auto* r) { return l.Send25010(r, 5, 6); }, 25010, Serialize25010, Sample<LoginRequest>(9)),
        Case<LobbyRequest25040>(
            "25040", [&](auto* r) { return l.SendLobbyRequest(r, 5, 6); }, 25040, Serialize25040,
            Sample<LobbyRequest25040>(2)),
        Case<LobbyRequest25050>(
            "25050", [&](auto* r) { return l.Send25050(r, 5, 6); }, 25050, Serialize25050,
            Sample<LobbyRequest25050>(3)),
        Case<LobbyRequest25060>(
            "25060", [&](auto* r) { return l.Send25060(r, 5, 6); }, 25060, Serialize25060,
            Sample<LobbyRequest25060>(4)),
        Case<IdentityInfo>(
            "25070", [&](auto* r) { return l.Send25070(r, 5, 6); }, 25070, Serialize25070, Sample<IdentityInfo>(5)),
        Case<LobbyRequest25080>(
            "25080", [&](auto* r) { return l.Send25080(r, 5, 6); }, 25080, Serialize25080,
            Sample<LobbyRequest25080>(6)),
        Case<LobbyRequest25090>(
            "25090", [&](auto* r) { return l.Send25090(r, 5, 6); }, 25090, Serialize25090,
            Sample<LobbyRequest25090>(7)),
        Case<LobbyRecord25100>(
            "25100", [&](auto* r) { return l.Send25100(r, 5, 6); }, 25100, Serialize25100, Sample<LobbyRecord25100>(8)),
        Case<LobbyRequest25140>(
            "25140", [&](auto* r) { return l.Send25140(r, 5, 6); }, 25140, Serialize25140,
            Sample<LobbyRequest25140>(9)),
        Case<QuestionRecord>(
            "25160", [&](auto* r) { return l.Send25160(r, 5, 6); }, 25160, Serialize25160, Sample<QuestionRecord>(10)),
        Case<TextRecord>(
            "25170", [&](auto* r) { return l.Send25170(r, 5, 6); }, 25170, Serialize25201, Sample<TextRecord>(11)),
        Case<LobbyRequest25181>(
            "25181", [&](auto* r) { return l.Send25181(r, 5, 6); }, 25181, Serialize25181,
            Sample<LobbyRequest25181>(12)),
        Case<LobbyRequest25182>(
            "25182", [&](auto* r) { return l.Send25182(r, 5, 6); }, 25182, Serialize25182,
            Sample<LobbyRequest25182>(13)),
        Case<LobbyRequest25200>(
            "25200", [&](auto* r) { return l.Send25200(r, 5, 6); }, 25200, Serialize25200,
            Sample<LobbyRequest25200>(14)),
        Case<TextRecord>(
            "25201", [&](auto* r) { return l.Send25201(r, 5, 6); }, 25201, Serialize25201, Sample<TextRecord>(15)),
    };
    ExpectSent(lobby.connect, cases);
}

TEST_F(TypedSenderTest, CoinSendersSendTheirIdsWithTheCallersHeaderValues)
{
    Harness<CCoinSender> coin;
    auto& c = coin;
    // The pattern could leave any number in count, so it is set to 2 to keep the body small enough
    // for one message.
    auto bag = Sample<BagRequest>(1);
    bag.count = 2;
    // 28209 and 28210 have the same body and differ in id only, and 25060 is an id the lobby
    // family sends as well. 28103 takes a bare int instead of a record; its expected bytes are
    // spelled out to pin the byte order, lowest first: 0x0A0B0C0D goes out as 0D 0C 0B 0A.
    std::vector<SendCase> cases = {
        Case<PlayerAccountRecord>(
            "28201", [&](auto* r) { return c.Send28201(r, 5, 6); }, 28201, Serialize28201,
            Sample<PlayerAccountRecord>(2)),
        Case<BagRequest>(
            "28207", [&](auto* r) { return c.Send28207(r, 5, 6); }, 28207, Serialize28207, bag),
        Case<CoinRequest28208>(
            "28208", [&](auto* r) { return c.Send28208(r, 5, 6); }, 28208, Serialize28208, Sample<CoinRequest28208>(3)),
        Case<CoinRequest28209>(
            "28209", [&](auto* r) { return c.Send28209(r, 5, 6); }, 28209, Serialize28209, Sample<CoinRequest28209>(4)),
        Case<CoinRequest28209>(
            "28210", [&](auto* r) { return c.Send28210(r, 5, 6); }, 28210, Serialize28209, Sample<CoinRequest28209>(5)),
        Case<CoinRequest28211>(
            "28211", [&](auto* r) { return c.Send28211(r, 5, 6); }, 28211, Serialize28211, Sample<CoinRequest28211>(6)),
        Case<LobbyRequest25060>(
            "25060", [&](auto* r) { return c.Send25060(r, 5, 6); }, 25060, Serialize25060,
            Sample<LobbyRequest25060>(7)),
        Case<FourIntRecord>(
            "28215", [&](auto* r) { return c.Send28215(r, 5, 6); }, 28215, Serialize28215, Sample<FourIntRecord>(8)),
        Case<ThreeIntRecord>(
            "28217", [&](auto* r) { return c.Send28217(r, 5, 6); }, 28217, Serialize28217, Sample<ThreeIntRecord>(9)),
        {"28103", [&] { return c.Send28103(0x0A0B0C0D, 5, 6); }, 28103, {0x0D, 0x0C, 0x0B, 0x0A}},
    };
    ExpectSent(coin.connect, cases);
}

TEST_F(TypedSenderTest, MatchSendersSendTheirIdsWithTheCallersHeaderValues)
{
    Harness<CMatchSender> match;
    auto& m = match;
    // 18102 reuses the five-int body of 18001. 20001 and 20006 carry a single int, and the value
    // -2 shows that the sign survives.
    std::vector<SendCase> cases = {
        Case<FiveIntRecord>(
            "18001", [&](auto* r) { return m.Send18001(r, 5, 6); }, 18001, Serialize18001,
            FiveIntRecord{0, 18100, 0, 0, 0}),
        Case<FiveIntRecord>(
            "18102", [&](auto* r) { return m.Send18102(r, 5, 6); }, 18102, Serialize18001,
            FiveIntRecord{77, 1, 0, 0, 0}),
        {"20001", [&] { return m.Send20001(77, 5, 6); }, 20001, WireBytes().i32(77).bytes()},
        {"20006", [&] { return m.Send20006(-2, 5, 6); }, 20006, WireBytes().i32(-2).bytes()},
    };
    ExpectSent(match.connect, cases);
}

TEST_F(TypedSenderTest, GameSendProtocolSendsEachIdWithItsRecordAndLogsEachSend)
{
    Harness<CGameSender> game;
    auto& g = game;
    // One value serves all the rows that send five ints, so those bodies are identical and only
    // the id tells the messages apart.
    auto five = FiveIntRecord{1, 2, 3, 4, 5};
    // Here the id is a template argument and selects the record type at compile time. Several ids
    // share a layout: 18007, 18070 and 18096 are written like 18001, while 18093 and 18095 are
    // written like 28217. 20001 and 20006 take a plain int.
    std::vector<SendCase> cases = {
        Case<FiveIntRecord>(
            "18001", [&](auto* r) { return g.template SendProtocol<18001>(*r, 5, 6); }, 18001, Serialize18001, five),
        Case<ChatRecord>(
            "18003", [&](auto* r) { return g.template SendProtocol<18003>(*r, 5, 6); }, 18003, Serialize18003,
            Sample<ChatRecord>(1)),
        Case<FiveIntRecord>(
            "18007", [&](auto* r) { return g.template SendProtocol<18007>(*r, 5, 6); }, 18007, Serialize18001, five),
        Case<SeatRequest>(
            "18030", [&](auto* r) { return g.template SendProtocol<18030>(*r, 5, 6); }, 18030, Serialize18030,
            Sample<SeatRequest>(2)),
        Case<SeatAction>(
            "18031", [&](auto* r) { return g.template SendProtocol<18031>(*r, 5, 6); }, 18031, Serialize18031,
            SeatAction{1, 2, 3, 4, 5, 6}),
        Case<FiveIntRecord>(
            "18070", [&](auto* r) { return g.template SendProtocol<18070>(*r, 5, 6); }, 18070, Serialize18001, five),
        Case<TableOptionRecord>(
            "18071", [&](auto* r) { return g.template SendProtocol<18071>(*r, 5, 6); }, 18071, Serialize18071,
            Sample<TableOptionRecord>(3)),
        Case<FindPlayerRecord>(
            "18091", [&](auto* r) { return g.template SendProtocol<18091>(*r, 5, 6); }, 18091, Serialize18091,
            Sample<FindPlayerRecord>(4)),
        Case<ThreeIntRecord>(
            "18093", [&](auto* r) { return g.template SendProtocol<18093>(*r, 5, 6); }, 18093, Serialize28217,
            ThreeIntRecord{7, 8, 9}),
        Case<ThreeIntRecord>(
            "18095", [&](auto* r) { return g.template SendProtocol<18095>(*r, 5, 6); }, 18095, Serialize28217,
            ThreeIntRecord{7, 8, 9}),
        Case<FiveIntRecord>(
            "18096", [&](auto* r) { return g.template SendProtocol<18096>(*r, 5, 6); }, 18096, Serialize18001, five),
        Case<LobbyRequest25200>(
            "25200", [&](auto* r) { return g.template SendProtocol<25200>(*r, 5, 6); }, 25200, Serialize25200,
            Sample<LobbyRequest25200>(5)),
        Case<TextRecord>(
            "25201", [&](auto* r) { return g.template SendProtocol<25201>(*r, 5, 6); }, 25201, Serialize25201,
            Sample<TextRecord>(6)),
        Case<FlowerExchange>(
            "28205", [&](auto* r) { return g.template SendProtocol<28205>(*r, 5, 6); }, 28205, Serialize28205,
            Sample<FlowerExchange>(7)),
        {"20001", [&] { return g.SendProtocol<20001>(42, 5, 6); }, 20001, WireBytes().i32(42).bytes()},
        {"20006", [&] { return g.SendProtocol<20006>(43, 5, 6); }, 20006, WireBytes().i32(43).bytes()},
    };
    ExpectSent(game.connect, cases);
    // One line per row and nothing else: a missing log call or an extra line changes the count.
    // The expected text names CParvio although the sender is CGameSender, so searches in the log
    // must use that prefix.
    std::vector<std::string> logged = lines.Take();
    ASSERT_EQ(logged.size(), cases.size());
    for (const std::string& line : logged)
        EXPECT_NE(line.find(" [DEBUG] CParvio::SendProtocol"), std::string::npos) << line;
}

TEST_F(TypedSenderTest, ShellSendProtocolSendsEachIdWithItsRecord)
{
    Harness<CShellSender> shell;
    auto& s = shell;
    // Length and counts are replaced after the pattern has been written, so that each body stays
    // within its array and within one message.
    auto blob = Sample<RelayBlob>(1);
    blob.length = 10;
    auto seats = Sample<SeatChangeInGame>(2);
    seats.count = 3;
    auto result = Sample<GameResult>(3);
    result.desccount = 1;
    result.rscount = 2;
    // A zero at index 5 ends each text that will be written after at most five characters. Only
    // desc[0], rs[0] and rs[1] need it, as the counts are 1 and 2.
    result.desc[0][5] = 0;
    result.rs[0][5] = 0;
    result.rs[1][5] = 0;
    // 20008 borrows the four-int layout of 28215, and 20003 takes a plain int. The other rows use
    // a write function of their own.
    std::vector<SendCase> cases = {
        Case<RelayBlob>(
            "18002", [&](auto* r) { return s.template SendProtocol<18002>(*r, 5, 6); }, 18002, WriteRelayBlob, blob),
        Case<RoomTexts>(
            "18006", [&](auto* r) { return s.template SendProtocol<18006>(*r, 5, 6); }, 18006, Serialize18006,
            Sample<RoomTexts>(4)),
        Case<SeatChangeInGame>(
            "18010", [&](auto* r) { return s.template SendProtocol<18010>(*r, 5, 6); }, 18010, Serialize18010, seats),
        Case<MatchStart>(
            "18040", [&](auto* r) { return s.template SendProtocol<18040>(*r, 5, 6); }, 18040, Serialize18040,
            MatchStart{9, 30}),
        Case<MatchStep>(
            "18041", [&](auto* r) { return s.template SendProtocol<18041>(*r, 5, 6); }, 18041, Serialize18041,
            Sample<MatchStep>(5)),
        Case<GameResult>(
            "18060", [&](auto* r) { return s.template SendProtocol<18060>(*r, 5, 6); }, 18060, Serialize18060, result),
        Case<FourIntRecord>(
            "20008", [&](auto* r) { return s.template SendProtocol<20008>(*r, 5, 6); }, 20008, Serialize28215,
            FourIntRecord{1, 2, 3, 4}),
        {"20003", [&] { return s.SendProtocol<20003>(12, 5, 6); }, 20003, WireBytes().i32(12).bytes()},
    };
    ExpectSent(shell.connect, cases);
    EXPECT_TRUE(lines.Take().empty()) << "only the game family logs its sends";
}

TEST_F(TypedSenderTest, SendersWithoutAConnectedLinkReturnFalseSilently)
{
    Harness<CLobbySender> lobby;
    Harness<CCoinSender> coin;
    Harness<CMatchSender> match;
    Harness<CGameSender> game;
    Harness<CShellSender> shell;
    // Works as a chain because assigning to an atomic yields the plain bool, which is then passed
    // on to the next one on the left.
    lobby.connected = coin.connected = match.connected = game.connected = shell.connected = false;
    TextRecord text{};
    ThreeIntRecord three{};
    FiveIntRecord five{};
    MatchStart start{};
    EXPECT_FALSE(lobby.Send25201(&text, 0, 0));
    EXPECT_FALSE(coin.Send28217(&three, 0, 0));
    EXPECT_FALSE(coin.Send28103(1, 0, 0));
    EXPECT_FALSE(match.Send18001(&five, 0, 0));
    EXPECT_FALSE(match.Send20001(1, 0, 0));
    // The header values are left out here, so SendProtocol must keep its defaults for them.
    EXPECT_FALSE(game.SendProtocol<18007>(five));
    EXPECT_FALSE(game.SendProtocol<20001>(1));
    EXPECT_FALSE(shell.SendProtocol<18040>(start));
    EXPECT_FALSE(shell.SendProtocol<20003>(1));
    for (FakeIndirConnect* connect : {&lobby.connect, &coin.connect, &match.connect, &game.connect, &shell.connect})
        EXPECT_TRUE(connect->TakeSent().empty());
    // The game family logs every successful send, so an empty log shows that its link check comes
    // before the log call.
    EXPECT_TRUE(lines.Take().empty());
}

// Covers the three families that take a pointer; game and shell take their records by reference
// and have no null case. The links are connected here, so the false result must come from the null
// record.
TEST_F(TypedSenderTest, NullRecordsAreNotSent)
{
    Harness<CLobbySender> lobby;
    Harness<CCoinSender> coin;
    Harness<CMatchSender> match;
    EXPECT_FALSE(lobby.Send25050(nullptr, 0, 0));
    EXPECT_FALSE(coin.Send28208(nullptr, 0, 0));
    EXPECT_FALSE(match.Send18102(nullptr, 0, 0));
    EXPECT_TRUE(lobby.connect.TakeSent().empty());
    EXPECT_TRUE(coin.connect.TakeSent().empty());
    EXPECT_TRUE(match.connect.TakeSent().empty());
}

TEST_F(TypedSenderTest, TheConnectionsRefusalIsTheResult)
{
    Harness<CLobbySender> lobby;
    // The fake still records the message but answers false. One recorded message together with a
    // false result shows that the send was tried and the answer passed on, unlike the cases
    // without a link, where nothing is recorded.
    lobby.connect.SetResult(false);
    TextRecord text{};
    EXPECT_FALSE(lobby.Send25201(&text, 0, 0));
    EXPECT_EQ(lobby.connect.TakeSent().size(), 1u);
}

// Writes more than one message can carry.
CBinaryStream& WriteTooMuch(CBinaryStream& stream, const int32_t& value)
{
    // 2000 ints are 8000 bytes, nearly twice the 4084 that fit.
    for (int i = 0; i < 2000; ++i)
        stream.WriteValue(value);
    return stream;
}

TEST_F(TypedSenderTest, ARecordLargerThanOneMessageIsNotSent)
{
    Harness<CGameSender> game;
    // Calls SendRecord directly, since it accepts any write function and so allows a body that no
    // regular record would give.
    EXPECT_FALSE(game.SendRecord(18003, WriteTooMuch, 1, 0, 0));

    Harness<CShellSender> shell;
    auto blob = Sample<RelayBlob>(1);
    blob.length = RelayBlob::kMaxData;  // 8 + 4084 bytes: one message holds 4084
    EXPECT_FALSE(shell.SendProtocol<18002>(blob));
    // 8 + 4076 = 4084 bytes fill the message exactly, so the limit is inclusive and this send must
    // succeed.
    blob.length = RelayBlob::kMaxData - 8;
    EXPECT_TRUE(shell.SendProtocol<18002>(blob));

    Harness<CCoinSender> coin;
    auto bag = Sample<BagRequest>(2);
    // That makes 4412 bytes: a count the record allows can still be too large to send, so callers
    // have to check the result.
    bag.count = BagRequest::kCapacity;  // 12 + 100 * 44 bytes
    EXPECT_FALSE(coin.Send28207(&bag, 0, 0));
    Harness<CLobbySender> lobby;
    EXPECT_FALSE(lobby.SendRecord(25201, WriteTooMuch, 1, 0, 0));

    EXPECT_TRUE(game.connect.TakeSent().empty());
    // The one message is the blob that filled the limit exactly; the larger one before it must
    // have left nothing behind.
    EXPECT_EQ(shell.connect.TakeSent().size(), 1u);
    EXPECT_TRUE(coin.connect.TakeSent().empty());
    EXPECT_TRUE(lobby.connect.TakeSent().empty());
    // The lines come in the order of the calls, game before shell. The shell's successful send
    // adds none, which keeps the total at 2.
    std::vector<std::string> logged = lines.Take();
    ASSERT_EQ(logged.size(), 2u) << "game and shell log the failure, lobby and coin stay silent";
    EXPECT_NE(logged[0].find(" [ERROR] SendProtocol memcpy error"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find(" [ERROR] SendProtocol memcpy error"), std::string::npos) << logged[1];
}

// Several threads send through one sender at once; each message keeps its own body.
TEST_F(TypedSenderTest, ConcurrentSendsNeverShareABuffer)
{
    Harness<CShellSender> shell;
    constexpr int kThreads = 4;
    constexpr int kSends = 200;
    // Sized before the threads start and never resized, so the references stay valid. Each thread
    // only reads its own blob.
    std::vector<RelayBlob> blobs(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // Seeds 0, 50, 100 and 150 give every thread different data, so bytes from another
        // thread's message would show. matchid is set after the pattern and says which blob a
        // message came from.
        Pattern(blobs[t], uint8_t(t * 50));
        blobs[t].matchid = t;
        // 3008 bytes per message stay below the limit, so no send may fail, and the copy is long
        // enough to give the threads a chance to overlap.
        blobs[t].length = 3000;
    }
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the threads run. The
    // result of each send is ignored here; a failed one shows up in the total below.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kSends; ++i)
                shell.SendProtocol<18002>(blobs[t]);
        });
    // All threads must be done before the messages are taken, or the total could be short.
    for (std::thread& thread : threads)
        thread.join();
    std::vector<FakeIndirConnect::Sent> sent = shell.connect.TakeSent();
    // 4 threads with 200 sends each make 800 messages. Their order is left open, since the threads
    // interleave freely.
    ASSERT_EQ(sent.size(), size_t(kThreads * kSends));
    for (const FakeIndirConnect::Sent& message : sent) {
        // The first four bytes of a blob's body are its matchid. It is checked against the range
        // first because it then serves as an index into blobs; a mixed-up body could otherwise
        // read outside the vector.
        int32_t matchid;
        std::memcpy(&matchid, message.body.data(), 4);
        ASSERT_GE(matchid, 0);
        ASSERT_LT(matchid, kThreads);
        // Compares the whole body with a fresh encoding of that thread's blob, so even one foreign
        // byte fails the test.
        ASSERT_EQ(message.body, Encode(WriteRelayBlob, blobs[matchid]));
    }
}

}  // namespace
