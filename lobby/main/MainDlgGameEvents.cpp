// The main window's handling of the game servers' events and of the coin link's player records.
#include "MainDlg.h"
#include "MainDlgGameSink.h"

#include <cstring>

#include "controls/MessageDlg.h"
#include "foundation/base/Log.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/CoinServer.h"
#include "lobby/clients/MatchClient.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/process/ProcessInterfaces.h"
#include "common/protocol/GameMsgId.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/ResultCode.h"
#include "lobby/rooms/PublicRoom.h"
#include "lobby/core/LobbyMessages.h"
#include "common/protocol/ChatRecord.h"

namespace {

// The game-master console windows' messages.
constexpr int32_t kLostLinkStopsReconnect = 2;
// Both limits are compared with the client's close count in OnGameServerClosed. At a count of 2
// reconnecting is switched off; at 3 that test passes again and the box is shown too.
constexpr int32_t kLostLinkShowsBox = 3;

// A player is known by the pair of ids, so both must match; one number id may occur in two areas.
bool IsLocal(int32_t areaid, int32_t numberid)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    return self.areaid == areaid && self.numberid == numberid;
}

// A server's record of the signed-in player replaces the local one, except the login's digest
// and ids, which only the login sets: requests made later must still carry them.
void ReplaceLocalPlayer(const RoomPlayer& player)
{
    g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
        // The record is completed in a copy first: the login's fields must be read from self
        // before the assignment overwrites the whole of it.
        RoomPlayer copy = player;
        std::memcpy(copy.pwddigest, self.pwddigest, sizeof copy.pwddigest);
        copy.numberid = self.numberid;
        copy.areaid = self.areaid;
        self = copy;
    });
}

bool IsVisible(HWND hwnd)
{
    // The null test comes first, so a room without the asked dialog window counts as not visible
    // and the callers need no test of their own.
    return hwnd && CWnd::FromHandle(hwnd)->IsWindowVisible();
}

// A listed player's record changes in two steps: the list is shown a copy that show changes, then
// the room's own record is returned for the caller to update. Null when the room lists no such
// player.
template <typename Show> RoomPlayer* UpdateListedRow(IPublicRoom& room, int32_t areaid, int32_t numberid, Show show)
{
    // PlayerKey takes the number id before the area id, the reverse of this function's parameters;
    // swapped ids would find nobody or the wrong player.
    auto it = room.PlayerMap().find(PlayerKey(numberid, areaid));
    if (it == room.PlayerMap().end())
        return nullptr;
    RoomPlayer row = it->second;
    show(row);
    room.AddOrUpdatePlayer(row);
    // The pointer leads into the room's map, so AddOrUpdatePlayer must leave this entry in place,
    // and callers should use the pointer at once rather than keep it.
    return &it->second;
}

// The game fields a list row takes from a game record: all but extra1..3 and the reserved one,
// which keep the row's values.
void CopyListedGame(PlayerGameInfo& row, const PlayerGameInfo& info)
{
    // The old values are saved before the whole record is assigned. A field later added to
    // PlayerGameInfo is therefore taken from the server unless it is put back here as well.
    const PlayerGameInfo kept = row;
    row = info;
    row.reserved = kept.reserved;
    row.extra1 = kept.extra1;
    row.extra2 = kept.extra2;
    row.extra3 = kept.extra3;
}

}  // namespace

void CMainDlg::OnTableList(CParvio* client, int32_t matchid, int32_t, int32_t, const TableEntry* tables, int32_t count)
{
    if (!client || count == 0)
        return;
    if (IPublicRoom* room = FindPublicRoom(matchid))
        room->OnTableList(tables, count);
}

