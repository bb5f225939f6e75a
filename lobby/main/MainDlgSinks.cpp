// The main window's call-back sub-objects of the server links: each hands its call to the UI thread.
#include "MainDlg.h"
#include "MainDlgGameSink.h"

// Passes the call-backs of the lobby, room, game, match, coin and live-update links to the
// CMainDlg handlers of the same name, through m_dlg. Most go through OnUi with a lambda that
// captures by reference, which suits only work that is over before the call-back returns. A few go
// through HandOver with captures by value, because that work runs later. The result call-backs of
// the lobby and game links and the live-update reports call the window directly, on whatever
// thread raised them. Two game call-backs do nothing.
void CMainDlg::CLobbySinkPart::OnLobbyResult(CLobbyClient* client, int32_t pid, int32_t reason, int32_t ext1,
                                             int32_t ext2, int32_t ext3, int32_t ext4, int32_t ext5,
                                             const std::string& extstr)
{
    // No OnUi here: the window's OnLobbyResult starts on the calling thread, so whatever it does
    // to windows or controls has to be passed on from there.
    m_dlg.OnLobbyResult(client, pid, reason, ext1, ext2, ext3, ext4, ext5, extstr);
}

void CMainDlg::CLobbySinkPart::OnConnected(CLobbyClient* client, bool connected)
{
    // The lambda holds references to client and connected, which live in this frame, so the work
    // must be finished when OnUi returns. Changing this to HandOver would need copies, as in
    // OnRoomOnlineCount.
    m_dlg.OnUi([&] { m_dlg.OnConnected(client, connected); });
}

void CMainDlg::CLobbySinkPart::OnDisconnected(CLobbyClient* client, bool active, bool reconnect)
{
    m_dlg.OnUi([&] { m_dlg.OnDisconnected(client, active, reconnect); });
}

void CMainDlg::CLobbySinkPart::OnPlayerBaseInfo(CLobbyClient* client, int32_t areaid, int32_t numberid,
                                                PlayerBaseInfo info)
{
    // info came by value, so this frame owns the object the handler reads; the closure takes no
    // further copy.
    m_dlg.OnUi([&] { m_dlg.OnPlayerBaseInfo(client, areaid, numberid, info); });
}

void CMainDlg::CLobbySinkPart::OnPlayerValueAS(CLobbyClient* client, int32_t areaid, int32_t numberid,
                                               PlayerValue value)
{
    m_dlg.OnUi([&] { m_dlg.OnPlayerValueAS(client, areaid, numberid, value); });
}

void CMainDlg::CLobbySinkPart::OnRoomOnlineCount(CLobbyClient*, int32_t matchid, int32_t online, int32_t further)
{
    // A count only changes a number in the game list: the link does not wait for it. The work
    // names no client, which may be gone by the time it runs.
    m_dlg.HandOver(
        [&dlg = m_dlg, matchid, online, further] { dlg.OnRoomOnlineCount(nullptr, matchid, online, further); });
}

void CMainDlg::CLobbySinkPart::OnIdentityInfo(CLobbyClient* client, const IdentityInfo* record)
{
    // record is passed on as it came, null included, and what it points to is not copied. The
    // link's buffer therefore has to last until this call returns, but no longer on account of
    // this line.
    m_dlg.OnUi([&] { m_dlg.OnIdentityInfo(client, record); });
}

void CMainDlg::CLobbySinkPart::OnQuestionInfo(CLobbyClient* client, const QuestionRecord* record)
{
    m_dlg.OnUi([&] { m_dlg.OnQuestionInfo(client, record); });
}

void CMainDlg::CLobbySinkPart::OnTransferLimits(CLobbyClient* client, const TransferLimits* record)
{
    m_dlg.OnUi([&] { m_dlg.OnTransferLimits(client, record); });
}

