// One room window of the room page: the room's entry, its links, its tables and players.
#include "DlgPublicRoom.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/MessageDlg.h"
#include "controls/PlayerListCtrlEx.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/util/PathUtil.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/process/ChildReaper.h"
#include "common/protocol/ChatRecord.h"
#include "common/protocol/PlayerRecords.h"
#include "lobby/rooms/MatchItem.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"
#include "platform/win/PaintDC.h"

namespace {

constexpr UINT kStandUpTimer = 1926;
constexpr size_t kShellArgsLimit = 255;
constexpr int32_t kDefaultStandUpSeconds = 150;
constexpr int32_t kRightColumnWidth = 275;
constexpr int32_t kTitleHeight = 40;
constexpr int32_t kStatusStanding = 1;
constexpr int32_t kStatusPlaying = 8;
constexpr int32_t kStatusLeftPlaying = 0x20000;

// A text of the server's record copied into a field, cut to the field and terminated.
template <size_t N>
void CopyText(char (&field)[N], const char* text, size_t limit)
{
    const size_t length = strnlen(text, std::min(N - 1, limit));
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// The longest prefix of at most limit bytes that ends on a whole GBK character.
size_t GbkPrefix(const char* text, size_t limit)
{
    size_t at = 0;
    while (text[at] && at < limit) {
        const size_t width = IsGbkLeadByte(static_cast<unsigned char>(text[at])) && text[at + 1] ? 2 : 1;
        if (at + width > limit)
            break;
        at += width;
    }
    return at;
}

bool IsPlayingStatus(int32_t status)
{
    return status == kStatusPlaying || status == kStatusLeftPlaying;
}

bool IsMember(const RoomPlayer& player)
{
    return player.base.identity >= 2 && player.base.memberleftdays >= 0;
}

}  // namespace

CDlgPublicRoom::CDlgPublicRoom() : CDialog(IDD, nullptr)
{
    DialogTemplate room;
    room.style = WS_CHILD | WS_CLIPCHILDREN;
    RegisterDialogTemplate(IDD, room);
}

CDlgPublicRoom::~CDlgPublicRoom()
{
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_messageDlg;
    delete m_playerList;
}

void CDlgPublicRoom::SetEntry(MatchItem* entry)
{
    if (!entry) {
        m_entry.reset();
        return;
    }
    m_entry = entry->weak_from_this().lock();
    if (!m_entry)
        m_entry = std::shared_ptr<MatchItem>(std::shared_ptr<MatchItem>(), entry);
}

BOOL CDlgPublicRoom::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_entry) {
        SetWindowText(m_entry->info.name);
        m_playerList = new CPlayerListCtrlEx();
        if (!m_playerList->Create(CRect(0, 0, 0, 0), this, m_entry->info.gameid, kPlayerListId)) {
            delete m_playerList;
            m_playerList = nullptr;
        }
    }
    m_messageDlg = new CMessageDlg(this);
    if (!m_messageDlg->Create(this)) {
        delete m_messageDlg;
        m_messageDlg = nullptr;
    }
    return TRUE;
}