// A list arrives in pages that are gathered in m_playerBatch; the room is given the whole of it
// with the last page. The batch is one member for the whole window, not one for each room.
void CMainDlg::OnPlayerList(CParvio* client, int32_t matchid, int32_t page, int32_t pagecount,
                            const RoomPlayer* players, int32_t count)
{
    if (!client || count == 0)
        return;
    IPublicRoom* room = FindPublicRoom(matchid);
    const MatchItem* entry = room ? room->GetEntry() : nullptr;
    if (!entry)
        return;
    // Page 1 begins a new list and throws away what an unfinished or already delivered one left in
    // the batch.
    if (page == 1)
        m_playerBatch.clear();
    // A list never holds more players than the room may, nor more pages than they fill; a server
    // that goes beyond either has its list dropped.
    const size_t limit = MaxListedPlayers(entry->maxplayers);
    // The division rounds up. If a page held 10 players and the limit were 25, (25 + 9) / 10 gives
    // 3 pages, the last one half full.
    const size_t pageLimit = (limit + PlayerList::kCapacity - 1) / PlayerList::kCapacity;
    // The first two tests also make the cast sound: with page at least 1 and not above pagecount,
    // pagecount is positive when it becomes a size_t.
    if (page < 1 || page > pagecount || static_cast<size_t>(pagecount) > pageLimit ||
        m_playerBatch.size() + static_cast<size_t>(count) > limit) {
        LogFormat(LOG_WARN, "player list of room %d refused: page %d of %d, %zu players held", matchid, page, pagecount,
                  m_playerBatch.size());
        // Swapping with an empty vector gives the memory back too, which clear() need not do.
        std::vector<RoomPlayer>().swap(m_playerBatch);
        return;
    }
    m_playerBatch.insert(m_playerBatch.end(), players, players + count);
    if (page != pagecount)
        return;
    // The local state is brought up to date before the room gets the list. The signed-in player's
    // record replaces the local one; of another player only the relation in extra is stored there.
    for (const RoomPlayer& player : m_playerBatch) {
        if (IsLocal(player.areaid, player.numberid))
            ReplaceLocalPlayer(player);
        else
            g_localPlayer.SetRelation(player.areaid, player.numberid, player.extra);
    }
    room->OnPlayerList(m_playerBatch);
    // The list may be the first to tell the room where the signed-in player sits, which is what a
    // held start waits for.
    TakeWaitingStart(room);
}

// Message 18030: the room of the record's matchid moves the player.
void CMainDlg::OnSeatRequest(CParvio*, const SeatRequest& record)
{
    IPublicRoom* room = FindPublicRoom(record.matchid);
    if (!room)
        return;
    // The old place (table, seat, table lock) goes before the new one, and the ids are passed
    // number first, then area.
    room->ChangeSeat(record.numberid, record.areaid, record.oldtableid, record.oldseat, record.oldtablelock,
                     record.tableid, record.seat, record.tablelock, record.numberid1, record.areaid1, record.watch);
    // The move may have seated the signed-in player, so a held start is tried again.
    TakeWaitingStart(room);
}

void CMainDlg::OnPlayerStatus(CParvio* client, int32_t, int32_t, int32_t value3, int32_t value4, int32_t value5,
                              int32_t value6)
{
    if (IPublicRoom* room = RoomOf(client))
        room->OnPlayerStatus(value3, value4, value5, value6);
}

// A direct link enters the room at once. A relayed one must first name its target to the relay, so
// no enter request goes out from here in that case.
void CMainDlg::OnConnect(CParvio* client, bool connected)
{
    if (connected && client) {
        if (client->GetRelayMode() == kLinkDirect) {
            // Closes are counted from zero again, so that losses before this connection do not
            // bring the next one to the reconnect and box limits.
            client->ResetCloseCount();
            SendEnterRoomRequest(client);
        } else if (client->GetRelayMode() == kLinkRelayed) {
            Log(LOG_DEBUG, "CMainDlg::OnConnect, 发送中转消息");
            client->SendProtocol<GameMsgId::Relay>(client->GetRelayTarget());
        }
    }
    // Cleared for a failed connection too: the target that OnGameServerClosed set belongs to an
    // earlier loss of the link.
    m_leaveRoomTarget = nullptr;
}

