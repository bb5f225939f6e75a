// One room window of the room page: the room's entry, its links, its tables, players and seats.
#include "DlgPublicRoom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/MessageDlg.h"
#include "controls/PlayerListCtrlEx.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/util/PathUtil.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/dialogs/RoomDialogs.h"
#include "lobby/process/GameClientStart.h"
#include "lobby/process/ProcessInterfaces.h"
#include "common/protocol/PlayerRecords.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Keeps one room's tables, tracked players, player list and child game program in step with what
// the game server reports. Reports change the records held by m_roomCtrl, and the list rows and
// drawn tables are then brought up to date from them; m_listBehind holds the keys of players whose
// row may lag behind its record. The own player also has a separate copy in g_localPlayer, which
// is updated beside the tracked one. Taking a seat can start the stand-up count-down and the game
// program, whose messages are passed on to the game server.
constexpr int32_t kDefaultStandUpSeconds = 150;
constexpr int32_t kStatusStanding = 1;

// A text of the server's record copied into a field, cut to the field and terminated.
template <size_t N> void CopyText(char (&field)[N], const char* text, size_t limit)
{
    // The source may fill its array without a terminator, so the scan stops at the smaller of the
    // two sizes. A 128-byte source copied into a 64-byte field gives at most 63 bytes and the
    // terminator.
    const size_t length = strnlen(text, std::min(N - 1, limit));
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// Shared by all room windows. Any value other than 1000 puts the count-down on a timer of its own
// instead of the shared second beat.
UINT g_standUpTickMs = 1000;

// Sent to a child game program with main id 3, sub id 20009 when it is ready.
struct ChildRoomInfo {
    char shelltitle[64];
    char shellad[128];
    char name[128];
    int32_t tableid;
    int32_t seat;
    int32_t status;
    int32_t numberid;
    int32_t areaid;
};
// The record crosses to another program as raw bytes, so its size is pinned: 64 + 128 + 128 bytes
// of text and five 4-byte numbers make 340.
static_assert(sizeof(ChildRoomInfo) == 340);

constexpr size_t kChildDataHead = 4;  // a 16-bit value not read, then the 16-bit message id

}  // namespace

void CDlgPublicRoom::SetStandUpTickMs(UINT ms)
{
    g_standUpTickMs = ms;
}

void CDlgPublicRoom::SetEntry(MatchItem* entry)
{
    if (!entry) {
        m_entry.reset();
        return;
    }
    m_entry = entry->weak_from_this().lock();
    // An entry that no shared_ptr owns gets a pointer with an empty owner: it tests as set but
    // keeps nothing alive, so the caller must keep such an entry for as long as the room uses it.
    if (!m_entry)
        m_entry = std::shared_ptr<MatchItem>(std::shared_ptr<MatchItem>(), entry);
}

int32_t CDlgPublicRoom::GetMatchId() const
{
    return m_entry ? m_entry->info.matchid : 0;
}

bool CDlgPublicRoom::IsSelf(int32_t numberid, int32_t areaid) const
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    return self.numberid == numberid && self.areaid == areaid;
}

void CDlgPublicRoom::SetGameServer(CParvio* client)
{
    // A null client is ignored and the former one stays in use.
    if (!client)
        return;
    m_gameClient = client;
    m_roomCtrl.SetServer(client);
    // The ping needs both the signal window and a connection; if either is absent at this moment,
    // this call starts none.
    if (m_signal.GetSafeHwnd() && client->GetConnection())
        m_signal.StartPing(client->GetConnection()->GetPeerAddressText());
}

