// The main window's handling of the lobby server's replies, and the login again after a reconnect.
#include "MainDlg.h"
#include "MainDlgGameSink.h"

#include <cstdio>
#include <cstring>

#include "foundation/base/Log.h"
#include "foundation/util/LocalPlayer.h"
#include "common/protocol/LobbyMsgId.h"
#include "common/protocol/ResultCode.h"
#include "lobby/clients/LobbyClient.h"
#include "lobby/clients/Parvio.h"
#include "lobby/dialogs/ResultMessage.h"
#include "lobby/dialogs/ServiceRecords.h"
#include "lobby/rooms/PublicRoom.h"
#include "lobby/script/ResultText.h"
#include "lobby/core/LobbyMessages.h"

namespace {

constexpr int kOutdatedFlags = 64;
constexpr int32_t kQuestionRequest = 12;  // the kind of 25040 that asks an account's security question
constexpr int32_t kReliefCoinRequest = 21;  // the welfare dialog's claim

}  // namespace

// The scripts' handler may show a box: its hand-over is not waited for, and the client, which a
// new lobby link may free meanwhile, stays out of it (the handler does not read it).
void CMainDlg::OnLobbyResult(CLobbyClient* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2,
                             int32_t ext3, int32_t ext4, int32_t ext5, const std::string& extstr)
{
    const ResultInfo record = MakeResultInfo(pid, reason, ext1, ext2, ext3, ext4, ext5, extstr);
    HandOverRecord(LobbyMessage::kLobbyResult, 0, record, true);
    OnUi([&] {
        if (!HandleLobbyFailure(pid, reason, ext1, ext2, ext3))
            OnLobbyReply(client, record);
    });
}

LRESULT CMainDlg::OnLobbyScriptResult(WPARAM, LPARAM lParam)
{
    if (const auto* record = reinterpret_cast<const ResultInfo*>(lParam))
        FireResultToScripts(*record);
    return 0;
}

bool CMainDlg::SendResultMessage(MainDialog which, int32_t code, int32_t value, bool visibleOnly)
{
    HWND window = FindDialogWindow(which);
    if (!window || (visibleOnly && !CWnd::FromHandle(window)->IsWindowVisible()))
        return false;
    return ::SendResultMessage(window, code, value);
}

bool CMainDlg::SendResultRecord(MainDialog which, const ResultInfo* record)
{
    HWND window = FindDialogWindow(which);
    return window && ::SendResultRecord(window, record);
}

