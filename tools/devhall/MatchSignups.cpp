// The development hall's match server: the sample game's match held at its times, its sign-ups
// kept in the hall's folder, and each match started at its time with the players signed up.
#include "MatchSignups.h"

#include "DevRecords.h"
#include "common/protocol/GameMsgId.h"
#include "common/protocol/ResultCode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace devhall {

namespace {

using hallsim::BodyReader;
using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::SimLink;

constexpr int kResult = GameMsgId::Result, kEnter = GameMsgId::EnterRoom, kAsk = GameMsgId::Request,
              kMyMatches = GameMsgId::MyMatchList, kStatusList = GameMsgId::MatchStatusList,
              kSignUp = GameMsgId::SignUp, kSignupCounts = GameMsgId::SignupNumList,
              kSeatAction = GameMsgId::SeatAction, kReady = GameMsgId::ShellReady, kGameData = GameMsgId::GameData,
              kChat = GameMsgId::Chat, kFigures = GameMsgId::MatchParams, kLeave = GameMsgId::MatchLeave;
// The states of a match in an 18101 entry. A match that is over is sent twice in one list, as
// kEnded and as kGone.
constexpr int16_t kOpen = 1, kPlaying = 2, kEnded = 3, kGone = 4;
// The kind in an 18110 request that asks for the figures; OnTableTraffic ignores other kinds.
constexpr int16_t kFiguresAsked = 2;
constexpr int32_t kNotVerified = ResultCode::NotVerified, kFull = ResultCode::MatchFull,
                  kAlreadySignedUp = ResultCode::AlreadySignedUp, kClosed = ResultCode::SignUpClosed,
                  kNotSignedUp = ResultCode::NotSignedUp;

std::string Text(const char8_t* utf8)
{
    return Gbk(reinterpret_cast<const char*>(utf8));
}

void Send(SimLink& link, int id, const std::vector<uint8_t>& body)
{
    link.SendFrame(id, body.data(), static_cast<int>(body.size()));
}

// One entry of 18101: the entry, the match, its state, sign-ups and players, seconds to its
// start, a flag and the start time.
void WriteStatus(BodyWriter& out, int32_t matchid, int16_t status, int32_t signups, int32_t players, int32_t lefttime,
                 time_t start)
{
    // These fields are the wire order and widths of an entry. The list's leading count is written
    // by the caller and must equal the number of WriteStatus calls that follow it.
    out.I32(MatchSignups::kItemId).I32(matchid).I16(status).I32(signups).I32(players).I32(lefttime);
    out.U8(0).I32(static_cast<int32_t>(start));
}

}  // namespace

MatchSignups::MatchSignups(AccountBook& accounts, std::string dataFolder)
    : m_accounts(accounts), m_path(std::move(dataFolder) + "/matches.txt")
{}

// The clock thread uses this object, and destroying a std::thread that was not joined ends the
// process, so the clock is stopped here.
MatchSignups::~MatchSignups()
{
    Stop();
}

// Loads the saved state and only then sets the handlers, so no request meets an empty m_open. The
// handlers keep a pointer to this object, which must outlive their use. On failure the error is
// set and no handler is installed.
bool MatchSignups::Install(hallsim::HallRole& match, std::string* error)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!Load(std::time(nullptr))) {
            *error = "cannot write " + m_path;
            return false;
        }
    }
    hallsim::HallSim& hall = match.Hall();
    hall.SetHandler(kEnter, [this](SimLink& link, const Frame& frame) { OnEnter(link, frame); });
    hall.SetHandler(kAsk, [this](SimLink& link, const Frame& frame) { OnList(link, frame); });
    hall.SetHandler(kSignUp, [this](SimLink& link, const Frame& frame) { OnSignUp(link, frame); });
    hall.SetHandler(kSeatAction, [this](SimLink& link, const Frame& frame) { OnQuit(link, frame); });
    hall.SetHandler(kReady, [this](SimLink& link, const Frame& frame) { OnReady(link, frame); });
    // These three share a handler, as each goes to a running match of a signed-in player.
    for (int id : {kGameData, kChat, kFigures})
        hall.SetHandler(id, [this](SimLink& link, const Frame& frame) { OnTableTraffic(link, frame); });
    hall.SetCloseHandler([this](SimLink& link) { OnClosed(link); });
    return true;
}

