// One running match of the sample game on the development hall: a knockout of two-player tables.
#pragma once

#include "AccountBook.h"
#include "tools/hallsim/SimLink.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace devhall {

// A player who entered the match: signed up, with a game client ready when it started.
struct MatchEntrant {
    int32_t numberid = 0;
    int32_t areaid = 0;
    std::string nickname;  // GBK
};

// The match link a player's lobby holds now, or null once it has gone.
using MatchLinkOf = std::function<hallsim::SimLink*(int32_t numberid)>;

// 18003: a line of the match (GBK) in the chat of the match's game client.
std::vector<uint8_t> MatchLineBody(int32_t matchid, const std::string& text);
// The same text on the channel the game client hands to the game alone (the sample game shows it
// on its board).
std::vector<uint8_t> MatchGameLineBody(int32_t matchid, const std::string& text);
// 18106: the player leaves the match at the place (0 without one), with the text (GBK).
std::vector<uint8_t> MatchLeaveBody(int32_t matchid, int32_t place, const std::string& text);

// Not thread-safe: the match server calls it with its own lock held (its links' reader threads
// and its clock thread).
//
// The entrants sit two to a table in the order given (an odd one out goes through the round
// alone); each table plays noughts and crosses through the players' game clients, as a room's
// table does (the game's bytes in 18002), a draw being played again with the seats changed. The
// winner goes on, the loser is out; once a round's tables have all ended the next round starts,
// until one player is left: the champion. Each player hears of the match's start (18040, its
// figures 18110 and the ranking 18103), each table's result (18060) and, on leaving the match,
// its place (18106) with the award of the first two places (18105, the beans paid into the
// account and the new values sent, 11). A player who quits (or whose link goes) loses a running
// table and is out.
class MatchPlay {
public:
    static constexpr int32_t kChampionAward = 5000, kRunnerUpAward = 2000;  // beans
    static constexpr int kPauseSeconds = 3;  // before a replay or the next round

    MatchPlay(int32_t matchid, std::vector<MatchEntrant> entrants, AccountBook& accounts, MatchLinkOf linkOf);

    // Seats the first round.
    void Start(time_t now);
    // The game's bytes a player sent (a move, a resignation).
    void OnGameData(int32_t numberid, const std::vector<uint8_t>& bytes);
    // A table chat line of a player, to the players of that table.
    void OnChat(int32_t numberid, const std::vector<uint8_t>& body);
    // A player's game client asked for the match's figures (18110 kind 2).
    void OnFiguresAsked(int32_t numberid);
    void Quit(int32_t numberid, time_t now);
    // Plays what is due by now: a replay, the next round.
    void Tick(time_t now);
    // When Tick has something to do next; 0 when nothing is waiting.
    time_t NextDue() const { return m_due; }

    bool Over() const { return m_over; }
    bool Entered(int32_t numberid) const { return Find(numberid) >= 0; }
    // The seat (0 plays X and starts, 1 O) of a player at a table that plays; -1 for none.
    int SeatOf(int32_t numberid) const;
    // The cells taken at the player's table in its game so far.
    int Moves(int32_t numberid) const;
    // The numberids still in, in the entrants' order.
    std::vector<int32_t> StillIn() const;

private:
    struct Player {
        MatchEntrant who;
        bool out = false;
        int place = 0;  // once out (the champion's 1)
        int wins = 0;
    };
    struct Table {
        int seats[2] = {-1, -1};  // players' indexes
        uint8_t cells[9] = {};  // 0 free, 1 seat 0, 2 seat 1
        int next = -1;  // the seat to move; -1 while the table does not play
        bool done = false;  // decided: its loser is out
        time_t replayAt = 0;  // a drawn game starts again then
        int games = 0;
    };

    int Find(int32_t numberid) const;
    int TableOf(int player) const;
    int Alive() const;
    void StartRound(time_t now);
    void StartGame(Table& table, time_t now);
    void Move(Table& table, int seat, int cell, time_t now);
    void EndGame(Table& table, int result, uint8_t how, time_t now);
    // The player leaves the match at the place; awards the first two places.
    void Leave(int player, int place);
    void Finish();
    void ScheduleNext(time_t at);

    void Send(int player, int id, const std::vector<uint8_t>& body) const;
    void SendGame(int player, std::vector<uint8_t> bytes) const;
    void SendLine(int player, const std::string& text) const;  // a match chat line
    void SendFigures(int player) const;
    void SendRanking() const;

    const int32_t m_matchid;
    AccountBook& m_accounts;
    const MatchLinkOf m_linkOf;
    std::vector<Player> m_players;
    std::vector<Table> m_tables;  // of the round that plays
    int m_round = 0;
    time_t m_start = 0;
    time_t m_due = 0;  // the next round's start, or the earliest replay
    time_t m_nextRound = 0;
    bool m_over = false;
};

}  // namespace devhall
