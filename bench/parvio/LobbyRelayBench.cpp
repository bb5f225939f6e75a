// A game client's message to the game server and back through the lobby's main window (its local
// link, its room's game-server link and its sink), beside the same message on a direct link to a
// game server, while the lobby's UI thread is idle or busy.
#include "bench/Interleaved.h"
#include "bench/indir/IndirBenchPeers.h"

#include "tools/fixtures/ServerEventsFixture.h"

#include "common/protocol/RelayTarget.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr int32_t kMatch = 77;
constexpr int kData = 64;
constexpr int kRoundTrips = 100;  // per side and round
constexpr auto kUiTask = std::chrono::milliseconds(30);

// A pool client that counts the echoes; the thread running the round trips sleeps until they come.
class CountingClient : public IIndirPoolSink, public IIndirCallback {
public:
    void OnAccept(IIndirConnect*) override {}
    void OnConnect(bool) override { connected = true; }
    bool OnClose(bool, bool) override { return true; }
    bool OnMsg(int, const uint8_t*, int, int32_t, int32_t, int32_t, int32_t) override
    {
        echoes.Add(1);
        return true;
    }
    std::atomic<bool> connected{false};
    Counter echoes;
};

RelayBlob GameBlob()
{
    RelayBlob blob;
    std::memset(&blob, 0, sizeof blob);
    blob.matchid = kMatch;
    blob.length = kData;
    std::memset(blob.data, 0x5A, kData);
    return blob;
}

// A game server listening on loopback: echoes the game data.
struct GameServer {
    GameServer()
    {
        pool->SetSink(&echo, 30);
        pool->Start(IIndirPool::kAnyPort, 1, 0);
    }
    ~GameServer() { pool->Stop(); }
    int32_t Port() { return pool->GetListenPort(); }

    IndirEchoServer echo{18002};
    std::unique_ptr<IIndirPool> pool{CreateIndirPool()};
};

// The room window of the match: its child game program's data is only counted.
class RelayRoom : public FakeRoom {
public:
    using FakeRoom::FakeRoom;
    bool SendData(uint16_t, uint16_t, const void*, uint16_t) override
    {
        ++childData;
        return true;
    }
    uint64_t childData = 0;  // UI thread
};

// The lobby: a program folder with a skin, settings and the interface kit, and a main window with
// the room of the match linked to a game server. Made and used on the UI thread.
class Lobby {
public:
    explicit Lobby(int32_t serverPort)
    {
        EnsureWinApp();
        LogInit("relaybench", 1, LOG_OFF, nullptr);
        WriteDefaultSkin(m_folder.Path() + "resource/");
        m_folder.WriteFile("XAR/NewLobby/onload.lua", "");
        m_folder.WriteFile("XAR/Lottery/onload.lua", "");
        m_folder.WriteFile("stringtable.dat", "config = { areaid = 7 }\n");
        SetModulePath(m_folder.Path());
        InstallBenchKeys();
        g_fakeLiveUpdate = &m_liveUpdate;
        CMainDlg::SetLiveUpdateFactory(MakeFakeLiveUpdate);
        if (!CGlobalConfig::Load() || !InitUiKit())
            return;
        LocalListenPort = FreePortPair();
        m_main = std::make_unique<EventsMainDlg>();
        if (!m_main->Create(CMainDlg::IDD, nullptr) || !m_main->IsInitialised())
            return;
        m_entry = MakeEntry(3, kMatch, "room");
        m_main->entries.push_back(m_entry.get());
        m_room = std::make_unique<RelayRoom>(m_entry.get());
        m_main->publicRooms[kMatch] = m_room.get();
        if (!m_main->ConnectGameServer("127.0.0.1", serverPort, kLinkDirect, m_entry.get()))
            return;
        m_room->gameServer = m_main->GetGameClient();
        m_ready = PumpUntil([&] { return m_room->gameServer->IsConnected(); });
    }
    ~Lobby()
    {
        if (m_main && m_main->GetSafeHwnd())
            m_main->DestroyWindow();
        m_main.reset();
        UninitUiKit();
        CMainDlg::SetLiveUpdateFactory(&CreateLiveUpdate);
        g_fakeLiveUpdate = nullptr;
        SetModulePath("");
        LogClose();
    }
    bool Ready() const { return m_ready; }
    int32_t Port() const { return LocalListenPort; }
    // The room's game client has announced itself and is bound to the room's link.
    bool WaitBound()
    {
        return PumpUntil([&] { return m_room->shell && m_room->gameServer->GetShell() == m_room->shell; });
    }

private:
    TempProgramFolder m_folder;
    FakeLiveUpdate m_liveUpdate;
    std::unique_ptr<EventsMainDlg> m_main;
    std::unique_ptr<MatchItem> m_entry;
    std::unique_ptr<RelayRoom> m_room;
    bool m_ready = false;
};