bool CMainDlg::HandleLobbyFailure(int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3)
{
    if (reason == 0)
        return false;
    switch (pid) {
    case LobbyMsgId::Relay: {
        char text[256];
        snprintf(text, sizeof text, "服务器连接失败，错误代码 = %ld，更多的信息，请与客服联系",
                 static_cast<long>(reason));
        ShowBoxEx(text, 16, 0);
        return true;
    }
    case LobbyMsgId::Login:
        if (!m_settingsLoaded)
            return false;
        if (reason == ResultCode::OutdatedLobby) {
            FlashForAttention();
            ShowBoxEx(
                "您的大厅不是最新版本，请重新登录。关闭此对话框将会同时关闭大厅，若您在游戏中，可以在游戏结束后再进行"
                "操作。",
                kOutdatedFlags, kOutdatedBoxValue);
            EnableWindow(FALSE);
        }
        return true;
    case LobbyMsgId::PersonalInfo:
        return SendResultMessage(MainDialog::MePage1, reason, ext1);
    case LobbyMsgId::IdentityInfo:
        return SendResultMessage(MainDialog::MePage2, reason, ext1);
    case LobbyMsgId::Password:
        if (ext1 == 0) {
            TakeLoginPasswordAnswer(nullptr, false);
            return SendResultMessage(MainDialog::MePage3, reason, ext1);
        }
        if (ext1 == 1)
            return SendResultMessage(MainDialog::BankPage3, reason, ext1);
        return false;
    case LobbyMsgId::Bank:
        if (ext1 == 1)
            return SendResultMessage(MainDialog::BankPage1, reason, ext1);
        if (ext1 == 0)
            return SendResultMessage(MainDialog::BankPage2, reason, ext1);
        return false;
    case LobbyMsgId::Msg25140: {
        if (HWND options = OptionDialogWindow())
            ::SendMessage(options, DialogMessage::kResult, static_cast<WPARAM>(reason));
        HWND card = FindDialogWindow(MainDialog::PlayerCard);
        const int32_t values[3] = {ext1, ext2, ext3};
        return card &&
            ::SendMessage(card, DialogMessage::kToggleMachineLock, static_cast<WPARAM>(reason),
                          reinterpret_cast<LPARAM>(values)) == 1;
    }
    case LobbyMsgId::Question:
        return SendResultMessage(MainDialog::Recovery, reason, ext1);
    // A refused question request: the recovery dialog shows why instead of waiting for good.
    // Other refusals go to the welfare dialog, while it is shown only: a hidden one would pop up
    // a box for a refused refresh or bank query the player never asked about.
    case LobbyMsgId::LobbyRequest: {
        if (ext1 == kQuestionRequest)
            return SendResultMessage(MainDialog::Recovery, reason, ext1);
        HWND welfare = FindDialogWindow(MainDialog::Welfare);
        if (!welfare || !CWnd::FromHandle(welfare)->IsWindowVisible())
            return false;
        const ResultInfo record = MakeResultInfo(pid, reason, ext1, ext2, ext3, 0, 0, std::string());
        return ::SendResultRecord(welfare, &record);
    }
    case LobbyMsgId::NoviceCard: {
        const ResultInfo record = MakeResultInfo(pid, reason, ext1, ext2, ext3, 0, 0, std::string());
        return SendResultRecord(MainDialog::NoviceCard, &record);
    }
    default:
        return false;
    }
}