// An active close shuts the whole room. A lost link keeps the room open, ends the game at its
// table and becomes stricter with the client's close count.
void CMainDlg::OnGameServerClosed(CParvio* client, bool active, bool)
{
    if (active) {
        // The room's close may free the client: it is not touched after this.
        SendMessage(LobbyMessage::kCloseRoom, static_cast<WPARAM>(client->GetMatchId()), 1);
    } else {
        if (IPublicRoom* room = RoomOf(client))
            room->OnGameServerClose();
        // The table's game cannot go on: its seat went with the link, and a link that comes back
        // enters the room anew. The game client is told at once (it counts down and closes)
        // rather than at the third close, which may never come while the server stays away.
        if (CShellClient* shell = client->GetShell())
            if (IIndirConnect* link = shell->GetConnection())
                link->Close();
        // The count is kept by the client and only read here; OnConnect resets it when a direct
        // link comes up.
        const int32_t closes = client->GetCloseCount();
        if (closes >= kLostLinkStopsReconnect)
            if (IIndirConnect* connect = client->GetConnection())
                connect->SetReconnect(false);
        if (closes >= kLostLinkShowsBox) {
            ShowBoxEx("与服务器断开连接,请检查您的网络或稍后重新登录!", 16, kLeaveBoxValue);
            Log(LOG_DEBUG, "CParvio 断开连接");
            // Remembers which client the box is about, until a later OnConnect clears it.
            m_leaveRoomTarget = client;
        }
    }
    // Reached on both paths. After an active close the room is already gone, since SendMessage
    // returns only when the message has been handled, so nothing but the window's own state may be
    // used here.
    m_leavingRoom = false;
}

void CMainDlg::OnMovePlayer(CParvio* client, MovePlayerRecord record)
{
    IPublicRoom* room = RoomOf(client);
    if (!room)
        return;
    // The record's order is not the call's: values 5 and 6 go first, then 1 to 4, and value 0 is
    // not passed on.
    room->MovePlayer(record.values[5], record.values[6], record.values[1], record.values[2], record.values[3],
                     record.values[4]);
    TakeWaitingStart(room);
}

void CMainDlg::SetPlayerListColumns(CParvio* client, const char* text)
{
    if (IPublicRoom* room = RoomOf(client))
        room->SetPlayerListColumns(text);
}

void CMainDlg::OnEntryList(CParvio* client, const EntryList* record)
{
    if (!record)
        return;
    // The text is stored for the player before the room is looked up, so it is kept even when the
    // client has no room.
    g_localPlayer.SetExchangeText(record->text);
    if (IPublicRoom* room = RoomOf(client))
        room->OnEntryList(record);
}

void CMainDlg::SetRoomParam(CParvio* client, const char* text)
{
    if (IPublicRoom* room = RoomOf(client))
        room->SetRoomParam(text);
}

void CMainDlg::SetPlayerListSpec(CParvio* client, const char* text)
{
    if (IPublicRoom* room = RoomOf(client))
        room->SetPlayerListSpec(text);
}

void CMainDlg::OnTextRecord(CParvio* client, TextRecord record)
{
    IPublicRoom* room = RoomOf(client);
    if (!room)
        return;
    // The text goes to one window at most: the game-master console comes before the player
    // information dialog when both are visible. With neither visible it is dropped.
    if (IsVisible(room->GetDialogWindow(IPublicRoom::Dialog::Gm1)))
        room->AppendGmOutput(record.text);
    else if (IsVisible(room->GetDialogWindow(IPublicRoom::Dialog::PlayerInfo)))
        room->SetPlayerInfoSignature(record.value1, record.value2, record.text);
}

void CMainDlg::OnIdentityInfo(CParvio* client, IdentityInfo record)
{
    IPublicRoom* room = RoomOf(client);
    // The answer is of use only in the open console; when that is hidden it is dropped, not kept
    // for later.
    if (room && IsVisible(room->GetDialogWindow(IPublicRoom::Dialog::Gm1)))
        room->ShowGmIdentity(record);
}