void CMainDlg::CLobbySinkPart::OnRecipientName(CLobbyClient* client, const LobbyRequest25182* record)
{
    m_dlg.OnUi([&] { m_dlg.OnRecipientName(client, record); });
}

void CMainDlg::CLobbySinkPart::OnCharmRanking(CLobbyClient* client, const CharmRanking* record)
{
    m_dlg.OnUi([&] { m_dlg.OnCharmRanking(client, record); });
}

void CMainDlg::CLobbySinkPart::OnLobbyNotice(CLobbyClient* client, const char* text)
{
    // Only the pointer is passed on, not the characters. Work that outlived this call would have
    // to keep the text in a string of its own.
    m_dlg.OnUi([&] { m_dlg.OnLobbyNotice(client, text); });
}

void CMainDlg::CMatchRoomSinkPart::OnShellReady(CShellClient* shell, int32_t matchid)
{
    // Ready, closed and exit reports from one thread reach the window in the order they are
    // raised, because each is dealt with before its call-back returns. A handed-over OnShellTrySit
    // may still be waiting when the next one comes.
    m_dlg.OnUi([&] { m_dlg.OnShellReady(shell, matchid); });
}

void CMainDlg::CMatchRoomSinkPart::OnShellClosed(CShellClient* shell, int32_t matchid)
{
    m_dlg.OnUi([&] { m_dlg.OnShellClosed(shell, matchid); });
}

void CMainDlg::CMatchRoomSinkPart::OnShellExit(CShellClient* shell, int32_t value)
{
    m_dlg.OnUi([&] { m_dlg.OnShellExit(shell, value); });
}

// Nothing the link does next depends on it: the game client's link goes on at once.
void CMainDlg::CMatchRoomSinkPart::OnShellTrySit(CShellClient* shell, int32_t matchid, int32_t tableid, int32_t seat)
{
    // The closure copies the three numbers and the shell pointer, since this frame is gone when it
    // runs. It finds the window through this, so the sink part must still exist then; the pointer
    // is copied, not the shell behind it.
    m_dlg.HandOver([this, shell, matchid, tableid, seat] { m_dlg.OnShellTrySit(shell, matchid, tableid, seat); });
}

void CMainDlg::CGameSinkPart::OnGameServerResult(CParvio* client, int32_t pid, int32_t reason, int32_t ext1,
                                                 int32_t ext2, int32_t ext3, int32_t ext4, int32_t ext5,
                                                 const std::string& extstr)
{
    // Runs on the calling thread, like OnLobbyResult. extstr refers to the caller's string, so
    // anything the window queues from here must take its own copy.
    m_dlg.OnGameServerResult(client, pid, reason, ext1, ext2, ext3, ext4, ext5, extstr);
}

void CMainDlg::CGameSinkPart::OnTableList(CParvio* client, int32_t matchid, int32_t value3, int32_t value4,
                                          const TableEntry* tables, int32_t count)
{
    // tables and count are passed as received: no entry is copied and the length is not checked
    // here. The handler is called for a count of 0 too, so an empty list also reaches the window.
    m_dlg.OnUi([&] { m_dlg.OnTableList(client, matchid, value3, value4, tables, count); });
}

void CMainDlg::CGameSinkPart::OnPlayerList(CParvio* client, int32_t matchid, int32_t page, int32_t pagecount,
                                           const RoomPlayer* players, int32_t count)
{
    // Every page is a call of its own and nothing is joined here; page and pagecount are what the
    // window has to put the parts together.
    m_dlg.OnUi([&] { m_dlg.OnPlayerList(client, matchid, page, pagecount, players, count); });
}

void CMainDlg::CGameSinkPart::OnSeatRequest(CParvio* client, SeatRequest record)
{
    m_dlg.OnUi([&] { m_dlg.OnSeatRequest(client, record); });
}

// The main window does nothing with a rank list or a match step: the game client's copy goes on.
void CMainDlg::CGameSinkPart::OnRankList(CParvio*, RankList) {}