LRESULT CDlgPublicRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE:
        OnSize(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    case WM_TIMER:
        if (wParam == kStandUpTimer)
            OnStandUpTick();
        return 0;
    case kLinkLost:
        Log(LOG_INFO, "CDlgPublicRoom 与游戏服务器的连接已断开");
        return 0;
    case kClientStartFailed:
        ::MessageBox(nullptr, "游戏客户端启动失败，平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。",
                     nullptr, MB_OK | MB_ICONSTOP);
        return 0;
    case kCharmRanking:
        Log(LOG_DEBUG, "CDlgPublicRoom::ShowCharmRanking");
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            return 0;
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgPublicRoom::OnSize(int width, int height)
{
    if (m_playerList && m_playerList->GetSafeHwnd())
        m_playerList->MoveWindow(std::max(0, width - kRightColumnWidth), kTitleHeight,
                                 std::min(width, kRightColumnWidth), std::max(0, height - kTitleHeight));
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

void CDlgPublicRoom::SitAtTable(int32_t table)
{
    LogFormat(LOG_DEBUG, "CDlgPublicRoom::SitAtTable matchid = %d table = %d", GetMatchId(), table);
}

void CDlgPublicRoom::SetGameServer(CParvio* client)
{
    if (client)
        m_gameClient = client;
}

void CDlgPublicRoom::SendPlayerInfo()
{
    if (!m_gameClient)
        return;
    const RoomPlayer self = g_localPlayer.GetSelf();
    TableOptionRecord record{};
    record.matchid = GetMatchId();
    record.numberid = self.numberid;
    record.areaid = self.areaid;
    record.option = self.option;
    m_gameClient->SendProtocol<GameMsgId::TableOption>(record);
}

// A later list replaces the tables: the room's tables are the ones the server listed last.
int CDlgPublicRoom::OnTableList(const TableEntry* tables, int count)
{
    m_tables.clear();
    for (int i = 0; tables && i < count; ++i) {
        RoomTable table{};
        table.tableid = tables[i].value1;
        table.value2 = tables[i].value2;
        CopyText(table.tableName, tables[i].name, sizeof tables[i].name);
        table.lookerOnCount = tables[i].value3;
        table.locked = tables[i].flag;
        CopyText(table.text, tables[i].text, sizeof tables[i].text);
        table.seatCount = m_seatCount;
        m_tables.push_back(table);
    }
    Invalidate(FALSE);
    return count;
}

int CDlgPublicRoom::OnPlayerList(const std::vector<RoomPlayer>& players)
{
    // Lists add to the players already known: new ones past the room's bound are left out.
    const size_t limit = MaxListedPlayers(m_entry ? m_entry->maxplayers : 0);
    std::vector<const RoomPlayer*> kept;
    kept.reserve(players.size());
    for (const RoomPlayer& player : players) {
        const uint64_t key = PlayerKey(player.numberid, player.areaid);
        auto found = m_players.find(key);
        if (found != m_players.end())
            found->second = player;
        else if (m_players.size() < limit)
            m_players.emplace(key, player);
        else
            continue;
        kept.push_back(&player);
    }
    if (kept.size() < players.size())
        LogFormat(LOG_WARN, "room %d: %zu listed players beyond its bound left out", GetMatchId(),
                  players.size() - kept.size());
    Invalidate(FALSE);
    if (m_playerList) {
        for (const RoomPlayer* player : kept)
            m_playerList->AddOrUpdatePlayer(player);
        if (m_players.size() > 1)
            m_playerList->SortDefault();
    }
    return static_cast<int>(m_players.size());
}

RoomTable* CDlgPublicRoom::FindTable(int32_t tableid)
{
    for (RoomTable& table : m_tables)
        if (table.tableid == tableid)
            return &table;
    return nullptr;
}

RoomPlayer* CDlgPublicRoom::FindSeatPlayer(int32_t tableid, int32_t seat)
{
    for (auto& [key, player] : m_players)
        if (player.game.tableid == tableid && player.game.seat == seat && player.game.status != kLookingOn)
            return &player;
    return nullptr;
}

int CDlgPublicRoom::ChangeSeat(int32_t numberid, int32_t areaid, int32_t oldtableid, int32_t, uint8_t oldtablelock, int32_t tableid, int32_t seat, uint8_t tablelock, int32_t,
                               int32_t, int)
{
    Log(LOG_DEBUG, "CDlgPublicRoom::ChangeSeat");
    // The tables and the player: the new table is redrawn by the player's next status change.
    if (RoomPlayer* player = FindPlayer(numberid, areaid)) {
        if (RoomTable* old = FindTable(oldtableid)) {
            old->locked = oldtablelock;
            old->lookerOnCount = std::max(0, old->lookerOnCount);
        }
        if (RoomTable* table = FindTable(tableid))
            table->locked = tablelock;
        if (IsSelf(numberid, areaid))
            g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
                self.game.tableid = tableid;
                self.game.seat = seat;
            });
        player->game.tableid = tableid;
        player->game.seat = seat;
        RedrawTable(oldtableid);
    }
    if (!IsSelf(numberid, areaid))
        return 0;
    if (tableid != -1 && seat != -1 && m_gameClient && m_entry) {
        OnLocalSeated();
        return 0;
    }
    Log(LOG_DEBUG, "关闭自动弹起计时器");
    m_standUpCountDown = StandUpSeconds();
    KillTimer(kStandUpTimer);
    return 0;
}