// Seat actions the game server announces.
void CMainDlg::OnCoinLimit(CParvio* client, SeatAction record)
{
    IPublicRoom* room = FindPublicRoom(record.matchid);
    if (!room || !client)
        return;
    const RoomPlayer self = g_localPlayer.GetSelf();
    // Who the record's ids name depends on the action: in 0 and 4 the player concerned, in 2 the
    // member who did the removing, in 3 the one who invites. The flag is therefore used in 0 and 4
    // alone.
    const bool local = self.areaid == record.areaid && self.numberid == record.numberid;
    switch (record.action) {
    case 0:
        if (local) {
            // Posted, not sent: the leave is handled from the message queue instead of inside this
            // call, which goes on using the client below.
            PostMessage(LobbyMessage::kLeaveRoom, reinterpret_cast<WPARAM>(client), client->GetMatchId());
            if (record.value1 == 1 && record.value2 == ResultCode::NotEnoughCoins) {
                ShowBoxEx("您的欢乐豆不够进入本房间，请到大厅免费领取欢乐豆或充值继续游戏。", 66, kChargeBoxValue);
                SendStandUpNotice(client->GetMatchId(), 0);
            }
            return;
        }
        // erase returns how many entries it removed, 0 or 1, so RemovePlayer is called just for a
        // player the room's map held.
        if (room->PlayerMap().erase(PlayerKey(record.numberid, record.areaid)))
            room->RemovePlayer(record.numberid, record.areaid);
        if (MatchItem* entry = FindItemDataByMatchId(client->GetMatchId())) {
            // The count is read again from the list's rows rather than lowered by one, so a
            // repeated record for the same player cannot make it drift.
            entry->liveStatus.online = room->GetListRowCount();
            RedrawRoomCount();
        }
        return;
    case 2:
        if (record.value2 == self.game.seat) {
            // The member may have left the room or never been listed; the box then tells of the
            // removal without a name.
            if (const RoomPlayer* remover = room->FindPlayer(record.numberid, record.areaid)) {
                char text[512];
                // snprintf cuts an overlong nickname at the buffer's end and still terminates the
                // text.
                snprintf(text, sizeof text, "您被会员 %s 请出本桌。", remover->base.nickname);
                ShowBoxEx(text, 64, 0);
            } else {
                ShowBoxEx("您被会员请出本桌。", 64, 0);
            }
        }
        SendStandUpNotice(record.matchid, 0);
        return;
    case 3: {
        // The invitation is kept with the box that shows it: one from a player the room does not
        // list shows nothing and leaves the shown one as it is.
        if (const RoomPlayer* inviter = room->FindPlayer(record.numberid, record.areaid)) {
            char text[512];
            snprintf(text, sizeof text, "玩家%s邀请您加入第%d桌游戏，是否接受邀请？", inviter->base.nickname,
                     record.value1);
            if (CMessageDlg* box = GetMessageDlg()) {
                // The layout is match id, action 3, the inviter's number and area ids, then the
                // record's two values, the first of which the text shows as the table number. It
                // is stored before the box appears, so that an answer finds the invitation it
                // belongs to.
                const int32_t invitation[6] = {record.matchid, 3, record.numberid, record.areaid, record.value1,
                                               record.value2};
                std::memcpy(m_waitingInvitation, invitation, sizeof invitation);
                box->ShowMessage(text, 33, &m_messageSink, kInviteBoxValue, 15, CMessageDlg::kCancel);
            }
            // Done for a listed inviter even if there was no box to show the invitation in.
            FlashForAttention();
        }
        return;
    }
    case 4:
        // Another player's coin limit needs nothing from this window. For the signed-in player the
        // two known reasons show a box and stand the player up; another reason does nothing.
        if (!local || record.value1 != 1)
            return;
        if (record.value2 == ResultCode::NotEnoughCoins) {
            ShowBoxEx("您的欢乐豆不足以继续游戏，从座位站起。您可以免费领取欢乐豆或充值来继续游戏。", 65,
                      kChargeBoxValue);
            // The notice carries the reason here, while actions 0 and 2 send 0.
            SendStandUpNotice(client->GetMatchId(), ResultCode::NotEnoughCoins);
        } else if (record.value2 == ResultCode::TooManyCoins) {
            ShowBoxEx("您的欢乐豆超过当前房间限制，别在这里虐新人了，请到其它房间体验更精彩的游戏。", 64, 0);
            SendStandUpNotice(client->GetMatchId(), ResultCode::TooManyCoins);
        }
        return;
    default:
        return;
    }
}