void CMainDlg::CGameSinkPart::OnMatchStep(CParvio*, MatchStep) {}

void CMainDlg::CGameSinkPart::OnPlayerStatus(CParvio* client, int32_t value1, int32_t value2, int32_t value3,
                                             int32_t value4, int32_t value5, int32_t value6)
{
    // Six plain integers of one type: swapping two of them would still compile, so their order has
    // to match the handler's declaration. The same holds for the five of OnRelation.
    m_dlg.OnUi([&] { m_dlg.OnPlayerStatus(client, value1, value2, value3, value4, value5, value6); });
}

void CMainDlg::CGameSinkPart::OnConnect(CParvio* client, bool connected)
{
    m_dlg.OnUi([&] { m_dlg.OnConnect(client, connected); });
}

void CMainDlg::CGameSinkPart::OnGameServerClosed(CParvio* client, bool active, bool reconnect)
{
    m_dlg.OnUi([&] { m_dlg.OnGameServerClosed(client, active, reconnect); });
}

void CMainDlg::CGameSinkPart::OnMovePlayer(CParvio* client, MovePlayerRecord record)
{
    m_dlg.OnUi([&] { m_dlg.OnMovePlayer(client, record); });
}

void CMainDlg::CGameSinkPart::SetPlayerListColumns(CParvio* client, const char* text)
{
    m_dlg.OnUi([&] { m_dlg.SetPlayerListColumns(client, text); });
}

void CMainDlg::CGameSinkPart::OnEntryList(CParvio* client, const EntryList* record)
{
    m_dlg.OnUi([&] { m_dlg.OnEntryList(client, record); });
}

void CMainDlg::CGameSinkPart::SetRoomParam(CParvio* client, const char* text)
{
    m_dlg.OnUi([&] { m_dlg.SetRoomParam(client, text); });
}

void CMainDlg::CGameSinkPart::SetPlayerListSpec(CParvio* client, const char* text)
{
    m_dlg.OnUi([&] { m_dlg.SetPlayerListSpec(client, text); });
}

void CMainDlg::CGameSinkPart::OnTextRecord(CParvio* client, TextRecord record)
{
    m_dlg.OnUi([&] { m_dlg.OnTextRecord(client, record); });
}

void CMainDlg::CGameSinkPart::OnIdentityInfo(CParvio* client, IdentityInfo record)
{
    // The game link gives the record by value, the lobby link's call-back of this name gives a
    // pointer. The argument types choose the matching CMainDlg overload.
    m_dlg.OnUi([&] { m_dlg.OnIdentityInfo(client, record); });
}

void CMainDlg::CGameSinkPart::OnCoinLimit(CParvio* client, SeatAction record)
{
    m_dlg.OnUi([&] { m_dlg.OnCoinLimit(client, record); });
}

void CMainDlg::CGameSinkPart::OnPlayerGameinfo(CParvio* client, int32_t areaid, int32_t numberid, PlayerGameInfo info)
{
    m_dlg.OnUi([&] { m_dlg.OnPlayerGameinfo(client, areaid, numberid, info); });
}

void CMainDlg::CGameSinkPart::OnPlayerValue(CParvio* client, int32_t areaid, int32_t numberid, PlayerValue value)
{
    m_dlg.OnUi([&] { m_dlg.OnPlayerValue(client, areaid, numberid, value); });
}

void CMainDlg::CGameSinkPart::OnSpeakerMessage(CParvio* client, ChatRecord record)
{
    m_dlg.OnUi([&] { m_dlg.OnSpeakerMessage(client, record); });
}

void CMainDlg::CGameSinkPart::OnMatchStart(CParvio* client, const MatchStart& record)
{
    // record is a reference to the caller's object, and the capture refers to that same object, so
    // no copy exists at any point of this call.
    m_dlg.OnUi([&] { m_dlg.OnMatchStart(client, record); });
}

