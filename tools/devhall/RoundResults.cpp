// The development hall at the end of a round of the sample game: the stake, the result and the new beans.
#include "RoundResults.h"

#include "DevRecords.h"
#include "common/protocol/GameMsgId.h"

#include <algorithm>
#include <cstdio>

namespace devhall {

namespace {

using hallsim::BodyWriter;
using hallsim::RoomMember;

constexpr int kResult = GameMsgId::GameResult, kChat = GameMsgId::Chat, kPlayerValues = GameMsgId::PlayerValue,
              kPlayerGame = GameMsgId::PlayerGame;
constexpr int32_t kSystemLine = 0;
constexpr int32_t kResultColour = 0x0078DC78;  // light green, as a colour reads (0x00BBGGRR)
constexpr uint8_t kResigned = 1, kOpponentLeft = 2;
constexpr int32_t kStanding = 1, kSeated = 2;
constexpr int kDraw = 2;

std::string Text(const char8_t* utf8)
{
    return Gbk(reinterpret_cast<const char*>(utf8));
}

std::string Number(const char* format, int32_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "第1桌第2局：棋手一胜棋手二（认输），棋手一欢乐豆+100，棋手二欢乐豆-100" (GBK).
std::string ResultLine(const hallsim::RoundOutcome& outcome, int32_t moved)
{
    const RoomMember* players = outcome.players;
    std::string line = Text(u8"第") + Number("%d", outcome.tableid) + Text(u8"桌第") + Number("%d", outcome.round) +
        Text(u8"局：");
    if (outcome.result == kDraw)
        return line + players[0].nickname + Text(u8"与") + players[1].nickname + Text(u8"和棋，欢乐豆不变");
    const RoomMember& winner = players[outcome.result];
    const RoomMember& loser = players[1 - outcome.result];
    line += winner.nickname + Text(u8"胜") + loser.nickname;
    if (outcome.how == kResigned)
        line += Text(u8"（认输）");
    else if (outcome.how == kOpponentLeft)
        line += Text(u8"（离开）");
    return line + Text(u8"，") + winner.nickname + Text(u8"欢乐豆") + Number("%+d", moved) + Text(u8"，") +
        loser.nickname + Text(u8"欢乐豆") + Number("%+d", -moved);
}

// 18060: the colour, the matchid, a value, the lines (at most 64 bytes each), no descriptions.
std::vector<uint8_t> ResultBody(const hallsim::RoundOutcome& outcome, int32_t moved)
{
    std::vector<std::string> lines;
    lines.push_back(outcome.result == kDraw
                        ? Text(u8"本局结果：和棋")
                        : Text(u8"本局结果：") + outcome.players[outcome.result].nickname + Text(u8"胜"));
    for (int seat = 0; seat < 2; ++seat) {
        const int32_t change = outcome.result == kDraw ? 0 : seat == outcome.result ? moved : -moved;
        lines.push_back(outcome.players[seat].nickname + Text(u8"  欢乐豆 ") + Number("%+d", change));
    }
    BodyWriter out;
    out.I32(kResultColour).I32(outcome.matchid).I32(0).I32(static_cast<int32_t>(lines.size()));
    for (const std::string& line : lines)
        out.Text(line);
    out.I32(0);
    return out.Data();
}

// 18003 from the system: no sender, the line in the result's colour.
std::vector<uint8_t> ChatLineBody(int32_t matchid, const std::string& text)
{
    BodyWriter out;
    out.I32(matchid).I32(kSystemLine).I32(0).I32(0).Text(text).Text("").I32(0).Text("").I32(kResultColour);
    return out.Data();
}

// 12: where the player now is (seated at the table, or standing once it has left) with the rounds
// its account has played.
std::vector<uint8_t> GameInfoBody(const RoomMember& seated, const Account& account, int32_t matchid, bool left)
{
    RoomMember now = seated;
    now.status = left ? kStanding : kSeated;
    if (left)
        now.tableid = now.seat = -1;
    now.wins = account.wins;
    now.losses = account.losses;
    now.draws = account.draws;
    BodyWriter out;
    out.I32(now.areaid).I32(now.numberid);
    hallsim::WriteGameInfo(out, now, matchid);
    return out.Data();
}

}  // namespace

RoundResults::RoundResults(AccountBook& accounts, LobbyLinkSender toLobbyLinks, RoomSender toRoom)
    : m_accounts(accounts), m_toLobbyLinks(std::move(toLobbyLinks)), m_toRoom(std::move(toRoom))
{}

void RoundResults::OnRoundEnded(const hallsim::RoundOutcome& outcome)
{
    const RoomMember* players = outcome.players;
    if (players[0].numberid == 0 || players[1].numberid == 0 || outcome.result < 0 || outcome.result > kDraw)
        return;
    const bool draw = outcome.result == kDraw;
    const int winner = draw ? 0 : outcome.result;
    const int32_t moved = std::max(
        0, m_accounts.SettleRound(players[winner].numberid, players[1 - winner].numberid, kStake, draw));
    const std::string line = ResultLine(outcome, moved);
    std::printf("devhall: %s\n", Utf8(line).c_str());
    std::fflush(stdout);
    const std::vector<uint8_t> chat = ChatLineBody(outcome.matchid, line);
    const std::vector<uint8_t> result = ResultBody(outcome, moved);
    for (hallsim::SimLink* seat : outcome.seats) {
        if (!seat)
            continue;
        seat->SendFrame(kChat, chat.data(), static_cast<int>(chat.size()));
        seat->SendFrame(kResult, result.data(), static_cast<int>(result.size()));
    }
    // The room's links carry the new values and records before the news that the table's players
    // changed, so the lobbies' lists hold them when they answer it.
    for (int seat = 0; seat < 2; ++seat) {
        const std::optional<Account> account = m_accounts.FindById(players[seat].numberid);
        if (!account)
            continue;
        const std::vector<uint8_t> values = PlayerValueBody(players[seat].areaid, *account);
        for (const RoomMember& other : outcome.players)
            m_toLobbyLinks(other.numberid, kPlayerValues, values);
        m_toRoom(outcome.matchid, kPlayerValues, values);
        m_toRoom(outcome.matchid, kPlayerGame,
                 GameInfoBody(players[seat], *account, outcome.matchid, outcome.seats[seat] == nullptr));
    }
    for (hallsim::SimLink* seat : outcome.seats)
        if (seat)
            hallsim::TellTablePlayers(*seat, outcome.matchid);
}

}  // namespace devhall