void CMainDlg::OnPlayerGameinfo(CParvio* client, int32_t areaid, int32_t numberid, PlayerGameInfo info)
{
    LogFormat(LOG_DEBUG, "OnPlayerGameinfo, areaid = %dnumberid = %dstatus = %d, tableid =%d", areaid, numberid,
              info.status, info.tableid);
    // The local copy is updated before the room is looked up, and so before TakeWaitingStart:
    // GiveStartToGameClient reads table, seat and status from it.
    if (IsLocal(areaid, numberid))
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) { self.game = info; });
    IPublicRoom* room = RoomOf(client);
    if (!room)
        return;
    // The shown row keeps its own extra and reserved fields through CopyListedGame, whereas the
    // room's record below takes the server's record whole.
    if (RoomPlayer* kept = UpdateListedRow(*room, areaid, numberid,
                                           [&](RoomPlayer& row) { CopyListedGame(row.game, info); })) {
        kept->game = info;
        room->RedrawTable(info.tableid);
    }
    // Tried even when the room does not list the player, since a sign-up or a running game client
    // also lets a start through.
    TakeWaitingStart(room);
}

void CMainDlg::OnPlayerValue(CParvio* client, int32_t areaid, int32_t numberid, PlayerValue value)
{
    if (IsLocal(areaid, numberid))
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) { self.value = value; });
    IPublicRoom* room = RoomOf(client);
    if (!room)
        return;
    // No redraw and no held start here: a value record changes neither table nor seat, and
    // IsInRoomsMatch does not look at it.
    if (RoomPlayer* kept = UpdateListedRow(*room, areaid, numberid, [&](RoomPlayer& row) { row.value = value; }))
        kept->value = value;
}

// The list row takes the brief fields through CopyPlayerBrief, the room's own record all of them.
// The local player is not updated here.
void CMainDlg::OnPlayerBaseInfo(CParvio* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info)
{
    IPublicRoom* room = RoomOf(client);
    if (!room)
        return;
    // The table is drawn again too: it shows the player's nickname by the seat.
    if (RoomPlayer* kept = UpdateListedRow(*room, areaid, numberid,
                                           [&](RoomPlayer& row) { CopyPlayerBrief(row.base, info); })) {
        kept->base = info;
        // The base record names no table, so the table to redraw comes from the player's game
        // record in the room.
        room->RedrawTable(kept->game.tableid);
    }
}

// Hall-wide channels go to each open room, the others to the one room the record names. The
// windows get the address of this call's own copy, so the message must be sent, not posted: the
// copy is gone once the handler returns.
void CMainDlg::OnSpeakerMessage(CParvio*, ChatRecord record)
{
    switch (record.channel) {
    case ChatChannel::Hall:
    case ChatChannel::System:
    case ChatChannel::BigSpeaker:
    case ChatChannel::SquareMatch:
        for (IPublicRoom* room : PublicRooms()) {
            Log(LOG_INFO, "玩家使用喇叭发送消息,1");
            ::SendMessage(room->GetRoomWindow(), LobbyMessage::kChatLine, reinterpret_cast<WPARAM>(&record), 0);
        }
        return;
    case ChatChannel::SmallSpeaker:
    case ChatChannel::Room:
    case ChatChannel::GameMaster:
    case ChatChannel::Wish:
        if (IPublicRoom* room = FindPublicRoom(record.matchid)) {
            Log(LOG_INFO, "玩家使用喇叭发送消息,2");
            ::SendMessage(room->GetRoomWindow(), LobbyMessage::kChatLine, reinterpret_cast<WPARAM>(&record), 0);
        }
        return;
    // A record of an unknown channel is dropped without a trace.
    default:
        return;
    }
}