// The second stage: the results that went well, and those the main window does not deal with.
void CMainDlg::OnLobbyReply(CLobbyClient* client, const ResultInfo& result)
{
    const bool ok = result.reason == 0;
    switch (result.pid) {
    case LobbyMsgId::Relay:
        if (ok && client)
            SendPendingRequests(client);
        break;
    case LobbyMsgId::Login:
        if (ok && result.ext2 == 1)
            m_machineLock = true;
        break;
    case LobbyMsgId::LobbyRequest:
        if (ok && result.ext1 == 25)
            m_hasBankPassword = result.ext2 != 0;
        else if (ok && result.ext1 == kReliefCoinRequest)
            SendResultRecord(MainDialog::Welfare, &result);
        break;
    // The head picture is kept for the new account only: a refused name may be another player's.
    case LobbyMsgId::Register:
        if (HWND dialog = FindDialogWindow(MainDialog::Register)) {
            SendResultMessage(MainDialog::Register, result.reason, result.ext1);
            const auto* account = reinterpret_cast<const char*>(::SendMessage(dialog, DialogMessage::kAccountName));
            const auto index = static_cast<int32_t>(::SendMessage(dialog, DialogMessage::kVerifyIndex));
            if (ok)
                SaveUserLogo(account ? account : "", index);
        }
        break;
    case LobbyMsgId::PersonalInfo:
        if (ok)
            SendResultMessage(MainDialog::MePage1, 0, result.ext1);
        break;
    case LobbyMsgId::IdentityInfo:
        if (ok)
            SendResultMessage(MainDialog::MePage2, 0, result.ext1);
        break;
    // A success goes to the page of its kind only. A login-password change is taken by the main
    // window even when its page is gone: the user centre may have closed before the answer.
    case LobbyMsgId::Password:
        if (!ok)
            break;
        if (result.ext1 == 0) {
            SendResultMessage(MainDialog::MePage3, 0, result.ext1, true);
            TakeLoginPasswordAnswer(client, true);
        } else if (HWND bank = FindDialogWindow(MainDialog::BankPage3);
                   result.ext1 == 1 && bank && CWnd::FromHandle(bank)->IsWindowVisible()) {
            SendResultMessage(MainDialog::BankPage3, 0, result.ext1);
            m_hasBankPassword = true;
        }
        break;
    case LobbyMsgId::Bank:
        if (ok && result.ext1 == 0)
            SendResultMessage(MainDialog::BankPage2, 0, 0);
        else if (ok && result.ext1 == 1)
            SendResultMessage(MainDialog::BankPage1, 0, 1);
        break;
    case LobbyMsgId::Msg25140:
        if (HWND options = OptionDialogWindow(); ok && options)
            ::SendMessage(options, DialogMessage::kResult, 0);
        if (HWND card = FindDialogWindow(MainDialog::PlayerCard); ok && card) {
            const int32_t values[3] = {result.ext1, result.ext2, result.ext3};
            ::SendMessage(card, DialogMessage::kToggleMachineLock, 0, reinterpret_cast<LPARAM>(values));
        }
        break;
    case LobbyMsgId::Question:
        SendResultMessage(MainDialog::Recovery, result.reason, result.ext1);
        break;
    case LobbyMsgId::NoviceCard:
        if (ok)
            SendResultRecord(MainDialog::NoviceCard, &result);
        break;
    case LobbyMsgId::Transfer:
    case LobbyMsgId::Transfer25182:
        SendResultRecord(MainDialog::BankPage5, &result);
        break;
    case LobbyMsgId::Msg25200:
    case LobbyMsgId::Signature:
        if (HWND page = FindDialogWindow(MainDialog::MePage4); page && CWnd::FromHandle(page)->IsWindowVisible())
            ::SendMessage(page, DialogMessage::kPage4Result, static_cast<WPARAM>(result.reason), 0);
        break;
    default:
        break;
    }
}

void CMainDlg::KeepLoginDigest(CLobbyClient* client)
{
    auto* login = reinterpret_cast<LoginRequest*>(client->GetLoginRecord());
    const RoomPlayer self = g_localPlayer.GetSelf();
    std::memcpy(login->pwddigest, self.pwddigest, sizeof login->pwddigest);
    login->pwddigest[sizeof login->pwddigest - 1] = '\0';
}

// After the page's own handling, which takes the digest of the change it shows: that may be a
// later one than the change answered.
void CMainDlg::TakeLoginPasswordAnswer(CLobbyClient* client, bool ok)
{
    if (m_pendingLoginDigests.empty())
        return;
    const std::string digest = std::move(m_pendingLoginDigests.front());
    m_pendingLoginDigests.pop_front();
    if (!ok)
        return;
    g_localPlayer.UpdateSelf([&](RoomPlayer& self) { CopyField(self.pwddigest, digest); });
    if (client)
        KeepLoginDigest(client);
    Log(LOG_INFO, "CMainDlg::TakeLoginPasswordAnswer 登录密码已修改");
}

// In the order of the bits: the login, the last registration, the last lobby request; each
// pending one is sent and forgotten. A link that comes back after the login logs in again.
void CMainDlg::SendPendingRequests(CLobbyClient* client)
{
    m_lobbyReady = true;
    const bool loginPending = (m_pendingRequests & kLoginPending) != 0;
    const auto* login = reinterpret_cast<const LoginRequest*>(client->GetLoginRecord());
    if (loginPending) {
        client->Send25010(login, 0, 0);
        m_pendingRequests &= ~kLoginPending;
    }
    if (m_pendingRequests & kRegisterPending) {
        client->Send25050(&m_lastRegistration, 0, 0);
        m_pendingRequests &= ~kRegisterPending;
    }
    if (m_pendingRequests & kLobbyRequestPending) {
        client->SendLobbyRequest(&m_lastLobbyRequest, 0, 0);
        m_pendingRequests &= ~kLobbyRequestPending;
    }
    if (!loginPending && m_settingsLoaded)
        client->Send25010(login, 0, 0);
}

