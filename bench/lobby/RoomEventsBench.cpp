// A room's player events as the main window hands them to the room window, each beside the
// matching single-row operation of a sorted QTableWidget, each with the repaint it causes (and the
// sort a room's list leaves for it), and the paint of the room's tables.
#include "bench/Interleaved.h"

#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tools/skingen/DefaultSkin.h"

#include "foundation/base/SystemUtil.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/Parvio.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/rooms/page/DlgPublicRoom.h"
#include "lobby/rooms/table/RoomCtrlEx.h"

#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QTableWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMatch = 88;
constexpr int32_t kArea = 5;
constexpr int32_t kSelf = 1;
constexpr int kTables = 200;
constexpr int kSeats = 2;
constexpr int kEvents = 200;  // events of one run
constexpr int kSortColumn = 1;  // the list sorts by its column 1 after a refresh
constexpr int kLookingOn = 0x80000;
constexpr int kStanding = 1, kSeated = 2;
// The development hall's columns and titles.
const char* const kColumns = "状态:36:40,会员:38:40,昵称:2:84,欢乐豆:13:56,积分:15:40,称号:37:48";
const char* const kTitles = "0:新手,100:棋童,500:棋士,2000:棋圣";

// Player i of a room: every seat of the tables taken in turn, the rest standing; one in ten a
// member, scores spread.
RoomPlayer Player(int32_t numberid)
{
    RoomPlayer p;
    p.numberid = numberid;
    p.areaid = kArea;
    std::snprintf(p.base.account, sizeof p.base.account, "acct%d", numberid);
    std::snprintf(p.base.nickname, sizeof p.base.nickname, "玩家%d", (numberid * 7919) % 100000);
    p.base.identity = numberid % 10 == 0 ? 2 : 0;
    p.base.memberleftdays = 5;
    p.game.score = (numberid * 104729) % 5000;
    p.game.matchid = kMatch;
    const int seat = numberid - 2;  // player 1 is the signed-in one, standing
    if (seat >= 0 && seat < kTables * kSeats) {
        p.game.tableid = seat / kSeats + 1;
        p.game.seat = seat % kSeats;
        p.game.status = kSeated;
    } else {
        p.game.tableid = -1;
        p.game.seat = -1;
        p.game.status = kStanding;
    }
    return p;
}

uint64_t Key(int32_t numberid)
{
    return uint32_t(numberid) | (uint64_t(uint32_t(kArea)) << 32);
}

// The game server link of the room: takes every message and sends nothing on.
class SilentConnect : public IIndirConnect {
public:
    void Close() override {}
    bool SendMsg(int, const uint8_t*, int, int32_t, int32_t, int32_t, int32_t) override { return true; }
    bool SetCallback(IIndirCallback*) override { return true; }
    std::string GetPeerAddressText() override { return "127.0.0.1"; }
    uint32_t GetPeerAddress() override { return 0x7F000001; }
    void SetReconnect(bool) override {}
};

// The program folder of the room: the default skin and the sample game's table layout.
class RoomFolder {
public:
    RoomFolder()
    {
        EnsureWinApp();
        WriteDefaultSkin(m_folder.Path() + "resource/");
        m_folder.WriteFile("game/Sample/table.ini",
                           "room = { playernum = 2, gridsize = { width = 210, height = 218 },\n"
                           " desk = { left = 50, top = 76, right = 160, bottom = 160 },\n"
                           " player0 = { seatrect = { left = 20, top = 24, right = 80, bottom = 114 },\n"
                           "  namerect = { left = 4, top = 2, right = 120, bottom = 18 }, chairindex = 2 },\n"
                           " player1 = { seatrect = { left = 132, top = 116, right = 192, bottom = 206 },\n"
                           "  namerect = { left = 132, top = 40, right = 208, bottom = 56 }, chairindex = 5,\n"
                           "  sheltertable = true } }\n");
        SetModulePath(m_folder.Path());
    }

private:
    TempProgramFolder m_folder;
};

void EnsureFolder()
{
    static RoomFolder folder;
    (void)folder;
}

// A room window of a game server link with its tables and count players, as the hall's first
// player list fills it.
class Room {
public:
    explicit Room(int count)
    {
        EnsureFolder();
        RoomPlayer self = Player(kSelf);
        g_localPlayer.SetSelf(self);
        m_entry.info.matchid = kMatch;
        m_entry.info.type = 4;
        m_entry.maxplayers = count + kEvents + 1;
        std::strcpy(m_entry.info.name, "room");
        std::strcpy(m_entry.info.shortname, "Sample");
        m_server.SetConnection(&m_connect);
        m_server.OnConnect(true);
        m_parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 900, 600}, nullptr, 0);
        m_room.SetEntry(&m_entry);
        m_room.Create(CDlgPublicRoom::IDD, &m_parent);
        m_room.SetGameServer(&m_server);
        m_room.MoveWindow(0, 0, 900, 600);
        m_room.ShowWindow(SW_SHOW);
        m_parent.ShowWindow(SW_SHOW);  // on the screen, so that each event's repaint is drawn
        m_room.SetPlayerListColumns(kColumns);
        m_room.SetPlayerListSpec(kTitles);
        std::vector<TableEntry> tables(kTables);
        for (int i = 0; i < kTables; ++i)
            tables[static_cast<size_t>(i)].tableid = i + 1;
        m_room.OnTableList(tables.data(), kTables);
        std::vector<RoomPlayer> players;
        for (int id = 1; id <= count; ++id)
            players.push_back(Player(id));
        m_room.OnPlayerList(players);
        m_next = count + 1;
    }
    ~Room()
    {
        m_room.DestroyWindow();
        m_parent.DestroyWindow();
        g_localPlayer.SetSelf(RoomPlayer());
    }
    IPublicRoom& Events() { return m_room; }
    CDlgPublicRoom& Window() { return m_room; }
    int32_t NextId() { return m_next++; }

