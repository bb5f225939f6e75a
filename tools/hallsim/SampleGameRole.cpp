// The sample game's server in the test hall: seats two players per match and referees their moves.
#include "SampleGameRole.h"

#include "SimBody.h"
#include "common/protocol/GameMsgId.h"
#include "tools/testkit/EventDeadline.h"

#include <algorithm>
#include <chrono>

namespace hallsim {

namespace {

// The game's bytes, as the module writes and reads them.
constexpr uint8_t kSeat = 'S', kBoard = 'B', kEnd = 'E', kLeft = 'L', kMove = 'M', kResign = 'R', kAgain = 'A',
                  kNobody = 0xFF, kDraw = 2;
// Sent as the third byte of a kEnd message and handed on as RoundOutcome::how, so the order of the
// values is fixed by the header's description of that field.
constexpr uint8_t kPlayedOut = 0, kResigned = 1, kOpponentLeft = 2;
constexpr int kReady = GameMsgId::ShellReady, kGameData = GameMsgId::GameData, kGameStart = GameMsgId::MatchStart,
              kTableRestart = GameMsgId::TableRestart;
constexpr int32_t kRoundStarts = 1, kRoundEnded = 0;

}  // namespace

// m_lock is a reference, bound to the caller's mutex when one is given and to m_ownLock otherwise,
// so a shared mutex must outlive this role. The handlers capture this, so the role must also
// outlive any call the hall makes to them.
SampleGameRole::SampleGameRole(HallSim& hall, SeatLookup seatOf, RoundEnded ended, RoundStarted started,
                               std::recursive_mutex* sharedLock)
    : m_seatOf(std::move(seatOf)), m_ended(std::move(ended)), m_started(std::move(started)),
      m_lock(sharedLock ? *sharedLock : m_ownLock)
{
    hall.SetHandler(kReady, [this](SimLink& link, const Frame& frame) { OnReady(link, frame); });
    hall.SetHandler(kGameData, [this](SimLink& link, const Frame& frame) { OnGameData(link, frame); });
}

void SampleGameRole::SendGame(SimLink* link, int32_t matchid, const std::vector<uint8_t>& bytes)
{
    BodyWriter body;
    body.I32(matchid).I32(static_cast<int32_t>(bytes.size())).Bytes(bytes.data(), bytes.size());
    link->SendFrame(kGameData, body.Data().data(), static_cast<int>(body.Size()));
}

void SampleGameRole::OnReady(SimLink& link, const Frame& frame)
{
    BodyReader reader(frame.body);
    const int32_t matchid = reader.I32();
    if (!reader.Ok())
        return;
    int32_t tableid = kOneTable, seat = -1;
    RoomMember player;
    // Asked before m_lock is taken, so whatever the lookup locks for itself is not nested inside
    // this role's lock. A refusal leaves no table entry behind.
    if (m_seatOf && !m_seatOf(link, matchid, &tableid, &seat, &player))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Table& table = m_tables[{matchid, tableid}];
    // Without a lookup the first free seat is given: 0, then 1. A third link gets -1 and is
    // dropped by the next check.
    if (!m_seatOf)
        seat = table.seats[0] == nullptr ? 0 : table.seats[1] == nullptr ? 1 : -1;
    // Room seats above 1 take no part in the game and must not index the two-element arrays. An
    // occupied seat is never overwritten, so a repeated ready from a room's seated player changes
    // nothing.
    if (seat < 0 || seat > 1 || table.seats[seat] != nullptr)
        return;
    table.seats[seat] = &link;
    table.players[seat] = player;
    m_tableOf[&link] = {matchid, tableid};
    // Filling the second seat is enough to start, also when a newcomer replaces someone who left
    // after earlier rounds; kAgain is not needed then.
    if (table.seats[0] && table.seats[1])
        Start(table, {matchid, tableid});
    // At a room's table the lobbies of the joined players hear that the table's players changed:
    // the newcomer's game client gets its first list, and once the game has started (its lobby
    // then tells each game client its own player) every game client gets one that finds it.
    if (m_seatOf)
        for (SimLink* seated : table.seats)
            if (seated)
                TellTablePlayers(*seated, matchid);
    m_changed.notify_all();
}

// Both seats must be filled: the links are used below without a null check. Clearing result to -1
// makes WaitResult wait for this round instead of returning the last one, and seat 0 moves first
// in every round.
void SampleGameRole::Start(Table& table, const TableKey& key)
{
    const int32_t matchid = key.first;
    std::fill(std::begin(table.cells), std::end(table.cells), 0);
    table.again[0] = table.again[1] = false;
    table.next = 0;
    table.result = -1;
    ++table.rounds;
    BodyWriter start;
    start.I32(matchid).I32(0);  // the seconds the game has run
    for (int s = 0; s < 2; ++s) {
        table.seats[s]->SendFrame(kGameStart, start.Data().data(), static_cast<int>(start.Size()));
        SendGame(table.seats[s], matchid, {kSeat, static_cast<uint8_t>(s)});
    }
    TellRestart(table, key, kRoundStarts);
    // Reported only for a room's table, whereas m_ended is called for a match's single table too.
    if (m_started && m_seatOf)
        m_started(matchid, key.second);
}

void SampleGameRole::TellRestart(const Table& table, const TableKey& key, int32_t flag) const
{
    if (!m_seatOf)
        return;  // a match's table: its lobbies stand nobody up
    BodyWriter restart;
    restart.I32(key.first).I32(key.second).I32(flag);
    for (SimLink* player : table.seats)
        if (player)
            player->SendFrame(kTableRestart, restart.Data().data(), static_cast<int>(restart.Size()));
}

void SampleGameRole::OnGameData(SimLink& link, const Frame& frame)
{
    BodyReader reader(frame.body);
    const int32_t matchid = reader.I32();
    const int32_t length = reader.I32();
    // A negative length is read as 0 and then fails the size check. Every message needs two bytes,
    // even kResign and kAgain, whose second byte is not used.
    const std::vector<uint8_t> bytes = reader.Bytes(length < 0 ? 0 : static_cast<size_t>(length));
    if (!reader.Ok() || bytes.size() < 2)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto found = m_tableOf.find(&link);
    if (found == m_tableOf.end() || found->second.first != matchid)
        return;
    const TableKey key = found->second;
    Table& table = m_tables[key];
    // An entry in m_tableOf means the link holds one of the two seats, so not being in seat 0 puts
    // it in seat 1.
    const int seat = table.seats[0] == &link ? 0 : 1;
    switch (bytes[0]) {
    case kMove:
        Move(table, key, seat, bytes[1]);
        break;
    case kResign:
        // Only a running round can be resigned. The result is the other seat: seat 0 resigning
        // gives 1.
        if (table.next != -1)
            End(table, key, 1 - seat, kResigned);
        break;
    case kAgain:
        // next is -1 both before the first round and after an end; the round count tells them
        // apart, so kAgain cannot stand in for the first start.
        if (table.next != -1 || table.rounds == 0)
            break;
        table.again[seat] = true;
        if (table.again[0] && table.again[1] && table.seats[0] && table.seats[1])
            Start(table, key);
        break;
    default:
        break;
    }
}

void SampleGameRole::Move(Table& table, const TableKey& key, int seat, int cell)
{
    const int32_t matchid = key.first;
    // The turn check also rejects moves when no round runs, since next is then -1 and matches
    // neither seat. The range check must come before cells is indexed.
    if (table.next != seat || cell >= 9 || table.cells[cell] != 0)
        return;
    // Marks are the seat plus one because 0 means free. Seat 0 taking cell 4 on an empty board
    // stores 1 there, sets next to 1 and sends kBoard, 4, 0, 1 to both.
    table.cells[cell] = static_cast<uint8_t>(seat + 1);
    const int winner = Winner(table);
    table.next = winner == -1 ? 1 - seat : -1;
    const uint8_t next = table.next < 0 ? kNobody : static_cast<uint8_t>(table.next);
    // No null check is needed: a round runs only with both seats filled, and Leave ends it under
    // the same lock.
    for (SimLink* player : table.seats)
        SendGame(player, matchid, {kBoard, static_cast<uint8_t>(cell), static_cast<uint8_t>(seat), next});
    // Comes after the board message, so both players see the deciding move before the end.
    if (winner != -1)
        End(table, key, winner, kPlayedOut);
}

// Shared by a finished board, a resignation and a departure. In the last case the leaver's seat is
// already null, hence the check in the loop.
void SampleGameRole::End(Table& table, const TableKey& key, int result, uint8_t how)
{
    table.next = -1;
    table.result = result;
    for (SimLink* player : table.seats)
        if (player)
            SendGame(player, key.first, {kEnd, static_cast<uint8_t>(result), how});
    TellRestart(table, key, kRoundEnded);
    if (m_ended) {
        RoundOutcome outcome;
        outcome.matchid = key.first;
        outcome.tableid = key.second;
        outcome.round = table.rounds;
        std::copy(std::begin(table.seats), std::end(table.seats), outcome.seats);
        std::copy(std::begin(table.players), std::end(table.players), outcome.players);
        outcome.result = result;
        outcome.how = how;
        m_ended(outcome);
    }
    m_changed.notify_all();
}

void SampleGameRole::Leave(SimLink& link, int32_t matchid)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto found = m_tableOf.find(&link);
    if (found == m_tableOf.end() || found->second.first != matchid)
        return;
    // Copied, because the erase below invalidates the iterator.
    const TableKey key = found->second;
    Table& table = m_tables[key];
    m_tableOf.erase(found);
    const int seat = table.seats[0] == &link ? 0 : 1;
    table.seats[seat] = nullptr;
    table.again[0] = table.again[1] = false;
    // The one who stays keeps the seat and plays the next round with whoever takes this one.
    if (SimLink* other = table.seats[1 - seat])
        SendGame(other, matchid, {kLeft, static_cast<uint8_t>(seat)});
    if (table.next != -1)
        End(table, key, 1 - seat, kOpponentLeft);
    // Cleared only after End, which copies the players into the outcome: the leaver's record is
    // still there although its link is null.
    table.players[seat] = RoomMember();
    m_changed.notify_all();
}