void CMainDlg::OnConnected(CLobbyClient* client, bool connected)
{
    if (!client) {
        Log(LOG_DEBUG, "CMainDlg::OnConnected, client = 0");
        return;
    }
    m_lobbyReady = false;
    // A connect that failed sends nothing: the pending requests wait for the next connect.
    if (!connected)
        return;
    ShowLinkLost(false);
    if (client->GetRelayMode() == kLinkDirect)
        SendPendingRequests(client);
    else if (client->GetRelayMode() == kLinkRelayed)
        client->Send100(&client->GetRelayTarget(), 0, 0);
}

void CMainDlg::OnDisconnected(CLobbyClient*, bool active, bool)
{
    m_lobbyReady = false;
    m_pendingLoginDigests.clear();
    Log(LOG_INFO, "CMainDlg::OnDisconnected 与验证服务失去连接");
    if (!active)
        ShowLinkLost(true);
}

void CMainDlg::RefreshPlayerCard(bool tooltips)
{
    if (HWND centre = FindDialogWindow(MainDialog::MePage1))
        ::SendMessage(centre, DialogMessage::kRefreshValues);
    // The bank's balances follow while it is open (a withdrawal, a transfer received, a round).
    for (MainDialog page : {MainDialog::BankPage1, MainDialog::BankPage2})
        if (HWND bank = FindDialogWindow(page))
            ::SendMessage(bank, DialogMessage::kRefreshValues);
    HWND card = FindDialogWindow(MainDialog::PlayerCard);
    if (!card)
        return;
    ::SendMessage(card, DialogMessage::kRefreshValues);
    if (tooltips)
        ::SendMessage(card, DialogMessage::kUpdateTooltips);
}

bool CMainDlg::IsSignedInPlayer(int32_t areaid, int32_t numberid) const
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    if (self.numberid != 0 || self.areaid != 0)
        return self.areaid == areaid && self.numberid == numberid;
    // No own record since the login yet: the hall's first is the player's, before or after its
    // answer to the login, even when it writes the account otherwise than the player typed it
    // (the account's number, another case, spaces, or no account at all).
    return self.base.account[0] != '\0';
}

// The login's account and digest stay: the record may name the account otherwise, and requests
// made later must still carry what the login sent. The avatar file is written only when the
// signed-in account's avatar changed.
void CMainDlg::TakeOwnBaseInfo(int32_t areaid, int32_t numberid, const PlayerBaseInfo& info,
                               const std::function<void(IPublicRoom*)>& roomStep)
{
    if (!IsSignedInPlayer(areaid, numberid)) {
        LogFormat(LOG_ERROR, "CMainDlg::TakeOwnBaseInfo 不是登录玩家的资料, areaid = %d, numberid = %d", areaid,
                  numberid);
        return;
    }
    g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
        char account[sizeof self.base.account];
        std::memcpy(account, self.base.account, sizeof account);
        self.base = info;
        if (account[0] != '\0')
            std::memcpy(self.base.account, account, sizeof account);
        self.base.account[sizeof self.base.account - 1] = '\0';
        self.areaid = areaid;
        self.numberid = numberid;
    });
    InitTooltips();
    RefreshPlayerCard(true);
    for (IPublicRoom* room : PublicRooms())
        roomStep(room);
    const RoomPlayer self = g_localPlayer.GetSelf();
    if (m_savedLogoAccount == self.base.account && m_savedLogo == self.base.avatar)
        return;
    m_savedLogoAccount = self.base.account;
    m_savedLogo = self.base.avatar;
    SaveUserLogo(self.base.account, self.base.avatar);
}

