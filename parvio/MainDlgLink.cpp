// The table window's handlers of the lobby link's messages (run on the UI thread by the link client).
#include "MainDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/base/Clock.h"
#include "foundation/base/Log.h"
#include "GameHelpers.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"
#include "common/protocol/ChatRecord.h"
#include "common/protocol/ResultCode.h"
#include "common/protocol/ShellMsgId.h"

namespace {

// The match step as the game module reads it in place (its offsets bind the modules).
struct ModuleMatchStep {
    // With 4-byte integers the three leading values fill bytes 0 to 11, so text1 starts at 12.
    // Adding, removing or reordering a field shifts every offset after it.
    int32_t matchid;
    int32_t value2;
    int32_t value3;
    char text1[50];
    char text2[50];
    char text3[50];
    char text4[50];
    char text5[52];
    int32_t value4;
};
// 12 bytes of integers, four texts of 50, one of 52 and the closing integer give 12 + 200 + 52 + 4
// = 268. text5 ends at 264, a multiple of 4, so the compiler adds no padding before value4.
static_assert(sizeof(ModuleMatchStep) == 268);
// OnMatchStepMsg hands out pointers at these same offsets as plain numbers, so a change here has
// to be made there too.
static_assert(offsetof(ModuleMatchStep, text2) == 62 && offsetof(ModuleMatchStep, text3) == 112 &&
              offsetof(ModuleMatchStep, text4) == 162 && offsetof(ModuleMatchStep, text5) == 212 &&
              offsetof(ModuleMatchStep, value4) == 264);

constexpr COLORREF kLinkNoticeColour = RGB(255, 208, 74);

// A text of the record, cut at its array (the record arrays are read NUL-terminated).
std::string Text(const char* array, size_t size)
{
    // strnlen stops at the array's end, so a text that fills its array without a terminator comes
    // back whole and nothing behind it is read.
    return std::string(array, strnlen(array, size));
}

// The one row of the chat table whose channel value equals the record's.
struct ChatRow {
    // Compared for equality in OnChat, not as a bit mask.
    int32_t channel;
    const char* prefix;
    bool withNickname;
    COLORREF colour;
};
// OnChat takes the first row that matches and stops. A channel without a row here puts no line in
// the chat, and Quip is handled apart before the table is searched.
const ChatRow kChatRows[] = {
    {ChatChannel::Hall, "", false, RGB(255, 208, 74)},
    {ChatChannel::System, "系统消息: ", false, RGB(255, 208, 74)},
    {ChatChannel::Whisper, "[私聊]", false, RGB(255, 0, 255)},
    {ChatChannel::Table, "", true, RGB(192, 192, 192)},
    {ChatChannel::SmallSpeaker, "[小喇叭]", true, RGB(55, 205, 3)},
    {ChatChannel::BigSpeaker, "[大喇叭]", true, RGB(1, 145, 230)},
    {ChatChannel::Notice, "", false, RGB(255, 208, 74)},
    {ChatChannel::SquareMatch, "[广场赛]", false, RGB(1, 145, 230)},
    {ChatChannel::Match, "[比赛]", false, RGB(1, 145, 230)},
    {ChatChannel::GameMaster, "[网管]", false, RGB(125, 230, 108)},
    {ChatChannel::Patrol, "[巡查]", false, RGB(1, 145, 230)},
    {ChatChannel::Relayed, "[传音]", false, RGB(1, 145, 230)},
    {ChatChannel::FarSight, "[千里眼]", false, RGB(1, 145, 230)},
    {ChatChannel::Wish, "[祝福]", false, RGB(255, 165, 215)},
    {ChatChannel::Congratulation, "[祝贺]", false, RGB(1, 145, 230)},
    {ChatChannel::Congratulation2, "[祝贺]", false, RGB(1, 145, 230)},
    {ChatChannel::Congratulation3, "[祝贺]", false, RGB(1, 145, 230)},
    {ChatChannel::Warning, "[警告]", false, RGB(1, 145, 230)},
    {ChatChannel::Advert, "[广告]", false, RGB(1, 145, 230)},
};

// A quip's sound path from another player's record: only a relative path without ".." that stays
// in the program folder is played ("\" read as a separator).
bool IsSafeSoundPath(const std::string& path)
{
    // The colon test turns down drive forms such as "C:x.wav", and an empty path is refused before
    // IsRelativeBelow sees it.
    return !path.empty() && path.find(':') == std::string::npos && IsRelativeBelow(path);
}

}  // namespace

