// A game message from the game client to the game server and back through the lobby's local link,
// beside a direct encrypted-pool round trip to the same server.
#include "bench/net/PoolBenchPeers.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/indir/IndirCallback.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/indir/IndirPoolSink.h"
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
#include <openssl/rand.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr int32_t kMatch = 77;
constexpr int kData = 64;

// The game server: echoes every game message on its one connection.
class EchoServer : public IIndirPoolSink, public IIndirCallback {
public:
    void OnAccept(IIndirConnect* connect) override
    {
        m_connect = connect;
        connect->SetCallback(this);
    }
    void OnConnect(bool) override {}
    bool OnClose(bool, bool) override { return true; }
    bool OnMsg(int id, const uint8_t* body, int length, int32_t, int32_t, int32_t, int32_t) override
    {
        if (id == 18002)
            m_connect.load()->SendMsg(id, body, length);
        return true;
    }

private:
    std::atomic<IIndirConnect*> m_connect{nullptr};
};

// The anchor's client: counts the echoes; the benchmark thread sleeps until they come.
class DirectClient : public IIndirPoolSink, public IIndirCallback {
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

void InstallKeys()
{
    static DeploymentSettings settings = [] {
        DeploymentSettings s{};
        RAND_bytes(s.key, sizeof s.key);
        RAND_bytes(s.iv, sizeof s.iv);
        s.digestSuffix = "@abcdefghij";
        return s;
    }();
    SetDeploymentSettings(&settings);
}

RelayBlob GameBlob()
{
    RelayBlob blob;
    std::memset(&blob, 0, sizeof blob);
    blob.matchid = kMatch;
    blob.length = kData;
    std::memset(blob.data, 0x5A, kData);
    return blob;
}

void BM_DirectPoolRoundTrip(benchmark::State& state)
{
    InstallKeys();
    EchoServer server;
    std::unique_ptr<IIndirPool> serverPool(CreateIndirPool());
    serverPool->SetSink(&server, 30);
    serverPool->Start(IIndirPool::kAnyPort, 1, 0);
    DirectClient client;
    std::unique_ptr<IIndirPool> clientPool(CreateIndirPool());
    clientPool->SetSink(&client, 30);
    clientPool->Start(0, 0, 1);
    IIndirConnect* connect = clientPool->Connect("127.0.0.1", serverPool->GetListenPort(), false);
    connect->SetCallback(&client);
    while (!client.connected)
        std::this_thread::yield();
    const RelayBlob blob = GameBlob();
    uint8_t body[8 + kData];
    std::memcpy(body, &blob, sizeof body);
    uint64_t expected = 0;
    for (auto _ : state) {
        connect->SendMsg(18002, body, sizeof body);
        ++expected;
        client.echoes.WaitFor(expected);
    }
    clientPool->Stop();
    serverPool->Stop();
}
BENCHMARK(BM_DirectPoolRoundTrip)->UseRealTime()->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GameClientThroughLobbyRoundTrip(benchmark::State& state)
{
    InstallKeys();
    EchoServer server;
    std::unique_ptr<IIndirPool> serverPool(CreateIndirPool());
    serverPool->SetSink(&server, 30);
    serverPool->Start(IIndirPool::kAnyPort, 1, 0);

    CParvio room(kMatch);
    LobbySink lobbySink(&room);
    std::unique_ptr<IIndirPool> lobbyPool(CreateIndirPool());
    lobbyPool->SetSink(&lobbySink, 30);
    lobbyPool->Start(IIndirPool::kAnyPort, 4, 4);
    IIndirConnect* roomLink = lobbyPool->Connect("127.0.0.1", serverPool->GetListenPort(), false);
    room.SetConnection(roomLink);
    roomLink->SetCallback(&room);
    while (!room.IsConnected())
        std::this_thread::yield();

    TableCounter table;
    table.Create(nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    CNetSink sink;
    std::unique_ptr<IIndirPool> gamePool(CreateIndirPool());
    gamePool->SetSink(&sink, 30);
    sink.m_maindlg = &table;
    gamePool->Start(0, 0, 1);
    IIndirConnect* link = gamePool->Connect("127.0.0.1", lobbyPool->GetListenPort(), false);
    CClient client(link);
    client.m_sink = &sink;
    sink.m_client = &client;
    link->SetCallback(&client);
    while (!room.GetShell())
        PumpSentMessages();
    const RelayBlob blob = GameBlob();
    // The first message also waits for the game client's announcement to pass.
    while (!client.SendGameMsg(&blob))
        PumpSentMessages();
    table.WaitGames(1);
    uint64_t expected = 1;
    for (auto _ : state) {
        client.SendGameMsg(&blob);
        ++expected;
        table.WaitGames(expected);
    }
    sink.m_maindlg = nullptr;
    gamePool->Stop();
    lobbyPool->Stop();
    serverPool->Stop();
    table.DestroyWindow();
}
BENCHMARK(BM_GameClientThroughLobbyRoundTrip)->UseRealTime()->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);


void BM_GameClientDirectRoundTrip(benchmark::State& state)
{
    InstallKeys();
    EchoServer server;
    std::unique_ptr<IIndirPool> serverPool(CreateIndirPool());
    serverPool->SetSink(&server, 30);
    serverPool->Start(IIndirPool::kAnyPort, 1, 0);
    TableCounter table;
    table.Create(nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    CNetSink sink;
    std::unique_ptr<IIndirPool> gamePool(CreateIndirPool());
    gamePool->SetSink(&sink, 30);
    sink.m_maindlg = &table;
    gamePool->Start(0, 0, 1);
    IIndirConnect* link = gamePool->Connect("127.0.0.1", serverPool->GetListenPort(), false);
    CClient client(link);
    client.m_sink = &sink;
    sink.m_client = &client;
    link->SetCallback(&client);
    const RelayBlob blob = GameBlob();
    while (!client.SendGameMsg(&blob))
        PumpSentMessages();
    table.WaitGames(1);
    uint64_t expected = 1;
    for (auto _ : state) {
        client.SendGameMsg(&blob);
        ++expected;
        table.WaitGames(expected);
    }
    sink.m_maindlg = nullptr;
    gamePool->Stop();
    serverPool->Stop();
    table.DestroyWindow();
}
BENCHMARK(BM_GameClientDirectRoundTrip)->UseRealTime()->MinTime(1.0);

void BM_LobbyRelayRoundTrip(benchmark::State& state)
{
    InstallKeys();
    EchoServer server;
    std::unique_ptr<IIndirPool> serverPool(CreateIndirPool());
    serverPool->SetSink(&server, 30);
    serverPool->Start(IIndirPool::kAnyPort, 1, 0);
    CParvio room(kMatch);
    LobbySink lobbySink(&room);
    std::unique_ptr<IIndirPool> lobbyPool(CreateIndirPool());
    lobbyPool->SetSink(&lobbySink, 30);
    lobbyPool->Start(IIndirPool::kAnyPort, 4, 4);
    IIndirConnect* roomLink = lobbyPool->Connect("127.0.0.1", serverPool->GetListenPort(), false);
    room.SetConnection(roomLink);
    roomLink->SetCallback(&room);
    while (!room.IsConnected())
        std::this_thread::yield();
    DirectClient client;
    std::unique_ptr<IIndirPool> clientPool(CreateIndirPool());
    clientPool->SetSink(&client, 30);
    clientPool->Start(0, 0, 1);
    IIndirConnect* connect = clientPool->Connect("127.0.0.1", lobbyPool->GetListenPort(), false);
    connect->SetCallback(&client);
    while (!client.connected || !room.GetShell())
        std::this_thread::yield();
    const RelayBlob blob = GameBlob();
    uint8_t body[8 + kData];
    std::memcpy(body, &blob, sizeof body);
    uint64_t expected = 0;
    for (auto _ : state) {
        connect->SendMsg(18002, body, sizeof body);
        ++expected;
        client.echoes.WaitFor(expected);
    }
    clientPool->Stop();
    lobbyPool->Stop();
    serverPool->Stop();
}
BENCHMARK(BM_LobbyRelayRoundTrip)->UseRealTime()->MinTime(1.0);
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