void CDlgPublicRoom::OnLocalSeated()
{
    if (m_entry->isrobot != 0)
        return;
    if (std::strcmp(m_entry->info.shortname, "Vava") == 0) {
        m_processManager.StartProcess((GetModulePath() + "game/Vava/Vava").c_str());
        return;
    }
    if (g_localPlayer.GetSelf().game.status != kLookingOn) {
        m_standUpCountDown = StandUpSeconds();
        Log(LOG_DEBUG, "启动自动弹起计时器");
        if (m_entry->info.type == 4)
            SetTimer(kStandUpTimer, 1000);
    }
    if (!m_gameClient->GetShell()) {
        // A client the room started already announces itself when it connects.
        if (m_gameProcess == 0)
            StartGameClient();
        return;
    }
    if (m_gameProcess != 0) {
        Log(LOG_INFO, "客户端已存在,上发客户端初始化成功的消息");
        SendClientReady();
    }
}

// The command line is one argument, handed over byte for byte: no shell reads it. A short name
// that would leave the game folder names no game.
bool CDlgPublicRoom::StartGameClient()
{
    if (!m_entry)
        return false;
    const std::string shortname = IsPlainName(m_entry->info.shortname) ? m_entry->info.shortname : "";
    char arguments[kShellArgsLimit + 1];
    std::snprintf(arguments, sizeof arguments, "%d'%d'%s'%s", m_gameClient ? m_gameClient->GetMatchId() : GetMatchId(),
                  m_localPort, m_entry->info.shellmode, shortname.c_str());
    std::string program = GetModulePath() + "game/Parvio";
    std::string commandLine = arguments;
    char* argv[] = {program.data(), commandLine.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        LogFormat(LOG_ERROR, "CDlgPublicRoom::StartGameClient cannot start %s", program.c_str());
        PostMessage(kClientStartFailed, 0, 0);
        return false;
    }
    AdoptChildProcess(pid);
    m_gameProcess = pid;
    return true;
}

void CDlgPublicRoom::SendClientReady()
{
    if (m_gameClient)
        m_gameClient->SendProtocol<GameMsgId::ShellReady>(GetMatchId());
}

void CDlgPublicRoom::MovePlayer(int32_t areaid, int32_t numberid, int32_t tableid, int32_t seat, int32_t, int32_t)
{
    RoomPlayer* player = FindPlayer(numberid, areaid);
    if (!player)
        return;
    const bool self = IsSelf(numberid, areaid);
    // The tables: an onlooker leaves the old table's count, the new table gains one.
    const int32_t oldtableid = player->game.tableid;
    // The counts come from the server: they stay within 0 and INT32_MAX whatever it sent.
    if (RoomTable* old = FindTable(oldtableid); old && player->game.status == kLookingOn)
        old->lookerOnCount = old->lookerOnCount > 0 ? old->lookerOnCount - 1 : 0;
    if (RoomTable* table = FindTable(tableid); table && table->lookerOnCount < INT32_MAX)
        table->lookerOnCount = std::max(0, table->lookerOnCount) + 1;
    player->game.tableid = tableid;
    player->game.seat = seat;
    RedrawTable(oldtableid);
    RedrawTable(tableid);

    if (tableid == -1 && seat == -1) {
        player->game.status = kStatusStanding;
        UpdatePlayers();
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
    UpdatePlayers();
    if (!self)
        return;
    g_localPlayer.UpdateSelf([&](RoomPlayer& local) {
        local.game.status = kLookingOn;
        local.game.tableid = tableid;
        local.game.seat = seat;
    });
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
    if (IsSelf(numberid, areaid))
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) { self.game.status = status; });
    if (player)
        RedrawTable(player->game.tableid);
    return 0;
}