// Each room takes the record as its game link's own message 10.
void CMainDlg::OnPlayerBaseInfo(CLobbyClient*, int32_t areaid, int32_t numberid, PlayerBaseInfo info)
{
    TakeOwnBaseInfo(areaid, numberid, info,
                    [&](IPublicRoom* room) { OnPlayerBaseInfo(room->GetGameServer(), areaid, numberid, info); });
}

void CMainDlg::OnPlayerValueAS(CLobbyClient*, int32_t areaid, int32_t numberid, PlayerValue value)
{
    LogFormat(LOG_DEBUG, "CMainDlg::OnPlayerValueAS coin3 = %d, coin2 = %d, coin1 = %d, bankcoin3 = %d", value.coin3,
              value.coin2, value.coin1, value.bankcoin3);
    g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
        if (self.areaid == areaid && self.numberid == numberid)
            self.value = value;
    });
    RefreshPlayerCard(false);
    for (IPublicRoom* room : PublicRooms()) {
        auto& players = room->PlayerMap();
        auto it = players.find(PlayerKey(numberid, areaid));
        if (it == players.end())
            continue;
        it->second.value = value;
        room->UpdatePlayerValues(numberid, areaid, value);
    }
    if (m_gameClient) {
        const PlayerRefresh refresh = {m_gameClient->GetMatchId(), numberid, areaid};
        m_gameClient->SendProtocol<GameMsgId::PlayerRefresh>(refresh);
    }
}

void CMainDlg::OnRoomOnlineCount(CLobbyClient*, int32_t matchid, int32_t online, int32_t)
{
    if (!HasGameListTree())
        return;
    if (matchid == 0) {
        SetHallOnlineCount(online);
        return;
    }
    MatchItem* entry = FindItemDataByMatchId(matchid);
    if (!entry) {
        LogFormat(LOG_ERROR, "要更新的房间matchid = %d不存在，房间人数为 onlines = %d", matchid, online);
        return;
    }
    entry->liveStatus.online = online;
    UpdateGameListItem(entry);
}

void CMainDlg::OnIdentityInfo(CLobbyClient*, const IdentityInfo* record)
{
    HWND page = FindDialogWindow(MainDialog::MePage2);
    const RoomPlayer self = g_localPlayer.GetSelf();
    if (page && record && record->numberid == self.numberid && record->areaid == self.areaid)
        ::SendMessage(page, DialogMessage::kSetIdentityInfo, 0, reinterpret_cast<LPARAM>(record));
}

void CMainDlg::OnQuestionInfo(CLobbyClient*, const QuestionRecord* record)
{
    if (HWND dialog = FindDialogWindow(MainDialog::Recovery))
        ::SendMessage(dialog, DialogMessage::kQuestionInfo, 0, reinterpret_cast<LPARAM>(record));
}

void CMainDlg::OnTransferLimits(CLobbyClient*, const TransferLimits* record)
{
    if (HWND page = FindDialogWindow(MainDialog::BankPage5))
        ::SendMessage(page, DialogMessage::kTransferLimits, 0, reinterpret_cast<LPARAM>(record));
}

void CMainDlg::OnRecipientName(CLobbyClient*, const LobbyRequest25182* record)
{
    if (HWND page = FindDialogWindow(MainDialog::BankPage5))
        ::SendMessage(page, DialogMessage::kRecipientName, 0, reinterpret_cast<LPARAM>(record));
}

void CMainDlg::OnCharmRanking(CLobbyClient*, const CharmRanking* record)
{
    if (!HasRoomPageWindow())
        return;
    for (IPublicRoom* room : PublicRooms())
        room->ShowCharmRanking(record);
}

void CMainDlg::OnLobbyNotice(CLobbyClient*, const char* text)
{
    if (HWND dialog = FindDialogWindow(MainDialog::NoviceCard))
        ::SendMessage(dialog, DialogMessage::kShowNotice, 0, reinterpret_cast<LPARAM>(text));
}
