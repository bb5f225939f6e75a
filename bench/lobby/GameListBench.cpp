// The main window's game list: an online count for each room from a network thread, beside a
// QTreeWidget with a hash lookup and a text set reached through a queued call; the once-a-second
// match check, beside the same check of a small list.
#include "bench/Interleaved.h"

#include "tools/fixtures/MainDlgFixture.h"

#include "lobby/rooms/gamelist/DlgGameList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QTreeWidget>

#include <cstdio>
#include <thread>

namespace {

constexpr int kPerGroup = 8;  // a game-list entry has at most 8 children
constexpr int kSmallList = 16;

// A game list of area 7: rooms of type 4 (matchid = id) under three levels of groups, then a
// group with one repeated match.
std::string GameListText(int rooms)
{
    std::string text = "gamelist01 = {\n";
    int room = 0;
    for (int top = 1; top <= kPerGroup && room < rooms; ++top) {
        text += "match0" + std::to_string(top) + " = { id = " + std::to_string(top) +
            ", name = 'g', style = 'group',\n";
        for (int mid = 1; mid <= kPerGroup && room < rooms; ++mid) {
            text += " match0" + std::to_string(mid) + " = { id = " + std::to_string(top * 10 + mid) +
                ", name = 'g', style = 'group',\n";
            for (int low = 1; low <= kPerGroup && room < rooms; ++low) {
                text += "  match0" + std::to_string(low) + " = { id = " + std::to_string(top * 100 + mid * 10 + low) +
                    ", name = 'g', style = 'group',\n";
                for (int at = 1; at <= kPerGroup && room < rooms; ++at, ++room)
                    text += "   match0" + std::to_string(at) + " = { id = " + std::to_string(10000 + room) +
                        ", type = 4, name = 'room " + std::to_string(room) + "', style = 'room' },\n";
                text += "  },\n";
            }
            text += " },\n";
        }
        text += "},\n";
    }
    // After the rooms' groups: a group with one repeated match.
    const std::string last = std::to_string(
        (rooms + kPerGroup * kPerGroup * kPerGroup - 1) / (kPerGroup * kPerGroup * kPerGroup) + 1);
    text += "match0" + last + " = { id = 9, name = 'm', style = 'group',\n";
    text += " match01 = { id = 90000, type = 1, name = 'match', style = 'match' },\n},\n";
    return text + "}\n";
}

// The main window, with its rooms' entries in reach.
class BenchMain : public CMainDlg {
public:
    using CMainDlg::FindItemDataByMatchId;
};

// A program folder with a skin, settings and the interface kit, for main windows of the lobby.
class LobbyFolder {
public:
    LobbyFolder()
    {
        EnsureWinApp();
        LogInit("gamelistbench", 1, LOG_OFF, nullptr);
        WriteDefaultSkin(m_folder.Path() + "resource/");
        m_folder.WriteFile("XAR/NewLobby/onload.lua", "");
        m_folder.WriteFile("XAR/Lottery/onload.lua", "");
        m_folder.WriteFile("config/WindowSize.ini", "[windowsize]\nmaxsize=0\n");
        m_folder.WriteFile("gameliststyle.dat",
                           "style = { style01 = 'group,1,2,3,0,2,1,0,0', style02 = 'room,0,0,0,0,2,1,0,0' }");
        m_folder.WriteFile("stringtable.dat", "config = { areaid = 7 }\n");
        SetModulePath(m_folder.Path());
        const hallsim::SimKeys keys = RandomKeys();
        DeploymentSettings settings{};
        std::memcpy(settings.key, keys.key, sizeof settings.key);
        std::memcpy(settings.iv, keys.iv, sizeof settings.iv);
        settings.digestSuffix = "@suffix";
        SetDeploymentSettings(&settings);
        g_fakeLiveUpdate = &m_liveUpdate;
        CMainDlg::SetLiveUpdateFactory(MakeFakeLiveUpdate);
        m_ready = CGlobalConfig::Load() && InitUiKit();
    }
    bool Ready() const { return m_ready; }