// A later list replaces the tables: the room's tables are the ones the server listed last.
int CDlgPublicRoom::OnTableList(const TableEntry* tables, int count)
{
    std::vector<RoomTable>& roomTables = m_roomCtrl.Tables();
    roomTables.clear();
    for (int i = 0; tables && i < count; ++i) {
        RoomTable table{};
        table.tableid = tables[i].tableid;
        table.value2 = tables[i].value2;
        CopyText(table.tableName, tables[i].name, sizeof tables[i].name);
        table.lookerOnCount = tables[i].lookerOnCount;
        table.locked = tables[i].flag;
        CopyText(table.text, tables[i].text, sizeof tables[i].text);
        // The seat count comes from the room control, not from the server's table record.
        table.seatCount = m_roomCtrl.GetPlayerNum();
        roomTables.push_back(table);
    }
    // The wait ends with the first table list, even an empty one.
    if (m_flash.GetSafeHwnd())
        m_flash.Show(false);
    if (m_roomCtrl.GetSafeHwnd()) {
        m_roomCtrl.SetItemCount(count);
        m_roomCtrl.ShowWindow(SW_SHOW);
        m_roomCtrl.Invalidate(FALSE);
    }
    return count;
}

int CDlgPublicRoom::OnPlayerList(const std::vector<RoomPlayer>& players)
{
    // Lists add to the players already known: new ones past the room's bound are left out.
    std::map<uint64_t, RoomPlayer>& map = m_roomCtrl.TrackedPlayers();
    // The bound holds for all tracked players together, not for one list. With a bound of 100 and
    // 98 tracked, a list of 5 new players adds 2 and leaves out 3, which the log then reports.
    const size_t limit = MaxListedPlayers(m_entry ? m_entry->maxplayers : 0);
    std::vector<const RoomPlayer*> kept;
    kept.reserve(players.size());
    for (const RoomPlayer& player : players) {
        const uint64_t key = PlayerKey(player.numberid, player.areaid);
        auto found = map.find(key);
        // A player already tracked is updated even when the map is full, since that does not make
        // it grow.
        if (found != map.end())
            found->second = player;
        else if (map.size() < limit)
            map.emplace(key, player);
        else
            continue;
        // These pointers lead into the caller's vector, which does not change during the call;
        // they let the list take just the players the map took.
        kept.push_back(&player);
        m_roomCtrl.NoteTable(key, player.game.tableid);
    }
    if (kept.size() < players.size())
        LogFormat(LOG_WARN, "room %d: %zu listed players beyond its bound left out", GetMatchId(),
                  players.size() - kept.size());
    if (m_roomCtrl.GetSafeHwnd())
        m_roomCtrl.Invalidate(FALSE);
    if (m_playerList) {
        for (const RoomPlayer* player : kept)
            m_playerList->AddOrUpdatePlayer(player);
        if (map.size() > 1)
            m_playerList->SortDefault();
    }
    // The result is the number of all tracked players, not of those in this list.
    return static_cast<int>(map.size());
}

int CDlgPublicRoom::ChangeSeat(int32_t numberid, int32_t areaid, int32_t oldtableid, int32_t oldseat,
                               uint8_t oldtablelock, int32_t tableid, int32_t seat, uint8_t tablelock, int32_t, int32_t,
                               int)
{
    Log(LOG_DEBUG, "CDlgPublicRoom::ChangeSeat");
    m_roomCtrl.ChangeSeat(numberid, areaid, oldtableid, oldseat, oldtablelock, tableid, seat, tablelock);
    // Only a player the room tracks has a row to refresh: any other would stay behind for ever.
    if (FindPlayer(numberid, areaid))
        m_listBehind.insert(PlayerKey(numberid, areaid));
    // What follows concerns the own player only: the count-down and the game program.
    if (!IsSelf(numberid, areaid))
        return 0;
    // OnLocalSeated uses m_entry and m_gameClient without testing them, so both are tested here.
    // If either is absent, or the table or seat is -1, the count-down is stopped instead.
    if (tableid != -1 && seat != -1 && m_gameClient && m_entry) {
        OnLocalSeated();
        return 0;
    }
    Log(LOG_DEBUG, "关闭自动弹起计时器");
    // Filled up again so that the next seat starts with the whole time.
    m_standUpCountDown = StandUpSeconds();
    KillTimer(kStandUpTimer);
    return 0;
}

