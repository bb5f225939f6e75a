// The main window's bridges: dialogs and script objects to the typed senders, and the game list's choices.
#include "HostPort.h"
#include "MainDlg.h"

#include <chrono>
#include <cstring>

#include "controls/MessageDlg.h"
#include "foundation/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/util/SystemInfo.h"
#include "lobby/clients/CoinServer.h"
#include "lobby/clients/LobbyClient.h"
#include "lobby/clients/Parvio.h"
#include "common/protocol/GameMsgId.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/rooms/table/RoomCtrlEx.h"
#include "platform/browser/WebAddress.h"
#include "platform/win/MessageBox.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Limit given to the resolver in ConnectAuthServer. An empty answer there only leaves the stored
// server address unchanged; the connection is still tried with the host name.
constexpr std::chrono::seconds kResolveWait{3};

// A member: identity 2 or higher with a remaining term that is not negative.
bool IsMember(const RoomPlayer& self)
{
    // Both tests must hold: identity 2 with 0 days left still counts, identity 3 with -1 days does
    // not.
    return self.base.identity >= 2 && self.base.memberleftdays >= 0;
}

}  // namespace

// Stores the login data in the local player and in the lobby client, then marks the login as
// pending. The result is false on every path, including after a send, so a caller can't read
// success from it. The text is only checked for null.
bool CMainDlg::SendLoginRequest(const char* text, const LoginRequest* record)
{
    if (!text || !record) {
        AfxMessageBox("系统登录出现异常，请重新安装。", MB_ICONERROR);
        return false;
    }
    // The accounts must be compared before the copy below; afterwards they would always match and
    // the old account's ids would stay. The strnlen limits of 20 and 32 keep a field that is full
    // to its last byte, without a terminator, from being read past its end.
    g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
        // Another account: its first own record sets the ids again.
        if (std::string(self.base.account, strnlen(self.base.account, 20)) !=
            std::string(record->account, strnlen(record->account, 20))) {
            self.areaid = 0;
            self.numberid = 0;
        }
        // Clearing first removes the tail of a longer earlier name: copying "xy" over "abcdef"
        // alone would leave "xycdef".
        std::memset(self.base.account, 0, sizeof self.base.account);
        std::memcpy(self.base.account, record->account, strnlen(record->account, 20));
        std::memset(self.pwddigest, 0, sizeof self.pwddigest);
        std::memcpy(self.pwddigest, record->pwddigest, strnlen(record->pwddigest, 32));
    });
    // Set before the client is looked at, so the login stays on record as pending even when there
    // is no client or its link is not ready yet.
    m_pendingRequests |= kLoginPending;
    if (m_lobbyClient) {
        Log(LOG_DEBUG, "发送请求登录消息");
        std::memcpy(m_lobbyClient->GetLoginRecord(), record, sizeof *record);
        // A link that is up already (the relay accepted it before the player pressed Login) sends
        // the login now; otherwise it goes when the link is ready.
        if (m_lobbyReady && m_lobbyClient->IsConnected())
            SendPendingRequests(m_lobbyClient);
    }
    return false;
}

// A null address closes the main window through a posted message, while one that can't be split
// into host and port just returns false. Otherwise the result is that of Connect. The second
// parameter is not used.
bool CMainDlg::ConnectAuthServer(const char* address, int32_t)
{
    if (!address) {
        PostMessage(WM_CLOSE);
        return false;
    }
    std::string host;
    int32_t port = 0;
    if (!SplitHostPort(address, &host, &port))
        return false;
    // The resolved address goes only to CSystemInfo; Connect below gets the host as it was split
    // from the text.
    const std::string resolved = m_resolver.Resolve(host, kResolveWait);
    if (!resolved.empty())
        CSystemInfo::Instance().SetServerAddress(resolved.c_str());
    return Connect(host, port, kLinkRelayed);
}