// Install comes first, since the clock acts on the m_open that Load fills. A second call while the
// clock runs does nothing; after Stop the clock can be started again.
void MatchSignups::Start()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_clock.joinable()) {
        m_stopping = false;
        m_clock = std::thread([this] { RunClock(); });
    }
}

void MatchSignups::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock, so the clock cannot test the flag and then begin to wait between
        // this and the notification.
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined without the lock, because the clock must take it again to come out of its wait.
    // Repeated calls find nothing to join.
    if (m_clock.joinable())
        m_clock.join();
}

// "open <matchid> <start> <numberid>..." and "last <matchid>", one a line.
bool MatchSignups::Load(time_t now)
{
    // A file that cannot be opened simply gives no lines, so a first run falls through to a new
    // match below.
    std::ifstream in(m_path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "open") {
            long long start = 0;
            fields >> m_open.matchid >> start;
            m_open.start = static_cast<time_t>(start);
            for (int32_t numberid = 0; fields >> numberid;)
                m_open.signups.push_back(numberid);
        } else if (key == "last") {
            fields >> m_lastStarted;
        }
    }
    // Without a positive match id from the file a new match is made up. Its id follows the last
    // one started, so after 41 comes 42, unless kFirstMatch is higher.
    if (m_open.matchid <= 0) {
        m_open = OpenMatchState{};
        m_open.matchid = std::max(kFirstMatch, m_lastStarted + 1);
        m_open.start = now + kPeriodSeconds;
    }
    // The last match that started was running when the hall stopped, or is over: over now.
    m_lastOver = m_lastStarted;
    // The open match's time passed while the hall was down. It is counted as started and over
    // without being played, its sign-ups are dropped, and the next one opens a full period from
    // now.
    if (m_open.start <= now) {
        m_lastStarted = m_lastOver = m_open.matchid;
        OpenNext(now, now);
    }
    return Save();
}

// Writes the state to a second file and gives it the real name only after a good flush, so a
// failed write leaves the last saved state in place. The inner block closes the file before the
// rename. Call with m_lock held.
bool MatchSignups::Save()
{
    const std::string written = m_path + ".new";
    {
        std::ofstream out(written, std::ios::trunc);
        out << "open " << m_open.matchid << ' ' << static_cast<long long>(m_open.start);
        for (int32_t numberid : m_open.signups)
            out << ' ' << numberid;
        out << "\nlast " << m_lastStarted << '\n';
        if (!out.flush())
            return false;
    }
    return std::rename(written.c_str(), m_path.c_str()) == 0;
}

// Replaces m_open with the next match and no sign-ups. Counting from the last start instead of
// from now keeps the matches on their timetable even if the clock woke late; only when that time
// has passed too is it a period from now.
void MatchSignups::OpenNext(time_t after, time_t now)
{
    const int32_t next = m_open.matchid + 1;
    m_open = OpenMatchState{};
    m_open.matchid = next;
    m_open.start = after + kPeriodSeconds;
    if (m_open.start <= now)
        m_open.start = now + kPeriodSeconds;
}

int32_t MatchSignups::OpenMatch()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_open.matchid;
}

bool MatchSignups::SignUp(int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return SignUpLocked(numberid) == 0;
}

// Call with m_lock held. Returns 0 or the reason for refusal. The duplicate test comes before the
// limit, so a player already in a full match hears of the sign-up and not that it is full. A new
// sign-up is saved and the count sent to all lobbies.
int32_t MatchSignups::SignUpLocked(int32_t numberid)
{
    std::vector<int32_t>& signups = m_open.signups;
    if (std::find(signups.begin(), signups.end(), numberid) != signups.end())
        return kAlreadySignedUp;
    if (static_cast<int>(signups.size()) >= kMaxPlayers)
        return kFull;
    signups.push_back(numberid);
    Save();
    PushCount();
    return 0;
}

// Moves the open match's start, saves it and shows it to all lobbies. The clock may be asleep
// until the old time, so it must be woken to see the new one.
void MatchSignups::StartIn(int seconds)
{
    const time_t now = std::time(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open.start = now + seconds;
        Save();
        BodyWriter list;
        list.I16(1);
        WriteOpen(list, now);
        PushAll(kStatusList, list.Data());
    }
    m_wake.notify_all();
}