private:
    MatchItem m_entry;
    SilentConnect m_connect;
    CParvio m_server{kMatch};
    CWnd m_parent;
    CDlgPublicRoom m_room;
    int32_t m_next = 0;
};

// The anchor: a QTableWidget of the same rows sorted by a column, each player's row found through
// its first item; an event replaces the items of one row (the table moves it to its sorted place),
// inserts one row or removes one.
class AnchorTable {
public:
    explicit AnchorTable(int count) : m_table(0, 4)
    {
        m_table.resize(380, 580);
        m_table.setRowCount(count);
        for (int id = 1; id <= count; ++id)
            SetRow(id - 1, Player(id));
        m_table.setSortingEnabled(true);
        m_table.sortItems(kSortColumn);
        m_table.show();
        m_next = count + 1;
    }
    void Replace(const RoomPlayer& p) { SetRow(m_items.value(Key(p.numberid))->row(), p); }
    void Insert(const RoomPlayer& p)
    {
        const int row = m_table.rowCount();
        m_table.insertRow(row);
        SetRow(row, p);
    }
    void Remove(int32_t numberid) { m_table.removeRow(m_items.take(Key(numberid))->row()); }
    int32_t NextId() { return m_next++; }

private:
    void SetRow(int row, const RoomPlayer& p)
    {
        auto* first = new QTableWidgetItem;
        first->setData(Qt::DisplayRole, p.game.status);
        m_items.insert(Key(p.numberid), first);
        const QVariant values[4] = {p.game.status, p.base.identity, QString::fromUtf8(p.base.nickname), p.game.score};
        m_table.setItem(row, 0, first);
        for (int column = 1; column < 4; ++column) {
            auto* item = new QTableWidgetItem;
            item->setData(Qt::DisplayRole, values[column]);
            // The row may have moved on a replaced item of the sort column: look it up again.
            m_table.setItem(first->row(), column, item);
        }
    }
    QTableWidget m_table;
    QHash<uint64_t, QTableWidgetItem*> m_items;
    int32_t m_next = 0;
};

// An event and what it leaves for the event loop: the rows sorted again where that waits for the
// next paint, and the repaint of the windows it changed.
template <typename Event> double EventShown(Event&& event)
{
    return bench::Seconds([&] {
        event();
        QCoreApplication::processEvents();
    });
}

// Times each of kEvents calls of event(i) into samples, each with the repaint it causes.
template <typename Event> void TimeEvents(bench::Samples& samples, Event&& event)
{
    for (int i = 0; i < kEvents; ++i)
        samples.push_back(EventShown([&] { event(i); }));
}

// Which standing players the events pick: spread over the room, none seated.
int32_t Standing(int count, int i)
{
    const int first = kTables * kSeats + 2;
    return first + static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % (count - first + 1));
}