// A sign-up, a game client link or a running game process is enough by itself; the seat is looked
// up only when all three are missing.
bool CMainDlg::IsInRoomsMatch(IPublicRoom* room, const MatchItem* entry)
{
    if (entry->signedUp || room->GetShell() || room->HasGameProcess())
        return true;
    const RoomPlayer self = g_localPlayer.GetSelf();
    const RoomPlayer* seat = room->FindPlayer(self.numberid, self.areaid);
    // Both numbers must be set, -1 standing for none: a player with table 4 and seat -1 is not
    // seated. One the room does not list counts as not seated either.
    return seat && seat->game.tableid != -1 && seat->game.seat != -1;
}

// A start reaches a player in the room's match, each time the hall sends one. A start for anyone
// else does nothing (it would make the lobby give way in the middle of browsing); one that came
// before the player's seat was known waits for it (TakeWaitingStart) until the room closes, its
// game client closes or a round ends there.
void CMainDlg::OnMatchStart(CParvio* client, const MatchStart& record)
{
    // A null client leaves the entry null as well, so the test below covers both.
    MatchItem* entry = client ? FindItemDataByMatchId(client->GetMatchId()) : nullptr;
    IPublicRoom* room = RoomOf(client);
    if (!entry || !room)
        return;
    if (!IsInRoomsMatch(room, entry)) {
        LogFormat(LOG_INFO, "CMainDlg::OnMatchStart 等待玩家入座, matchid = %d", client->GetMatchId());
        // One start is held for each match id, so a newer one replaces the one still waiting. The
        // flag true marks it as waiting for a seat, the mark TakeWaitingStart looks for.
        m_roomStarts[client->GetMatchId()] = {record, true};
        return;
    }
    // With a game client linked, the start counts as already forwarded to it, and
    // GiveStartToGameClient will not send it a second time.
    TakeMatchStart(room, entry, record, client->GetShell() != nullptr);
}

// Takes a start for a player who belongs to the match: the held one is dropped, the lobby is
// minimised, and the start goes to the game client or is kept for it. The room process is told in
// either case.
void CMainDlg::TakeMatchStart(IPublicRoom* room, const MatchItem* entry, const MatchStart& record, bool forwarded)
{
    CParvio* client = room->GetGameServer();
    // The room may have no game server link; the entry's match id then serves as the key.
    const int32_t matchid = client ? client->GetMatchId() : entry->info.matchid;
    // The erase comes before the start is stored again below, this time with the flag false, so
    // TakeWaitingStart leaves that one alone. record must not refer into m_roomStarts, as the
    // erase would destroy it.
    m_roomStarts.erase(matchid);
    ShowWindow(SW_SHOWMINIMIZED);
    if (CShellClient* shell = client ? client->GetShell() : nullptr)
        GiveStartToGameClient(shell, room, entry, record, forwarded);
    else
        m_roomStarts[matchid] = {record, false};  // for the game client the seat is starting
    const int32_t start[2] = {entry->info.matchid, 0};
    room->SendData(IPC_MAIN_ROOM, GameMsgId::MatchStart, start, sizeof start);
}

void CMainDlg::GiveStartToGameClient(CShellClient* shell, IPublicRoom* room, const MatchItem* entry,
                                     const MatchStart& record, bool forwarded)
{
    // Table, seat and status are taken from the local player, so handlers that change them must do
    // so before a start is taken.
    const RoomPlayer self = g_localPlayer.GetSelf();
    shell->SendRoomInfo(entry->info.shelltitle, entry->info.name, entry->info.shellad, self.game.tableid,
                        self.game.seat, self.game.status);
    // Room information and texts go out before the start itself, so that the game client has them
    // when the start arrives.
    shell->SendRoomTexts(room->GetPlayerListColumns(), room->GetRoomParam(), room->GetPlayerListSpec());
    if (!forwarded)
        shell->SendProtocol<ShellMsgId::MatchStart>(record);
}

