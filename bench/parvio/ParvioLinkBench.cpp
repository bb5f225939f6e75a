// A game message from the game client to the game server and back through the lobby's local link
// and room link, beside the same message on a direct link to the game server. The room here has
// no main window (the game client's program cannot link the lobby's): bench_relay times the
// lobby's relay with its main window's sink.
#include "bench/indir/IndirBenchPeers.h"
#include "bench/Interleaved.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/ShellClient.h"
#include "parvio/Client.h"
#include "parvio/NetSink.h"
#include "parvio/TableLink.h"
#include "platform/win/Messaging.h"
#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kMatch = 77;
constexpr int kData = 64;
constexpr int kRoundTrips = 100;  // per side and round

// The table window as the game client's link sees it: counts the game data handed to it.
class TableCounter : public CWnd, public ITableLink {
public:
    HWND GetLinkWindow() override { return m_hWnd; }
    int32_t GetMatchId() override { return kMatch; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return message == WM_LINK_CALL ? RunLinkCall(wParam) : CWnd::WindowProc(message, wParam, lParam);
    }
    void OnGameMsg(const RelayBlob&) override
    {
        if (++games >= target && waiting)
            waiting->quit();
    }
    // Runs the UI thread's loop, as the table window does, until count game messages arrived.
    void WaitGames(uint64_t count)
    {
        if (games >= count)
            return;
        QEventLoop loop;
        target = count;
        waiting = &loop;
        loop.exec();
        waiting = nullptr;
    }
    void OnChat(const ChatRecord&) override {}
    void OnChangeSeatInGame(const SeatChangeInGame&) override {}
    void OnPlayerList(PlayerListBatch&) override {}
    void OnMatchStartMsg(int32_t, int32_t) override {}
    void OnMatchStepMsg(const MatchStep&) override {}
    void OnGameResultMsg(const GameResult&) override {}
    void OnRankMsg(const RankList&) override {}
    void OnBonusMsg(const MatchBonus&) override {}
    void OnGsPlayerLeaveMsg(const MatchLeave&) override {}
    void OnMatchData(const MatchParams&) override {}
    void OnSignUpNumMsg(int32_t) override {}
    void OnEndGameMsg(int32_t) override {}
    void OnBeKickedMsg(const BeKickedRecord&) override {}
    void OnUpdateInfoMsg(const ShellRoomInfo&) override {}
    void OnMatchInitMsg(const MatchInit&) override {}
    void ShowTableMessage(const char*, int) override {}
    void NotifyLobbyLost(bool, bool) override {}
    uint64_t games = 0;  // UI thread only, as what follows
    uint64_t target = 0;
    QEventLoop* waiting = nullptr;
};

// The lobby's listener for game clients: each accepted link is bound to the room.
class LobbySink : public IIndirPoolSink {
public:
    explicit LobbySink(CParvio* room) : m_room(room) {}
    ~LobbySink() override
    {
        for (CShellClient* shell : m_shells)
            delete shell;
    }
    void OnAccept(IIndirConnect* connect) override
    {
        auto* shell = new CShellClient;
        m_shells.push_back(shell);
        shell->SetConnection(connect);
        shell->SetMatchId(kMatch);
        shell->SetRoomClient(m_room);
        m_room->SetShell(shell);
        connect->SetCallback(shell);
    }

private:
    CParvio* m_room;
    std::vector<CShellClient*> m_shells;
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

// A game server listening on loopback.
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

// The lobby: its listener for game clients and its room's link to a game server.
struct Lobby {
    explicit Lobby(int32_t serverPort)
    {
        pool->SetSink(&sink, 30);
        pool->Start(IIndirPool::kAnyPort, 4, 4);
        IIndirConnect* link = pool->Connect("127.0.0.1", serverPort, false);
        room.SetConnection(link);
        link->SetCallback(&room);
        while (!room.IsConnected())
            std::this_thread::yield();
    }
    ~Lobby() { pool->Stop(); }
    int32_t Port() { return pool->GetListenPort(); }

    CParvio room{kMatch};
    LobbySink sink{&room};
    std::unique_ptr<IIndirPool> pool{CreateIndirPool()};
};

// The game client with its table window, linked to a port (a game server or the lobby); its
// game messages are timed from the send to the table window's handling of the echo.
class GameClient {
public:
    explicit GameClient(int32_t port)
    {
        m_table.Create(nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        m_pool->SetSink(&m_sink, 30);
        m_sink.m_maindlg = &m_table;
        m_pool->Start(0, 0, 1);
        IIndirConnect* link = m_pool->Connect("127.0.0.1", port, false);
        m_client = std::make_unique<CClient>(link);
        m_client->m_sink = &m_sink;
        m_sink.m_client = m_client.get();
        link->SetCallback(m_client.get());
    }
    ~GameClient()
    {
        m_sink.m_maindlg = nullptr;
        m_pool->Stop();
        m_table.DestroyWindow();
    }
    // The first message also waits for the link (and the lobby's room binding) to be ready.
    void WaitReady()
    {
        while (!m_client->SendGameMsg(&m_blob))
            PumpSentMessages();
        m_table.WaitGames(++m_expected);
    }
    void RoundTrips(int count, bench::Samples& samples)
    {
        for (int i = 0; i < count; ++i)
            samples.push_back(bench::Seconds([&] {
                m_client->SendGameMsg(&m_blob);
                m_table.WaitGames(++m_expected);
            }));
    }

private:
    TableCounter m_table;
    CNetSink m_sink;
    std::unique_ptr<IIndirPool> m_pool{CreateIndirPool()};
    std::unique_ptr<CClient> m_client;
    const RelayBlob m_blob = GameBlob();
    uint64_t m_expected = 0;
};

// Ours: the game client's game message through the lobby to the game server and back. Anchor:
// the same message on the game client's direct link to a game server.
void BM_GameMessageThroughLobbyVersusDirect(benchmark::State& state)
{
    InstallBenchKeys();
    GameServer relayed, direct;
    Lobby lobby(relayed.Port());
    GameClient throughLobby(lobby.Port());
    GameClient straight(direct.Port());
    while (!lobby.room.GetShell())
        PumpSentMessages();
    throughLobby.WaitReady();
    straight.WaitReady();
    bench::RunInterleavedSamples(
        state, [&](bench::Samples& s) { throughLobby.RoundTrips(kRoundTrips, s); },
        [&](bench::Samples& s) { straight.RoundTrips(kRoundTrips, s); }, "us", {0.5, 0.99});
}
BENCHMARK(BM_GameMessageThroughLobbyVersusDirect)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    WinLayerInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    WinLayerShutdown();
    return 0;
}