    // A main window whose game list holds the rooms; null when it cannot be made.
    std::unique_ptr<BenchMain> OpenMain(int rooms)
    {
        m_folder.WriteFile("7.gl", GameListText(rooms));
        LocalListenPort = FreePortPair();
        auto main = std::make_unique<BenchMain>();
        if (!main->Create(CMainDlg::IDD, nullptr) || !main->IsInitialised())
            return nullptr;
        main->MoveWindow(0, 0, 1024, 768);
        main->ShowWindow(SW_SHOW);
        return main;
    }

private:
    TempProgramFolder m_folder;
    FakeLiveUpdate m_liveUpdate;
    bool m_ready = false;
};

LobbyFolder& Folder()
{
    static LobbyFolder folder;
    return folder;
}

void Close(std::unique_ptr<BenchMain>& main)
{
    if (main && main->GetSafeHwnd())
        main->DestroyWindow();
    main.reset();
}

// The anchor's tree: the same groups and rooms, each room's item found by its matchid.
struct AnchorTree {
    explicit AnchorTree(int rooms)
    {
        tree.setHeaderHidden(true);
        tree.resize(300, 600);
        QTreeWidgetItem* groups[3] = {};
        for (int room = 0; room < rooms; ++room) {
            if (room % (kPerGroup * kPerGroup * kPerGroup) == 0)
                tree.addTopLevelItem(groups[0] = new QTreeWidgetItem(QStringList{"g"}));
            if (room % (kPerGroup * kPerGroup) == 0)
                groups[1] = new QTreeWidgetItem(groups[0], QStringList{"g"});
            if (room % kPerGroup == 0)
                groups[2] = new QTreeWidgetItem(groups[1], QStringList{"g"});
            const QString name = QString("room %1").arg(room);
            auto* item = new QTreeWidgetItem(groups[2], QStringList{name});
            item->setData(0, Qt::UserRole, name);
            items.insert(10000 + room, item);
        }
        tree.expandAll();
        tree.show();
    }
    void SetCount(int matchid, int online)
    {
        QTreeWidgetItem* item = items.value(matchid);
        item->setText(0, QString("%1 (%2人)").arg(item->data(0, Qt::UserRole).toString()).arg(online));
    }
    QTreeWidget tree;
    QHash<int, QTreeWidgetItem*> items;
};

// Runs the counts on a thread of their own, as the lobby client's network thread delivers them,
// while the UI thread serves its events; returns once the thread has given the last count and
// the UI thread has handled the Qt events posted before that.
template <typename Counts> void FromNetworkThread(Counts&& counts)
{
    QEventLoop loop;
    std::thread network([&] {
        counts();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    network.join();
}

// One online count for every room, as the lobby server answers the refresh of the counts: each
// given on a network thread to the main window's lobby sink, which hands it to the UI thread, then
// a paint of the list once the last count is shown. The anchor gives the same counts from a
// network thread to a QTreeWidget on the UI thread as a Qt program would (a queued call for each),
// sets the same texts and paints.
void BM_GameListRoomCounts(benchmark::State& state)
{
    const int rooms = static_cast<int>(state.range(0));
    if (!Folder().Ready()) {
        state.SkipWithError("the program folder or the interface kit could not be prepared");
        return;
    }
    std::unique_ptr<BenchMain> main = Folder().OpenMain(rooms);
    if (!main) {
        state.SkipWithError("the main window did not open");
        return;
    }
    auto* panel = static_cast<CDlgGameList*>(main->GetGameListPanel());
    ILobbyClientSink* sink = main->GetLobbyClientSink();
    const MatchItem* last = main->FindItemDataByMatchId(10000 + rooms - 1);
    if (!last) {
        state.SkipWithError("the game list holds no last room");
        return;
    }
    AnchorTree anchor(rooms);
    int round = 0, anchorRound = 0;
    bench::RunInterleaved(
        state,
        [&] {
            ++round;
            return bench::Seconds([&] {
                FromNetworkThread([&] {
                    for (int room = 0; room < rooms; ++room)
                        sink->OnRoomOnlineCount(nullptr, 10000 + room, (room + round) % 90, 0);
                });
                while (last->liveStatus.online != (rooms - 1 + round) % 90)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                benchmark::DoNotOptimize(panel->GetList().GetWidget()->grab());
            });
        },
        [&] {
            ++anchorRound;
            return bench::Seconds([&] {
                FromNetworkThread([&] {
                    for (int room = 0; room < rooms; ++room)
                        QMetaObject::invokeMethod(
                            &anchor.tree, [&, room] { anchor.SetCount(10000 + room, (room + anchorRound) % 90); },
                            Qt::QueuedConnection);
                });
                benchmark::DoNotOptimize(anchor.tree.grab());
            });
        });
    state.counters["rooms"] = rooms;
    Close(main);
}
BENCHMARK(BM_GameListRoomCounts)
    ->Arg(128)
    ->Arg(512)
    ->Arg(2048)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The match timer's check with 2,048 rooms, beside the same check with 16: what a logged-in
// lobby does every second while idle.
void BM_GameListMatchCheck(benchmark::State& state)
{
    if (!Folder().Ready()) {
        state.SkipWithError("the program folder or the interface kit could not be prepared");
        return;
    }
    std::unique_ptr<BenchMain> large = Folder().OpenMain(static_cast<int>(state.range(0)));
    std::unique_ptr<BenchMain> small = Folder().OpenMain(kSmallList);
    if (!large || !small) {
        state.SkipWithError("the main windows did not open");
        return;
    }
    bench::RunInterleaved(
        state, [&] { return bench::Seconds([&] { large->CheckMatchSignups(); }); },
        [&] { return bench::Seconds([&] { small->CheckMatchSignups(); }); });
    Close(small);
    Close(large);
}
BENCHMARK(BM_GameListMatchCheck)->Arg(2048)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