void CMainDlg::OnGameMsg(const RelayBlob& record)
{
    // The module gets a pointer into the record itself with the record's own length; nothing is
    // copied or unpacked on the way.
    if (m_gamewnd)
        m_gamewnd->OnGameData(record.data, record.length);
}

void CMainDlg::OnMatchStartMsg(int32_t matchid, int32_t startlongs)
{
    // Both values are stored before the clock timer starts and before the module is told, so
    // whatever runs from those calls already finds the new match.
    m_matchseconds = startlongs;
    m_startmatchid = matchid;
    if (m_args.playmode == 0)
        SetTimer(kClockTimer, 1000);
    if (m_gamewnd)
        m_gamewnd->OnMatchStart();
    if (m_args.playmode == 0) {
        // The time stamp is set before its timer starts, so the age of the last match data counts
        // from now and not from an earlier match. OnRankMsg renews the stamp, and
        // OnGsPlayerLeaveMsg stops the timer.
        m_lastmatchdata = GetUnixSeconds();
        SetTimer(kMatchDataTimer, 1000);
    }
    ShowWindow(SW_SHOWNORMAL);
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros meaningless: only the stacking order changes,
    // and the window keeps its place and size.
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMainDlg::OnMatchStepMsg(const MatchStep& record)
{
    if (!m_gamewnd)
        return;
    ModuleMatchStep step;
    // Clears the whole block first, so any part of text5 that the copy below does not reach stays
    // zero.
    std::memset(&step, 0, sizeof step);
    step.matchid = record.matchid;
    step.value2 = record.value2;
    step.value3 = record.value3;
    std::memcpy(step.text1, record.text1, sizeof step.text1);
    std::memcpy(step.text2, record.text2, sizeof step.text2);
    std::memcpy(step.text3, record.text3, sizeof step.text3);
    std::memcpy(step.text4, record.text4, sizeof step.text4);
    // The length is the record's here, unlike the four copies above that use the target's. The
    // record's text5 must therefore never grow past the 52 bytes reserved in ModuleMatchStep.
    std::memcpy(step.text5, record.text5, sizeof record.text5);
    step.value4 = record.value4;
    const char* base = reinterpret_cast<const char*>(&step);
    // The pointers go out in the order block start, text2 (62), text5 (212), text3 (112), text4
    // (162), which is not the order of the fields. They point into a local variable and are valid
    // only until this handler returns.
    m_gamewnd->OnMatchStep(base, base + 62, base + 212, base + 112, base + 162);
}

void CMainDlg::OnSignUpNumMsg(int32_t signupnum)
{
    // Kept even when no game module is loaded; OnMatchInitMsg writes the same field from its own
    // record.
    m_signupnum = signupnum;
    if (m_gamewnd)
        m_gamewnd->OnSignUpNum(signupnum);
}

void CMainDlg::OnMatchInitMsg(const MatchInit& record)
{
    m_signupnum = record.signup;
    if (m_gamewnd) {
        // The two empty braces zero waitmatch and nickname, which are then filled by the copies
        // below. The initialiser goes by position, so it depends on the field order of
        // gamemodule::MatchInit.
        gamemodule::MatchInit init{record.matchid, record.lefttime, record.signup,   {}, {}, record.sex,
                                   record.avatar,  record.identity, record.baseextra};
        // Both copies take the target's size, so the record's arrays must be at least as long as
        // the module's.
        std::memcpy(init.waitmatch, record.waitmatch, sizeof init.waitmatch);
        std::memcpy(init.nickname, record.nickname, sizeof init.nickname);
        m_gamewnd->OnMatchInit(init);
    }
}

void CMainDlg::OnGsPlayerLeaveMsg(const MatchLeave&)
{
    // Ends the watch on match data that OnMatchStartMsg began; the record's contents play no part.
    m_inmatch = false;
    KillTimer(kMatchDataTimer);
}

void CMainDlg::OnEndGameMsg(int32_t)
{
    // SendMessage returns only after the window has handled the message, so that work is finished
    // before the link client gets control back.
    if (m_args.playmode != 0)
        SendMessage(WM_TABLE_MESSAGE_BTN, 1000, 3);
}

// The result lines come in the record's first array (20 of 65 bytes), the descriptions in its
// second (6 of 450), all in the record's colour.
void CMainDlg::OnGameResultMsg(const GameResult& record)
{
    const COLORREF colour = static_cast<COLORREF>(record.colour);
    // Descriptions are written before the result lines, although they come second in the record.
    // Each loop is bounded by the record's count and by the array's capacity: a negative count
    // writes nothing, and one that is too large stops at the last element.
    for (int32_t i = 0; i < record.desccount && i < GameResult::kDescCapacity; ++i) {
        const std::string line = Text(record.desc[i], sizeof record.desc[i]);
        LogFormat(LOG_DEBUG, "CMainDlg::OnGameResultMsg 结果消息【msg.rs[i].context = %s】", line.c_str());
        AddChatText(line, colour);
    }
    for (int32_t i = 0; i < record.rscount && i < GameResult::kLineCapacity; ++i) {
        const std::string line = Text(record.rs[i], sizeof record.rs[i]);
        LogFormat(LOG_DEBUG, "CMainDlg::OnGameResultMsg 结果消息【msg.desc[i].context = %s】", line.c_str());
        AddChatText(line, colour);
    }
    // One empty line closes the block and sets it off from later chat; it is written even when
    // both counts are zero.
    AddChatText("", colour);
}

void CMainDlg::OnUpdateInfoMsg(const ShellRoomInfo& record)
{
    {
        // The lock covers just the two ids. OnPlayerList looks for the player's own row by this
        // pair, so they have to be set before a list completes for the row to be found.
        std::lock_guard<std::mutex> lock(m_seatLock);
        g_my.numberid = record.numberid;
        g_my.areaid = record.areaid;
    }
    const int32_t status = record.status;
    const std::string title = Text(record.title, sizeof record.title);
    const std::string name = Text(record.name, sizeof record.name);
    char text[1024];
    // The same status value marks a watcher in OnPlayerList, where it turns off the quip button.
    const bool watching = status == 0x80000;
    // With playmode 0 the table number is left out of the title. Otherwise title "A", name "B" and
    // table 7 give "A B 第7桌", with the watching mark added in brackets for a watcher. snprintf
    // cuts anything beyond 1023 bytes.
    if (m_args.playmode == 0) {
        if (watching)
            std::snprintf(text, sizeof text, "%s %s (%s)", title.c_str(), name.c_str(), "旁观中");
        else
            std::snprintf(text, sizeof text, "%s %s", title.c_str(), name.c_str());
    } else if (watching) {
        std::snprintf(text, sizeof text, "%s %s 第%d桌 (%s)", title.c_str(), name.c_str(), record.tableid, "旁观中");
    } else {
        std::snprintf(text, sizeof text, "%s %s 第%d桌", title.c_str(), name.c_str(), record.tableid);
    }
    m_title = text;
    SetTitle(m_title, RGB(200, 200, 200));
    if (m_advert) {
        const std::string link = Text(record.link, sizeof record.link);
        m_advert->SetLink(link.empty() ? m_advertLink : link);  // the game's own page when the lobby names none
    }
}

void CMainDlg::OnMatchData(const MatchParams& record)
{
    // Without the advert panel the record is dropped before its kind is looked at, so m_promotion
    // keeps its former value as well.
    if (!m_advert)
        return;
    char text[64];
    // Kind 0 shows two numbers as a pair, so 12 and 64 become "12/64". Kind 1 shows one number,
    // with 0 replaced by the word for champion. Other kinds change nothing.
    if (record.kind == 0) {
        std::snprintf(text, sizeof text, "%d/%d", record.value2, record.value3);
        m_advert->SetItemText(m_itemEntrants, text);
        LogFormat(LOG_DEBUG, "CMainDlg::OnMatchData 【参赛:%d/%d】", record.value2, record.value3);
    } else if (record.kind == 1) {
        m_promotion = record.value2;
        if (record.value2 == 0)
            std::snprintf(text, sizeof text, "%s", "冠军");
        else
            std::snprintf(text, sizeof text, "%d", record.value2);
        m_advert->SetItemText(m_itemPromoted, text);
        LogFormat(LOG_DEBUG, "CMainDlg::OnMatchData 【晋级:%d】", record.value2);
    }
}

void CMainDlg::OnChat(const ChatRecord& record)
{
    const std::string context = Text(record.context, sizeof record.context);
    const std::string nickname = Text(record.nickname, sizeof record.nickname);
    LogFormat(LOG_DEBUG, "CMainDlg::OnChat context: %s, channel = %d", context.c_str(), record.channel);
    // A quip is a sound plus a text. If the path is refused, only the sound is left out and the
    // line still appears.
    if (record.channel == ChatChannel::Quip) {
        const std::string sound = Text(record.rfieldstr, sizeof record.rfieldstr);
        if (IsSafeSoundPath(sound))
            PlaySound(MakeModulePath(sound), 1);
        else
            LogFormat(LOG_WARN, "CMainDlg::OnChat sound path refused: %s", sound.c_str());
        // At most 127 bytes, cut after a whole character.
        const std::string line = nickname + ": " + context;
        // GBK characters may take two bytes. If the 127th byte is the first half of such a
        // character, the cut falls at 126, so no broken half reaches the chat.
        AddChatText(line.substr(0, GbkPrefixLength(line.c_str(), 127)), RGB(192, 192, 192), true);
    } else {
        for (const ChatRow& row : kChatRows) {
            // A SmallSpeaker record from "Ann" saying "hi" becomes "[小喇叭]Ann: hi", while a Hall
            // record shows its bare context.
            if (row.channel != record.channel)
                continue;
            // A player's line (a whisper or one under a nickname) carries no links.
            AddChatText(std::string(row.prefix) + (row.withNickname ? nickname + ": " : "") + context, row.colour,
                        row.withNickname || row.channel == ChatChannel::Whisper);
            // Table chat is also passed to the module in serialised form. This happens after the
            // line was added, so a failure below does not take it back.
            if (row.channel == ChatChannel::Table && m_gamewnd) {
                // Zeroed because the module is always given 4083 bytes, whatever length was
                // written: the rest reads as zeros, and the last byte lies outside the length
                // passed.
                char buffer[4084] = {};
                try {
                    CBinaryStream stream(false);
                    stream.Attach(buffer, sizeof buffer, CBinaryStream::MODE_WRITE);
                    Serialize18003(stream, record);
                } catch (...) {
                    LogFormat(LOG_ERROR,
                              "CMainDlg::OnChat(), catch error! channel=%d, nickname=%s, numberid=%d, areaid=%d, "
                              "context=%p",
                              record.channel, nickname.c_str(), record.numberid, record.areaid,
                              static_cast<const void*>(record.context));
                    // Leaves the whole handler, so the OnChatMsg call at the end is skipped too.
                    return;
                }
                m_gamewnd->OnNotify(ShellMsgId::Chat, buffer, 4083);
            }
            break;
        }
    }
    // Here the channel is tested as a bit mask, and the test is reached by quips and by channels
    // without a table row as well.
    if (m_gamewnd && (record.channel & ChatChannel::GameModuleBits))
        m_gamewnd->OnChatMsg(record.channel, record.context);
}

void CMainDlg::OnBeKickedMsg(const BeKickedRecord& record)
{
    LogFormat(LOG_DEBUG, "CMainDlg::OnBeKickedMsg type = %d", record.type);
    const char* notice = nullptr;
    if (record.type == 0) {
        // Posted and not sent, so the window closes after this handler has returned to the message
        // loop.
        PostMessage(WM_TABLE_CLOSE);
        return;
    }
    if (record.type == ResultCode::NotEnoughCoins)
        notice = "您的欢乐豆不足，无法继续游戏。请免费领取欢乐豆或充值。";
    else if (record.type == ResultCode::TooManyCoins)
        notice = "您的欢乐豆超过当前房间限制，请到其它房间体验更精彩的游戏。";
    // Types other than 0 and the two coin limits end here with only the log entry; neither message
    // nor countdown is started.
    if (!notice)
        return;
    ShowTableMessage((std::string("\r") + notice).c_str(), 3);
    AddChatText(std::string(notice) + "\n" + "游戏将在10秒后关闭!", kLinkNoticeColour);
    SetTimer(kCloseTimer, 1000);
    --m_closecountdown;
}

void CMainDlg::OnChangeSeatInGame(const SeatChangeInGame& record)
{
    std::map<int32_t, gamemodule::PlayerGameInfo> moved;
    {
        std::lock_guard<std::mutex> lock(m_seatLock);
        // The record has to describe exactly the seats known here. On a mismatch nothing is moved
        // and the module is not told either.
        if (record.count != static_cast<int32_t>(m_playergameinfo.size())) {
            LogFormat(LOG_ERROR, "CMainDlg::OnChangeSeatInGame 消息错误! msg.cnt=%d, m_playergameinfo.size()=%d",
                      record.count, static_cast<int>(m_playergameinfo.size()));
            return;
        }
        // The index is the old seat and seats[i] the new one: seats {1, 2, 0} moves 0 to 1, 1 to 2
        // and 2 to 0. The result is built in a second map because moving in place would overwrite
        // players not yet read. An old seat without an entry moves as a zeroed one.
        for (int32_t i = 0; i < record.count && i < 10; ++i) {
            auto old = m_playergameinfo.find(i);
            gamemodule::PlayerGameInfo info{};
            if (old != m_playergameinfo.end())
                info = old->second;
            moved[record.seats[i]] = info;
        }
        m_playergameinfo = moved;
    }
    // The lock is released by now, so m_seatLock is not held while the module handles the change.
    // As in OnChat, a fixed 4083 bytes are passed and the unused part is zero.
    char buffer[4084] = {};
    try {
        CBinaryStream stream(false);
        stream.Attach(buffer, sizeof buffer, CBinaryStream::MODE_WRITE);
        Serialize18010(stream, record);
    } catch (...) {
        LogFormat(LOG_ERROR, "CMainDlg::OnChangeSeatInGame(), catch error! msg.cnt=%d", record.count);
        return;
    }
    if (m_gamewnd)
        m_gamewnd->OnNotify(ShellMsgId::SeatChangeInGame, buffer, 4083);
}

void CMainDlg::OnPlayerList(PlayerListBatch& batch)
{
    // An empty batch is ignored whatever its batchid, so it neither starts nor completes a list.
    if (batch.count == 0)
        return;
    if (batch.batchid > batch.totalbatch) {
        LogFormat(LOG_ERROR, "CMainDlg::OnPlayerList batchid = %d, totalbatch = %d, count = %d", batch.batchid,
                  batch.totalbatch, batch.count);
        return;
    }
    // A new list starts: what a list that lost its last batch left behind goes.
    if (batch.batchid == 1)
        m_collecting.clear();
    for (int32_t i = 0; i < batch.count && i < PlayerListBatch::kCapacity; ++i) {
        const RoomPlayer& player = batch.players[i];
        // Area in the upper 32 bits, number in the lower: area 2, number 5 gives
        // 0x0000000200000005. The cast to uint32_t keeps a negative number from spreading its sign
        // bits over the area. A player sent twice keeps the later record.
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(player.areaid)) << 32) |
            static_cast<uint32_t>(player.numberid);
        m_collecting[key] = player;
    }
    // Batches only pile up in m_collecting until the one whose batchid equals totalbatch arrives;
    // everything below works on the collected list.
    if (batch.batchid != batch.totalbatch)
        return;
    if (m_players)
        m_players->UpdatePlayers(m_collecting);
    int32_t myArea, myNumber;
    {
        // The ids are copied so that the loop can compare without holding the lock. It takes the
        // same non-recursive mutex again when it stores g_my, which would deadlock if this one
        // were still held.
        std::lock_guard<std::mutex> lock(m_seatLock);
        myArea = g_my.areaid;
        myNumber = g_my.numberid;
    }
    LogFormat(LOG_DEBUG, "CMainDlg::OnPlayerList _my.areaid = %d, _my.numberid = %d", myArea, myNumber);
    int index = 0;
    for (const auto& [key, player] : m_collecting) {
        LogFormat(LOG_DEBUG,
                  "CMainDlg::OnPlayerList 【index = %d, nickname = %s, seat = %d, areaid = %d, numberid = %d】", index,
                  player.base.nickname, player.game.seat, player.areaid, player.numberid);
        if (player.numberid == myNumber && player.areaid == myArea) {
            LogFormat(
                LOG_DEBUG,
                "CMainDlg::OnPlayerList 找到相同的ID index = %d, nickname = %s, seat = %d, areaid = %d, numberid = %d",
                index, player.base.nickname, player.game.seat, player.areaid, player.numberid);
            {
                std::lock_guard<std::mutex> lock(m_seatLock);
                // Replaces the whole own record, not just the ids that OnUpdateInfoMsg set; it
                // comes before InitPun so that call already finds the full data.
                g_my = player;
            }
            InitPun();
            if (m_chat) {
                std::vector<std::string> flags;
                // The first entry governs the quip button, the second the table chat button, each
                // by its bit of value 2. "2,1" enables quips and disables table chat; a missing
                // entry counts as 0 and disables its button.
                SplitByChar(m_args.chatbuttons, ',', &flags);
                const int quipFlag = flags.size() > 0 ? std::atoi(flags[0].c_str()) : 0;
                const int chatFlag = flags.size() > 1 ? std::atoi(flags[1].c_str()) : 0;
                // For a watcher only the quip button is switched off; the table chat button keeps
                // the state it had.
                if (player.game.status == 0x80000) {
                    m_chat->EnableButton(IChatPanel::kQuipButton, false);
                } else {
                    m_chat->EnableButton(IChatPanel::kQuipButton, (quipFlag & 2) != 0);
                    m_chat->EnableButton(IChatPanel::kTableChatButton, (chatFlag & 2) != 0);
                }
            }
            gamemodule::PlayerGameInfo info{};
            info.value1 = player.areaid;
            info.value2 = player.numberid;
            info.clientlogo = static_cast<int16_t>(player.base.clientavatar);
            // Copies at most 19 bytes and no terminator; the end of the text comes from info being
            // zeroed above.
            std::memcpy(info.nickname, player.base.nickname, strnlen(player.base.nickname, 19));
            // The record holds a character, not a number: '0' becomes 0 and anything else, a zero
            // byte included, becomes 1.
            info.sex = player.base.sex != '0' ? 1 : 0;
            LogFormat(LOG_DEBUG, "CMainDlg::OnPlayerList seat = %d, nickname = %s", 0, info.nickname);
            // The player's own entry goes in under seat 0, the seat where OnRankMsg looks for the
            // own nickname.
            OnUpDatePlayerGameInfo(0, info);
        }
        ++index;
    }
    // Emptied once the list is used, so the next one does not inherit players who have left.
    m_collecting.clear();
}

