// The seat rules of the room view: what the local player may do at a seat, and the requests for it.
#include "RoomCtrlEx.h"
#include "TableStatus.h"

#include "DlgNeedPassword.h"
#include "foundation/base/Log.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/Parvio.h"
#include "lobby/rooms/MatchItem.h"

#include <algorithm>
#include <cstring>

namespace {

using table_status::kLookingOn;

// Decides what the local player may do at a seat and turns that into a request to the server.
// GetSeatState sorts a seat into one of the kSeat states from the holder's status and the player's
// own, and SeatAction carries out the action for such a state. The other entry points pair the
// two: they ask for the state first and act when it is the one they serve. Nothing here moves a
// player locally; a seat change or a removal is only requested.
constexpr size_t kPasswordBytes = 21;  // the server compares these bytes, so the cut stays as it is

bool IsPlaying(int32_t status)
{
    return status == table_status::kPlaying || status == table_status::kLeftPlaying;
}

bool IsBusy(int32_t status)
{
    return IsPlaying(status) || status == kLookingOn;
}

// The same numberid may occur in two areas, so both parts have to match.
bool IsSame(const RoomPlayer& a, const RoomPlayer& b)
{
    return a.numberid == b.numberid && a.areaid == b.areaid;
}

// The seats 0 .. seatCount - 1 that none of the table's players has, in ascending order.
std::vector<int32_t> FreeSeats(const RoomTable& table, const std::vector<RoomPlayer*>& players)
{
    // A player's status plays no part: whoever is listed with a seat keeps it from being free.
    std::vector<int32_t> free;
    for (int32_t seat = 0; seat < table.seatCount; ++seat)
        if (std::none_of(players.begin(), players.end(), [&](const RoomPlayer* p) { return p->game.seat == seat; }))
            free.push_back(seat);
    return free;
}

// An empty table is not busy. The explicit test is needed because all_of is true for an empty
// range.
bool AllBusy(const std::vector<RoomPlayer*>& players)
{
    return !players.empty() &&
        std::all_of(players.begin(), players.end(), [](const RoomPlayer* p) { return IsBusy(p->game.status); });
}

}  // namespace

int CRoomCtrlEx::GetSeatState(int32_t tableid, int32_t seat)
{
    if (seat == -1)
        return kSeatNothing;
    const RoomPlayer* holder = FindSeatPlayer(tableid, seat);
    if (!holder)
        return kSeatFree;
    const RoomPlayer self = g_localPlayer.GetSelf();
    // A game in progress can be looked on at, unless the local player is playing too or this is
    // the player's own seat.
    if (IsPlaying(holder->game.status)) {
        if (IsPlaying(self.game.status) || (self.game.tableid == tableid && self.game.seat == seat))
            return kSeatNothing;
        return kSeatInGame;
    }
    // Removing someone takes a member at the same table and a holder whose status is 2 or 4. The
    // member's own seat also passes these tests, hence the IsSame check.
    if (self.IsMember() && (holder->game.status == 2 || holder->game.status == 4) &&
        self.game.tableid == holder->game.tableid)
        return IsSame(*holder, self) ? kSeatOwn : kSeatRemovable;
    return IsSame(*holder, self) ? kSeatOwn : kSeatNothing;
}

