// The main window's handling of a game server's results: what the player sees and what follows.
#include "MainDlg.h"
#include "MainDlgGameSink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "controls/MessageDlg.h"
#include "foundation/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "common/protocol/GameMsgId.h"
#include "common/protocol/ResultCode.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/process/ProcessInterfaces.h"
#include "lobby/rooms/PublicRoom.h"
#include "lobby/startup/LobbyGlobals.h"
#include "lobby/core/LobbyMessages.h"
#include "common/protocol/ChatRecord.h"

namespace {

// Turns the results of a game server into message boxes, log lines, window messages and further
// requests. OnGameServerResult hands a record to the UI thread, where OnResultInfo takes its own
// copy and picks a handler by pid; what ext1 to ext5 mean depends on the pid and often on the
// reason. Replies with a fixed text come from two tables, while those that need a number or a name
// are built in the handlers. The handlers share m_leaveRoomTarget, which the enter-room reply
// sets, and m_waitingInvitation, which is filled before its box is shown.
constexpr int kNoBox = -1;  // a row that shows nothing
constexpr int kFlashPeriodMs = 1000;

// One reason of a reply: the text shown (or none), its flags and user value, a count-down of
// 15 seconds that closes the box, a log line and whether the stand-up notice (code 0) follows.
struct ReasonRow {
    // The key FindRow looks for; if two rows had the same reason, the first would win.
    int32_t reason;
    // Null means that no box is shown: both handlers test this field and not kNoBox in flags, so a
    // row without a box needs the null here.
    const char* text;
    int flags;
    // With 0 the box is shown without a sink, so closing it reports nothing to m_messageSink.
    int userValue;
    // Read by OnChangeSeatResult, which turns it into 15 or 0. OnEnterRoomResult ignores it, as it
    // does standUp.
    bool countDown;
    // Counts only together with log: a null log skips the line whatever the level is.
    int logLevel;  // -1: no log line
    const char* log;
    bool standUp;
};

// The enter-room reasons (pid 18004) with a fixed text; 0, 98006 and the rest are handled apart.
const ReasonRow kEnterRoomRows[] = {
    {80011, "您不在游戏房间许可的白名单之内，无法进入房间，若有疑问，请联系客服。", 16, 3029, false, -1, nullptr,
     false},
    {80012, "您在游戏房间的黑名单中，无法进入房间，若有疑问，请联系客服。", 16, 3029, false, -1, nullptr, false},
    {98000, nullptr, kNoBox, 0, false, LOG_ERROR, "账号未通过验证", false},
    {98004, "您想进入的房间已经满员，请您选择其它房间进行游戏，如果成为会员可以畅通无阻。", 16, 3029, false, -1,
     nullptr, false},
    {98020, "您的账号在其它地方登录，如果这不是您自己的操作，可能您的账号已经被盗，请立即修改密码，并联系客服。", 16,
     3029, false, LOG_DEBUG, "同名顶替", false},
    {98021, "您当前处于托管退出状态，请等待该桌游戏结束。", 64, 0, false, -1, nullptr, false},
    {98031, "您的欢乐豆不足，无法进入房间。请到大厅免费领取欢乐豆或充值。", 18, 3030, false, -1, nullptr, false},
    {98072, "您的欢乐豆超过当前房间限制，别在这里虐新人了，请到其它房间体验更精彩的游戏。", 64, 3029, false, -1,
     nullptr, false},
    {105040, "您的账号被限制进入当前房间，更多信息，请与客服联系。", 16, 3029, false, -1, nullptr, false},
};

// The sit-down and seat-change reasons (pid 18030) with a fixed text; 98021, 98031, 98074 and
// the rest are handled apart.
const ReasonRow kChangeSeatRows[] = {
    {98009, "本房间为自动分配座位房间，系统将立即为您安排座位，请您稍候...", 0, 0, true, -1, nullptr, false},
    {98010, nullptr, kNoBox, 0, false, LOG_ERROR, "用户状态不合法", false},
    {98011, "旁观的玩家已站起!", 64, 0, false, LOG_INFO, "旁观的玩家已站起", true},
    {98012, "该座位已经有人。", 64, 0, false, LOG_ERROR, "该座位已经有人", false},
    {98013, "输入的密码与桌子所设密码不匹配", 16, 0, false, -1, nullptr, false},
    {98014, "该桌不允许同ip玩家进入", 16, 0, false, -1, nullptr, false},
    {98015, nullptr, kNoBox, 0, false, LOG_ERROR, "旁观不合法，旁观对象不存在", false},
    {98016, "您托管结束上一局，自动站起!", 64, 0, false, LOG_INFO, "托管结束上一局，自动站起", true},
    {98018, "本房间不允许旁观", 16, 0, false, -1, nullptr, false},
    {98032, "密码不正确，无法坐下，请选择其它桌就座", 16, 0, false, -1, nullptr, false},
    {98033, "玩家设置了只有会员可以就座，请选择其它桌就座", 16, 0, false, -1, nullptr, false},
    {98034, "玩家设置了您为不受欢迎，请选择其它桌就座", 16, 0, false, -1, nullptr, false},
    {98035, "您的网速太慢，玩家不想与您一起游戏，请选择其它桌就座", 16, 0, false, -1, nullptr, false},
    {98036, "您的积分不符合其他玩家的设置，请选择其它桌就座", 16, 0, false, -1, nullptr, false},
    {98037, "您的欢乐豆不符合其他玩家的设置，请选择其它桌就座", 16, 0, false, -1, nullptr, false},
    {98038, "禁止ip相同的玩家，请选择其它桌就座", 16, 0, false, -1, nullptr, false},
    {98039, "您设置了禁止和ip相同玩家游戏，桌上有ip相同玩家，请选择其它桌就座或者修改配置", 16, 0, false, -1, nullptr,
     false},
    {98040, "您设置了只有会员可以就座，桌上并不是所有人都是会员，请选择其它桌就座或者修改配置", 16, 0, false, -1,
     nullptr, false},
    {98041, "您设置了不和不受欢迎玩家游戏，桌上有玩家您设置为不受欢迎，请选择其它桌就座或者修改配置", 16, 0, false, -1,
     nullptr, false},
    {98042, "您设置了网速要求，桌上有玩家网速较慢，请选择其它桌就座或者修改配置", 16, 0, false, -1, nullptr, false},
    {98043, "您设置了积分限制，桌上有玩家不符合您的的积分设置，请选择其它桌就座或者修改配置", 16, 0, false, -1, nullptr,
     false},
    {98044, "您设置了欢乐豆限制，桌上有玩家不符合您的的积分设置，请选择其它桌就座或者修改配置", 16, 0, false, -1,
     nullptr, false},
    {98052, "本桌异常，您被强制站起。", 64, 0, false, LOG_ERROR, "本桌异常", true},
    {98072, "您的欢乐豆超过当前房间限制，别在这里虐新人了，请到其它房间体验更精彩的游戏。", 64, 0, false, -1, nullptr,
     false},
    {98076, "管理员设定本房间不能座下，请联系管理员或者更换房间游戏", 64, 0, true, -1, nullptr, false},
    {98077, "管理员设定您不能在本房间座下，请联系管理员或者换房间游戏", 64, 0, true, -1, nullptr, false},
    {98078, "管理员设定本房间不能旁观。", 64, 0, true, -1, nullptr, false},
    {98079, "管理员设定您不能在本房间旁观。", 64, 0, true, -1, nullptr, false},
    {98094, "您可能使用了加速工具,如果多次使用你的帐号将被封禁,如果没有使用,请联系客服,带来不便,还请见谅!", 16, 64,
     false, -1, nullptr, true},
    {105040, "您的账号因存在违规行为，被限制无法坐下。", 16, 3029, false, -1, nullptr, false},
};

// Searches the table from the top and returns a pointer into it, or null when the reason has no
// row, which the caller must handle. The array size is deduced, so a new row needs no count kept
// in step. Reason 98018 finds a row in kChangeSeatRows but gives null for kEnterRoomRows.
template <size_t N> const ReasonRow* FindRow(const ReasonRow (&rows)[N], int32_t reason)
{
    for (const ReasonRow& row : rows)
        if (row.reason == reason)
            return &row;
    return nullptr;
}

// A formatted text of at most 511 bytes.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The result owns its text, so its c_str() may go straight into a call: the temporary lives until
// that whole statement ends. A pointer kept for longer would dangle.
std::string FormatText(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // The size includes the terminating zero, so a text of 600 bytes is cut to its first 511. A
    // long extstr or nickname shortens the message instead of overrunning the buffer.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// A player is identified by both numbers together. The areaid comes first here, while PlayerKey
// and FindPlayer are given the numberid first, so the seat handler passes (ext2, ext3) to this
// function and (ext3, ext2) to those.
bool IsLocalPlayer(const RoomPlayer& self, int32_t areaid, int32_t numberid)
{
    return self.areaid == areaid && self.numberid == numberid;
}

// A page of the players at the local table as the child game program reads it (3096 bytes).
struct ChildPlayerPage {
    int32_t requester;
    // The number of filled entries in players; the entries after them are zero.
    int32_t count;
    // Counts from 1, up to and including pagecount.
    int32_t page;
    int32_t pagecount;
    RoomPlayer players[PlayerList::kCapacity];
};
// Guards the layout the child program relies on: four 4-byte numbers take 16 bytes, which leaves
// 3080 for the players, 308 each at ten a page. A change to RoomPlayer or to the capacity stops
// the build here instead of shifting the fields the child reads.
static_assert(sizeof(ChildPlayerPage) == 3096);

}  // namespace

// Runs on the pool's dispatcher thread: the record is made here and handed to the UI thread with
// WM_USER+4096 as a copy, which lives for the whole handling. The handler may run a script that
// shows a box, so the link does not wait for it; the client lives as long as the window. The
// lottery's result goes to its script, and a prop's use to the mall's message, which wait while
// another script's box is open.
void CMainDlg::OnGameServerResult(CParvio* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2,
                                  int32_t ext3, int32_t ext4, int32_t ext5, const std::string& extstr)
{
    HandOverRecord(DialogMessage::kResult, reinterpret_cast<WPARAM>(client),
                   MakeResultInfo(pid, reason, ext1, ext2, ext3, ext4, ext5, extstr),
                   pid == GameMsgId::Lottery || pid == GameMsgId::UseProp);
}

// The UI-thread end of the hand-over: wParam is the client and lParam the record. A null record is
// dropped silently and a null client is logged; the message returns 0 in every case.
LRESULT CMainDlg::OnResultInfo(WPARAM wParam, LPARAM lParam)
{
    auto* client = reinterpret_cast<CParvio*>(wParam);
    const auto* record = reinterpret_cast<const ResultInfo*>(lParam);
    if (!record)
        return 0;
    // The handlers get a reference to this copy, which stays valid until the function returns,
    // also while a script or a box is running.
    const ResultInfo result = *record;
    // Handlers such as OnEnterRoomResult call the client without testing it, so a null one must
    // stop here. This log line names the pid, since there is no client to ask for the matchid.
    if (!client) {
        LogFormat(LOG_ERROR,
                  "消息返回 client = NULL，pid = %d，result = %d，ext1 = %d，ext2 = %d，ext3 = %d，ext4 = %d，ext5 = "
                  "%d，extstr = %s",
                  result.pid, result.reason, result.ext1, result.ext2, result.ext3, result.ext4, result.ext5,
                  result.extstr);
        return 0;
    }
    LogFormat(LOG_DEBUG,
              "消息返回 matchid = %d，result = %d，ext1 = %d，ext2 = %d，ext3 = %d，ext4 = %d，ext5 = %d，extstr = %s",
              client->GetMatchId(), result.reason, result.ext1, result.ext2, result.ext3, result.ext4, result.ext5,
              result.extstr);
    switch (result.pid) {
    // Reason 0 is the go-ahead for entering: the close count is reset and the enter-room request
    // goes out, whose reply is handled under EnterRoom. With any other reason no request is sent.
    case GameMsgId::Relay:
        if (result.reason == 0) {
            client->ResetCloseCount();
            SendEnterRoomRequest(client);
        } else {
            // The cast matches %ld: a variadic call does not convert an int32_t to the long that
            // the format reads.
            ShowBoxEx(
                FormatText("服务器连接失败，错误代码 = %ld，更多的信息，请与客服联系", static_cast<long>(result.reason))
                    .c_str(),
                16, 0);
        }
        break;
    case GameMsgId::EnterRoom:
        OnEnterRoomResult(client, result);
        break;
    case GameMsgId::ChangeSeat:
        OnChangeSeatResult(client, result);
        break;
    case GameMsgId::SeatAction:
        OnSeatActionResult(client, result);
        break;
    case GameMsgId::PlayerStatus:
        // Other reasons of this pid are ignored. Here ext1 is the requester, which is written into
        // each page of the answer.
        if (result.reason == ResultCode::TablePlayersWanted)
            SendTablePlayers(client, result.ext1);
        break;
    case GameMsgId::Lottery: {  // the result the lottery's script shows
        // The script gets the pid, the reason and the five numbers; extstr is not passed on.
        m_scriptCaller.CallFunction("", LotteryCallbackScript().c_str(), "OnResult", result.pid, result.reason,
                                    result.ext1, result.ext2, result.ext3, result.ext4, result.ext5);
        break;
    }
    case GameMsgId::Gift:
        if (result.reason == ResultCode::NotEnoughCoins)
            ShowBoxEx("欢乐豆不足，不能赠送道具", 16, 0);
        else
            ShowBoxEx(
                FormatText("赠送出现异常，错误代码 = %ld，更多的信息，请与客服联系", static_cast<long>(result.reason))
                    .c_str(),
                16, 0);
        break;
    default:
        // What remains matters only to particular dialogs; a pid that is not known there either
        // has no effect.
        ForwardDialogResult(client, result);
        break;
    }
    return 0;
}

// Goes through the one box GetMessageDlg returns; without it the message is dropped. The sink is
// attached only for a userValue other than 0, so a plain notice triggers no follow-up when it is
// closed.
void CMainDlg::ShowBoxEx(const char* text, int flags, int userValue, int countDown, int countDownButton)
{
    if (CMessageDlg* box = GetMessageDlg())
        box->ShowMessage(text, flags, userValue ? &m_messageSink : nullptr, userValue, countDown, countDownButton);
}

// The target is the client whose enter-room reply was handled last, if that reply was a failure;
// OnEnterRoomResult clears it on success, and the call then does nothing. The request is posted,
// so this returns before the room is left.
void CMainDlg::LeaveTargetRoom()
{
    if (m_leaveRoomTarget)
        PostMessage(LobbyMessage::kLeaveRoom, reinterpret_cast<WPARAM>(m_leaveRoomTarget),
                    m_leaveRoomTarget->GetMatchId());
}

void CMainDlg::FlashForAttention()
{
    FlashWindow(TRUE);
    ++m_flashCount;
    // Setting a timer under an id already in use restarts it, so several calls in a row still
    // leave one timer running.
    SetTimer(kFlashTimer, kFlashPeriodMs);
}

// Builds the request from the stored local player, the configuration and the public address. The
// matchid is the caller's, and the areaid comes from the configuration (0 if not set), not from
// the player record.
EnterRoomRequest CMainDlg::MakeEnterRoomRequest(int32_t matchid)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    // Zeroing the whole request first means that a digest or an address shorter than its field is
    // followed by zeros.
    EnterRoomRequest request = {};
    request.matchid = matchid;
    request.numberid = self.numberid;
    request.areaid = CGlobalConfig::GetInt("config.areaid", 0);
    // strnlen stops at 32, so a digest that fills its field without a terminator is copied whole
    // and nothing behind it is read.
    std::memcpy(request.pwddigest, self.pwddigest, strnlen(self.pwddigest, 32));
    const std::string address = GetPublicAddressText();
    std::memcpy(request.address, address.data(), std::min<size_t>(address.size(), 19));
    request.last = -1;
    return request;
}