bool MatchSignups::Running(int32_t matchid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running.count(matchid) > 0;
}

// Uses find, as operator[] would add an empty set for any match asked about.
bool MatchSignups::Ready(int32_t matchid, int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto ready = m_ready.find(matchid);
    return ready != m_ready.end() && ready->second.count(numberid) > 0;
}

int MatchSignups::SeatOf(int32_t matchid, int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto match = m_running.find(matchid);
    return match == m_running.end() ? -1 : match->second->SeatOf(numberid);
}

int MatchSignups::Moves(int32_t matchid, int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto match = m_running.find(matchid);
    return match == m_running.end() ? 0 : match->second->Moves(numberid);
}

// Call with m_lock held; the pointer lasts until OnClosed removes the link. Null means that no
// player signed in on the link.
const MatchSignups::Member* MatchSignups::MemberOf(SimLink& link) const
{
    auto member = m_members.find(&link);
    return member == m_members.end() ? nullptr : &member->second;
}

// 18004: the match (0), the player, the area, the digest of the player's password, its address,
// a text and -1. A player the digest does not sign in is refused.
void MatchSignups::OnEnter(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    in.I32();
    const int32_t numberid = in.I32();
    const int32_t areaid = in.I32();
    const std::string digest = in.Text();
    const std::optional<Account> account = m_accounts.FindById(numberid);
    // The body must have been read whole, the account must exist and the digest must unseal it;
    // any failure gives the same refusal.
    const bool verified = in.Ok() && account && AccountBook::Unseals(*account, digest);
    if (verified) {
        std::lock_guard<std::mutex> lock(m_lock);
        // The link's member and the player's latest link are kept together. A player who enters
        // again on another link replaces the m_linkOf entry, and OnClosed relies on that to tell
        // an old link from the current one.
        m_members[&link] = Member{numberid, areaid};
        m_linkOf[numberid] = &link;
    }
    Send(link, kResult, hallsim::ResultBody(kEnter, verified ? 0 : kNotVerified));
}

// 18001 asks for the player's matches (18100: pairs of the entry and the match) or the list (18101).
void MatchSignups::OnList(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    in.I32();
    const int32_t asked = in.I32();
    std::lock_guard<std::mutex> lock(m_lock);
    if (asked == kStatusList) {
        Send(link, kStatusList, StatusList(std::time(nullptr)));
        return;
    }
    if (asked != kMyMatches)
        return;
    // The open match if the player signed up, then each running match the player is still in. A
    // link nobody signed in on gets an empty list, and a player knocked out no longer sees that
    // match.
    std::vector<int32_t> mine;
    if (const Member* member = MemberOf(link)) {
        const std::vector<int32_t>& signups = m_open.signups;
        if (std::find(signups.begin(), signups.end(), member->numberid) != signups.end())
            mine.push_back(m_open.matchid);
        for (const auto& [matchid, play] : m_running) {
            const std::vector<int32_t> in = play->StillIn();
            if (std::find(in.begin(), in.end(), member->numberid) != in.end())
                mine.push_back(matchid);
        }
    }
    BodyWriter out;
    out.I16(static_cast<int16_t>(mine.size()));
    for (int32_t matchid : mine)
        out.I32(kItemId).I32(matchid);
    Send(link, kMyMatches, out.Data());
}