// A plain pool client linked to a port; announce sends the match (message 20001) first, as a
// game client's link does. Its round trips are timed on the thread that runs them, from the send
// to its wake-up by the echo.
class PoolClient {
public:
    PoolClient(int32_t port, bool announce)
    {
        m_pool->SetSink(&m_client, 30);
        m_pool->Start(0, 0, 1);
        m_connect = m_pool->Connect("127.0.0.1", port, false);
        m_connect->SetCallback(&m_client);
        while (!m_client.connected)  // made on the UI thread, which serves the lobby meanwhile
            PumpSentMessages();
        if (announce)
            m_connect->SendMsg(20001, reinterpret_cast<const uint8_t*>(&kMatch), sizeof kMatch);
        const RelayBlob blob = GameBlob();
        std::memcpy(m_body, &blob, sizeof m_body);
    }
    ~PoolClient() { m_pool->Stop(); }
    void RoundTrips(int count, bench::Samples& samples)
    {
        for (int i = 0; i < count; ++i)
            samples.push_back(bench::Seconds([&] {
                m_connect->SendMsg(18002, m_body, sizeof m_body);
                m_client.echoes.WaitFor(++m_expected);
            }));
    }

private:
    CountingClient m_client;
    std::unique_ptr<IIndirPool> m_pool{CreateIndirPool()};
    IIndirConnect* m_connect = nullptr;
    uint8_t m_body[8 + kData];
    uint64_t m_expected = 0;
};

// Runs the client's round trips on a thread of their own while the UI thread serves its events:
// waiting for them, or (busy) running one 30 ms task after another and serving what came between.
void RoundTripsBesideUi(PoolClient& client, bool busy, bench::Samples& samples)
{
    std::atomic<bool> done{false};
    std::thread trips([&] {
        client.RoundTrips(kRoundTrips, samples);
        done = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!done) {
        if (busy) {
            const auto until = std::chrono::steady_clock::now() + kUiTask;
            while (std::chrono::steady_clock::now() < until)
                benchmark::ClobberMemory();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    trips.join();
}

// Ours: a game client's message relayed by the lobby to the game server and back. Anchor: the
// same message on a direct encrypted link to a game server. Both run on a thread of their own
// while the lobby's UI thread waits for events (0) or runs 30 ms tasks back to back (1).
void BM_LobbyRelayVersusDirect(benchmark::State& state)
{
    const bool busy = state.range(0) != 0;
    state.SetLabel(busy ? "UI thread busy" : "UI thread idle");
    InstallBenchKeys();
    GameServer relayed, direct;
    Lobby lobby(relayed.Port());
    if (!lobby.Ready()) {
        state.SkipWithError("the main window or its room link could not be made");
        return;
    }
    PoolClient throughLobby(lobby.Port(), true);
    PoolClient straight(direct.Port(), false);
    if (!lobby.WaitBound()) {
        state.SkipWithError("the game client was not bound to the room");
        return;
    }
    bench::RunInterleavedSamples(
        state, [&](bench::Samples& s) { RoundTripsBesideUi(throughLobby, busy, s); },
        [&](bench::Samples& s) { RoundTripsBesideUi(straight, busy, s); }, "us", {0.5, 0.99});
}
BENCHMARK(BM_LobbyRelayVersusDirect)->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