void CMainDlg::OnRankMsg(const RankList& record)
{
    // Any rank list counts as fresh match data, even an empty one.
    m_lastmatchdata = GetUnixSeconds();
    std::map<int32_t, gamemodule::PlayerGameInfo> seats;
    {
        std::lock_guard<std::mutex> lock(m_seatLock);
        // Works on a copy so the lock is not held through the sorting, the logging and the panel
        // calls.
        seats = m_playergameinfo;
    }
    LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg m_playergameinfo.size() = %d", static_cast<int>(seats.size()));
    for (const auto& [seat, info] : seats)
        LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg seat = %d, nickname = %.21s", seat, info.nickname);
    // Limits the count once for both loops over the entries; a negative one becomes 0.
    const int count = std::clamp<int>(record.count, 0, RankList::kCapacity);
    for (int i = 0; i < count; ++i)
        LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg nickname = %s, rank = %d, val1 = %d", record.entries[i].name,
                  record.entries[i].rank, record.entries[i].val1);
    auto nickOf = [](const gamemodule::PlayerGameInfo& info) { return Text(info.nickname, sizeof info.nickname); };
    // The count test comes first because operator[] on the map would insert an empty seat 0, which
    // would then take part in the matching below.
    const std::string mine = seats.count(0) ? nickOf(seats[0]) : std::string();
    const RankEntry* self = nullptr;
    std::map<int32_t, RankEntry> mates;
    std::vector<RankEntry> others;
    for (int i = 0; i < count; ++i) {
        const RankEntry& entry = record.entries[i];
        const std::string nick = Text(entry.name, sizeof entry.name);
        // Players are matched by nickname alone. If the own name occurs more than once, self ends
        // up at the last such entry; it points into the record and is valid only during this
        // handler.
        if (seats.count(0) && nick == mine) {
            if (m_advert && entry.rank > 0)
                m_advert->SetImageNumber(m_itemRank, entry.rank);
            LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg 【排名:%d】", entry.rank);
            self = &entry;
            InitPun();
        }
        bool mate = false;
        // The player's own entry matches seat 0 here, so it lands among the mates and not among
        // the others; it is taken out again below. Keying by seat also removes repeats, the later
        // entry replacing the earlier.
        for (const auto& [seat, info] : seats)
            if (nickOf(info) == nick) {
                mates[seat] = entry;
                mate = true;
                break;
            }
        if (!mate)
            others.push_back(entry);
    }
    std::vector<RankEntry> sortedMates;
    for (const auto& [seat, entry] : mates) {
        LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg (自己同桌)排序前【nickname = %s 排名 rank = %d】", entry.name,
                  entry.rank);
        // Drops the own entry, which is put at the head of the final list separately.
        if (!self || Text(entry.name, sizeof entry.name) != Text(self->name, sizeof self->name))
            sortedMates.push_back(entry);
    }
    auto byRank = [](const RankEntry& a, const RankEntry& b) { return a.rank < b.rank; };
    // Stable, so mates of equal rank stay in seat order, the order in which the map was walked.
    std::stable_sort(sortedMates.begin(), sortedMates.end(), byRank);
    for (const RankEntry& entry : sortedMates)
        LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg (自己同桌,此时无自己)排序后【nickname = %s 排名 rank = %d】",
                  entry.name, entry.rank);
    std::vector<RankEntry> unique;
    for (size_t i = 0; i < others.size(); ++i) {
        LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg (其他所有玩家)清除重复之前【i = %d nickname = %s 排名 rank = %d】",
                  static_cast<int>(i), others[i].name, others[i].rank);
        const std::string nick = Text(others[i].name, sizeof others[i].name);
        // Keeps the first entry of each name. Removing repeats before sorting means that the
        // earliest in the record wins, not the best ranked.
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const RankEntry& e) { return Text(e.name, sizeof e.name) == nick; }))
            unique.push_back(others[i]);
    }
    for (size_t i = 0; i < unique.size(); ++i)
        LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg (其他所有玩家)清除完重复的【i = %d nickname = %s 排名 rank = %d】",
                  static_cast<int>(i), unique[i].name, unique[i].rank);
    std::stable_sort(unique.begin(), unique.end(), byRank);
    // Order for the panel: self, then table mates by rank, then the rest by rank. With self ranked
    // 5, mates 3 and 1 and others 4 and 2, the list reads 5, 1, 3, 2, 4.
    std::vector<RankEntry> final;
    if (self) {
        LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg 自己【排名 rank = %d, nickname = %s, 状态 status=:%d】", self->rank,
                  self->name, self->status);
        final.push_back(*self);
    }
    for (const RankEntry& entry : sortedMates) {
        LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg 与自己同桌的玩家【排名 rank = %d, nickname = %s, 状态 status=:%d】",
                  entry.rank, entry.name, entry.status);
        final.push_back(entry);
    }
    for (const RankEntry& entry : unique) {
        LogFormat(LOG_DEBUG, "CMainDlg::OnRankMsg 其他所有参赛的玩家【排名 rank = %d, nickname = %s, 状态 status=:%d】",
                  entry.rank, entry.name, entry.status);
        final.push_back(entry);
    }
    if (m_players)
        m_players->SetPlayerMatchList(final);
}

