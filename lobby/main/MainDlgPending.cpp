// The parts of the main window still to come, at the places where the core calls them.
//
// The server events below run on the UI thread (handed over by the call-back sub-objects) and do
// nothing yet: what the main window does with each reply is the result handling's. The window side
// (pages, tabs, rooms, game list, service dialogs) does not exist yet either, so the core finds no
// page, room, list entry or dialog.
#include "MainDlg.h"

#include <QDesktopServices>
#include <QUrl>

#include "foundation/base/Log.h"
#include "lobby/clients/ShellClient.h"
#include "platform/win/GbkText.h"

// Lobby server replies.

void CMainDlg::OnLobbyResult(CLobbyClient*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                             const std::string&) {}

void CMainDlg::OnConnected(CLobbyClient*, bool) {}

void CMainDlg::OnDisconnected(CLobbyClient*, bool, bool) {}

void CMainDlg::OnPlayerBaseInfo(CLobbyClient*, int32_t, int32_t, PlayerBaseInfo) {}

void CMainDlg::OnPlayerValueAS(CLobbyClient*, int32_t, int32_t, PlayerValue) {}

void CMainDlg::OnRoomOnlineCount(CLobbyClient*, int32_t, int32_t, int32_t) {}

void CMainDlg::OnIdentityInfo(CLobbyClient*, const IdentityInfo*) {}

void CMainDlg::OnQuestionInfo(CLobbyClient*, const QuestionRecord*) {}

void CMainDlg::OnTransferLimits(CLobbyClient*, const TransferLimits*) {}

void CMainDlg::OnRecipientName(CLobbyClient*, const LobbyRequest25182*) {}

void CMainDlg::OnCharmRanking(CLobbyClient*, const CharmRanking*) {}

void CMainDlg::OnLobbyNotice(CLobbyClient*, const char*) {}

// The game clients' local links.

void CMainDlg::OnShellReady(CShellClient*, int32_t) {}

void CMainDlg::OnShellExit(int32_t) {}

void CMainDlg::OnShellTrySit(CShellClient*, int32_t, int32_t, int32_t) {}

// The link freed once its final close was delivered (this call is part of that delivery).
void CMainDlg::OnShellClosed(CShellClient* shell, int32_t)
{
    {
        std::lock_guard<std::mutex> lock(m_shellLock);
        if (!m_shells.erase(shell))
            return;
    }
    shell->Release();
}

// Match server events other than the first requests.

void CMainDlg::OnMatchClosed(CMatchClient*, bool, bool) {}

void CMainDlg::OnMatchStatus(CMatchClient*, const MatchStatusEntry*, int32_t) {}

void CMainDlg::OnMyMatch(CMatchClient*, const int32_t (*)[2], int32_t) {}

void CMainDlg::OnPlayerValue(CMatchClient*, int32_t, int32_t, PlayerValue) {}

void CMainDlg::OnWithdraw(CMatchClient*, int32_t) {}

void CMainDlg::OnSignupNum(CMatchClient*, const int32_t (*)[3], int32_t) {}

// Coin server player records.

void CMainDlg::OnPlayerGameinfo(CCoinServer*, int32_t, int32_t, PlayerGameInfo) {}

void CMainDlg::OnPlayerBaseInfo(CCoinServer*, int32_t, int32_t, PlayerBaseInfo) {}

void CMainDlg::OnPlayerValue(CCoinServer*, int32_t, int32_t, PlayerValue) {}

// Game server events.

void CMainDlg::OnGameServerResult(CParvio*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                  const std::string&) {}

void CMainDlg::OnTableList(CParvio*, int32_t, int32_t, int32_t, const TableEntry*, int32_t) {}

void CMainDlg::OnPlayerList(CParvio*, int32_t, int32_t, int32_t, const RoomPlayer*, int32_t) {}

bool CMainDlg::OnPlayerChangeSeat(CParvio*, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t, int32_t, int32_t,
                                  uint8_t, int32_t, int32_t, uint8_t)
{
    return false;
}

void CMainDlg::OnRankList(CParvio*, RankList) {}

void CMainDlg::OnMatchStep(CParvio*, MatchStep) {}