// Called after events that may have seated the player. It returns without effect unless a start is
// waiting for a seat and IsInRoomsMatch now holds, so calling it once too often does no harm.
void CMainDlg::TakeWaitingStart(IPublicRoom* room)
{
    CParvio* client = room ? room->GetGameServer() : nullptr;
    MatchItem* entry = client ? FindItemDataByMatchId(client->GetMatchId()) : nullptr;
    if (!entry)
        return;
    const auto waiting = m_roomStarts.find(client->GetMatchId());
    if (waiting == m_roomStarts.end() || !waiting->second.waitsForSeat || !IsInRoomsMatch(room, entry))
        return;
    // A copy, not a reference: TakeMatchStart erases this entry from the map and goes on using the
    // record.
    const MatchStart record = waiting->second.record;
    // The start was held here and not passed on, hence false: a linked game client still has to be
    // sent it.
    TakeMatchStart(room, entry, record, false);
}

// Mode 0: the round at the table ended, so a start of the room that has not reached the player is
// over. The room is the client's, whatever matchid the record names.
void CMainDlg::OnTableRestart(CParvio* client, int32_t value1, int32_t value2, int32_t value3)
{
    // The mode is tested before the erase, so other modes leave a held start alone. The erase's
    // count keeps the log line to rounds that really dropped one.
    if (value3 == 0 && client && m_roomStarts.erase(client->GetMatchId()))
        LogFormat(LOG_INFO, "CMainDlg::OnTableRestart 本局已结束, matchid = %d", client->GetMatchId());
    if (IPublicRoom* room = FindPublicRoom(value1))
        room->RestartAutoStandUp(value2, value3);
}

void CMainDlg::OnChangeSeatInGame(CParvio*, SeatChangeInGame record)
{
    Log(LOG_DEBUG, "CMainDlg::OnChangeSeatInGame begin");
    IPublicRoom* room = FindPublicRoom(record.matchid);
    if (!room)
        return;
    Log(LOG_DEBUG, "CMainDlg::OnChangeSeatInGame CDlgPublicRoom* pr begin");
    room->OnChangeSeatInGame(record.tableid, record.count, record.seats);
    Log(LOG_DEBUG, "CMainDlg::OnChangeSeatInGame CDlgPublicRoom* pr end");
    // The new seating may include the signed-in player, so the held start is tried after the room
    // has applied it.
    TakeWaitingStart(room);
}

void CMainDlg::OnRelation(CParvio* client, int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                          int32_t value5)
{
    // The first pair of ids names whose relation it is, area id first. Relations between other
    // players are not kept.
    if (!IsLocal(value1, value2))
        return;
    g_localPlayer.SetRelation(value3, value4, value5);
    // The room sorts after the relation is stored, so the new order can take it into account.
    if (IPublicRoom* room = RoomOf(client))
        room->SortDefault();
}

// A game-master answer for the room's user console, sent while that console is visible.
void CMainDlg::ToUserConsole(CParvio* client, UINT message, const void* record)
{
    IPublicRoom* room = RoomOf(client);
    HWND window = room ? room->GetDialogWindow(IPublicRoom::Dialog::Gm1) : nullptr;
    // Sent, not posted: record points to a parameter of the calling handler and is valid only
    // until that returns.
    if (IsVisible(window))
        ::SendMessage(window, message, 0, reinterpret_cast<LPARAM>(record));
}

void CMainDlg::OnGmQueryText(CParvio* client, GmCommandRecord record)
{
    IPublicRoom* room = RoomOf(client);
    if (!room)
        return;
    // Both console pages may be open together, and each visible one gets the answer.
    for (IPublicRoom::Dialog page : {IPublicRoom::Dialog::Gm1, IPublicRoom::Dialog::Gm2}) {
        HWND window = room->GetDialogWindow(page);
        if (IsVisible(window)) {
            // A fresh copy for each window, so that a change made by the first page does not reach
            // the second.
            GmCommandRecord copy = record;
            ::SendMessage(window, LobbyMessage::kGmCommandResult, 0, reinterpret_cast<LPARAM>(&copy));
        }
    }
}

void CMainDlg::OnGmPlayer(CParvio* client, GmPlayerData record)
{
    ToUserConsole(client, LobbyMessage::kGmPlayerData, &record);
}

void CMainDlg::OnGmList29002(CParvio* client, GmRecordList record)
{
    ToUserConsole(client, LobbyMessage::kGmList, &record);
}

