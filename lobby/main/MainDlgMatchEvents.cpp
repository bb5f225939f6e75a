// The main window's handling of the match server's events and of the game clients' local links.
#include "MainDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "foundation/base/Log.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/util/LocalPlayer.h"
#include "common/protocol/MatchRecords.h"
#include "common/protocol/ResultCode.h"
#include "lobby/clients/MatchClient.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/rooms/PublicRoom.h"

namespace {

constexpr int32_t kMaxStatusEntries = 50;
constexpr size_t kMaxMatchStates = 1000;  // far above the matches a hall runs at once
constexpr size_t kMaxMyMatches = kMaxMatchStates;  // a player is in no more matches than run
constexpr int32_t kStatusRunning = 2;
constexpr int32_t kStatusOver = 4;
constexpr int32_t kSignUpBoxSeconds = 120;

bool IsMatchType(int32_t type)
{
    return type == 1 || type == 2 || type == 10;
}

// The wire puts the flag byte before the start time; the status keeps the start time first.
MatchStatus ToStatus(const MatchStatusEntry& entry)
{
    MatchStatus status;
    std::memset(static_cast<void*>(&status), 0, sizeof status);
    status.itemid = entry.itemid;
    status.matchid = entry.matchid;
    status.status = entry.status;
    status.signup = entry.signup;
    status.online = entry.online;
    status.lefttime = entry.lefttime;
    status.starttime = entry.starttime;
    status.flag = entry.flag;
    return status;
}

// The local player leaves the room's table as the closing game client can no longer do.
void LeaveTable(IPublicRoom* room, const RoomPlayer& self)
{
    CParvio* client = room->GetGameServer();
    if (!client || self.game.tableid == -1 || self.game.seat == -1)
        return;
    const int32_t matchid = room->GetEntry() ? room->GetEntry()->info.matchid : client->GetMatchId();
    const int32_t status = self.game.status;
    if (status == 1 || status == 2 || status == 4)
        client->SendChangeSeat(matchid, self.numberid, self.areaid, self.game.tableid, self.game.seat, -1, -1, -1, -1,
                               0);
    else if (status == 8)
        client->SendStandUp(matchid, self.areaid, self.numberid, self.game.tableid, self.game.seat);
}

void CloseLink(CShellClient* shell)
{
    if (IIndirConnect* link = shell ? shell->GetConnection() : nullptr)
        link->Close();
}

// The item ids of the game list's entries.
std::set<int32_t> ItemIds(const std::vector<MatchItem*>& entries)
{
    std::set<int32_t> ids;
    for (const MatchItem* entry : entries)
        ids.insert(entry->info.itemid);
    return ids;
}

}  // namespace

void CMainDlg::OnMatchClosed(CMatchClient* client, bool, bool)
{
    m_myMatches.clear();
    if (HasGameListTree()) {
        std::set<int32_t> keptGroups;  // the itemids of type 1 whose first node was kept
        for (MatchItem* entry : GameListEntries()) {
            if (!IsMatchType(entry->info.type))
                continue;
            const int32_t itemid = entry->info.itemid;
            const int32_t matchid = entry->info.matchid;
            if (entry->info.type == 1 && !keptGroups.insert(itemid).second) {
                DeleteMatchItem(itemid, matchid, false);
                continue;
            }
            entry->info.matchid = 0;
            entry->liveStatus.matchid = 0;
            UpdateGameListItem(entry);
        }
    }
    if (!client)
        return;
    for (auto& link : client->MatchLinks())
        CloseLink(link.second);
    client->MatchLinks().clear();
}