// A standing player takes a free seat and stands up again, as the hall reports a seat change
// (18030, then the status 18070); the anchor replaces the player's row.
void BM_RoomSeatChange(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Room room(count);
    AnchorTable anchor(count);
    int round = 0;
    bench::RunInterleavedSamples(
        state,
        [&](bench::Samples& samples) {
            const int32_t table = kTables, seat = round++ % kSeats;
            TimeEvents(samples, [&](int i) {
                const int32_t id = Standing(count, i / 2);
                const bool sit = i % 2 == 0;
                room.Events().ChangeSeat(id, kArea, sit ? -1 : table, sit ? -1 : seat, 0, sit ? table : -1,
                                         sit ? seat : -1, 0, -1, -1, 0);
                room.Events().OnPlayerStatus(id, kArea, 0, sit ? kSeated : kStanding);
            });
        },
        [&](bench::Samples& samples) {
            TimeEvents(samples, [&](int i) {
                RoomPlayer p = Player(Standing(count, i / 2));
                if (i % 2 == 0) {
                    p.game.tableid = kTables;
                    p.game.status = kSeated;
                }
                anchor.Replace(p);
            });
        },
        "us");
    state.counters["players"] = count;
}
BENCHMARK(BM_RoomSeatChange)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(15000)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A standing player looks on at a table and stands up again, as the hall reports a move (18090);
// the anchor replaces the player's row.
void BM_RoomMovePlayer(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Room room(count);
    AnchorTable anchor(count);
    bench::RunInterleavedSamples(
        state,
        [&](bench::Samples& samples) {
            TimeEvents(samples, [&](int i) {
                const int32_t id = Standing(count, i / 2);
                const bool watch = i % 2 == 0;
                room.Events().MovePlayer(kArea, id, watch ? 1 : -1, watch ? 0 : -1, watch ? -1 : 1, 0);
            });
        },
        [&](bench::Samples& samples) {
            TimeEvents(samples, [&](int i) {
                RoomPlayer p = Player(Standing(count, i / 2));
                if (i % 2 == 0) {
                    p.game.tableid = 1;
                    p.game.status = kLookingOn;
                }
                anchor.Replace(p);
            });
        },
        "us");
    state.counters["players"] = count;
}
BENCHMARK(BM_RoomMovePlayer)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(15000)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Who leaves next: every player but the signed-in one, in a spread order, then those who joined.
class Leavers {
public:
    explicit Leavers(int count)
    {
        for (int i = 0; i < count - 1; ++i)
            m_ids.push_back(2 + static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % (count - 1)));
    }
    int32_t Next() { return m_ids[m_next++]; }
    void Joined(int32_t id) { m_ids.push_back(id); }

private:
    std::vector<int32_t> m_ids;
    size_t m_next = 0;
};

// A player joins as the main window hands it over (a player list of one, its relation stored
// first), or leaves (taken from the room's map, then from the list); the anchor inserts a row into
// its sorted table, or removes one. A run times kEvents of one kind and makes as many of the other
// untimed, so the room keeps its size.
struct JoinsAndLeaves {
    explicit JoinsAndLeaves(int count) : room(count), anchor(count), leavers(count), anchorLeavers(count) {}
    void Join()
    {
        const RoomPlayer p = Player(room.NextId());
        g_localPlayer.SetRelation(p.areaid, p.numberid, 0);
        room.Events().OnPlayerList(std::vector<RoomPlayer>{p});
        leavers.Joined(p.numberid);
    }
    void Leave()
    {
        const int32_t id = leavers.Next();
        if (room.Events().PlayerMap().erase(Key(id)))
            room.Events().RemovePlayer(id, kArea);
    }
    void AnchorJoin()
    {
        const RoomPlayer p = Player(anchor.NextId());
        anchor.Insert(p);
        anchorLeavers.Joined(p.numberid);
    }
    void AnchorLeave() { anchor.Remove(anchorLeavers.Next()); }

    Room room;
    AnchorTable anchor;
    Leavers leavers, anchorLeavers;
};

void RoomJoinsOrLeaves(benchmark::State& state, bool timeJoins)
{
    const int count = static_cast<int>(state.range(0));
    JoinsAndLeaves events(count);
    bench::RunInterleavedSamples(
        state,
        [&](bench::Samples& samples) {
            for (int i = 0; i < kEvents; ++i) {
                const double join = EventShown([&] { events.Join(); });
                const double leave = EventShown([&] { events.Leave(); });
                samples.push_back(timeJoins ? join : leave);
            }
        },
        [&](bench::Samples& samples) {
            for (int i = 0; i < kEvents; ++i) {
                const double join = EventShown([&] { events.AnchorJoin(); });
                const double leave = EventShown([&] { events.AnchorLeave(); });
                samples.push_back(timeJoins ? join : leave);
            }
        },
        "us");
    state.counters["players"] = count;
}
void BM_RoomJoin(benchmark::State& state)
{
    RoomJoinsOrLeaves(state, true);
}
void BM_RoomLeave(benchmark::State& state)
{
    RoomJoinsOrLeaves(state, false);
}
BENCHMARK(BM_RoomJoin)->Arg(500)->Arg(5000)->Arg(15000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomLeave)->Arg(500)->Arg(5000)->Arg(15000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// The table view painted with the room's players seated at its tables, beside the same view when
// the room holds only those seated players: a table's paint should not depend on the rest.
void BM_RoomTablePaint(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Room room(count);
    Room seatedOnly(kTables * kSeats + 1);
    CRoomCtrlEx& full = room.Window().GetRoomCtrl();
    CRoomCtrlEx& small = seatedOnly.Window().GetRoomCtrl();
    bench::RunInterleavedSamples(
        state,
        [&](bench::Samples& samples) {
            for (int i = 0; i < 20; ++i)
                samples.push_back(bench::Seconds([&] { benchmark::DoNotOptimize(full.GetWidget()->grab()); }));
        },
        [&](bench::Samples& samples) {
            for (int i = 0; i < 20; ++i)
                samples.push_back(bench::Seconds([&] { benchmark::DoNotOptimize(small.GetWidget()->grab()); }));
        },
        "us");
    state.counters["players"] = count;
}
BENCHMARK(BM_RoomTablePaint)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(15000)
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