void CMainDlg::CGameSinkPart::OnPlayerBaseInfo(CParvio* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info)
{
    m_dlg.OnUi([&] { m_dlg.OnPlayerBaseInfo(client, areaid, numberid, info); });
}

// The game's own traffic (game data, a seat change in a game, the table's restart after a result)
// is handed over without waiting, so the room's game client never waits for the UI thread.
void CMainDlg::CGameSinkPart::OnTableRestart(CParvio* client, int32_t value1, int32_t value2, int32_t value3)
{
    // The numbers are those of the moment of the call; by the time the work runs the game may have
    // moved on.
    m_dlg.HandOver([this, client, value1, value2, value3] { m_dlg.OnTableRestart(client, value1, value2, value3); });
}

void CMainDlg::CGameSinkPart::OnChangeSeatInGame(CParvio* client, SeatChangeInGame record)
{
    // record is a parameter and dies with this frame, so the closure needs its own copy. A capture
    // by reference, right for the OnUi calls, would read a dead object here.
    m_dlg.HandOver([this, client, record] { m_dlg.OnChangeSeatInGame(client, record); });
}

void CMainDlg::CGameSinkPart::OnRelation(CParvio* client, int32_t value1, int32_t value2, int32_t value3,
                                         int32_t value4, int32_t value5)
{
    m_dlg.OnUi([&] { m_dlg.OnRelation(client, value1, value2, value3, value4, value5); });
}

void CMainDlg::CGameSinkPart::OnGmQueryText(CParvio* client, GmCommandRecord record)
{
    m_dlg.OnUi([&] { m_dlg.OnGmQueryText(client, record); });
}

void CMainDlg::CGameSinkPart::OnGmPlayer(CParvio* client, GmPlayerData record)
{
    m_dlg.OnUi([&] { m_dlg.OnGmPlayer(client, record); });
}

void CMainDlg::CGameSinkPart::OnGmList29002(CParvio* client, GmRecordList record)
{
    // 29002 and 29003 have the same record type and signature. The handler called is all that
    // tells them apart here, so a mix-up would compile.
    m_dlg.OnUi([&] { m_dlg.OnGmList29002(client, record); });
}

void CMainDlg::CGameSinkPart::OnGmList29003(CParvio* client, GmRecordList record)
{
    m_dlg.OnUi([&] { m_dlg.OnGmList29003(client, record); });
}

void CMainDlg::CGameSinkPart::OnGmTriples(CParvio* client, GmOnlineList record)
{
    m_dlg.OnUi([&] { m_dlg.OnGmTriples(client, record); });
}

void CMainDlg::CGameSinkPart::OnGmNotice(CParvio* client, NoticeRecord record)
{
    m_dlg.OnUi([&] { m_dlg.OnGmNotice(client, record); });
}

void CMainDlg::CGameSinkPart::OnGameData(CParvio* client, RelayBlob record)
{
    // The closure holds its own record, so a block that arrives while an earlier one is still
    // waiting does not change it. The cost is a copy for each block.
    m_dlg.HandOver([this, client, record] { m_dlg.OnGameData(client, record); });
}

void CMainDlg::CMatchSinkPart::OnMatchConnected(CMatchClient* client, bool connected)
{
    m_dlg.OnUi([&] { m_dlg.OnMatchConnected(client, connected); });
}

void CMainDlg::CMatchSinkPart::OnMatchClosed(CMatchClient* client, bool active, bool reconnect)
{
    m_dlg.OnUi([&] { m_dlg.OnMatchClosed(client, active, reconnect); });
}

void CMainDlg::CMatchSinkPart::OnResultMatchClient(CMatchClient* client, int32_t pid, int32_t reason, int32_t ext1,
                                                   int32_t ext2, int32_t ext3)
{
    // Unlike the results of the lobby and game links, this one goes through OnUi, so its handler
    // already runs as UI work.
    m_dlg.OnUi([&] { m_dlg.OnResultMatchClient(client, pid, reason, ext1, ext2, ext3); });
}