// 18102: the match and 1 to sign up, 0 to withdraw.
void MatchSignups::OnSignUp(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t matchid = in.I32();
    const int32_t flag = in.I32();
    if (!in.Ok())
        return;
    int32_t reason = kNotVerified;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const Member* member = MemberOf(link);
        auto running = m_running.find(matchid);
        std::vector<int32_t>& signups = m_open.signups;
        // Found once for the withdrawal below. The sign-up branch may grow the list and so
        // invalidate this iterator, but does not use it.
        const auto signedUp = member ? std::find(signups.begin(), signups.end(), member->numberid) : signups.end();
        if (!member) {
            reason = kNotVerified;
        } else if (flag == 1) {
            // A flag of 1 signs up, and only for the open match; other ids are answered as closed.
            // Any other flag is a withdrawal.
            reason = matchid == m_open.matchid ? SignUpLocked(member->numberid) : kClosed;
        } else if (matchid == m_open.matchid && signedUp != signups.end()) {
            signups.erase(signedUp);
            Save();
            PushCount();
            // Withdrawing before the start just removes the sign-up, while the branch below quits
            // a running match and loses the player's table.
            reason = 0;
        } else if (running != m_running.end() && running->second->Entered(member->numberid)) {
            running->second->Quit(member->numberid, std::time(nullptr));
            AfterPlay(matchid);
            reason = 0;
        } else {
            reason = kNotSignedUp;
        }
    }
    std::printf("devhall: match %d %s, answer %d\n", matchid, flag == 1 ? "sign-up" : "withdrawal", reason);
    std::fflush(stdout);
    // Sent after the lock is released, so the count pushed by a sign-up or withdrawal reaches the
    // lobby before this answer. It repeats the match and the flag.
    Send(link, kResult, hallsim::ResultBody(kSignUp, reason, matchid, flag));
}

// 18031 from a lobby whose player withdraws from a running match: the match first.
void MatchSignups::OnQuit(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t matchid = in.I32();
    std::lock_guard<std::mutex> lock(m_lock);
    const Member* member = MemberOf(link);
    auto running = m_running.find(matchid);
    if (!in.Ok() || !member || running == m_running.end())
        return;
    // Quit ignores a player who is not in the match. AfterPlay must come last, since it may erase
    // the match and make the iterator invalid.
    running->second->Quit(member->numberid, std::time(nullptr));
    AfterPlay(matchid);
}

// 20001: a game client of the lobby is ready for the match (its four bytes).
void MatchSignups::OnReady(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t matchid = in.I32();
    std::lock_guard<std::mutex> lock(m_lock);
    const Member* member = MemberOf(link);
    if (!in.Ok() || !member)
        return;
    if (matchid == m_open.matchid) {
        // Recorded whether or not the player signed up; StartOpenMatch goes through the sign-ups,
        // so readiness alone enters nobody.
        m_ready[matchid].insert(member->numberid);
        return;
    }
    auto running = m_running.find(matchid);
    // The player entered in time, so there is nothing to answer.
    if (running != m_running.end() && running->second->Entered(member->numberid))
        return;
    // Too late for a match that runs, or one that is over: the game client may close at once.
    const std::string text = running != m_running.end() ? Text(u8"比赛已经开始，您未能按时入场。")
                                                        : Text(u8"本场比赛已经结束。");
    Send(link, kChat, MatchLineBody(matchid, text));
    Send(link, kLeave, MatchLeaveBody(matchid, 0, text));
}

// 18002 (the game's bytes), 18003 (a table chat line of the sender's) and 18110 (its figures asked
// for) of a game client at a running match.
void MatchSignups::OnTableTraffic(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    // Only the 18110 body has a kind in front of the match, so it must be read first for that id.
    // For the other ids kind stays 0 and cannot match kFiguresAsked.
    const int16_t kind = frame.id == kFigures ? in.I16() : 0;
    const int32_t matchid = in.I32();
    std::lock_guard<std::mutex> lock(m_lock);
    const Member* member = MemberOf(link);
    auto running = m_running.find(matchid);
    // The reads above may have run past the end of a short body, so their values count only once
    // Ok() holds.
    if (!in.Ok() || !member || running == m_running.end())
        return;
    MatchPlay& play = *running->second;
    if (frame.id == kGameData) {
        const int32_t length = in.I32();
        // A negative length is read as no bytes, and OnGameData then drops the message as too
        // short.
        const std::vector<uint8_t> bytes = in.Bytes(length < 0 ? 0 : static_cast<size_t>(length));
        if (in.Ok())
            play.OnGameData(member->numberid, bytes);
    } else if (frame.id == kChat) {
        in.I32();  // the channel
        if (in.I32() == member->numberid)  // a line in the player's own name only
            play.OnChat(member->numberid, frame.body);
    } else if (kind == kFiguresAsked) {
        play.OnFiguresAsked(member->numberid);
    }
    // A move or resignation may end the match or set a replay. After this call play must not be
    // used, as the match may be gone.
    AfterPlay(matchid);
}