void CMainDlg::SendEnterRoomRequest(CParvio* client)
{
    client->SendProtocol<GameMsgId::EnterRoom>(MakeEnterRoomRequest(client->GetMatchId()));
}

// Returns every entry with this matchid, since the list may hold more than one. The pointers lead
// to the list's own entries, so a change through them changes the list, and they must not be
// deleted or kept beyond it.
std::vector<MatchItem*> CMainDlg::GetMatchItems(int32_t matchid)
{
    std::vector<MatchItem*> items;
    for (MatchItem* entry : GameListEntries())
        if (entry->info.matchid == matchid)
            items.push_back(entry);
    return items;
}

// Handles the reply to SendEnterRoomRequest. A room that already exists for the matchid is bound
// to the answering client and refreshed, otherwise a success asks for a new room page. A failure
// shows its reason and leaves m_leaveRoomTarget set, so that LeaveTargetRoom can still give up the
// room.
void CMainDlg::OnEnterRoomResult(CParvio* client, const ResultInfo& result)
{
    const int32_t matchid = client->GetMatchId();
    // Set before the reason is looked at, so that it already names this client when one of the
    // failure boxes below is answered.
    m_leaveRoomTarget = client;
    IPublicRoom* room = FindPublicRoom(matchid);
    // An existing room gets the client and its sink whatever the reason is, and before the list
    // requests below, so their answers find the room connected.
    if (room) {
        room->SetGameServer(client);
        client->SetSink(m_gameSink.get());
    }
    if (result.reason == 0) {
        m_leaveRoomTarget = nullptr;
        LogFormat(LOG_DEBUG, "进入房间成功 matchid = %d", matchid);
        if (room)
            room->SendPlayerInfo();
        if (!HasRoomPage())
            return;
        // An existing room needs only fresh table and player lists; without one, the page has to
        // be created first.
        if (room) {
            client->RequestTableList();
            client->RequestPlayerList();
        } else {
            // Only the two pointers are queued, so the client and the list entry must still exist
            // when the message is handled. The entry is null if the matchid is not in the game
            // list.
            PostMessage(LobbyMessage::kCreateRoomPage, reinterpret_cast<WPARAM>(client),
                        reinterpret_cast<LPARAM>(FindItemDataByMatchId(matchid)));
        }
        return;
    }
    if (result.reason == ResultCode::InAnotherRoom) {
        if (!HasGameListTree())
            return;
        // For this reason ext1 is the matchid of the room the player is already in. If the game
        // list does not hold it, the text without a room name is used.
        const MatchItem* other = FindItemDataByMatchId(result.ext1);
        ShowBoxEx(other ? FormatText("无法进入该房间，请退出当前所在的[%s]房间再做尝试。", other->info.name).c_str()
                        : "无法进入该房间，已经在其它房间游戏了",
                  64, kLeaveBoxValue);
        return;
    }
    const ReasonRow* row = FindRow(kEnterRoomRows, result.reason);
    if (!row) {
        // An unlisted reason still reaches the player, with its code, and offers the same
        // follow-up through kLeaveBoxValue.
        ShowBoxEx(FormatText("系统繁忙，进入房间失败，错误代码 = %d，更多信息，请与客服联系", result.reason).c_str(),
                  16, kLeaveBoxValue);
        return;
    }
    // Log line and box are independent: 98000 only logs, 98004 only shows a box and 98020 does
    // both.
    if (row->log)
        Log(row->logLevel, row->log);
    if (row->text)
        ShowBoxEx(row->text, row->flags, row->userValue);
    // The session taken over is the answering link's own: only that link stops reconnecting.
    if (result.reason == ResultCode::LoggedInElsewhere)
        if (IIndirConnect* connect = client->GetConnection())
            connect->SetReconnect(false);
}