void CDlgPublicRoom::OnLocalSeated()
{
    if (m_entry->isrobot != 0)
        return;
    // This game is started directly and returns early: it gets no stand-up count-down, and its
    // process is not recorded in m_gameProcess.
    if (std::strcmp(m_entry->info.shortname, "Vava") == 0) {
        m_processManager.StartProcess(MakeModulePath("game\\Vava\\Vava.exe").c_str());
        return;
    }
    // Onlookers hold up no game, so they get no count-down. For the others it is filled up in any
    // room, but the timer runs only in rooms of type 4.
    if (g_localPlayer.GetSelf().game.status != kLookingOn) {
        m_standUpCountDown = StandUpSeconds();
        Log(LOG_DEBUG, "启动自动弹起计时器");
        if (m_entry->info.type == 4)
            StartStandUpTimer(g_standUpTickMs);
    }
    if (!m_gameClient->GetShell()) {
        // A client the room started already announces itself when it connects.
        if (m_gameProcess == 0)
            StartGameClient();
        return;
    }
    // The program is linked and was started by this room, so it is used again for the new seat and
    // the server only needs to be told that it is ready.
    if (m_gameProcess != 0) {
        Log(LOG_INFO, "客户端已存在,上发客户端初始化成功的消息");
        SendClientReady();
    }
}

// The command line is one argument, handed over byte for byte: no shell reads it.
bool CDlgPublicRoom::StartGameClient()
{
    if (!m_entry)
        return false;
    // The connected client's match id goes before that of the entry.
    const int32_t matchid = m_gameClient ? m_gameClient->GetMatchId() : GetMatchId();
    const pid_t pid = StartGameClientProgram(
        FormatShellArgs(matchid, m_localPort, m_entry->info.shellmode, m_entry->info.shortname));
    if (pid == 0) {
        // Posted, so the failure is handled after the current server message is done.
        // m_gameProcess is still 0, so taking a seat later tries again.
        PostMessage(LobbyMessage::kClientStartFailed, 0, 0);
        return false;
    }
    // A value other than 0 marks the program as started and keeps a second one from being started,
    // until OnProcessClosed sets it back.
    m_gameProcess = pid;
    return true;
}

void CDlgPublicRoom::SendClientReady()
{
    if (m_gameClient)
        m_gameClient->SendProtocol<GameMsgId::ShellReady>(GetMatchId());
}

// Here a move to a table means looking on there, while -1 for both table and seat means standing
// up. If just one of them is -1, the status and the own player's copy stay as they are. The area
// id comes before the number id here, the other way round than in ChangeSeat and FindPlayer.
void CDlgPublicRoom::MovePlayer(int32_t areaid, int32_t numberid, int32_t tableid, int32_t seat, int32_t value1,
                                int32_t)
{
    m_roomCtrl.MovePlayer(areaid, numberid, tableid, seat, value1);
    RoomPlayer* player = FindPlayer(numberid, areaid);
    if (!player)
        return;
    // Marked before the refreshes below, which only pass on marked players. If neither branch
    // runs, the mark waits for the next refresh.
    m_listBehind.insert(PlayerKey(numberid, areaid));
    const bool self = IsSelf(numberid, areaid);

    if (tableid == -1 && seat == -1) {
        player->game.status = kStatusStanding;
        RefreshListBehind();
        // g_localPlayer is a copy apart from the tracked record; the stand-up code and
        // OnProcessReady read table and seat from it, so it must follow.
        if (self)
            g_localPlayer.UpdateSelf([](RoomPlayer& local) {
                local.game.status = kStatusStanding;
                local.game.tableid = -1;
                local.game.seat = -1;
            });
        return;
    }
    if (tableid == -1 || seat == -1)
        return;
    player->game.status = kLookingOn;
    RefreshListBehind();
    if (!self)
        return;
    g_localPlayer.UpdateSelf([&](RoomPlayer& local) {
        local.game.status = kLookingOn;
        local.game.tableid = tableid;
        local.game.seat = seat;
    });
    // Unlike OnLocalSeated, either a link or a started process is enough here to report readiness;
    // a program is started only when there is neither.
    if ((m_gameClient && m_gameClient->GetShell()) || m_gameProcess != 0) {
        Log(LOG_INFO, "客户端已存在,上发客户端初始化成功的消息");
        SendClientReady();
    } else {
        StartGameClient();
    }
}

