// A soak run of the lobby core: game messages relayed both ways through the lobby while the test
// hall drops the game and lobby links again and again. Run by hand (not in CI):
//   build/bench/soak_lobby [seconds=60] [messages per second=1000] [drop period seconds=5]
// It prints the figures and fails when a message came twice or out of order, when a drop was not
// followed by a reconnect and a new login, or when resident memory grew after the first 10 s.
#include "tools/fixtures/ServerEventsFixture.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "tools/hallsim/SimBody.h"

namespace {

int g_seconds = 60;
int g_rate = 1000;
int g_dropPeriod = 5;
constexpr int32_t kMatch = 55;
constexpr int kGameData = 18002;
constexpr int kSettleSeconds = 10;
constexpr long kGrowthAllowanceKb = 2048;

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The sequence number carried in a game message's bytes (matchid, length, 8 bytes of number).
bool ReadSequence(const std::vector<uint8_t>& body, int64_t* sequence)
{
    hallsim::BodyReader in(body);
    in.I32();
    const int32_t length = in.I32();
    if (length != 8)
        return false;
    const std::vector<uint8_t> bytes = in.Bytes(8);
    if (!in.Ok())
        return false;
    std::memcpy(sequence, bytes.data(), 8);
    return true;
}

std::vector<uint8_t> GameMessage(int64_t sequence)
{
    return hallsim::BodyWriter().I32(kMatch).I32(8).Bytes(&sequence, 8).Data();
}

// Counts a direction's messages and checks that each is newer than the one before.
struct Direction {
    std::atomic<int64_t> last{-1};
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> duplicatesOrReordered{0};

    void Take(int64_t sequence)
    {
        ++received;
        if (sequence <= last.load())
            ++duplicatesOrReordered;
        else
            last = sequence;
    }
};

// A room that counts what the lobby hands its child game program instead of keeping it.
class SoakRoom : public FakeRoom {
public:
    using FakeRoom::FakeRoom;
    bool SendData(uint16_t, uint16_t, const void*, uint16_t) override
    {
        ++childMessages;
        return true;
    }
    int64_t childMessages = 0;
};

class LobbySoak : public ServerEventsTest {};

TEST_F(LobbySoak, GameMessagesFlowThroughDropsWithoutRepeatsAndMemoryStaysFlat)
{
    // Only what the soak needs is logged and nothing is recorded per frame.
    LogClose();
    LogInit("soak", 0, LOG_INFO, nullptr);
    hallsim::LinkOptions quiet;
    quiet.recordFrames = false;

    Direction up;  // game client → lobby → game server
    Direction down;  // game server → lobby → game client
    std::atomic<int64_t> downSequence{0};
    std::atomic<int> gameEntries{0};
    std::atomic<int> logins{0};
    game.Silence(18001);
    game.Script(18004, [&](const hallsim::Frame&) {
        ++gameEntries;
        return std::vector<hallsim::SimReply>{{6, hallsim::ResultBody(18004, 0), 0, 0}};
    });
    game.Script(kGameData, [&](const hallsim::Frame& frame) {
        int64_t sequence = 0;
        if (ReadSequence(frame.body, &sequence))
            up.Take(sequence);
        return std::vector<hallsim::SimReply>{{kGameData, GameMessage(downSequence++), 0, 0}};
    });
    lobby.Script(25010, [&](const hallsim::Frame&) {
        ++logins;
        return std::vector<hallsim::SimReply>{{6, hallsim::ResultBody(25010, 0), 0, 0}};
    });
    game.SetOptions(quiet);
    lobby.SetOptions(quiet);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    entries.push_back(MakeEntry(3, kMatch, "soak"));
    events->entries.push_back(entries.back().get());
    SoakRoom room(entries.back().get());
    events->publicRooms[kMatch] = &room;

    // The lobby link with its login, and the room's game-server link.
    ASSERT_TRUE(events->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    LoginRequest login;
    std::memset(static_cast<void*>(&login), 0, sizeof login);
    std::strcpy(login.account, "player");
    login.areaid = 7;
    events->GetLoginSink()->SendLoginRequest("login", &login);
    ASSERT_TRUE(PumpUntil([&] { return logins.load() == 1; }, kHallWaitMs));
    ASSERT_TRUE(events->ConnectGameServer("127.0.0.1", game.Port(), kLinkDirect, entries.back().get()));
    CParvio* client = events->GetGameClient();
    ASSERT_TRUE(PumpUntil([&] { return gameEntries.load() == 1; }, kHallWaitMs));
    room.gameServer = client;

    // The game client: announces the room's match, then sends and checks game messages.
    std::unique_ptr<hallsim::SimLink> gameClient = hallsim::SimLink::Connect(
        LocalListenPort, keys, quiet, {{kGameData, [&](hallsim::SimLink&, const hallsim::Frame& frame) {
                                            int64_t sequence = 0;
                                            if (ReadSequence(frame.body, &sequence))
                                                down.Take(sequence);
                                        }}});
    ASSERT_NE(gameClient, nullptr);
    ASSERT_TRUE(gameClient->StartHandshake());
    ASSERT_TRUE(PumpUntil([&] { return gameClient->KeyDone(); }, kHallWaitMs));
    const int32_t matchid = kMatch;
    ASSERT_TRUE(gameClient->SendFrame(20001, &matchid, sizeof matchid));
    ASSERT_TRUE(PumpUntil([&] { return client->GetShell() != nullptr; }, kHallWaitMs));

    std::atomic<bool> stop{false};
    std::atomic<int64_t> sent{0};
    std::thread sender([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t sequence = 0; !stop.load(); ++sequence) {
            const std::vector<uint8_t> body = GameMessage(sequence);
            gameClient->SendFrame(kGameData, body.data(), static_cast<int>(body.size()));
            ++sent;
            std::this_thread::sleep_until(start + std::chrono::microseconds(sequence * 1000000 / g_rate));
        }
    });

    int drops = 0;
    long settled = 0;
    long highest = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int second = 1; second <= g_seconds; ++second) {
        PumpUntil([&] { return std::chrono::steady_clock::now() >= start + std::chrono::seconds(second); }, 2000);
        if (second % g_dropPeriod == 0 && second < g_seconds) {
            game.Latest()->Drop();
            lobby.Latest()->Drop();
            ++drops;
        }
        const long resident = ResidentKb();
        if (second == kSettleSeconds)
            settled = resident;
        if (second > kSettleSeconds)
            highest = std::max(highest, resident);
        std::printf("t=%2ds rss=%ld kB up=%lld down=%lld game links=%d lobby links=%d\n", second, resident,
                    static_cast<long long>(up.received.load()), static_cast<long long>(down.received.load()),
                    game.LinkCount(), lobby.LinkCount());
    }
    stop = true;
    sender.join();
    // The last drop's reconnect and login have had time to happen (reconnect every 3 s).
    PumpUntil(
        [&] {
            return game.LinkCount() == drops + 1 && lobby.LinkCount() == drops + 1 && gameEntries.load() >= drops + 1 &&
                logins.load() >= drops + 1;
        },
        10000);