void CDlgPublicRoom::OnPlayerBaseInfo(int32_t areaid, int32_t numberid, PlayerBaseInfo info)
{
    RoomPlayer* player = FindPlayer(numberid, areaid);
    if (!player)
        return;
    player->base = info;
    if (m_playerList)
        m_playerList->UpdatePlayer(player);
}

void CDlgPublicRoom::SetPlayerListColumns(const char* text)
{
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

void CDlgPublicRoom::OnEntryList(const EntryList* record)
{
    if (!record || record->count <= 0)
        return;
    const int32_t count = std::min(record->count, EntryList::kCapacity);
    for (int32_t i = 0; i < count; ++i)
        m_gifts[record->items[i].key] = record->items[i];
}

int32_t CDlgPublicRoom::StandUpSeconds() const
{
    return m_entry && m_entry->info.standuptime != 0 ? m_entry->info.standuptime : kDefaultStandUpSeconds;
}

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
        SetTimer(kStandUpTimer, 1000);
        m_standUpCountDown = StandUpSeconds();
    }
}

void CDlgPublicRoom::OnStandUpTick()
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    if (self.game.status == kLookingOn) {
        KillTimer(kStandUpTimer);
        m_standUpCountDown = StandUpSeconds();
        return;
    }
    if (const RoomTable* table = FindTable(self.game.tableid); table && table->locked)
        return;
    if (--m_standUpCountDown > 0)
        return;
    m_standUpCountDown = 0;
    KillTimer(kStandUpTimer);
    if (m_messageDlg)
        m_messageDlg->ShowMessage("对不起，由于本桌长时间未开始游戏，您已自动退出。", 0x40, nullptr, 0, 0, 0);
    if (m_gameClient)
        m_gameClient->SendChangeSeat(GetMatchId(), self.numberid, self.areaid, self.game.tableid, self.game.seat, -1,
                                     -1, -1, -1, 0);
    SendAutoStandUp();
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
    const int32_t entries = seats ? std::min(count, SeatChangeInGame::kCapacity) : 0;
    for (auto& [key, player] : m_players)
        if (player.game.tableid == tableid && player.game.seat >= 0 && player.game.seat < entries)
            player.game.seat = seats[player.game.seat];
    if (m_playerList)
        for (auto& [key, player] : m_players)
            m_playerList->UpdatePlayer(&player);
    RedrawTable(tableid);
    Log(LOG_DEBUG, "CDlgPublicRoom::OnChangeSeatInGame RedrawTable end");
}

void CDlgPublicRoom::OnGameServerClose()
{
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.game.status = 0; });
    // The tables lose their locks and onlookers, and the room its players.
    for (RoomTable& table : m_tables) {
        table.locked = 0;
        table.lookerOnCount = 0;
    }
    m_players.clear();
    RefreshList();
    Invalidate(FALSE);
    PostMessage(kLinkLost, 0, 0);
}

int CDlgPublicRoom::ShowCharmRanking(const CharmRanking* record)
{
    return static_cast<int>(SendMessage(kCharmRanking, 0, reinterpret_cast<LPARAM>(record)));
}

bool CDlgPublicRoom::OnSpeaker(ChatRecord* record, int mode)
{
    if (mode == 1) {
        Log(LOG_INFO, "CDlgPublicRoom::OnSpeaker 您输入的太快，请稍候再尝试");
        return true;
    }
    if (mode != 0 || !record)
        return true;
    const RoomPlayer self = g_localPlayer.GetSelf();
    record->matchid = GetMatchId();
    record->numberid = self.numberid;
    record->areaid = self.areaid;
    // At most 20 bytes of the nickname, cut between characters.
    const size_t length = GbkPrefix(self.base.nickname, 20);
    std::memset(record->nickname, 0, sizeof record->nickname);
    std::memcpy(record->nickname, self.base.nickname, length);
    Log(LOG_DEBUG, "CDlgPublicRoom::OnSpeaker 1");
    if (m_gameClient)
        m_gameClient->SendProtocol<GameMsgId::Chat>(*record);
    return true;
}