// The record type is the same as in OnGmList29002; the message alone tells the console which list
// it is given.
void CMainDlg::OnGmList29003(CParvio* client, GmRecordList record)
{
    ToUserConsole(client, LobbyMessage::kGmMoneyRecords, &record);
}

void CMainDlg::OnGmTriples(CParvio* client, GmOnlineList record)
{
    IPublicRoom* room = RoomOf(client);
    HWND window = room ? room->GetDialogWindow(IPublicRoom::Dialog::Gm2) : nullptr;
    if (!IsVisible(window))
        return;
    // The console works on a copy of the player map, so the room's own cannot change under it. The
    // copy lives until SendMessage returns, and the window must not keep its address.
    std::map<uint64_t, RoomPlayer> players = room->PlayerMap();
    ::SendMessage(window, LobbyMessage::kGmList, reinterpret_cast<WPARAM>(&players), reinterpret_cast<LPARAM>(&record));
}

void CMainDlg::OnGmNotice(CParvio* client, NoticeRecord record)
{
    IPublicRoom* room = RoomOf(client);
    // The box is the room's own, not the main window's that OnCoinLimit uses for invitations.
    if (CMessageDlg* box = room ? room->GetMessageDlg() : nullptr)
        box->ShowMessage(record.text, 64, &m_messageSink, 1, 15, 1);
}

void CMainDlg::OnGameData(CParvio* client, RelayBlob record)
{
    // The whole fixed-size record is handed over, however much of it is filled.
    if (IPublicRoom* room = RoomOf(client))
        room->SendData(IPC_MAIN_GAME, GameMsgId::GameData, &record, sizeof record);
}

// The coin link's player records.

void CMainDlg::OnPlayerGameinfo(CCoinServer*, int32_t areaid, int32_t numberid, PlayerGameInfo info)
{
    LogFormat(LOG_DEBUG, "OnPlayerGameinfo, areaid = %dnumberid = %dstatus = %d, tableid =%d", areaid, numberid,
              info.status, info.tableid);
    // Only the score is taken from the coin link; table, seat and status stay as the game server
    // last gave them.
    if (IsLocal(areaid, numberid))
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) { self.game.score = info.score; });
    // The coin link belongs to no single room, so the room is found by the match id in the record.
    IPublicRoom* room = FindPublicRoom(info.matchid);
    if (!room)
        return;
    if (RoomPlayer* kept = UpdateListedRow(*room, areaid, numberid,
                                           [&](RoomPlayer& row) { row.game.score = info.score; })) {
        kept->game.score = info.score;
        // The table comes from the room's record, not from info, whose table the lines above did
        // not take over.
        room->RedrawTable(kept->game.tableid);
    }
    TakeWaitingStart(room);
}

// Each room replaces the player's base information in its own record.
void CMainDlg::OnPlayerBaseInfo(CCoinServer*, int32_t areaid, int32_t numberid, PlayerBaseInfo info)
{
    TakeOwnBaseInfo(areaid, numberid, info, [&](IPublicRoom* room) { room->OnPlayerBaseInfo(areaid, numberid, info); });
}

// The values of another player are not the signed-in player's.
void CMainDlg::OnPlayerValue(CCoinServer*, int32_t areaid, int32_t numberid, PlayerValue value)
{
    LogFormat(LOG_DEBUG, "CMainDlg::OnPlayerValue(CoinServer) coin3 = %d, coin2 = %d, coin1 = %d, bankcoin3 = %d",
              value.coin3, value.coin2, value.coin1, value.bankcoin3);
    if (!IsLocal(areaid, numberid))
        return;
    g_localPlayer.UpdateSelf([&](RoomPlayer& self) { self.value = value; });
    RefreshPlayerCard(false);
}

// Handled as the coin link's record is: the values are replaced whole, so the later of the two
// servers' records stands.
void CMainDlg::OnPlayerValue(CMatchClient*, int32_t areaid, int32_t numberid, PlayerValue value)
{
    if (!IsLocal(areaid, numberid))
        return;
    g_localPlayer.UpdateSelf([&](RoomPlayer& self) { self.value = value; });
    RefreshPlayerCard(false);
}