// Forgets the link and, if it was the player's current one, takes the player out of readiness and
// of all running matches. Sign-ups for the open match stay.
void MatchSignups::OnClosed(SimLink& link)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto member = m_members.find(&link);
    if (member == m_members.end())
        return;
    const int32_t numberid = member->second.numberid;
    m_members.erase(member);
    auto latest = m_linkOf.find(numberid);
    if (latest == m_linkOf.end() || latest->second != &link)
        return;  // the player's lobby has entered again on another link
    // Removed before the matches hear of the player's leaving, so their messages to this player
    // find no link and are not sent on the closing one.
    m_linkOf.erase(latest);
    for (auto& ready : m_ready)
        ready.second.erase(numberid);
    std::vector<int32_t> matches;
    // The ids are copied first because AfterPlay may erase from m_running, which would break a
    // loop over the map itself.
    for (const auto& running : m_running)
        matches.push_back(running.first);
    for (int32_t matchid : matches) {
        m_running[matchid]->Quit(numberid, std::time(nullptr));
        AfterPlay(matchid);
    }
}

// Holds m_lock for all its work and gives it up only while waiting, so matches change under the
// same lock as in the handlers. Each turn starts what is due and sleeps until the next due time;
// an early wake-up merely works that out again.
void MatchSignups::RunClock()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stopping) {
        const time_t now = std::time(nullptr);
        // StartOpenMatch always opens a match that starts later than now, so the next turn does
        // not find this one due again.
        if (m_open.start <= now)
            StartOpenMatch(now);
        std::vector<int32_t> due;
        for (const auto& [matchid, play] : m_running)
            if (play->NextDue() != 0 && play->NextDue() <= now)
                due.push_back(matchid);
        for (int32_t matchid : due) {
            m_running[matchid]->Tick(now);
            AfterPlay(matchid);
        }
        // The earliest of the open match's start and the running matches' due times. With the
        // start at 500 and a replay due at 103, the clock sleeps until 103.
        time_t next = m_open.start;
        for (const auto& running : m_running)
            if (running.second->NextDue() != 0)
                next = std::min(next, running.second->NextDue());
        m_wake.wait_until(lock, std::chrono::system_clock::from_time_t(next));
    }
}

// The players signed up whose game clients are ready enter; with fewer than two the match is
// called off.
void MatchSignups::StartOpenMatch(time_t now)
{
    // A copy, since OpenNext below overwrites m_open while the sign-ups and start time are still
    // needed.
    const OpenMatchState starting = m_open;
    std::vector<MatchEntrant> entrants;
    for (int32_t numberid : starting.signups) {
        const std::optional<Account> account = m_accounts.FindById(numberid);
        auto link = m_linkOf.find(numberid);
        // A sign-up enters only with an account, a ready game client and a link still open. The
        // order of sign-up is kept and decides who meets whom in the first round.
        if (account && m_ready[starting.matchid].count(numberid) && link != m_linkOf.end())
            entrants.push_back(MatchEntrant{numberid, m_members[link->second].areaid, Gbk(account->nickname)});
    }
    m_ready.erase(starting.matchid);
    m_lastStarted = starting.matchid;
    OpenNext(starting.start, now);
    // Saved before the match is played, so a hall that stops during it comes back with this match
    // as the last started and does not hold it again.
    Save();
    std::printf("devhall: match %d %s with %zu players\n", starting.matchid,
                entrants.size() >= 2 ? "starts" : "is called off", entrants.size());
    std::fflush(stdout);
    if (entrants.size() < 2) {
        const std::string text = Text(u8"报名人数不足，本场比赛取消。");
        // At most one player is here, the one who was ready alone. The others who signed up learn
        // of it from the list that PushOver sends.
        for (const MatchEntrant& entrant : entrants) {
            Send(*m_linkOf[entrant.numberid], kChat, MatchLineBody(starting.matchid, text));
            // The board stops waiting for the match.
            Send(*m_linkOf[entrant.numberid], kChat, MatchGameLineBody(starting.matchid, text));
            Send(*m_linkOf[entrant.numberid], kLeave, MatchLeaveBody(starting.matchid, 0, text));
        }
        PushOver(starting.matchid, now);
        return;
    }
    // The lookup captures this object, which owns the match through m_running. It reads m_linkOf
    // without locking, as MatchPlay is called with m_lock already held.
    auto play = std::make_unique<MatchPlay>(starting.matchid, std::move(entrants), m_accounts,
                                            [this](int32_t numberid) {
                                                auto link = m_linkOf.find(numberid);
                                                return link == m_linkOf.end() ? nullptr : link->second;
                                            });
    // The reference stays good after the move below, since only the owning pointer moves and not
    // the match.
    MatchPlay& started = *play;
    m_running[starting.matchid] = std::move(play);
    // Lobbies showing the match move on to the next; its players keep theirs while it runs.
    BodyWriter list;
    list.I16(2);
    WriteStatus(list, starting.matchid, kPlaying, static_cast<int32_t>(starting.signups.size()),
                static_cast<int32_t>(started.StillIn().size()), 0, starting.start);
    WriteOpen(list, now);
    PushAll(kStatusList, list.Data());
    // Called after the match is in m_running and the lobbies have the new list, so the state
    // kPlaying reaches them before the match's own messages.
    started.Start(now);
    AfterPlay(starting.matchid);
}