void CMainDlg::OnSignUpResult(int32_t reason, int32_t matchid)
{
    char text[512];
    switch (reason) {
    case 0:
        CatchUpMatchTicks();
        for (MatchItem* entry : GetMatchItems(matchid)) {
            Log(LOG_DEBUG, "报名比赛成功");
            entry->signedUp = true;
            UpdateGameListItem(entry);
            if (entry->liveStatus.lefttime > kSignUpBoxSeconds && entry->info.type == 1)
                ShowBoxEx("报名成功，游戏将在开赛前2分钟启动。", 64, 0);
            if (GetMatchDialogEntry()) {
                Log(LOG_DEBUG, "关闭比赛页面");
                CloseMatchPage();
            }
        }
        Log(LOG_DEBUG, "更新模版介绍页");
        if (MatchItem* shown = GetMatchDialogEntry(); shown && shown->liveStatus.matchid == matchid) {
            shown->signedUp = true;
            UpdateMatchDialog(shown);
        }
        WakeMatchTimerIfNeeded();
        return;
    case ResultCode::NotOnWhiteList:
        ShowBoxEx("您不在本比赛白名单之内，无法报名该比赛，更多信息，请与客服联系", 64, 0);
        return;
    case ResultCode::InAnotherRoom:
        if (HasGameListTree()) {
            const MatchItem* entry = FindItemDataByMatchId(matchid);
            if (entry)
                snprintf(text, sizeof text, "无法报名该比赛，请退出当前所在的[%s]房间再做尝试。", entry->info.name);
            else
                text[0] = '\0';
            ShowBoxEx(text, 64, 0);
        }
        return;
    case ResultCode::IpRestricted:
        ShowBoxEx("本场比赛限制了参赛者IP，无法报名该比赛，更多信息，请与客服联系", 64, 0);
        return;
    case ResultCode::MatchFull:
        ShowBoxEx("本场比赛报名人数已满，请选择其它比赛报名。", 64, 0);
        return;
    case ResultCode::AlreadySignedUp:
        ShowBoxEx("您已报名该场比赛。", 16, 0);
        return;
    case ResultCode::SignUpClosed:
        ShowBoxEx("本场比赛已结束报名。", 16, 0);
        return;
    case ResultCode::SignUpCoinsShort:
        ShowBoxEx("您的欢乐豆不足，无法报名。", 64, 0);
        return;
    default:
        snprintf(text, sizeof text, "系统繁忙，报名失败，错误代码 = %d，请稍后再试，更多信息，请与客服联系", reason);
        ShowBoxEx(text, 16, 0);
        return;
    }
}

void CMainDlg::OnWithdrawResult(CMatchClient* client, int32_t reason, int32_t matchid)
{
    if (reason == ResultCode::NotSignedUp) {
        ShowBoxEx("您未报名该比赛。", 64, 0);
        return;
    }
    if (reason != 0) {
        char text[256];
        snprintf(text, sizeof text, "退赛失败，错误代码 = %d, 更多信息，请与客服联系", reason);
        ShowBoxEx(text, 16, 0);
        return;
    }
    // Recorded even for a match the map did not hold yet: the closing game client must not
    // withdraw a second time.
    if (client)
        client->WithdrawnFlags()[matchid] = 1;
    SendStandUpNotice(matchid, 0);
    for (MatchItem* entry : GetMatchItems(matchid)) {
        entry->signedUp = false;
        UpdateGameListItem(entry);
        ShowBoxEx("退赛成功，您可以继续报名其它比赛。", 64, 0);
    }
    if (MatchItem* shown = GetMatchDialogEntry(); shown && shown->liveStatus.matchid == matchid) {
        shown->signedUp = false;
        UpdateMatchDialog(shown);
    }
}

// Only states of the game list's items are kept, and at most kMaxMatchStates of them: a new match
// beyond that waits until one ends.
void CMainDlg::OnMatchStatus(CMatchClient*, const MatchStatusEntry* entries, int32_t count)
{
    std::map<int32_t, MatchStatus>* statusMap = GetMatchStatusMap();
    if (!statusMap || !entries)
        return;
    CatchUpMatchTicks();  // the server's seconds left replace counted ones
    const std::set<int32_t> matchItems = ItemIds(GameListEntries());
    for (int32_t i = 0; i < std::min(count, kMaxStatusEntries); ++i) {
        const MatchStatus status = ToStatus(entries[i]);
        if (!statusMap->count(status.matchid) &&
            (!matchItems.count(status.itemid) || statusMap->size() >= kMaxMatchStates)) {
            LogFormat(LOG_ERROR, "OnMatchStatus 比赛不在列表中, itemid = %d, matchid = %d", status.itemid,
                      status.matchid);
            continue;
        }
        OnMatchStatusEntry(status);
    }
    WakeMatchTimerIfNeeded();  // the player's matches are marked signed up here too
}

void CMainDlg::OnMatchStatusEntry(const MatchStatus& status)
{
    LogFormat(LOG_INFO, "OnMatchStatus, matchid = %d, lefttime = %d, signup = %d, online = %d, status = %d",
              status.matchid, status.lefttime, status.signup, status.online, status.status);
    (*GetMatchStatusMap())[status.matchid] = status;
    UpdateMatch(status);
    m_myMatches.erase(std::remove_if(m_myMatches.begin(), m_myMatches.end(),
                                     [&](const std::pair<int32_t, int32_t>& pair) {
                                         MatchItem* entry = FindItemDataByMatchId(pair.second);
                                         if (!entry || entry->signedUp)
                                             return false;
                                         entry->signedUp = true;
                                         return true;
                                     }),
                      m_myMatches.end());
    PruneMatchNodes(status.itemid, status.matchid);
    if (status.status == kStatusOver) {
        DeleteMatchItem(status.itemid, status.matchid, false);
        GetMatchStatusMap()->erase(status.matchid);
        m_myMatches.erase(std::remove_if(m_myMatches.begin(), m_myMatches.end(),
                                         [&](const std::pair<int32_t, int32_t>& pair) {
                                             return pair.first == status.itemid && pair.second == status.matchid;
                                         }),
                          m_myMatches.end());
    }
    if (m_matchClient) {
        auto link = m_matchClient->MatchLinks().find(status.matchid);
        if (link != m_matchClient->MatchLinks().end() && link->second)
            link->second->SendSignupNum(status.signup);
    }
    if (MatchItem* shown = GetMatchDialogEntry(); shown && shown->liveStatus.matchid == status.matchid) {
        shown->liveStatus = status;
        UpdateMatchDialog(shown);
    }
}