void CMainDlg::OnPlayerStatus(CParvio*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void CMainDlg::OnChangePlayerinfo(CParvio*, RoomPlayer) {}

void CMainDlg::OnConnect(CParvio*, bool) {}

void CMainDlg::OnGameServerClosed(CParvio*, bool, bool) {}

void CMainDlg::OnMovePlayer(CParvio*, MovePlayerRecord) {}

void CMainDlg::SetPlayerListColumns(CParvio*, const char*) {}

void CMainDlg::OnEntryList(CParvio*, const EntryList*) {}

void CMainDlg::SetRoomParam(CParvio*, const char*) {}

void CMainDlg::SetPlayerListSpec(CParvio*, const char*) {}

void CMainDlg::OnTextRecord(CParvio*, TextRecord) {}

void CMainDlg::OnIdentityInfo(CParvio*, IdentityInfo) {}

void CMainDlg::OnCoinLimit(CParvio*, SeatAction) {}

void CMainDlg::OnPlayerGameinfo(CParvio*, int32_t, int32_t, PlayerGameInfo) {}

void CMainDlg::OnPlayerValue(CParvio*, int32_t, int32_t, PlayerValue) {}

void CMainDlg::OnSpeakerMessage(CParvio*, ChatRecord) {}

void CMainDlg::OnMatchStart(CParvio*) {}

void CMainDlg::OnPlayerBaseInfo(CParvio*, int32_t, int32_t, PlayerBaseInfo) {}

void CMainDlg::OnTableRestart(CParvio*, int32_t, int32_t, int32_t) {}

void CMainDlg::OnChangeSeatInGame(CParvio*, SeatChangeInGame) {}

void CMainDlg::OnRelation(CParvio*, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void CMainDlg::OnGmQueryText(CParvio*, GmQueryText) {}

void CMainDlg::OnGmPlayer(CParvio*, GmPlayer) {}

void CMainDlg::OnGmList29002(CParvio*, GmList) {}

void CMainDlg::OnGmList29003(CParvio*, GmList) {}

void CMainDlg::OnGmTriples(CParvio*, GmTriples) {}

void CMainDlg::OnGmNotice(CParvio*, NoticeRecord) {}

void CMainDlg::OnGameData(CParvio*, RelayBlob) {}

// Buttons, message-box answers and live-update results.

void CMainDlg::OnButtonClick(int) {}

void CMainDlg::OnMessageResult(int, int) {}

void CMainDlg::OnUpdateResult(const std::vector<ModuleUpdateResult>&) {}

void CMainDlg::OnLobbyUpdateError(int32_t, const std::string&) {}

void CMainDlg::OnUpdaterReport(int32_t, int32_t, int32_t, int32_t) {}

void CMainDlg::OnCloseLobby(int32_t) {}

// The window side.
void CMainDlg::CreateFrameControls() {}
void CMainDlg::CreatePages() {}
void CMainDlg::LoadAdvertPage() {}
void CMainDlg::StartOnlineClock() {}
void CMainDlg::ShowNoviceCard(bool) {}
void CMainDlg::ShowServiceDialog(int32_t, int32_t) {}

std::vector<MatchItem*> CMainDlg::GameListEntries()
{
    return {};
}

bool CMainDlg::HasRooms()
{
    return false;
}

bool CMainDlg::HasRoomOfGame(int32_t)
{
    return false;
}

MatchItem* CMainDlg::FindRoomEntry(int32_t)
{
    return nullptr;
}

CParvio* CMainDlg::FindRoomGameClient(int32_t)
{
    return nullptr;
}

void CMainDlg::SelectRoom(int32_t, int32_t) {}

bool CMainDlg::ShowInMatchDialog(MatchItem*)
{
    return false;
}

void CMainDlg::UpdateMatchDialog(MatchItem*) {}

// No room page can be made yet: nothing was made.
LRESULT CMainDlg::OnCreateRoomPage(WPARAM, LPARAM)
{
    return 1;
}

void CMainDlg::CloseRoomTab(int32_t) {}
void CMainDlg::StartClientForMatch(MatchItem*) {}
void CMainDlg::SelectFirstTab() {}
void CMainDlg::NavigateRoomPage(const std::string&) {}

// Only http and https addresses leave the program: anything else could start a local program.
void CMainDlg::OpenWebAddress(const std::string& address)
{
    const QUrl url(FromGbk(address));
    if (url.scheme() != "http" && url.scheme() != "https") {
        LogFormat(LOG_ERROR, "CMainDlg::OpenWebAddress refused %s", address.c_str());
        return;
    }
    QDesktopServices::openUrl(url);
}