RoomPlayer* CDlgPublicRoom::FindPlayer(int32_t numberid, int32_t areaid)
{
    auto it = m_players.find(PlayerKey(numberid, areaid));
    return it == m_players.end() ? nullptr : &it->second;
}

void CDlgPublicRoom::RedrawTable(int32_t tableid)
{
    if (FindTable(tableid) && GetSafeHwnd())
        Invalidate(TRUE);
}

int CDlgPublicRoom::GetSeatState(int32_t tableid, int32_t seat)
{
    if (seat == -1)
        return 0;
    const RoomPlayer* holder = FindSeatPlayer(tableid, seat);
    if (!holder)
        return 1;
    const RoomPlayer self = g_localPlayer.GetSelf();
    const bool holderIsSelf = holder->numberid == self.numberid && holder->areaid == self.areaid;
    if (IsPlayingStatus(holder->game.status)) {
        if (IsPlayingStatus(self.game.status) || (self.game.tableid == tableid && self.game.seat == seat))
            return 0;
        return 4;
    }
    if (IsMember(self) && (holder->game.status == 2 || holder->game.status == 4) &&
        self.game.tableid == holder->game.tableid)
        return holderIsSelf ? 2 : 3;
    return holderIsSelf ? 2 : 0;
}

void CDlgPublicRoom::KickAtSeat(int32_t tableid, int32_t seat)
{
    if (GetSeatState(tableid, seat) != 3 || !m_gameClient)
        return;
    const RoomPlayer self = g_localPlayer.GetSelf();
    m_gameClient->SendKickPlayer(GetMatchId(), self.areaid, self.numberid, tableid, seat);
}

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
    if (m_playerList)
        m_playerList->RemovePlayer(numberid, areaid);
}

void CDlgPublicRoom::AddOrUpdatePlayer(const RoomPlayer& player)
{
    if (m_playerList)
        m_playerList->AddOrUpdatePlayer(&player);
}

void CDlgPublicRoom::UpdatePlayerValues(int32_t numberid, int32_t areaid, const PlayerValue& values)
{
    if (m_playerList)
        m_playerList->UpdatePlayerValues(numberid, areaid, &values);
}

void CDlgPublicRoom::UpdatePlayers()
{
    RefreshList();
}

void CDlgPublicRoom::RefreshList()
{
    if (m_playerList)
        m_playerList->UpdatePlayers(&m_players);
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

// The room's small dialogs do not exist yet: none has a window, so no delivery reaches them.
HWND CDlgPublicRoom::GetDialogWindow(Dialog)
{
    return nullptr;
}

void CDlgPublicRoom::OnBlessResult(int code)
{
    LogFormat(LOG_DEBUG, "CDlgPublicRoom::OnBlessResult %d", code);
}

void CDlgPublicRoom::OnFlowerResult(int code)
{
    LogFormat(LOG_DEBUG, "CDlgPublicRoom::OnFlowerResult %d", code);
}

void CDlgPublicRoom::OnPlayerInfoResult(int code)
{
    LogFormat(LOG_DEBUG, "CDlgPublicRoom::OnPlayerInfoResult %d", code);
}

void CDlgPublicRoom::SetPlayerInfoSignature(const char*) {}

void CDlgPublicRoom::AppendGmOutput(const char*) {}

void CDlgPublicRoom::ShowGmIdentity(const IdentityInfo&) {}

void CDlgPublicRoom::OnPaint()
{
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    dc.FillSolidRect(&area, RGB(0xF4, 0xF8, 0xFF));
    if (!m_entry)
        return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0x1E, 0x3C, 0x64));
    CRect title(16, 16, area.right - 16, kTitleHeight);
    dc.DrawText(m_entry->info.name, -1, &title, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}