void CMainDlg::OnBonusMsg(const MatchBonus& record)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < record.count && i < MatchBonus::kCapacity; ++i)
        lines.push_back(Text(record.texts[i], sizeof record.texts[i]));
    if (m_award) {
        CRect window;
        GetWindowRect(&window);
        const int columnWidth = m_advertSize.cx;
        // Centres the award over the part of the window left of the advert column, in screen
        // coordinates. With left 100, width 1000, column 200 and award 400 wide, x is 100 + (1000
        // - 200 - 400) / 2 = 300. The height is centred over the full window.
        const int x = window.left + (window.Width() - columnWidth - m_awardSize.cx) / 2;
        const int y = window.top + (window.Height() - m_awardSize.cy) / 2;
        m_award->Window()->MoveWindow(x, y, m_awardSize.cx, m_awardSize.cy, TRUE);
        m_award->SetText(Text(record.greet, sizeof record.greet), lines, Text(record.bestrank, sizeof record.bestrank),
                         record.value2);
        // Runs for 5.5 seconds, and is started only when there is an award panel.
        SetTimer(kAwardTimer, 5500);
    }
    // The module is told of the bonus even without an award panel; the notice carries no data,
    // only its number.
    if (m_gamewnd)
        m_gamewnd->OnNotify(6, nullptr, 0);
}