    std::printf("sent %lld, at the server %lld, back at the game client %lld, to the child program %lld\n",
                static_cast<long long>(sent.load()), static_cast<long long>(up.received.load()),
                static_cast<long long>(down.received.load()), static_cast<long long>(room.childMessages));
    std::printf("drops %d, game links %d, enter-room requests %d, lobby links %d, logins %d\n", drops, game.LinkCount(),
                gameEntries.load(), lobby.LinkCount(), logins.load());
    std::printf("resident memory at %d s %ld kB, highest afterwards %ld kB (growth %ld kB)\n", kSettleSeconds, settled,
                highest, highest - settled);
    EXPECT_EQ(up.duplicatesOrReordered.load(), 0);
    EXPECT_EQ(down.duplicatesOrReordered.load(), 0);
    EXPECT_EQ(game.LinkCount(), drops + 1);
    EXPECT_EQ(lobby.LinkCount(), drops + 1);
    EXPECT_GE(gameEntries.load(), drops + 1);
    EXPECT_GE(logins.load(), drops + 1);
    EXPECT_GT(up.received.load(), sent.load() / 4);  // the messages of the outages are lost
    if (g_seconds > kSettleSeconds) {
        EXPECT_LE(highest - settled, kGrowthAllowanceKb);
    }
    events->publicRooms.clear();
    gameClient->Drop();
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        g_seconds = std::max(1, std::atoi(argv[1]));
    if (argc > 2)
        g_rate = std::max(1, std::atoi(argv[2]));
    if (argc > 3)
        g_dropPeriod = std::max(1, std::atoi(argv[3]));
    return RUN_ALL_TESTS();
}
