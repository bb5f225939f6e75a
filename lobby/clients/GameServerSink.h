// The main window's call-backs for the game server link of a room.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/util/RoomPlayer.h"
#include "common/protocol/ChatRecord.h"
#include "common/protocol/GmRecords.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/LobbyRecords.h"
#include "common/protocol/MatchRecords.h"
#include "common/protocol/RelayBlob.h"
#include "common/protocol/RoomRecords.h"

class CParvio;

// Called on the dispatcher thread only, one call at a time. Records passed by value are copies
// of the decoded record; records passed by pointer live for the call only.
class IGameServerSink {
public:
    virtual ~IGameServerSink() = default;
    // Message 6.
    virtual void OnGameServerResult(CParvio* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2,
                                    int32_t ext3, int32_t ext4, int32_t ext5, const std::string& extstr) = 0;
    // Message 18021: matchid, the third and fourth fields, the tables.
    virtual void OnTableList(CParvio* client, int32_t matchid, int32_t value3, int32_t value4, const TableEntry* tables,
                             int32_t count) = 0;
    // Message 18022: one page of the room's players.
    virtual void OnPlayerList(CParvio* client, int32_t matchid, int32_t page, int32_t pagecount,
                              const RoomPlayer* players, int32_t count) = 0;
    // Message 18030: a player of the room changed seats.
    virtual void OnSeatRequest(CParvio* client, SeatRequest record) = 0;
    // Message 18103; the sink reads it from its matchid on.
    virtual void OnRankList(CParvio* client, RankList record) = 0;
    // Message 18041.
    virtual void OnMatchStep(CParvio* client, MatchStep record) = 0;
    // Message 18070: -1, -1, then the third, second, fourth and fifth values on the wire.
    virtual void OnPlayerStatus(CParvio* client, int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                                int32_t value5, int32_t value6) = 0;
    virtual void OnConnect(CParvio* client, bool connected) = 0;
    virtual void OnGameServerClosed(CParvio* client, bool active, bool reconnect) = 0;
    // Message 18090.
    virtual void OnMovePlayer(CParvio* client, MovePlayerRecord record) = 0;
    // Message 18006: the first, second and third text.
    virtual void SetPlayerListColumns(CParvio* client, const char* text) = 0;
    // Message 18011.
    virtual void OnEntryList(CParvio* client, const EntryList* record) = 0;
    virtual void SetRoomParam(CParvio* client, const char* text) = 0;
    virtual void SetPlayerListSpec(CParvio* client, const char* text) = 0;
    // Message 25201.
    virtual void OnTextRecord(CParvio* client, TextRecord record) = 0;
    // Message 25070.
    virtual void OnIdentityInfo(CParvio* client, IdentityInfo record) = 0;
    // Message 18031.
    virtual void OnCoinLimit(CParvio* client, SeatAction record) = 0;
    // Messages 12, 11 and 10.
    virtual void OnPlayerGameinfo(CParvio* client, int32_t areaid, int32_t numberid, PlayerGameInfo info) = 0;
    virtual void OnPlayerValue(CParvio* client, int32_t areaid, int32_t numberid, PlayerValue value) = 0;
    // Message 18003.
    virtual void OnSpeakerMessage(CParvio* client, ChatRecord record) = 0;
    // Message 18040.
    virtual void OnMatchStart(CParvio* client, const MatchStart& record) = 0;
    virtual void OnPlayerBaseInfo(CParvio* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info) = 0;
    // Messages 18050 (as read) and 18060 (matchid, the signed-in player's tableid, 0).
    virtual void OnTableRestart(CParvio* client, int32_t value1, int32_t value2, int32_t value3) = 0;
    // Message 18010.
    virtual void OnChangeSeatInGame(CParvio* client, SeatChangeInGame record) = 0;
    // Message 18007.
    virtual void OnRelation(CParvio* client, int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                            int32_t value5) = 0;
    // Messages 29001 to 29006.
    virtual void OnGmQueryText(CParvio* client, GmCommandRecord record) = 0;
    virtual void OnGmPlayer(CParvio* client, GmPlayerData record) = 0;
    // 29002: a player's login records, for the user console.
    virtual void OnGmList29002(CParvio* client, GmRecordList record) = 0;
    // 29003: a player's money records (transfers or recharges), for the user console.
    virtual void OnGmList29003(CParvio* client, GmRecordList record) = 0;
    virtual void OnGmTriples(CParvio* client, GmOnlineList record) = 0;
    virtual void OnGmNotice(CParvio* client, NoticeRecord record) = 0;
    // Message 18002.
    virtual void OnGameData(CParvio* client, RelayBlob record) = 0;
};