// Handles the reasons whose text depends on the ext values first and looks up the others in
// kChangeSeatRows. For 98011 the row gives a log line, a box without count-down and a stand-up
// notice; for 98009 just a box that closes after 15 seconds.
void CMainDlg::OnChangeSeatResult(CParvio* client, const ResultInfo& result)
{
    const int32_t matchid = client->GetMatchId();
    switch (result.reason) {
    case ResultCode::LeftOnAutoPlay:
        // Here ext1 tells what was tried, 0 for sitting down and 1 for watching; other values show
        // nothing.
        if (result.ext1 == 0)
            ShowBoxEx("您已托管退出，不能坐下!", 64, 0);
        else if (result.ext1 == 1)
            ShowBoxEx("您已托管退出，不能旁观!", 64, 0);
        return;
    case ResultCode::NotEnoughCoins:
        // For this reason ext2 is the number of the table shown in the text. The player is also
        // stood up with code 0.
        ShowBoxEx(
            FormatText("您的欢乐豆不符合第%d桌的准坐条件，请到大厅免费领取欢乐豆或充值后再尝试。", result.ext2).c_str(),
            66, kChargeBoxValue);
        SendStandUpNotice(matchid, 0);
        return;
    case ResultCode::TableDissolved:
        Log(LOG_ERROR, "被管理员强制解散");
        ShowBoxEx(FormatText("由于%s，管理员解散本桌，您被强制站起", result.extstr).c_str(), 64, 0);
        SendStandUpNotice(matchid, 0);
        return;
    default:
        break;
    }
    const ReasonRow* row = FindRow(kChangeSeatRows, result.reason);
    if (!row) {
        // Unlike an unlisted enter-room reason, this one is only logged and the player sees no
        // box.
        LogFormat(LOG_ERROR, "系统繁忙，改变座位失败，错误代码 errid = %d，请联系客服", result.reason);
        return;
    }
    if (row->log)
        Log(row->logLevel, row->log);
    if (row->text)
        ShowBoxEx(row->text, row->flags, row->userValue, row->countDown ? 15 : 0);
    if (row->standUp)
        SendStandUpNotice(matchid, 0);
}