// Builds the request from a snapshot of the local player and sends it straight to the lobby
// client. It sets no pending flag, so without a client the request is logged and dropped rather
// than kept for later.
void CMainDlg::RequestReliefCoin()
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    // Zeroing the whole record leaves zeros behind the account and digest when they are shorter
    // than their limits.
    LobbyRequest25040 request = {};
    request.areaid = self.areaid;
    request.numberid = self.numberid;
    std::memcpy(request.account, self.base.account, strnlen(self.base.account, 20));
    std::memcpy(request.pwddigest, self.pwddigest, strnlen(self.pwddigest, 32));
    request.type = 21;
    request.value = 0;
    if (m_lobbyClient) {
        m_lobbyClient->SendLobbyRequest(&request, 0, 0);
        Log(LOG_DEBUG, "领取低保消息发送成功");
    } else {
        Log(LOG_DEBUG, "与大厅验证服务断开连接，领取低保消息发送失败");
    }
}

// Sorts a click into one of three handlers. From the list, type 3 with icon index 2 goes to
// OnRoomEntry and type 3 with another icon index to OnMatchEntry; type 7, or any entry not from
// the list, goes to OnActionEntry. A null entry is ignored.
void CMainDlg::OnScriptAction(GameListNode, MatchItem* entry, bool fromList)
{
    if (!entry)
        return;
    const int32_t type = entry->info.type;
    const bool listEntry = fromList && (type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 10);
    if (!listEntry) {
        OnActionEntry(entry);
        return;
    }
    if (entry->GetIconIndex() == 2) {
        OnRoomEntry(entry);
        return;
    }
    OnMatchEntry(entry);
}

// Checks come first: the game update, then the room's capacity. After that there are three cases:
// no room is open yet, the player is in a game of the same gameid, or some other room is open.
void CMainDlg::OnRoomEntry(MatchItem* entry)
{
    // SendMessage waits for the handler's answer, which is needed here; 0 stops the entry.
    if (SendMessage(LobbyMessage::kCheckGameUpdate, reinterpret_cast<WPARAM>(entry)) == 0)
        return;
    const RoomPlayer self = g_localPlayer.GetSelf();
    // With 200 online of 200 a non-member is turned away, while a member goes on.
    if (!IsMember(self) && entry->liveStatus.online >= entry->maxplayers) {
        ShowBox("您想进入的房间已经满员，请您选择其它房间进行游戏，如果成为会员可以畅通无阻。", 16);
        return;
    }
    if (!HasRooms()) {
        std::string host;
        int32_t port = 0;
        if (SplitHostPort(entry->info.postserver, &host, &port)) {
            // Copying at most size minus one into a zeroed buffer keeps the address terminated
            // even when the host is too long.
            std::memset(entry->info.serverAddress, 0, sizeof entry->info.serverAddress);
            std::strncpy(entry->info.serverAddress, host.c_str(), sizeof entry->info.serverAddress - 1);
            entry->info.serverPort = port;
        } else {
            LogFormat(LOG_ERROR, "解析连接游戏服务，中转失败%s", entry->info.postserver);
        }
        if (entry->info.tips[0]) {
            if (CMessageDlg* box = GetMessageDlg())
                box->ShowMessage(entry->info.tips, 33, &m_messageSink, kTipsBoxValue, 0, 1);
            // The entry is kept as a pointer, so it has to stay alive while it is pending. This
            // path neither creates the room page nor connects.
            m_pendingEntry = entry;
            return;
        }
        // The room page comes before the connection, which starts only when the page's creation
        // returns 0.
        if (OnCreateRoomPage(0, reinterpret_cast<LPARAM>(entry)) == 0)
            ConnectGameServer(entry->info.serverAddress, entry->info.serverPort, kLinkRelayed, entry);
        return;
    }
    const int32_t status = self.game.status;
    // Status 2 with table 5 and seat 0 counts as in a game; the same with seat -1 does not.
    const bool inGame = status != 0 && status != 1 && self.game.tableid != -1 && self.game.seat != -1;
    // A player in a game is led back to the current room and table, not to the clicked entry. If
    // the current room is of type 5, nothing is selected.
    if (HasRoomOfGame(entry->info.gameid) && inGame) {
        MatchItem* current = FindRoomEntry(self.game.matchid);
        if (current && current->info.type != 5)
            SelectRoom(self.game.matchid, TableCellOf(self.game.tableid));
        return;
    }
    // Another room is open by now, so only a click on a room that is already open is allowed; it
    // is selected with -1 in place of a table cell.
    if (!FindRoomEntry(entry->info.matchid)) {
        ShowBox("为保证您欢乐豆的安全，不允许同时进入2个欢乐豆房间。", 16);
        return;
    }
    SelectRoom(entry->info.matchid, -1);
}