int CDlgPublicRoom::OnPlayerStatus(int32_t numberid, int32_t areaid, int32_t, int32_t status)
{
    RoomPlayer* player = FindPlayer(numberid, areaid);
    if (player) {
        player->game.status = status;
        if (m_playerList)
            m_playerList->UpdatePlayer(player);
    }
    // The own status is taken over even if the room does not track the own player.
    if (IsSelf(numberid, areaid))
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) { self.game.status = status; });
    if (player)
        RedrawTable(player->game.tableid);
    return 0;
}

// The table is drawn again too: it shows the player's nickname by the seat, in a member's colour.
void CDlgPublicRoom::OnPlayerBaseInfo(int32_t areaid, int32_t numberid, PlayerBaseInfo info)
{
    RoomPlayer* player = FindPlayer(numberid, areaid);
    if (!player)
        return;
    player->base = info;
    if (m_playerList)
        m_playerList->UpdatePlayer(player);
    RedrawTable(player->game.tableid);
}

void CDlgPublicRoom::SetPlayerListColumns(const char* text)
{
    // The text is stored even when there is no list to take it.
    m_columns = text ? text : "";
    if (m_playerList)
        m_playerList->SetColumns(m_columns.c_str());
}

void CDlgPublicRoom::SetRoomParam(const char* text)
{
    m_roomParam = text ? text : "";
}

void CDlgPublicRoom::SetPlayerListSpec(const char* text)
{
    m_listSpec = text ? text : "";
    if (m_playerList)
        m_playerList->SetLevelTitles(m_listSpec.c_str());
}

// Only the gifts the player menu can offer are kept (ids 0 to its last), so the map stays as
// small as the menu however many entries the server sends.
void CDlgPublicRoom::OnEntryList(const EntryList* record)
{
    if (!record || record->count <= 0)
        return;
    // The count comes from the server, so it is cut to the record's capacity before it is used as
    // an index bound.
    const int32_t count = std::min(record->count, EntryList::kCapacity);
    for (int32_t i = 0; i < count; ++i) {
        const EntryListItem& gift = record->items[i];
        // A later entry with the same key replaces the earlier one, also across calls.
        if (gift.key >= 0 && gift.key <= PlayerMenu::kLastGiftId)
            m_gifts[gift.key] = gift;
    }
}

int32_t CDlgPublicRoom::StandUpSeconds() const
{
    // With no entry, or with 0 in it, the time is 150 seconds.
    return m_entry && m_entry->info.standuptime != 0 ? m_entry->info.standuptime : kDefaultStandUpSeconds;
}

// Mode 1 stops the count-down and fills it up; mode 0 starts it afresh for a seated player who is
// not looking on, in rooms of type 4. Other modes change nothing.
void CDlgPublicRoom::RestartAutoStandUp(int32_t tableid, int32_t mode)
{
    if (mode == 1) {
        Log(LOG_DEBUG, "关闭自动弹起计时器");
        KillTimer(kStandUpTimer);
        m_standUpCountDown = StandUpSeconds();
        return;
    }
    if (mode != 0)
        return;
    if (tableid == -1 || g_localPlayer.GetSelf().game.status == kLookingOn)
        return;
    Log(LOG_DEBUG, "启动自动弹起计时器");
    if (m_entry && m_entry->info.type == 4) {
        StartStandUpTimer(1000);
        m_standUpCountDown = StandUpSeconds();
    }
}

// A count-down of whole seconds ticks on the windows' shared second beat (with the online-time
// clock), so that a seated player's idle lobby wakes once a second for both.
void CDlgPublicRoom::StartStandUpTimer(UINT tickMs)
{
    if (tickMs == 1000)
        SetSecondTimer(kStandUpTimer);
    else
        SetTimer(kStandUpTimer, tickMs);
}