// The reason selects the action: 0 a player leaving the room, 2 a removal from a table, 3 an
// invitation or its refusal, 4 the local player's standing up over coins. In each case ext2 and
// ext3 are the areaid and numberid of a player, but whose they are changes with the action.
void CMainDlg::OnSeatActionResult(CParvio* client, const ResultInfo& result)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    const bool local = IsLocalPlayer(self, result.ext2, result.ext3);
    switch (result.reason) {
    case 0: {
        IPublicRoom* room = FindPublicRoom(result.ext1);
        if (!room)
            return;
        if (local) {
            // Posted, so the leaving is not carried out inside this call. When ext4 is not 1
            // nothing more is shown; when it is 1, ext5 gives the cause of the removal, and a
            // cause without a text here still leads to the stand-up notice.
            PostMessage(LobbyMessage::kLeaveRoom, reinterpret_cast<WPARAM>(client), client->GetMatchId());
            if (result.ext4 != 1)
                return;
            if (result.ext5 == ResultCode::NotEnoughCoins)
                ShowBoxEx("您的欢乐豆不足房间最小额，被请出房间。请到大厅免费领取欢乐豆或充值继续游戏。", 66,
                          kChargeBoxValue);
            else if (result.ext5 == ResultCode::RemovedByAdministrator)
                ShowBoxEx(FormatText("由于%s，管理员将您请出房间", result.extstr).c_str(), 64, 0);
            SendStandUpNotice(result.ext1, 0);
            return;
        }
        // The erase reports whether the key was present, so a repeated notice for the same player
        // does not remove the player from the room twice.
        if (room->PlayerMap().erase(PlayerKey(result.ext3, result.ext2)))
            room->RemovePlayer(result.ext3, result.ext2);
        if (MatchItem* entry = FindItemDataByMatchId(client->GetMatchId())) {
            // Taken after the removal above, so the game list shows the count without the player
            // who left.
            entry->liveStatus.online = room->GetListRowCount();
            RedrawRoomCount();
        }
        return;
    }
    case 2: {
        IPublicRoom* room = FindPublicRoom(result.ext1);
        if (!room)
            return;
        // Here ext5 is the seat that was cleared, and ext2 and ext3 name the member who did it.
        // The boxes are meant for the player in that seat, so the seat is compared instead of the
        // player's identity.
        if (result.ext5 == self.game.seat) {
            if (result.ext4 == ResultCode::RemovedByAdministrator) {
                ShowBoxEx(FormatText("由于%s，管理员将您请出房间。", result.extstr).c_str(), 64, 0);
            } else if (const RoomPlayer* remover = room->FindPlayer(result.ext3, result.ext2)) {
                ShowBoxEx(FormatText("您被会员 %s 请出本桌。", remover->base.nickname).c_str(), 64, 0);
            } else {
                // The remover may no longer be in the room's list; the text then goes without a
                // name.
                ShowBoxEx("您被会员请出本桌。", 64, 0);
            }
        }
        SendStandUpNotice(result.ext1, 0);
        return;
    }
    case 3:
        if (result.ext5 == 1) {
            IPublicRoom* room = FindPublicRoom(result.ext1);
            if (!room)
                return;
            // The invitation is kept with the box that shows it: one from a player the room does
            // not list shows nothing and leaves the shown one as it is.
            CMessageDlg* box = GetMessageDlg();
            // The box is tested before the search, so without a box no inviter is found and no
            // invitation is stored that could never be answered.
            if (const RoomPlayer* inviter = box ? room->FindPlayer(result.ext3, result.ext2) : nullptr) {
                const int32_t invitation[6] = {result.ext1, 3, result.ext3, result.ext2, result.ext4, 1};
                // Stored before the box is shown, so the invitation is in place when the answer
                // arrives through m_messageSink. In order it holds the matchid, 3, the inviter's
                // numberid and areaid, the table and 1.
                std::memcpy(m_waitingInvitation, invitation, sizeof invitation);
                // The count-down is tied to Cancel, so an invitation nobody answers within 15
                // seconds is not accepted by itself.
                box->ShowMessage(
                    FormatText("玩家%s邀请您加入第%d桌游戏，是否接受邀请？", inviter->base.nickname, result.ext4)
                        .c_str(),
                    33, &m_messageSink, kInviteBoxValue, 15, CMessageDlg::kCancel);
                FlashForAttention();
            }
        } else if (result.ext5 == 2 || result.ext5 == 3) {
            IPublicRoom* room = RoomOf(client);
            const RoomPlayer* invited = room ? room->FindPlayer(result.ext3, result.ext2) : nullptr;
            if (!invited)
                return;
            // Both formats take exactly one %s; a third text must do the same, as the compiler
            // cannot check a format held in a variable.
            const char* format = result.ext5 == 2 ? "邀请失败，%s 设置为不接受任何人的邀请。"
                                                  : "邀请失败，%s 设置为只接受关注玩家的邀请。";
            ShowBoxEx(FormatText(format, invited->base.nickname).c_str(), 64, 0);
        }
        return;
    case 4:
        if (!local || result.ext4 != 1)
            return;
        if (result.ext5 == ResultCode::NotEnoughCoins) {
            ShowBoxEx("您的欢乐豆不足以继续游戏，从座位站起。您可以免费领取欢乐豆或充值来继续游戏。", 66,
                      kChargeBoxValue);
            // The reason is passed on as the code of the notice here, where the other notices in
            // this handler send 0.
            SendStandUpNotice(client->GetMatchId(), ResultCode::NotEnoughCoins);
        } else if (result.ext5 == ResultCode::TooManyCoins) {
            ShowBoxEx("您的欢乐豆超过当前房间限制，别在这里虐新人了，请到其它房间体验更精彩的游戏。", 64, 0);
            SendStandUpNotice(client->GetMatchId(), ResultCode::TooManyCoins);
        }
        return;
    default:
        return;
    }
}