// Handles types 1, 2 and 10, and refuses them while any room is open. Types 3 and 4 are only
// logged; OnScriptAction sends them here when their icon index is not 2. Type 5 does nothing.
void CMainDlg::OnMatchEntry(MatchItem* entry)
{
    const int32_t type = entry->info.type;
    if (type == 1 || type == 2 || type == 10) {
        if (HasRooms()) {
            ShowBox("为保证您欢乐豆的安全，请退出当前欢乐豆房间再报名。", 16);
            return;
        }
        // The order matters: type 10 still runs the update check, then stops whatever the answer.
        if (SendMessage(LobbyMessage::kCheckGameUpdate, reinterpret_cast<WPARAM>(entry)) == 0 || type == 10)
            return;
        // The match page is the fallback for an entry that the match dialog does not take.
        if (!ShowInMatchDialog(entry))
            PostMessage(LobbyMessage::kOpenMatchPage, 0, entry->info.matchid);
    } else if (type == 3 || type == 4) {
        LogFormat(LOG_ERROR, "未知的动作id act = %d", entry->GetIconIndex());
    }
}

// Runs three independent steps: the command by itemid, the link in intro, and the lottery. One
// entry can trigger several of them.
void CMainDlg::OnActionEntry(MatchItem* entry)
{
    const int32_t action = entry->info.itemid;
    if (action == 169 || action == 142 || action == 110)
        ShowServiceDialog(action, entry->info.gameid);
    else if (action == 107)
        ShowNoviceCard(entry->info.gameid == 112);
    else if (action == kHelpCommand || action == kCustomCareCommand || action == kCoinInCommand)
        // The game list's entries of those commands.
        PostMessage(LobbyMessage::kWebCommand, static_cast<WPARAM>(action));
    const std::string link = entry->info.intro;
    // Clicking the same link twice in a row acts once, unless m_lastLink changed in between; an
    // empty link leaves the remembered one alone.
    if (!link.empty() && link != m_lastLink) {
        m_lastLink = link;
        if (entry->info.type == 5)
            OpenWebAddress(link);
        else
            StartLinkTimer();
    }
    if (std::strcmp(entry->info.style, "bolt") == 0 && std::strcmp(entry->info.shortname, "lottery") == 0)
        ShowLottery();
}

void CMainDlg::ShowLottery()
{
    // The pointer from c_str belongs to the script text returned here; if that is a temporary, it
    // lives only until this call ends.
    m_scriptCaller.CallFunction("", LotteryCallbackScript().c_str(), "ShowMainWnd");
}

// The bridges of the dialogs and script objects (on the UI thread, header values 0 and 0).

bool CMainDlg::CRegisterSinkPart::Send25050(const LobbyRequest25050* record)
{
    // Only a null record gives false; true does not tell that anything was sent. The bridges below
    // that take a record pointer answer the same way.
    if (!record)
        return false;
    // A copy is kept because the pending request may go out after the caller's record is gone.
    m_dlg.m_lastRegistration = *record;
    m_dlg.m_pendingRequests |= kRegisterPending;
    // Until the link is ready the pending request waits for it, so that it goes once, after the login.
    if (m_dlg.m_lobbyClient && m_dlg.m_lobbyReady)
        m_dlg.m_lobbyClient->Send25050(record, 0, 0);
    return true;
}

bool CMainDlg::CPersonalInfoSinkPart::Send25060(const LobbyRequest25060* record)
{
    if (!record)
        return false;
    if (m_dlg.m_lobbyClient)
        m_dlg.m_lobbyClient->Send25060(record, 0, 0);
    return true;
}

bool CMainDlg::CPersonalInfoSinkPart::Send25201(const TextRecord* record)
{
    if (!record)
        return false;
    // Stricter than Send25060: the client must also have a connection, or the record is dropped.
    if (m_dlg.m_lobbyClient && m_dlg.m_lobbyClient->HasConnection())
        m_dlg.m_lobbyClient->Send25201(record, 0, 0);
    return true;
}