int SampleGameRole::Winner(const Table& table)
{
    static const int kLines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                                     {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
    // Lines are tested before the full board, so a ninth move that completes a line wins instead
    // of drawing. Cells 0, 4 and 8 all holding 2 return 1, the seat.
    for (const auto& line : kLines) {
        const uint8_t mark = table.cells[line[0]];
        if (mark != 0 && mark == table.cells[line[1]] && mark == table.cells[line[2]])
            return mark - 1;
    }
    for (uint8_t cell : table.cells)
        if (cell == 0)
            return -1;
    return kDraw;
}

// Returns at once when the table's latest round has already ended. Call it without holding the
// lock: waiting releases one level of the recursive mutex, so an outer hold would keep the
// handlers out.
int SampleGameRole::WaitResult(int32_t matchid, int timeoutMs, int32_t tableid)
{
    const TableKey key{matchid, tableid};
    std::unique_lock<std::recursive_mutex> lock(m_lock);
    // The count check comes first so that waiting for a table does not create it.
    WaitOn(m_changed, lock, timeoutMs, [&] { return m_tables.count(key) && m_tables[key].result >= 0; });
    return m_tables.count(key) ? m_tables[key].result : -1;
}

int SampleGameRole::Rounds(int32_t matchid, int32_t tableid)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto found = m_tables.find({matchid, tableid});
    return found == m_tables.end() ? 0 : found->second.rounds;
}

int SampleGameRole::Moves(int32_t matchid, int32_t tableid)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int moves = 0;
    for (uint8_t cell : m_tables[{matchid, tableid}].cells)
        moves += cell != 0;
    return moves;
}

// The seat must be 0 or 1; it indexes the array unchecked.
SimLink* SampleGameRole::SeatLink(int32_t matchid, int seat, int32_t tableid)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto found = m_tables.find({matchid, tableid});
    return found == m_tables.end() ? nullptr : found->second.seats[seat];
}

}  // namespace hallsim
