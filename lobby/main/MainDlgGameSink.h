// The main window's call-back sub-object for the game-server links of its rooms.
#pragma once

#include "MainDlg.h"

// Called on the pool's dispatcher thread; each operation runs on the UI thread (CMainDlg::HandOff;
// by CMainDlg::HandOver the result, whose handling may show a script's box, and the game's own
// traffic, which the room's game client must not wait for). A rank list and a match step need
// nothing of the main window.
class CMainDlg::CGameSinkPart : public IGameServerSink {
public:
    explicit CGameSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
    void OnGameServerResult(CParvio* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3,
                            int32_t ext4, int32_t ext5, const std::string& extstr) override;
    void OnTableList(CParvio* client, int32_t matchid, int32_t value3, int32_t value4, const TableEntry* tables,
                     int32_t count) override;
    void OnPlayerList(CParvio* client, int32_t matchid, int32_t page, int32_t pagecount, const RoomPlayer* players,
                      int32_t count) override;
    void OnSeatRequest(CParvio* client, SeatRequest record) override;
    void OnRankList(CParvio* client, RankList record) override;
    void OnMatchStep(CParvio* client, MatchStep record) override;
    void OnPlayerStatus(CParvio* client, int32_t value1, int32_t value2, int32_t value3, int32_t value4, int32_t value5,
                        int32_t value6) override;
    void OnConnect(CParvio* client, bool connected) override;
    void OnGameServerClosed(CParvio* client, bool active, bool reconnect) override;
    void OnMovePlayer(CParvio* client, MovePlayerRecord record) override;
    void SetPlayerListColumns(CParvio* client, const char* text) override;
    void OnEntryList(CParvio* client, const EntryList* record) override;
    void SetRoomParam(CParvio* client, const char* text) override;
    void SetPlayerListSpec(CParvio* client, const char* text) override;
    void OnTextRecord(CParvio* client, TextRecord record) override;
    void OnIdentityInfo(CParvio* client, IdentityInfo record) override;
    void OnCoinLimit(CParvio* client, SeatAction record) override;
    void OnPlayerGameinfo(CParvio* client, int32_t areaid, int32_t numberid, PlayerGameInfo info) override;
    void OnPlayerValue(CParvio* client, int32_t areaid, int32_t numberid, PlayerValue value) override;
    void OnSpeakerMessage(CParvio* client, ChatRecord record) override;
    void OnMatchStart(CParvio* client, const MatchStart& record) override;
    void OnPlayerBaseInfo(CParvio* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info) override;
    void OnTableRestart(CParvio* client, int32_t value1, int32_t value2, int32_t value3) override;
    void OnChangeSeatInGame(CParvio* client, SeatChangeInGame record) override;
    void OnRelation(CParvio* client, int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                    int32_t value5) override;
    void OnGmQueryText(CParvio* client, GmCommandRecord record) override;
    void OnGmPlayer(CParvio* client, GmPlayerData record) override;
    void OnGmList29002(CParvio* client, GmRecordList record) override;
    void OnGmList29003(CParvio* client, GmRecordList record) override;
    void OnGmTriples(CParvio* client, GmOnlineList record) override;
    void OnGmNotice(CParvio* client, NoticeRecord record) override;
    void OnGameData(CParvio* client, RelayBlob record) override;

private:
    CMainDlg& m_dlg;
};