void CMainDlg::CMatchSinkPart::OnMatchStatus(CMatchClient* client, const MatchStatusEntry* entries, int32_t count)
{
    m_dlg.OnUi([&] { m_dlg.OnMatchStatus(client, entries, count); });
}

void CMainDlg::CMatchSinkPart::OnPlayerValue(CMatchClient* client, int32_t areaid, int32_t numberid, PlayerValue value)
{
    // The game, match and coin links all report a PlayerValue under this name. The type of client
    // selects the CMainDlg overload, so it must not be cast to a common type on the way.
    m_dlg.OnUi([&] { m_dlg.OnPlayerValue(client, areaid, numberid, value); });
}

void CMainDlg::CMatchSinkPart::OnWithdraw(CMatchClient* client, int32_t matchid)
{
    m_dlg.OnUi([&] { m_dlg.OnWithdraw(client, matchid); });
}

void CMainDlg::CCoinSinkPart::OnConnect(CCoinServer* client, bool connected)
{
    m_dlg.OnUi([&] { m_dlg.OnConnect(client, connected); });
}

void CMainDlg::CCoinSinkPart::OnPlayerGameinfo(CCoinServer* client, int32_t areaid, int32_t numberid,
                                               PlayerGameInfo info)
{
    m_dlg.OnUi([&] { m_dlg.OnPlayerGameinfo(client, areaid, numberid, info); });
}

void CMainDlg::CCoinSinkPart::OnPlayerBaseInfo(CCoinServer* client, int32_t areaid, int32_t numberid,
                                               PlayerBaseInfo info)
{
    m_dlg.OnUi([&] { m_dlg.OnPlayerBaseInfo(client, areaid, numberid, info); });
}

void CMainDlg::CCoinSinkPart::OnPlayerValue(CCoinServer* client, int32_t areaid, int32_t numberid, PlayerValue value)
{
    m_dlg.OnUi([&] { m_dlg.OnPlayerValue(client, areaid, numberid, value); });
}

void CMainDlg::CLiveUpdateSinkPart::OnUpdateResult(const std::vector<ModuleUpdateResult>& results)
{
    // Called directly: the window reads the vector within this call, so no copy is needed. Its
    // handler calls CloseUpdater on m_liveUpdate before this report has returned.
    m_dlg.OnUpdateResult(results);
}

void CMainDlg::CLiveUpdateSinkPart::OnLobbyUpdateError(int32_t error, const std::string& text)
{
    // The window's handler has an empty body, as has the one for OnUpdaterReport, so both reports
    // end there without effect.
    m_dlg.OnLobbyUpdateError(error, text);
}

void CMainDlg::CLiveUpdateSinkPart::OnUpdaterReport(int32_t value1, int32_t value2, int32_t value3, int32_t value4)
{
    m_dlg.OnUpdaterReport(value1, value2, value3, value4);
}

void CMainDlg::CLiveUpdateSinkPart::OnCloseLobby(int32_t value)
{
    // The handler drops the value and calls CloseFromLogin, still inside this report and on its
    // thread.
    m_dlg.OnCloseLobby(value);
}

void CMainDlg::CMatchSinkPart::OnMyMatch(CMatchClient* client, const int32_t (*pairs)[2], int32_t count)
{
    // The pointer type carries the row width: pairs[1] begins two integers after pairs[0], while
    // entries[1] in OnSignupNum begins three after entries[0]. A plain int32_t pointer would lose
    // that.
    m_dlg.OnUi([&] { m_dlg.OnMyMatch(client, pairs, count); });
}

void CMainDlg::CMatchSinkPart::OnSignupNum(CMatchClient* client, const int32_t (*entries)[3], int32_t count)
{
    m_dlg.OnUi([&] { m_dlg.OnSignupNum(client, entries, count); });
}