// A message holds at most MyMatchList::kCapacity pairs: a player signed up for more matches gets
// several, and each adds its pairs to the list. A pair the list holds already, or of a match the
// game list does not have (by matchid, or an entry of the itemid under which the match's first
// state makes its node), is not added, and the list holds at most kMaxMyMatches pairs.
void CMainDlg::OnMyMatch(CMatchClient*, const int32_t (*pairs)[2], int32_t count)
{
    Log(LOG_INFO, "收到我的比赛消息");
    if (count == 0 || !pairs || !HasGameListTree())
        return;
    const std::set<int32_t> matchItems = ItemIds(GameListEntries());
    for (int32_t i = 0; i < std::min<int32_t>(count, MyMatchList::kCapacity); ++i) {
        LogFormat(LOG_INFO, "OnMyMatch, matchid = %d", pairs[i][1]);
        const std::pair<int32_t, int32_t> pair(pairs[i][0], pairs[i][1]);
        if (!matchItems.count(pair.first) && !FindItemDataByMatchId(pair.second))
            continue;
        if (std::find(m_myMatches.begin(), m_myMatches.end(), pair) != m_myMatches.end())
            continue;
        if (m_myMatches.size() >= kMaxMyMatches) {
            LogFormat(LOG_ERROR, "OnMyMatch 我的比赛已满, itemid = %d, matchid = %d", pair.first, pair.second);
            continue;
        }
        m_myMatches.push_back(pair);
    }
}

void CMainDlg::OnSignupNum(CMatchClient* client, const int32_t (*entries)[3], int32_t count)
{
    if (count == 0 || !client || !entries || !HasGameListTree())
        return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t itemid = entries[i][0];
        const int32_t matchid = entries[i][1];
        const int32_t signups = entries[i][2];
        LogFormat(LOG_INFO, "OnSignupNum, matchid = %d, signupnum = %d", matchid, signups);
        for (MatchItem* entry : GetMatchItems(matchid)) {
            entry->liveStatus.signup = signups;
            if (entry->info.type == 1)
                entry->liveStatus.online = signups;
        }
        RefreshMatchItems(itemid, matchid);
        auto link = client->MatchLinks().find(matchid);
        if (link != client->MatchLinks().end() && link->second)
            link->second->SendSignupNum(signups);
        if (MatchItem* shown = GetMatchDialogEntry(); shown && shown->liveStatus.matchid == matchid) {
            shown->liveStatus.signup = signups;
            UpdateMatchDialog(shown);
        }
    }
}

void CMainDlg::OnWithdraw(CMatchClient* client, int32_t matchid)
{
    if (!client)
        return;
    MatchItem* entry = FindItemDataByMatchId(matchid);
    int32_t status = 0;
    if (entry) {
        status = entry->liveStatus.status;
    } else if (std::map<int32_t, MatchStatus>* statusMap = GetMatchStatusMap();
               statusMap && statusMap->count(matchid)) {
        status = statusMap->at(matchid).status;
    } else {
        return;
    }
    CloseMatchPage();
    if (status == kStatusRunning) {
        const SeatAction action = {matchid, 0, 0, 0, 0, 0};
        client->Send18031(&action, 0, 0);
        if (entry)
            entry->signedUp = false;
    } else {
        const FiveIntRecord withdraw = {matchid, 0, 0, 0, 0};
        client->Send18102(&withdraw, 0, 0);
    }
}