// The players at the local player's table, in pages of ten, to the room's game client and child
// game program.
void CMainDlg::SendTablePlayers(CParvio* client, int32_t requester)
{
    IPublicRoom* room = RoomOf(client);
    if (!room || !room->GetGameServer())
        return;
    // A table of -1 means the player sits at none. Without the test below, everyone in the room
    // who has no table would match and be sent as a table companion.
    const int32_t table = g_localPlayer.GetSelf().game.tableid;
    std::vector<RoomPlayer> players;
    if (table != -1)
        for (const RoomPlayer& row : room->ListRows())
            if (row.game.tableid == table)
                players.push_back(row);
    // Nobody to report means that no page is sent at all, not an empty one.
    if (players.empty())
        return;
    // Rounds up: 23 players at ten a page give (23 + 9) / 10 = 3 pages, with 10, 10 and 3 players.
    const int32_t pagecount = static_cast<int32_t>((players.size() + PlayerList::kCapacity - 1) /
                                                   PlayerList::kCapacity);
    CShellClient* shell = room->GetGameServer()->GetShell();
    for (int32_t page = 0; page < pagecount; ++page) {
        auto child = std::make_unique<ChildPlayerPage>();
        // Clears the unused entries and any padding too, so a last page of 3 players carries zeros
        // after them and not old heap contents.
        std::memset(static_cast<void*>(child.get()), 0, sizeof *child);
        auto wire = std::make_unique<PlayerList>();
        std::memset(static_cast<void*>(wire.get()), 0, sizeof *wire);
        const size_t first = static_cast<size_t>(page) * PlayerList::kCapacity;
        // The last page takes what is left: for 23 players, page index 2 starts at 20 and holds
        // min(10, 3) = 3.
        const int32_t count = static_cast<int32_t>(std::min<size_t>(PlayerList::kCapacity, players.size() - first));
        for (int32_t i = 0; i < count; ++i) {
            child->players[i] = players[first + i];
            wire->players[i] = players[first + i];
        }
        // The wire record has no field called requester; its matchid field carries that value.
        child->requester = wire->matchid = requester;
        child->count = wire->count = count;
        child->page = wire->page = page + 1;
        child->pagecount = wire->pagecount = pagecount;
        // The game client gets the page only while the room has a game process, whereas the room's
        // own SendData is called for each page.
        if (shell && room->HasGameProcess())
            shell->SendProtocol<ShellMsgId::PlayerList>(*wire);
        room->SendData(IPC_MAIN_PLAYERS, GameMsgId::PlayerList, child.get(), sizeof *child);
    }
}