void CDlgPublicRoom::OnStandUpTick()
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    // The player may have become an onlooker since the timer was started, so the status is checked
    // on each tick.
    if (self.game.status == kLookingOn) {
        KillTimer(kStandUpTimer);
        m_standUpCountDown = StandUpSeconds();
        return;
    }
    // A locked table pauses the count-down: the timer goes on, but the count keeps its value and
    // resumes from there once the table is unlocked.
    if (const RoomTable* table = FindTable(self.game.tableid); table && table->locked)
        return;
    // From 150 the count reaches 0 on the 150th counted tick, which at one tick a second is 150
    // seconds.
    if (--m_standUpCountDown != 0)
        return;
    // Stopped before the notice and the sends, because a further tick would take the count below 0
    // and on past the test above.
    KillTimer(kStandUpTimer);
    if (m_messageDlg)
        m_messageDlg->ShowMessage("对不起，由于本桌长时间未开始游戏，您已自动退出。", 0x40, nullptr, 0, 0, 0);
    // Uses the copy taken at the start of the tick, so the request names the seat that was timed.
    // The server and the game program are told separately.
    SendStandUp(self);
    SendAutoStandUp();
}

// Standing up is a seat change from the present table and seat to -1. Nothing local changes here.
void CDlgPublicRoom::SendStandUp(const RoomPlayer& self)
{
    if (m_gameClient)
        m_gameClient->SendChangeSeat(GetMatchId(), self.numberid, self.areaid, self.game.tableid, self.game.seat, -1,
                                     -1, -1, -1, 0);
}

void CDlgPublicRoom::SendAutoStandUp()
{
    if (!m_shell)
        return;
    const RoomPlayer self = g_localPlayer.GetSelf();
    m_shell->SendProtocol<ShellMsgId::StandUp>(FourIntRecord{GetMatchId(), self.game.tableid, self.game.seat, 0});
}

// Every player of the table takes the seat the seat table gives for its old seat; a seat outside
// the table's entries keeps its place.
void CDlgPublicRoom::OnChangeSeatInGame(int32_t tableid, int32_t count, const int32_t* seats)
{
    // Without a seat table there are no entries and nobody moves; otherwise the count is cut to
    // the record's capacity.
    const int32_t entries = seats ? std::min(count, SeatChangeInGame::kCapacity) : 0;
    std::map<uint64_t, RoomPlayer>& players = m_roomCtrl.TrackedPlayers();
    for (auto& [key, player] : players)
        if (player.game.tableid == tableid && player.game.seat >= 0 && player.game.seat < entries)
            player.game.seat = seats[player.game.seat];
    if (m_playerList)
        for (auto& [key, player] : players)
            m_playerList->UpdatePlayer(&player);
    RedrawTable(tableid);
    Log(LOG_DEBUG, "CDlgPublicRoom::OnChangeSeatInGame RedrawTable end");
}

void CDlgPublicRoom::OnGameServerClose()
{
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.game.status = 0; });
    m_roomCtrl.ResetTables();
    // Comes after the tables are reset, so that the rows are filled from the records as the reset
    // leaves them.
    RefreshList();
    if (m_roomCtrl.GetSafeHwnd())
        m_roomCtrl.Invalidate(FALSE);
    if (m_signal.GetSafeHwnd())
        m_signal.StopPing();
    // Posted, so the loss is handled only after this method has finished its clean-up.
    PostMessage(LobbyMessage::kLinkLost, 0, 0);
    // If the link closes before a table list arrives, nothing else in this method would take the
    // loading window away.
    if (m_flash.GetSafeHwnd())
        m_flash.Show(false);
}

int CDlgPublicRoom::ShowCharmRanking(const CharmRanking* record)
{
    // Sent and not posted: the record belongs to the caller, and SendMessage returns only when the
    // handler is done with the pointer.
    return static_cast<int>(SendMessage(LobbyMessage::kCharmRanking, 0, reinterpret_cast<LPARAM>(record)));
}

RoomPlayer* CDlgPublicRoom::FindPlayer(int32_t numberid, int32_t areaid)
{
    return m_roomCtrl.FindPlayer(PlayerKey(numberid, areaid));
}

void CDlgPublicRoom::RedrawTable(int32_t tableid)
{
    m_roomCtrl.RedrawTable(tableid);
}

int CDlgPublicRoom::GetSeatState(int32_t tableid, int32_t seat)
{
    return m_roomCtrl.GetSeatState(tableid, seat);
}

void CDlgPublicRoom::KickAtSeat(int32_t tableid, int32_t seat)
{
    m_roomCtrl.KickAtSeat(tableid, seat);
}

