// The sample game's server in the test hall: seats two players per match and referees their moves.
#pragma once

#include "HallSim.h"
#include "RoomRole.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace hallsim {

// Where a link's player sits in the room of the matchid, and who the player is; false when it
// holds no seat there.
using SeatLookup =
    std::function<bool(SimLink& link, int32_t matchid, int32_t* tableid, int32_t* seat, RoomMember* player)>;

// A round that has ended at a table.
struct RoundOutcome {
    int32_t matchid = 0;
    int32_t tableid = 0;
    int round = 0;  // 1 for the table's first round
    SimLink* seats[2] = {nullptr, nullptr};  // null for a player who has just left
    RoomMember players[2];  // as they sat down (numberid 0 without a seat lookup)
    int result = -1;  // 0 or 1 the winning seat, 2 a draw
    uint8_t how = 0;  // 0 played out, 1 resigned, 2 the other player left
};
// Called with the role's lock held (the rooms' too when a player's leaving ended the round): it
// may call into the rooms only when the role shares their lock.
using RoundEnded = std::function<void(const RoundOutcome& outcome)>;
// Called as a round starts at a room's table, with the role's lock held (as RoundEnded).
using RoundStarted = std::function<void(int32_t matchid, int32_t tableid)>;

// Installs its handlers on a hall before the hall starts: 20001 seats the link at its table (the
// second player starts the round: the game's start, 18040, goes to both; at a room's table both
// then hear that the table's players changed), 18002 carries the
// game's own bytes. Moves are checked (turn,
// free cell) and answered to both seats; a player may resign the running round; once a round has
// ended, the next starts at the same table when both players have asked for it. Without a seat
// lookup a match has one table, kOneTable, whose seats go to its first two ready links; with one,
// the link takes the table and seat its room gave it (seats 0 and 1 play), and the room calls
// Leave when the player's seat is freed: the other player hears of it and wins a running round.
// At a room's table the lobbies of the seated players hear each round's start and end (18050
// with the table and 1 at the start, 0 at the end: the start stops their count-down to standing
// up idle players). Each round's start and end go to the RoundStarted and RoundEnded given.
// Safe from any thread (m_lock: its own, or the rooms' lock given so that the game and its rooms
// change in one order); handlers run on the links' reader threads.
class SampleGameRole {
public:
    static constexpr int32_t kOneTable = 0;

    explicit SampleGameRole(HallSim& hall, SeatLookup seatOf = nullptr, RoundEnded ended = nullptr,
                            RoundStarted started = nullptr, std::recursive_mutex* sharedLock = nullptr);

    // Waits for the round at the table to end: 0 or 1 the winning seat, 2 a draw; -1 on time-out.
    int WaitResult(int32_t matchid, int timeoutMs, int32_t tableid = kOneTable);
    // The rounds started at the table so far.
    int Rounds(int32_t matchid, int32_t tableid = kOneTable);
    // The link's player left its seat in the room of the matchid (stood up, left, lost the link).
    void Leave(SimLink& link, int32_t matchid);
    // The cells taken so far at the table.
    int Moves(int32_t matchid, int32_t tableid = kOneTable);
    // The link seated at the seat of the table, or null.
    SimLink* SeatLink(int32_t matchid, int seat, int32_t tableid = kOneTable);

private:
    using TableKey = std::pair<int32_t, int32_t>;  // matchid, tableid

    struct Table {
        SimLink* seats[2] = {nullptr, nullptr};
        RoomMember players[2];
        uint8_t cells[9] = {};  // 0 free, 1 seat 0, 2 seat 1
        int next = -1;  // the seat to move, -1 before the start and after the end
        int result = -1;  // of the last round
        int rounds = 0;
        bool again[2] = {false, false};  // asked for the next round
    };

    void OnReady(SimLink& link, const Frame& frame);
    void OnGameData(SimLink& link, const Frame& frame);
    // With m_lock held.
    void Start(Table& table, const TableKey& key);
    // 18050 to the lobbies seated at a room's table: 1 a round starts, 0 it has ended.
    void TellRestart(const Table& table, const TableKey& key, int32_t flag) const;
    void Move(Table& table, const TableKey& key, int seat, int cell);
    void End(Table& table, const TableKey& key, int result, uint8_t how);
    // Sends the game bytes to the link as the body of 18002 for the match.
    static void SendGame(SimLink* link, int32_t matchid, const std::vector<uint8_t>& bytes);
    static int Winner(const Table& table);

    const SeatLookup m_seatOf;
    const RoundEnded m_ended;
    const RoundStarted m_started;
    std::recursive_mutex m_ownLock;
    std::recursive_mutex& m_lock;
    std::condition_variable_any m_changed;
    std::map<TableKey, Table> m_tables;
    std::map<SimLink*, TableKey> m_tableOf;
};

}  // namespace hallsim