// The results that a dialog of the room or of the main window shows.
void CMainDlg::ForwardDialogResult(CParvio* client, const ResultInfo& result)
{
    // Accepts a null handle, so a dialog that was never made counts as hidden. Results for hidden
    // dialogs are dropped and not kept for later.
    auto visible = [](HWND hwnd) { return hwnd && CWnd::FromHandle(hwnd)->IsWindowVisible(); };
    // Null when the client's room is not open, so each room case tests it before asking for a
    // dialog.
    IPublicRoom* room = RoomOf(client);
    switch (result.pid) {
    case GameMsgId::Chat:
        if (result.ext1 == ChatChannel::Wish && room && visible(room->GetDialogWindow(IPublicRoom::Dialog::Bless)))
            room->OnBlessResult(result.reason);
        break;
    case GameMsgId::Msg25200:
        if (HWND page = FindDialogWindow(MainDialog::MePage4); visible(page))
            ::SendMessage(page, DialogMessage::kPage4Result, static_cast<WPARAM>(result.reason), 0);
        break;
    case GameMsgId::Signature:
        if (room && visible(room->GetDialogWindow(IPublicRoom::Dialog::PlayerInfo)))
            room->OnPlayerInfoResult(result.reason);
        break;
    case GameMsgId::FlowerExchange:
        if (room && visible(room->GetDialogWindow(IPublicRoom::Dialog::Flower)))
            room->OnFlowerResult(result.reason);
        break;
    case GameMsgId::UseProp:
        // Must stay a SendMessage: it returns after the handling is done, while a posted message
        // would find the address of a record that is gone.
        if (result.reason == ResultCode::PropUsed)
            SendMessage(LobbyMessage::kCoinResult, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                        reinterpret_cast<LPARAM>(&result));
        break;
    default:
        break;
    }
}
