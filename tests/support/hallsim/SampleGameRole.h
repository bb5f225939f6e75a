// The sample game's server in the test hall: seats two players per match and referees their moves.
#pragma once

#include "HallSim.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace hallsim {

// Installs its handlers on a hall before the hall starts: 20001 seats the link at the table of
// its match id (the second player starts the round), 18002 carries the game's own bytes. Moves
// are checked (turn, free cell) and answered to both seats; a finished round is remembered.
// Safe from any thread (m_lock); handlers run on the links' reader threads.
class SampleGameRole {
public:
    explicit SampleGameRole(HallSim& hall);

    // Waits for the round of the match to end: 0 or 1 the winning seat, 2 a draw; -1 on time-out.
    int WaitResult(int32_t matchid, int timeoutMs);
    // The cells taken so far at the match's table.
    int Moves(int32_t matchid);
    // The link seated at the seat of the match, or null.
    SimLink* SeatLink(int32_t matchid, int seat);

private:
    struct Table {
        SimLink* seats[2] = {nullptr, nullptr};
        uint8_t cells[9] = {};  // 0 free, 1 seat 0, 2 seat 1
        int next = -1;          // the seat to move, -1 before the start and after the end
        int result = -1;
    };

    void OnReady(SimLink& link, const Frame& frame);
    void OnGameData(SimLink& link, const Frame& frame);
    // Sends the game bytes to the link as the body of 18002 for the match.
    static void SendGame(SimLink* link, int32_t matchid, const std::vector<uint8_t>& bytes);
    static int Winner(const Table& table);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<int32_t, Table> m_tables;
    std::map<SimLink*, int32_t> m_matchOf;
};

}  // namespace hallsim