bool CMainDlg::CPersonalInfoSinkPart::Send25200(const LobbyRequest25200* record)
{
    if (!record)
        return false;
    // The game link is preferred and the lobby link is the fallback, so the record goes out on one
    // link at most.
    if (m_dlg.m_gameClient && m_dlg.m_gameClient->HasConnection())
        m_dlg.m_gameClient->SendProtocol<GameMsgId::Msg25200>(*record);
    else if (m_dlg.m_lobbyClient && m_dlg.m_lobbyClient->HasConnection())
        m_dlg.m_lobbyClient->Send25200(record, 0, 0);
    return true;
}

bool CMainDlg::CIdentitySinkPart::Send25070(const IdentityInfo* record)
{
    if (!record)
        return false;
    if (m_dlg.m_lobbyClient)
        m_dlg.m_lobbyClient->Send25070(record, 0, 0);
    return true;
}

bool CMainDlg::CPasswordSinkPart::Send25080(const LobbyRequest25080* record)
{
    if (!record)
        return false;
    // The new digest is queued only after the send reported success, and only for kind 0. The
    // limit of 32 covers a digest without a terminator.
    if (m_dlg.m_lobbyClient && m_dlg.m_lobbyClient->Send25080(record, 0, 0) && record->kind == 0)
        m_dlg.m_pendingLoginDigests.emplace_back(record->newdigest, strnlen(record->newdigest, 32));
    return true;
}

bool CMainDlg::CBankSinkPart::Send25090(const LobbyRequest25090* record)
{
    if (!record)
        return false;
    if (m_dlg.m_lobbyClient)
        m_dlg.m_lobbyClient->Send25090(record, 0, 0);
    return true;
}

bool CMainDlg::CBankSinkPart::Send25100(const LobbyRecord25100* record)
{
    if (!record)
        return false;
    if (m_dlg.m_lobbyClient)
        m_dlg.m_lobbyClient->Send25100(record, 0, 0);
    return true;
}

bool CMainDlg::CRecoverySinkPart::Send25160(const QuestionRecord* record)
{
    if (!record)
        return false;
    if (m_dlg.m_lobbyClient)
        m_dlg.m_lobbyClient->Send25160(record, 0, 0);
    return true;
}

bool CMainDlg::CLobbyRequestSinkPart::SendLobbyRequest(const LobbyRequest25040* record)
{
    if (!record)
        return false;
    m_dlg.m_lastLobbyRequest = *record;
    // Type 12 waits for the lobby to be ready, as a registration does. Other types, such as 21, go
    // at once if there is a client.
    const bool pending = record->type == 12;
    if (pending)
        m_dlg.m_pendingRequests |= kLobbyRequestPending;
    if (m_dlg.m_lobbyClient && (m_dlg.m_lobbyReady || !pending))
        m_dlg.m_lobbyClient->SendLobbyRequest(record, 0, 0);
    return true;
}

bool CMainDlg::CNoviceCardSinkPart::Send25170(const TextRecord* record)
{
    if (!record)
        return false;
    if (m_dlg.m_lobbyClient)
        m_dlg.m_lobbyClient->Send25170(record, 0, 0);
    return true;
}

void CMainDlg::CNoviceCardSinkPart::OpenWebPage(const std::string& address)
{
    m_dlg.OpenWebAddress(address);
}

bool CMainDlg::CTransferSinkPart::Send25181(const LobbyRequest25181* record)
{
    if (!record)
        return false;
    if (m_dlg.m_lobbyClient)
        m_dlg.m_lobbyClient->Send25181(record, 0, 0);
    return true;
}

bool CMainDlg::CTransferSinkPart::Send25182(const LobbyRequest25182* record)
{
    if (!record)
        return false;
    if (m_dlg.m_lobbyClient)
        m_dlg.m_lobbyClient->Send25182(record, 0, 0);
    return true;
}

// The mall's bridges: the coin link, and 18091 on the latest game link.

