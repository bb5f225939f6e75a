// One running match of the sample game on the development hall: a knockout of two-player tables.
#include "MatchPlay.h"

#include "DevRecords.h"
#include "common/protocol/GameMsgId.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace devhall {

namespace {

using hallsim::BodyWriter;

// The game's bytes, as the module writes and reads them.
constexpr uint8_t kSeat = 'S', kBoard = 'B', kEnd = 'E', kLeft = 'L', kMove = 'M', kResign = 'R', kNobody = 0xFF,
                  kDraw = 2;
// The third byte of a kEnd message tells how the game ended; the second is the winning seat, or
// kDraw.
constexpr uint8_t kPlayedOut = 0, kResigned = 1, kOpponentLeft = 2;
constexpr int kGameData = GameMsgId::GameData, kChat = GameMsgId::Chat, kMatchStart = GameMsgId::MatchStart,
              kResult = GameMsgId::GameResult, kRanking = GameMsgId::RankList, kAward = GameMsgId::MatchBonus,
              kLeave = GameMsgId::MatchLeave, kFigures = GameMsgId::MatchParams, kPlayerValues = GameMsgId::PlayerValue;
constexpr int32_t kMatchLine = 32768;  // the game client shows it as "[比赛]" and the text
constexpr int32_t kLineColour = 0x004AD0FF;  // the match's gold, as a colour reads (0x00BBGGRR)
// The kind that opens an 18110 body. SendFigures sends both kinds one after the other.
constexpr int16_t kEntrantsFigure = 0, kPromotedFigure = 1;
// Limits of a ranking record: the bytes of a nickname and the number of entries. SendRanking cuts
// to both.
constexpr size_t kNameBytes = 20, kRankingCapacity = 30;

// u8 literals are of type char8_t, so they are cast to plain chars before Gbk converts them.
std::string Text(const char8_t* utf8)
{
    return Gbk(reinterpret_cast<const char*>(utf8));
}

// The text of a format (UTF-8) filled with a number, in GBK.
std::string Format(const char8_t* utf8, int value)
{
    char text[256];
    // snprintf cuts a text that does not fit the buffer and still ends it with a zero, so a format
    // here must stay short and take exactly one int.
    std::snprintf(text, sizeof text, reinterpret_cast<const char*>(utf8), value);
    return Gbk(text);
}

std::string PlaceName(int place)
{
    return place == 1 ? Text(u8"冠军") : place == 2 ? Text(u8"亚军") : Format(u8"第%d名", place);
}

// Returns the winning seat (0 or 1), kDraw once all nine cells are taken without a line, or -1
// while the game goes on. Cells hold the seat plus one, so a line of 2s gives mark - 1 = seat 1.
// Lines are tried before the full board: a ninth mark that completes a line wins and is no draw.
int Winner(const uint8_t (&cells)[9])
{
    static const int kLines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                                     {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
    for (const auto& line : kLines) {
        const uint8_t mark = cells[line[0]];
        if (mark != 0 && mark == cells[line[1]] && mark == cells[line[2]])
            return mark - 1;
    }
    return std::all_of(std::begin(cells), std::end(cells), [](uint8_t cell) { return cell != 0; }) ? kDraw : -1;
}

}  // namespace

std::vector<uint8_t> MatchLineBody(int32_t matchid, const std::string& text)
{
    BodyWriter out;
    out.I32(matchid).I32(kMatchLine).I32(0).I32(0).Text(text).Text("").I32(0).Text("").I32(kLineColour);
    return out.Data();
}

// The layout is that of MatchLineBody and only the channel differs, so a change to one body's
// fields belongs in the other too.
std::vector<uint8_t> MatchGameLineBody(int32_t matchid, const std::string& text)
{
    constexpr int32_t kGameLine = 0x400;
    BodyWriter out;
    out.I32(matchid).I32(kGameLine).I32(0).I32(0).Text(text).Text("").I32(0).Text("").I32(kLineColour);
    return out.Data();
}

std::vector<uint8_t> MatchLeaveBody(int32_t matchid, int32_t place, const std::string& text)
{
    return BodyWriter().I32(matchid).I32(place).Text(text).Data();
}

// The entrants' order is kept for good: tables refer to players by index into m_players, so
// nothing may be removed or moved there. Players who leave are only marked out.
MatchPlay::MatchPlay(int32_t matchid, std::vector<MatchEntrant> entrants, AccountBook& accounts, MatchLinkOf linkOf)
    : m_matchid(matchid), m_accounts(accounts), m_linkOf(std::move(linkOf))
{
    for (MatchEntrant& entrant : entrants)
        m_players.push_back(Player{std::move(entrant)});
}

void MatchPlay::Start(time_t now)
{
    // Set before StartRound, which sends the seconds since m_start; the first round therefore
    // sends 0.
    m_start = now;
    StartRound(now);
}

// Players who are out are still found, so callers that care must look at the out flag; -1 means
// the player never entered.
int MatchPlay::Find(int32_t numberid) const
{
    for (size_t i = 0; i < m_players.size(); ++i)
        if (m_players[i].who.numberid == numberid)
            return static_cast<int>(i);
    return -1;
}

// Looks at undecided tables only. A player who has won this round or sits it out gets -1, while a
// drawn table waiting for its replay still counts as the player's table.
int MatchPlay::TableOf(int player) const
{
    for (size_t i = 0; i < m_tables.size(); ++i)
        if (!m_tables[i].done && (m_tables[i].seats[0] == player || m_tables[i].seats[1] == player))
            return static_cast<int>(i);
    return -1;
}

int MatchPlay::Alive() const
{
    return static_cast<int>(std::count_if(m_players.begin(), m_players.end(), [](const Player& p) { return !p.out; }));
}

std::vector<int32_t> MatchPlay::StillIn() const
{
    std::vector<int32_t> in;
    for (const Player& player : m_players)
        if (!player.out)
            in.push_back(player.who.numberid);
    return in;
}

// The next < 0 test makes this -1 in the pause between a draw and its replay too, although TableOf
// still finds the table then.
int MatchPlay::SeatOf(int32_t numberid) const
{
    const int player = Find(numberid);
    const int table = player < 0 ? -1 : TableOf(player);
    if (table < 0 || m_tables[table].next < 0)
        return -1;
    return m_tables[table].seats[0] == player ? 0 : 1;
}

// The cells are cleared when the replay starts, not when the game ends, so after a draw this stays
// 9 through the pause.
int MatchPlay::Moves(int32_t numberid) const
{
    const int player = Find(numberid);
    const int table = player < 0 ? -1 : TableOf(player);
    if (table < 0)
        return 0;
    const uint8_t* cells = m_tables[table].cells;
    return static_cast<int>(std::count_if(cells, cells + 9, [](uint8_t cell) { return cell != 0; }));
}

// Seats everyone still in for a new round. The tables are rebuilt from scratch, so this may run
// only once all games of the last round are decided.
void MatchPlay::StartRound(time_t now)
{
    ++m_round;
    m_nextRound = 0;
    m_tables.clear();
    std::vector<int> alive;
    for (size_t i = 0; i < m_players.size(); ++i)
        if (!m_players[i].out)
            alive.push_back(static_cast<int>(i));
    // Neighbours in the entrants' order meet. With five still in the pairs are 1-2 and 3-4; the
    // loop stops at the fifth, who gets no table and stays in for the next round.
    for (size_t i = 0; i + 1 < alive.size(); i += 2) {
        Table table;
        table.seats[0] = alive[i];
        table.seats[1] = alive[i + 1];
        m_tables.push_back(table);
    }
    if (alive.size() % 2 == 1)
        SendLine(alive.back(), Format(u8"第%d轮您轮空，直接进入下一轮。", m_round));
    BodyWriter start;
    start.I32(m_matchid).I32(static_cast<int32_t>(now - m_start));  // the seconds the match has run
    for (int player : alive) {
        Send(player, kMatchStart, start.Data());
        SendFigures(player);
    }
    SendRanking();
    // Games start after all tables exist and after the start, figures and ranking have gone out,
    // so a client hears of the round before it gets its seat.
    for (Table& table : m_tables)
        StartGame(table, now);
    // Clears the due time left from the pause before this round; no replay can be waiting yet.
    ScheduleNext(0);
}

// Serves both a round's first game and a replay. Seat 0 moves first, and clearing replayAt keeps
// Tick from starting the same game again. The games count goes into the result line.
void MatchPlay::StartGame(Table& table, time_t)
{
    std::fill(std::begin(table.cells), std::end(table.cells), 0);
    table.next = 0;
    table.replayAt = 0;
    ++table.games;
    for (int seat = 0; seat < 2; ++seat)
        SendGame(table.seats[seat], {kSeat, static_cast<uint8_t>(seat)});
}

// A message is a code and one more byte; shorter ones, and those from players without an undecided
// table, are dropped. A resignation counts only while a game is being played, not in the pause
// before a replay.
void MatchPlay::OnGameData(int32_t numberid, const std::vector<uint8_t>& bytes)
{
    const int player = Find(numberid);
    const int index = player < 0 ? -1 : TableOf(player);
    if (index < 0 || bytes.size() < 2)
        return;
    Table& table = m_tables[index];
    const int seat = table.seats[0] == player ? 0 : 1;
    const time_t now = std::time(nullptr);
    if (bytes[0] == kMove)
        Move(table, seat, bytes[1], now);
    else if (bytes[0] == kResign && table.next != -1)
        EndGame(table, 1 - seat, kResigned, now);
}

// Moves out of turn, off the board or onto a taken cell are dropped without an answer. As next is
// -1 while no game is played, it matches no seat and late moves are dropped here too.
void MatchPlay::Move(Table& table, int seat, int cell, time_t now)
{
    if (table.next != seat || cell < 0 || cell >= 9 || table.cells[cell] != 0)
        return;
    table.cells[cell] = static_cast<uint8_t>(seat + 1);
    const int result = Winner(table.cells);
    // Settled before the board message is built, since that message carries whose turn comes next:
    // the other seat, or kNobody when this move ended the game. The kEnd message then follows from
    // EndGame.
    table.next = result == -1 ? 1 - seat : -1;
    const uint8_t next = table.next < 0 ? kNobody : static_cast<uint8_t>(table.next);
    for (int player : table.seats)
        SendGame(player, {kBoard, static_cast<uint8_t>(cell), static_cast<uint8_t>(seat), next});
    if (result != -1)
        EndGame(table, result, kPlayedOut, now);
}

// Closes one game, whatever ended it. The result is the winning seat or kDraw; a decided game also
// puts the loser out and may end the round or the match.
void MatchPlay::EndGame(Table& table, int result, uint8_t how, time_t now)
{
    table.next = -1;
    for (int player : table.seats)
        SendGame(player, {kEnd, static_cast<uint8_t>(result), how});
    const std::string& first = m_players[table.seats[0]].who.nickname;
    const std::string& second = m_players[table.seats[1]].who.nickname;
    std::string line = Format(u8"第%d轮", m_round) + Format(u8"第%d局：", table.games);
    if (result == kDraw)
        line += first + Text(u8"与") + second + Text(u8"和棋");
    else
        line += (result == 0 ? first : second) + Text(u8"胜") + (result == 0 ? second : first);
    BodyWriter record;
    record.I32(kLineColour).I32(m_matchid).I32(0).I32(1).Text(line).I32(0);
    for (int player : table.seats)
        Send(player, kResult, record.Data());
    // A draw leaves done false, so the round cannot end before the replay is decided, and a player
    // who quits in the pause still loses the table.
    if (result == kDraw) {
        // Played again, the other player moving first.
        std::swap(table.seats[0], table.seats[1]);
        table.replayAt = now + kPauseSeconds;
        for (int player : table.seats)
            SendLine(player, Format(u8"和棋，%d秒后重新开始。", kPauseSeconds));
        ScheduleNext(0);
        return;
    }
    const int winner = table.seats[result], loser = table.seats[1 - result];
    table.done = true;
    ++m_players[winner].wins;
    // Alive() is taken while the loser still counts, so the place is the number of players left
    // including the loser: with four in, the first loser is 4th, the next 3rd, and the final's
    // loser 2nd.
    Leave(loser, Alive());
    if (Alive() > 1)
        SendLine(winner, Text(u8"恭喜您晋级，请等待下一轮比赛。"));
    // The last table to be decided closes the round. One player left is the champion; otherwise
    // the next round is set kPauseSeconds ahead and Tick starts it.
    if (std::all_of(m_tables.begin(), m_tables.end(), [](const Table& t) { return t.done; })) {
        if (Alive() == 1)
            Finish();
        else
            ScheduleNext(now + kPauseSeconds);
    }
}

// Does nothing for players who never entered or are already out, or once the match is over, so
// callers may pass any numberid, even twice.
void MatchPlay::Quit(int32_t numberid, time_t now)
{
    const int player = Find(numberid);
    if (player < 0 || m_players[player].out || m_over)
        return;
    const int index = TableOf(player);
    if (index >= 0) {
        Table& table = m_tables[index];
        const int seat = table.seats[0] == player ? 0 : 1;
        // The opponent gets kLeft before the kEnd that EndGame sends; EndGame then does all the
        // rest, including the loser's leaving.
        SendGame(table.seats[1 - seat], {kLeft, static_cast<uint8_t>(seat)});
        EndGame(table, 1 - seat, kOpponentLeft, now);
        return;
    }
    // Without an undecided table the player sat the round out or has already won in it, and leaves
    // at the current count.
    Leave(player, Alive());
    const bool roundDone = std::all_of(m_tables.begin(), m_tables.end(), [](const Table& t) { return t.done; });
    // While another table still plays, its EndGame finishes the match. With three entrants, if the
    // one sitting out quits (3rd), the table's winner becomes champion later; between rounds with
    // two left, the other wins at once.
    if (Alive() == 1 && roundDone)
        Finish();
    else if (Alive() == 0)
        m_over = true;
}

// The out flag is set before anything is sent, so the ranking at the end already shows the player
// as out.
void MatchPlay::Leave(int player, int place)
{
    Player& leaving = m_players[player];
    leaving.out = true;
    leaving.place = place;
    const int32_t award = place == 1 ? kChampionAward : place == 2 ? kRunnerUpAward : 0;
    if (award > 0) {
        // The balance is looked up at the time of payment, as MatchEntrant carries none, and the
        // new values are sent once the book is updated.
        if (std::optional<Account> account = m_accounts.FindById(leaving.who.numberid)) {
            account->coin3 += award;
            m_accounts.Update(*account);
            Send(player, kPlayerValues, PlayerValueBody(leaving.who.areaid, *account));
        }
        BodyWriter bonus;
        bonus.I32(m_matchid).Text(Text(u8"恭喜[") + leaving.who.nickname + Text(u8"]，在比赛中获得") +
                                  PlaceName(place));
        bonus.I32(1).Text(Format(u8"%d欢乐豆", award));
        bonus.Text(Text(u8"您在本赛事中的最好成绩是") + PlaceName(place) + Text(u8"，加油")).I32(0);
        Send(player, kAward, bonus.Data());
    }
    const std::string text = Text(u8"比赛结束，您获得") + PlaceName(place) + Text(u8"。");
    SendLine(player, text);
    Send(player, kLeave, MatchLeaveBody(m_matchid, place, text));
    SendRanking();
}

// Gives place 1 to whoever is still in. Over() then tells the server to drop the match, and a due
// time of 0 keeps its clock from waiting for it.
void MatchPlay::Finish()
{
    for (size_t i = 0; i < m_players.size(); ++i)
        if (!m_players[i].out)
            Leave(static_cast<int>(i), 1);
    m_over = true;
    m_due = 0;
}

// Replays come first, then a due round. If no round starts, the due time is worked out again,
// because a replay just started no longer waits.
void MatchPlay::Tick(time_t now)
{
    for (Table& table : m_tables)
        if (!table.done && table.replayAt != 0 && table.replayAt <= now)
            StartGame(table, now);
    if (m_nextRound != 0 && m_nextRound <= now)
        StartRound(now);
    else
        ScheduleNext(m_nextRound);
}

// Sets the due time to the earlier of the next round and the earliest replay, with 0 meaning none.
// With no round set and replays at 103 and 105, m_due is 103.
void MatchPlay::ScheduleNext(time_t nextRound)
{
    m_nextRound = nextRound;
    m_due = nextRound;
    for (const Table& table : m_tables)
        if (!table.done && table.replayAt != 0 && (m_due == 0 || table.replayAt < m_due))
            m_due = table.replayAt;
}

// The body goes on unchanged to both seats, the sender's included. Players without an undecided
// table cannot chat.
void MatchPlay::OnChat(int32_t numberid, const std::vector<uint8_t>& body)
{
    const int player = Find(numberid);
    const int index = player < 0 ? -1 : TableOf(player);
    if (index < 0)
        return;
    for (int seated : m_tables[index].seats)
        Send(seated, kChat, body);
}

void MatchPlay::OnFiguresAsked(int32_t numberid)
{
    const int player = Find(numberid);
    if (player >= 0)
        SendFigures(player);
}

// The link is asked for on every send, so a player whose lobby came back on a new link is reached
// there; without a link the message is dropped and the match goes on.
void MatchPlay::Send(int player, int id, const std::vector<uint8_t>& body) const
{
    if (hallsim::SimLink* link = m_linkOf(m_players[player].who.numberid))
        link->SendFrame(id, body.data(), static_cast<int>(body.size()));
}

// The body is the match, the count of game bytes and the bytes themselves, the layout
// OnTableTraffic reads.
void MatchPlay::SendGame(int player, std::vector<uint8_t> bytes) const
{
    BodyWriter body;
    body.I32(m_matchid).I32(static_cast<int32_t>(bytes.size())).Bytes(bytes.data(), bytes.size());
    Send(player, kGameData, body.Data());
}

void MatchPlay::SendLine(int player, const std::string& text) const
{
    Send(player, kChat, MatchLineBody(m_matchid, text));
}

// The players still in against all who entered, and how many of them go on from this round (0 in
// the final: the champion's).
void MatchPlay::SendFigures(int player) const
{
    const int alive = Alive();
    Send(player, kFigures,
         BodyWriter()
             .I16(kEntrantsFigure)
             .I32(m_matchid)
             .I32(alive)
             .I32(static_cast<int32_t>(m_players.size()))
             .I32(0)
             .Text("")
             .Data());
    // Half of those in, rounded up for an odd one who sits out: with five in, two winners and that
    // one make (5 + 1) / 2 = 3.
    Send(player, kFigures,
         BodyWriter()
             .I16(kPromotedFigure)
             .I32(m_matchid)
             .I32(alive > 2 ? (alive + 1) / 2 : 0)
             .I32(0)
             .I32(0)
             .Text("")
             .Data());
}

// The standing (as many as the record holds): those still in first, by the tables they won (then
// in the entrants' order), then those out by their places. An entry: the rank, the nickname, the
// state (1 in, 2 out), two values and the tables won.
void MatchPlay::SendRanking() const
{
    std::vector<size_t> order(m_players.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The stable sort is what keeps players with equal wins in the entrants' order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Player &first = m_players[a], &second = m_players[b];
        if (first.out != second.out)
            return !first.out;
        return first.out ? first.place < second.place : first.wins > second.wins;
    });
    order.resize(std::min(order.size(), kRankingCapacity));
    BodyWriter out;
    out.Text("").I32(0).I32(0).I32(m_matchid).I32(0).I16(static_cast<int16_t>(order.size()));
    for (size_t rank = 0; rank < order.size(); ++rank) {
        const Player& player = m_players[order[rank]];
        // Players still in are numbered by their position, those out by their final place: after
        // the first loss among four, the ranks read 1, 2, 3 and 4.
        out.I32(player.out ? player.place : static_cast<int32_t>(rank + 1));
        out.Text(player.who.nickname.substr(0, kNameBytes)).I32(player.out ? 2 : 1).I32(0).I32(player.wins).I32(0);
    }
    for (size_t i = 0; i < m_players.size(); ++i)
        Send(static_cast<int>(i), kRanking, out.Data());
}

}  // namespace devhall