// Copies the players in the order the list shows them. Rows without a record are skipped, so the
// result can be shorter than GetListRowCount.
std::vector<RoomPlayer> CDlgPublicRoom::ListRows()
{
    std::vector<RoomPlayer> rows;
    if (!m_playerList)
        return rows;
    const int count = m_playerList->GetItemCount();
    for (int row = 0; row < count; ++row)
        if (const auto* player = reinterpret_cast<const RoomPlayer*>(m_playerList->GetItemData(row)))
            rows.push_back(*player);
    return rows;
}

int CDlgPublicRoom::GetListRowCount()
{
    return m_playerList ? m_playerList->GetItemCount() : 0;
}

void CDlgPublicRoom::RemovePlayer(int32_t numberid, int32_t areaid)
{
    // The mark goes with the row, or a later RefreshListBehind could add the player again while
    // its record is still in the map. The tracked record itself is not removed here.
    m_listBehind.erase(PlayerKey(numberid, areaid));
    if (m_playerList)
        m_playerList->RemovePlayer(numberid, areaid);
}

// The map may take the record after this call: the next refresh looks at the player again.
void CDlgPublicRoom::AddOrUpdatePlayer(const RoomPlayer& player)
{
    const uint64_t key = PlayerKey(player.numberid, player.areaid);
    m_roomCtrl.NoteTable(key, player.game.tableid);
    m_listBehind.insert(key);
    if (m_playerList)
        m_playerList->AddOrUpdatePlayer(&player);
}

void CDlgPublicRoom::UpdatePlayerValues(int32_t numberid, int32_t areaid, const PlayerValue& values)
{
    // The values go to the row and not to the tracked record, so the mark has the next refresh
    // compare the two again.
    m_listBehind.insert(PlayerKey(numberid, areaid));
    if (m_playerList)
        m_playerList->UpdatePlayerValues(numberid, areaid, &values);
}

// Any record of the map may have changed.
void CDlgPublicRoom::UpdatePlayers()
{
    m_roomCtrl.ForgetTables();
    RefreshList();
}

void CDlgPublicRoom::RefreshList()
{
    // Every tracked player is handed over below, so no single mark is needed any more.
    m_listBehind.clear();
    if (m_playerList)
        m_playerList->UpdatePlayers(&m_roomCtrl.TrackedPlayers());
}

// As UpdatePlayers of the list: each player the list may not have taken as it is now goes
// through AddOrUpdatePlayer in key order (the others would change nothing), then the default sort.
void CDlgPublicRoom::RefreshListBehind()
{
    const std::map<uint64_t, RoomPlayer>& players = m_roomCtrl.TrackedPlayers();
    // With no list or no players there is nothing to do row by row; the full refresh clears the
    // marks and lets an existing list see the empty map.
    if (!m_playerList || players.empty()) {
        RefreshList();
        return;
    }
    for (uint64_t key : m_listBehind)
        if (const auto found = players.find(key); found != players.end())
            m_playerList->AddOrUpdatePlayer(&found->second);
    m_listBehind.clear();
    m_playerList->SortDefault();
}

void CDlgPublicRoom::SortDefault()
{
    if (m_playerList)
        m_playerList->SortDefault();
}

bool CDlgPublicRoom::SendData(uint16_t mainId, uint16_t subId, const void* data, uint16_t size)
{
    return m_processManager.SendData(mainId, subId, data, size);
}

HWND CDlgPublicRoom::GetDialogWindow(Dialog which)
{
    return m_dialogs ? m_dialogs->GetWindow(which) : nullptr;
}

void CDlgPublicRoom::OnBlessResult(int code)
{
    m_dialogs->OnBlessResult(code);
}

void CDlgPublicRoom::OnFlowerResult(int code)
{
    m_dialogs->OnFlowerResult(code);
}

void CDlgPublicRoom::OnPlayerInfoResult(int code)
{
    m_dialogs->OnPlayerInfoResult(code);
}

void CDlgPublicRoom::SetPlayerInfoSignature(int32_t areaid, int32_t numberid, const char* text)
{
    m_dialogs->SetPlayerInfoSignature(areaid, numberid, text);
}

