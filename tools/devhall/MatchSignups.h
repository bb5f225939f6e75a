// The development hall's match server: the sample game's match held at its times, its sign-ups
// kept in the hall's folder, and each match started at its time with the players signed up.
#pragma once

#include "AccountBook.h"
#include "MatchPlay.h"
#include "tools/hallsim/HallRole.h"

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace devhall {

// Safe from any thread (m_lock): the match server's links answer on their own threads, and the
// clock, a thread of its own, starts each match at its time and plays what a running match has
// waiting (MatchPlay).
//
// The game list's match (entry 201) is held every ten minutes; its matches are numbered from 2001
// on. One is open for sign-up at a time; its number, start time and sign-ups are kept in
// matches.txt in the hall's folder, with the last match that started, so that a hall started
// again goes on with them. A match whose time passed while the hall was away is over, as is one
// that was running when the hall stopped.
//
// A lobby enters the match server (18004) with its player's digest, which the hall checks; it
// then learns the player's matches (18100) and the match list (18101), signs up and withdraws
// (18102, each answered, every lobby told the new count: 18107). A signed-up player's game
// client announces itself (20001) before the start; at its time the match starts with those of
// its players whose game clients are ready (two at least, else it is called off), and the
// lobbies hear that it runs and which match is open next. The game clients' traffic (18002,
// 18003, 18110) goes to the match that plays; a player withdraws from it (18031, 18102) or loses
// the link and is out. When it is over (or called off) the lobbies hear so: first as ended (3),
// so that a lobby showing it moves on to the open match, then as gone (4).
class MatchSignups {
public:
    static constexpr int32_t kItemId = 201;
    static constexpr int32_t kFirstMatch = 2001;
    static constexpr int kPeriodSeconds = 600;
    static constexpr int kMaxPlayers = 64;

    MatchSignups(AccountBook& accounts, std::string dataFolder);
    ~MatchSignups();
    MatchSignups(const MatchSignups&) = delete;
    MatchSignups& operator=(const MatchSignups&) = delete;

    // Reads (or starts) matches.txt and installs the match server's handlers on the role, before
    // it starts; false with *error when the file cannot be written.
    bool Install(hallsim::HallRole& match, std::string* error);
    // The clock: Start once the role listens, Stop before its links are freed.
    void Start();
    void Stop();

    // The match open for sign-up.
    int32_t OpenMatch();
    // Signs the player up for the open match as the request does; false when it was refused.
    bool SignUp(int32_t numberid);
    // The open match starts that many seconds from now; every lobby is told.
    void StartIn(int seconds);
    bool Running(int32_t matchid);
    // Whether the player's game client is ready for the open match.
    bool Ready(int32_t matchid, int32_t numberid);
    // The seat of the player at a table of the running match that plays now, or -1; the cells
    // taken at that table.
    int SeatOf(int32_t matchid, int32_t numberid);
    int Moves(int32_t matchid, int32_t numberid);

private:
    struct Member {
        int32_t numberid = 0;
        int32_t areaid = 0;
    };
    struct OpenMatchState {
        int32_t matchid = 0;
        time_t start = 0;
        std::vector<int32_t> signups;  // numberids, in the order they signed up
    };

    // The handlers, on the links' reader threads.
    void OnEnter(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnList(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnSignUp(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnQuit(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnReady(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnTableTraffic(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnClosed(hallsim::SimLink& link);
    void RunClock();

    // With m_lock held.
    bool Load(time_t now);
    bool Save();
    const Member* MemberOf(hallsim::SimLink& link) const;
    int32_t SignUpLocked(int32_t numberid);  // a reason: 0 signed up
    void StartOpenMatch(time_t now);
    void OpenNext(time_t after, time_t now);
    // A running match's step is done: one that is over leaves, and the clock looks again.
    void AfterPlay(int32_t matchid);
    std::vector<uint8_t> StatusList(time_t now) const;
    void WriteOpen(hallsim::BodyWriter& out, time_t now) const;
    void PushAll(int id, const std::vector<uint8_t>& body);
    void PushCount();
    // Tells every lobby that the match is over: ended, the open one, gone.
    void PushOver(int32_t matchid, time_t now);

    AccountBook& m_accounts;
    const std::string m_path;  // matches.txt
    std::mutex m_lock;  // guards what follows
    std::condition_variable m_wake;
    OpenMatchState m_open;
    int32_t m_lastStarted = 0;  // the last match that started or was called off
    int32_t m_lastOver = 0;  // the last one that is over, reported as such; 0 none
    std::map<int32_t, std::unique_ptr<MatchPlay>> m_running;
    std::map<int32_t, std::set<int32_t>> m_ready;  // the players whose game clients are ready, by match
    std::map<hallsim::SimLink*, Member> m_members;  // links that entered
    std::map<int32_t, hallsim::SimLink*> m_linkOf;  // each player's latest link
    bool m_stopping = false;
    std::thread m_clock;
};

}  // namespace devhall