bool CMainDlg::CMallSinkPart::Send28208(const CoinRequest28208* record)
{
    if (!record)
        return false;
    if (m_dlg.m_coinClient)
        m_dlg.m_coinClient->Send28208(record, 0, 0);
    return true;
}

bool CMainDlg::CMallSinkPart::Send28207(const BagRequest* record)
{
    if (!record)
        return false;
    if (m_dlg.m_coinClient)
        m_dlg.m_coinClient->Send28207(record, 0, 0);
    return true;
}

bool CMainDlg::CMallSinkPart::Send28209(const CoinRequest28209* record)
{
    if (!record)
        return false;
    // Without a coin client no request leaves, so the game clients are not told to expect
    // anything. They are told before the send, so the expectation is in place before any reply.
    if (m_dlg.m_coinClient) {
        // The game server of a room tells that the prop's use went through.
        for (CParvio* client : m_dlg.m_gameClients)
            client->ExpectPropUse();
        m_dlg.m_coinClient->Send28209(record, 0, 0);
    }
    return true;
}

bool CMainDlg::CMallSinkPart::Send28211(const CoinRequest28211* record)
{
    if (!record)
        return false;
    if (m_dlg.m_coinClient)
        m_dlg.m_coinClient->Send28211(record, 0, 0);
    return true;
}

bool CMainDlg::CMallSinkPart::Send18091(FindPlayerRecord* record)
{
    if (!record)
        return false;
    if (m_dlg.m_gameClient) {
        // This writes into the caller's own record, which is why the parameter is not const. It is
        // left untouched when there is no game client.
        record->value9 = 1;
        m_dlg.m_gameClient->SendProtocol<GameMsgId::FindPlayer>(*record);
    }
    return true;
}

bool CMainDlg::CMallSinkPart::SendCoin25060(const LobbyRequest25060* record)
{
    if (!record)
        return false;
    // Same record type as the personal info bridge's Send25060, but on the coin link instead of
    // the lobby link.
    if (m_dlg.m_coinClient)
        m_dlg.m_coinClient->Send25060(record, 0, 0);
    return true;
}

bool CMainDlg::CMallSinkPart::Send28210(const CoinRequest28209* record)
{
    if (!record)
        return false;
    if (m_dlg.m_coinClient)
        m_dlg.m_coinClient->Send28210(record, 0, 0);
    return true;
}

bool CMainDlg::CMallSinkPart::Send28103(const int32_t* areaid)
{
    if (!areaid)
        return false;
    if (m_dlg.m_coinClient)
        m_dlg.m_coinClient->Send28103(*areaid, 0, 0);
    return true;
}

bool CMainDlg::CMallSinkPart::Send28215(const FourIntRecord* record)
{
    if (!record)
        return false;
    if (m_dlg.m_coinClient)
        m_dlg.m_coinClient->Send28215(record, 0, 0);
    return true;
}

// Unlike the other mall bridges this returns the send's own result, so false means either no coin
// client or a failed send. The ids come from the local player; SendLoginRequest sets them to 0
// when the account changes.
bool CMainDlg::CMallSinkPart::Send28217()
{
    if (!m_dlg.m_coinClient)
        return false;
    const RoomPlayer self = g_localPlayer.GetSelf();
    const ThreeIntRecord record = {self.areaid, self.numberid, 0};
    return m_dlg.m_coinClient->Send28217(&record, 0, 0);
}

// Asks the game client of the given room, and sends nothing if there is none. The result is false
// even after a send, so it says nothing about success.
bool CMainDlg::CLotterySinkPart::GetLotteryInfo(int32_t matchid)
{
    CParvio* client = m_dlg.FindRoomGameClient(matchid);
    if (client) {
        const RoomPlayer self = g_localPlayer.GetSelf();
        client->SendProtocol<GameMsgId::Lottery>(ThreeIntRecord{self.areaid, self.numberid, matchid});
    }
    return false;
}

bool CMainDlg::CLotterySinkPart::ExitRoom(int32_t matchid)
{
    // A matchid without an open room is skipped, and the result is still true.
    if (m_dlg.FindRoomEntry(matchid))
        m_dlg.CloseRoomTab(matchid);
    return true;
}