void CMainDlg::OnShellReady(CShellClient* shell, int32_t matchid)
{
    MatchItem* entry = FindItemDataByMatchId(matchid);
    if (!entry || !shell)
        return;
    if (IPublicRoom* room = FindPublicRoom(matchid)) {
        // A second game client of one room replaces the first, whose link is closed.
        if (CShellClient* held = room->GetShell(); held && held != shell)
            CloseLink(held);
        room->SetShell(shell);
        CParvio* client = room->GetGameServer();
        if (client)
            client->SetShell(shell);
        shell->SetRoomClient(client);
        shell->SetMatchId(matchid);
        // A start that came before the game client did reaches it now.
        if (auto start = m_roomStarts.find(matchid); start != m_roomStarts.end()) {
            const RoomStart kept = start->second;
            if (kept.waitsForSeat) {
                TakeMatchStart(room, entry, kept.record, false);
            } else {
                m_roomStarts.erase(start);
                GiveStartToGameClient(shell, room, entry, kept.record, false);
            }
        }
        return;
    }
    if (!m_matchClient)
        return;
    CShellClient*& held = m_matchClient->MatchLinks()[matchid];
    // A second game client of one match replaces the first, whose link is closed.
    if (held && held != shell)
        CloseLink(held);
    held = shell;
    shell->SetMatchClient(m_matchClient);
    shell->SetMatchId(matchid);
    auto byte = m_matchClient->MatchBytes().find(matchid);
    if (byte != m_matchClient->MatchBytes().end())
        byte->second = 0;
    shell->SendRoomInfo(entry->info.shelltitle, entry->info.name, entry->info.shellad, 0, 0, 0);
    CatchUpMatchTicks();
    shell->SendMatchInit(matchid, entry->liveStatus.lefttime, entry->liveStatus.signup, entry->info.name);
}

// Whether the shell is the match's current game client, or the match records none: a replaced
// one was already let go.
bool CMainDlg::IsMatchsOwnLink(CShellClient* shell, int32_t matchid)
{
    if (!m_matchClient)
        return false;
    auto link = m_matchClient->MatchLinks().find(matchid);
    return link == m_matchClient->MatchLinks().end() || link->second == shell;
}

// The match's game client is gone: unless the player withdrew already, the lobby withdraws.
void CMainDlg::WithdrawOnShellClose(int32_t matchid)
{
    if (!m_matchClient)
        return;
    auto& links = m_matchClient->MatchLinks();
    auto link = links.find(matchid);
    if (link == links.end()) {
        Log(LOG_DEBUG, "比赛中，未记录该游戏客户端");
    } else {
        links.erase(link);
        auto& withdrawn = m_matchClient->WithdrawnFlags();
        auto flag = withdrawn.find(matchid);
        if (flag != withdrawn.end() && flag->second == 1)
            withdrawn.erase(flag);
        else
            m_matchClient->Withdraw(matchid);
    }
    m_matchClient->MatchBytes().erase(matchid);
}

// Runs as part of the link's final close: the shell is freed once that close has ended, for
// rooms and matches alike. Only the room's own game client stands the player up: one left from a
// room closed before (the room open now has the same matchid) or one replaced is let go.
void CMainDlg::OnShellClosed(CShellClient* shell, int32_t matchid)
{
    ShowWindow(SW_RESTORE);
    if (IPublicRoom* room = FindPublicRoom(matchid)) {
        if (room->GetShell() == shell) {
            if (!room->GetExitFlag())
                LeaveTable(room, g_localPlayer.GetSelf());
            room->SetShell(nullptr);
            if (CParvio* client = room->GetGameServer(); client && client->GetShell() == shell)
                client->SetShell(nullptr);
            room->ClearGameProcess();
            room->SetExitFlag(false);
            m_roomStarts.erase(matchid);
        }
    } else if (IsMatchsOwnLink(shell, matchid)) {
        WithdrawOnShellClose(matchid);
    }
    {
        std::lock_guard<std::mutex> lock(m_shellLock);
        if (!m_shells.erase(shell))
            return;
    }
    shell->Release();
}

// Only the room's or the match's own game client is heard (see OnShellClosed).
void CMainDlg::OnShellExit(CShellClient* shell, int32_t matchid)
{
    IPublicRoom* room = FindPublicRoom(matchid);
    if (!room) {
        if (IsMatchsOwnLink(shell, matchid))
            WithdrawOnShellClose(matchid);
        return;
    }
    if (room->GetShell() != shell)
        return;
    room->SetExitFlag(true);
    const RoomPlayer self = g_localPlayer.GetSelf();
    CParvio* client = room->GetGameServer();
    if (client && self.game.tableid != -1 && self.game.seat != -1) {
        const int32_t status = self.game.status;
        if (status == 8)
            client->SendStandUp(matchid, self.areaid, self.numberid, self.game.tableid, self.game.seat);
        else if (status == 0x80000)
            client->SendChangeSeat(matchid, self.numberid, self.areaid, self.game.tableid, self.game.seat, -1, -1, -1,
                                   -1, 1);
        else if (room->GetSeatState(self.game.tableid, self.game.seat) == 2)
            client->SendChangeSeat(matchid, self.numberid, self.areaid, self.game.tableid, self.game.seat, -1, -1, -1,
                                   -1, 0);
    }
    CloseLink(room->GetShell());
}

void CMainDlg::OnShellTrySit(CShellClient*, int32_t matchid, int32_t tableid, int32_t seat)
{
    if (IPublicRoom* room = FindPublicRoom(matchid))
        room->KickAtSeat(tableid, seat);
}