// Returning true means that the action was not refused here; it does not say that the server
// agreed. False comes from a player still bound to a game, a cancelled password dialog or an
// unknown state.
bool CRoomCtrlEx::SeatAction(int state, int32_t tableid, int32_t seat)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    const int32_t matchid = m_matchItem ? m_matchItem->info.matchid : 0;
    const bool seated = self.game.tableid != -1 && self.game.seat != -1;
    switch (state) {
    case kSeatFree:
        if (self.game.status == table_status::kPlaying && seated) {
            Log(LOG_INFO, "游戏中不能更换座位");
            return false;
        }
        if (self.game.status == table_status::kLeftPlaying && seated) {
            Log(LOG_INFO, "玩家处于托管退出状态,不能入座");
            return false;
        }
        [[fallthrough]];
    case kSeatInGame: {
        std::string password;
        if (const RoomTable* table = FindTable(tableid); table && table->locked) {
            if (!AskTablePassword(&password))
                return false;
            password.resize(std::min(password.size(), kPasswordBytes));
        }
        // Sitting down and looking on share this request: the last argument is 1 for looking on
        // and 0 for taking the seat. The player's present table and seat go along with the new
        // ones.
        if (m_server)
            m_server->SendChangeSeatEx(matchid, self.numberid, self.areaid, self.game.tableid, self.game.seat, tableid,
                                       seat, password.c_str(), 0, -1, -1, state == kSeatInGame ? 1 : 0);
        return true;
    }
    case kSeatRemovable:
        if (m_server)
            m_server->SendKickPlayer(matchid, self.areaid, self.numberid, tableid, seat);
        return true;
    case kSeatNothing:
    case kSeatOwn:
        return true;
    default:
        return false;
    }
}

bool CRoomCtrlEx::AskTablePassword(std::string* password)
{
    CDlgNeedPassword dialog(this);
    if (dialog.DoModal() != IDOK)
        return false;
    *password = dialog.GetPassword();
    return true;
}

// The state is worked out afresh, so a seat that changed hands since the caller looked at it is
// left alone.
void CRoomCtrlEx::KickAtSeat(int32_t tableid, int32_t seat)
{
    if (GetSeatState(tableid, seat) == kSeatRemovable)
        SeatAction(kSeatRemovable, tableid, seat);
}

void CRoomCtrlEx::LookOnSeat(int32_t tableid, int32_t seat)
{
    if (GetSeatState(tableid, seat) == kSeatInGame)
        SeatAction(kSeatInGame, tableid, seat);
}

void CRoomCtrlEx::SitAtTable(int32_t tableid)
{
    if (tableid < 1 || tableid > GetItemCount() || tableid > static_cast<int32_t>(m_tables.size())) {
        LogFormat(LOG_ERROR, "选择桌子坐下桌号错误, tableid = %d", tableid);
        return;
    }
    // Table ids count from 1 and the vector from 0, so table 5 is m_tables[4]. The range check
    // above keeps the index valid.
    RoomTable& table = m_tables[static_cast<size_t>(tableid - 1)];
    std::vector<RoomPlayer*> players;
    PlayersAtTable(players, table);
    if (AllBusy(players))
        return;
    for (int32_t seat : FreeSeats(table, players))
        if (GetSeatState(tableid, seat) == kSeatFree && SeatAction(kSeatFree, tableid, seat))
            return;
}

// The fullest tables are tried first, and the table of the last quick sit is not offered again.
bool CRoomCtrlEx::QuickSit()
{
    std::map<size_t, std::pair<int32_t, int32_t>> candidates;  // free seats → (table, highest free seat)
    for (RoomTable& table : m_tables) {
        std::vector<RoomPlayer*> players;
        PlayersAtTable(players, table);
        if (AllBusy(players) && table.locked)
            continue;
        const std::vector<int32_t> free = FreeSeats(table, players);
        // The map sorts by the number of free seats, and emplace keeps the first table found for
        // each number. A full table is entered with seat 0, which the GetSeatState test below
        // turns down while someone holds it.
        candidates.emplace(free.size(), std::make_pair(table.tableid, free.empty() ? 0 : free.back()));
        // One free seat is the best a usable table can have, so the search ends. With 3, 1 and 2
        // free seats in order, the third table is not looked at.
        if (free.size() == 1)
            break;
    }
    for (const auto& [count, candidate] : candidates) {
        const auto [tableid, seat] = candidate;
        if (tableid == m_lastQuickTable)
            continue;
        if (GetSeatState(tableid, seat) == kSeatFree && SeatAction(kSeatFree, tableid, seat)) {
            // Remembered only after an accepted action, so a refused table can be offered again.
            m_lastQuickTable = tableid;
            return true;
        }
    }
    return false;
}