void CDlgPublicRoom::AppendGmOutput(const char* text)
{
    m_dialogs->AppendGmOutput(text);
}

void CDlgPublicRoom::ShowGmIdentity(const IdentityInfo& record)
{
    m_dialogs->ShowGmIdentity(record);
}

bool CDlgPublicRoom::OpenDialog(int command, const RoomPlayer* target)
{
    return m_dialogs && m_dialogs->Open(command, target);
}

// ---- the child game program ----

void* CDlgPublicRoom::QueryInterface(const GUID* id, DWORD version)
{
    // The cast must come before the change to void*: the sink is a base of this class and its part
    // may lie at another address than the object itself. A null id, another id or a version not
    // accepted gives null.
    if (id && *id == IID_IProcessManagerSink && IsAcceptedInterfaceVersion(version))
        return static_cast<IProcessManagerSink*>(this);
    return nullptr;
}

bool CDlgPublicRoom::OnProcessReady(bool alreadyRunning)
{
    // The room's data goes only to a program that was not running before, and it goes ahead of the
    // ready message below.
    if (!alreadyRunning && m_entry) {
        const RoomPlayer self = g_localPlayer.GetSelf();
        ChildRoomInfo info;
        // CopyText leaves the bytes after each terminator untouched, so the record is cleared
        // first; otherwise leftover stack bytes would go to the other program.
        std::memset(&info, 0, sizeof info);
        CopyText(info.shelltitle, m_entry->info.shelltitle, sizeof info.shelltitle);
        CopyText(info.shellad, m_entry->info.shellad, sizeof info.shellad);
        CopyText(info.name, m_entry->info.name, sizeof info.name);
        info.tableid = self.game.tableid;
        info.seat = self.game.seat;
        info.status = self.game.status;
        info.numberid = self.numberid;
        info.areaid = self.areaid;
        m_processManager.SendData(IPC_MAIN_ROOM, ShellMsgId::RoomInfo, &info, sizeof info);
    }
    // Without a connection the server is not told here, but the method still reports success.
    if (m_gameClient && m_gameClient->IsConnected())
        SendClientReady();
    return true;
}

bool CDlgPublicRoom::OnProcessData(WORD mainId, WORD subId, const void* data, WORD size)
{
    // Messages with other ids are not for the game server; they count as handled.
    if (mainId != IPC_MAIN_GAME || subId != IPC_SUB_GAME_SERVER)
        return true;
    // Too short to hold the head, so it is reported as failed. A message of just the head is
    // accepted, but has nothing to pass on.
    if (size < kChildDataHead || !data)
        return false;
    if (size == kChildDataHead)
        return true;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint16_t messageId = 0;
    // Copied because the data need not be aligned for a 16-bit read. Of 10 bytes, bytes 2 and 3
    // are the id and the 6 bytes from offset 4 are the body.
    std::memcpy(&messageId, bytes + 2, sizeof messageId);
    // While the server is not connected the message is dropped, not kept for later.
    if (m_gameClient && m_gameClient->GetConnection() && m_gameClient->IsConnected())
        m_gameClient->SendRaw(messageId, bytes + kChildDataHead, size - static_cast<int>(kChildDataHead), 0, 0, 0, 0);
    return true;
}

// The game client's link object belongs to the main window, which deletes it when its link
// closes: the room only forgets it.
bool CDlgPublicRoom::OnProcessClosed(DWORD)
{
    if (CWnd* top = GetTopLevelParent())
        top->ShowWindow(SW_RESTORE);
    const RoomPlayer self = g_localPlayer.GetSelf();
    // The program has ended while the player still holds a seat, so the server is asked to free
    // it.
    if (self.game.tableid != -1 && self.game.seat != -1)
        SendStandUp(self);
    m_shell = nullptr;
    if (m_gameClient)
        m_gameClient->SetShell(nullptr);
    m_exiting = false;
    // Together with the cleared link this lets the next seat start a new program; a value left
    // here would make OnLocalSeated wait for one that is gone.
    m_gameProcess = 0;
    return true;
}