// To be called with m_lock held after anything that may change a running match. It removes the
// match once it is over, so references and iterators to it end here.
void MatchSignups::AfterPlay(int32_t matchid)
{
    auto running = m_running.find(matchid);
    if (running != m_running.end() && running->second->Over()) {
        m_running.erase(running);
        std::printf("devhall: match %d is over\n", matchid);
        std::fflush(stdout);
        PushOver(matchid, std::time(nullptr));
    }
    // The clock may be asleep until the next match's start, while a draw has just set a replay
    // seconds away; waking it makes it take the new due time.
    m_wake.notify_all();
}

void MatchSignups::PushOver(int32_t matchid, time_t now)
{
    m_lastOver = matchid;
    BodyWriter list;
    // The count of the three entries below. The open match stands between the ended and the gone
    // entry so that a lobby showing this match has one to move on to.
    list.I16(3);
    WriteStatus(list, matchid, kEnded, 0, 0, 0, 0);
    WriteOpen(list, now);
    WriteStatus(list, matchid, kGone, 0, 0, 0, 0);
    PushAll(kStatusList, list.Data());
}

// The last match over (as ended first: a lobby that shows it moves on to the open match, then as
// gone), the running ones and the open one.
std::vector<uint8_t> MatchSignups::StatusList(time_t now) const
{
    BodyWriter out;
    // Must equal the entries written below: the running matches and the open one, plus two for the
    // last match over. With two running and one over that is 2 + 3 = 5.
    out.I16(static_cast<int16_t>(m_running.size() + (m_lastOver != 0 ? 3 : 1)));
    if (m_lastOver != 0)
        WriteStatus(out, m_lastOver, kEnded, 0, 0, 0, 0);
    for (const auto& [matchid, play] : m_running)
        WriteStatus(out, matchid, kPlaying, 0, static_cast<int32_t>(play->StillIn().size()), 0, 0);
    WriteOpen(out, now);
    if (m_lastOver != 0)
        WriteStatus(out, m_lastOver, kGone, 0, 0, 0, 0);
    return out.Data();
}

void MatchSignups::WriteOpen(BodyWriter& out, time_t now) const
{
    const int32_t signups = static_cast<int32_t>(m_open.signups.size());
    // Sign-ups also stand as the players, as nobody has entered yet. The seconds left stop at 0
    // when the start has passed but the clock has not yet acted.
    WriteStatus(out, m_open.matchid, kOpen, signups, signups,
                static_cast<int32_t>(std::max<time_t>(0, m_open.start - now)), m_open.start);
}

// Call with m_lock held. Goes to all signed-in links, so a player with two open links gets the
// message on both.
void MatchSignups::PushAll(int id, const std::vector<uint8_t>& body)
{
    for (const auto& member : m_members)
        Send(*member.first, id, body);
}

// A list of one: the entry, the open match and its number of sign-ups. Called after the sign-ups
// have changed.
void MatchSignups::PushCount()
{
    PushAll(
        kSignupCounts,
        BodyWriter().I16(1).I32(kItemId).I32(m_open.matchid).I32(static_cast<int32_t>(m_open.signups.size())).Data());
}

}  // namespace devhall
