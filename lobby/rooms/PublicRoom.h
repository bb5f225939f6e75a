// The room window of one match as the main window reaches it: its links, table view, list and dialogs.
#pragma once

// The room window (CDlgPublicRoom) implements it; the main window finds a room by its matchid and
// calls these on the UI thread only. A room owns its table view with the player map, its player
// list, its own message box, its child-program control and its small dialogs.

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/util/RoomPlayer.h"
#include "platform/win/WinDefs.h"

class CMessageDlg;
class CParvio;
class CShellClient;
struct CharmRanking;
struct ChatRecord;
struct EntryList;
struct IdentityInfo;
struct MatchItem;
struct TableEntry;

class IPublicRoom {
public:
    // The room's small dialogs, each of which may have no window.
    enum class Dialog { Gm1, Gm2, PlayerInfo, Bless, Flower };

    virtual ~IPublicRoom() = default;

    virtual HWND GetRoomWindow() = 0;
    // The room's game-list entry: matchid, room type and the texts handed to the game client.
    virtual MatchItem* GetEntry() = 0;
    virtual CParvio* GetGameServer() = 0;
    // Makes the client the room's game-server client (its table view keeps it too); null: nothing.
    virtual void SetGameServer(CParvio* client) = 0;
    // The local link of the room's game client, or null.
    virtual CShellClient* GetShell() = 0;
    virtual void SetShell(CShellClient* shell) = 0;
    // Whether the room started a game-client program that still runs; Clear forgets it.
    virtual bool HasGameProcess() = 0;
    virtual void ClearGameProcess() = 0;
    // Set while the room's game client shuts down.
    virtual bool GetExitFlag() = 0;
    virtual void SetExitFlag(bool exiting) = 0;
    // The three texts of message 18006: player-list columns, room parameters, title table.
    virtual const char* GetPlayerListColumns() = 0;
    virtual const char* GetRoomParam() = 0;
    virtual const char* GetPlayerListSpec() = 0;

    // Server events applied to the room.
    virtual void SendPlayerInfo() = 0;
    virtual int OnTableList(const TableEntry* tables, int count) = 0;
    virtual int OnPlayerList(const std::vector<RoomPlayer>& players) = 0;
    virtual int ChangeSeat(int32_t numberid, int32_t areaid, int32_t oldtableid, int32_t oldseat, uint8_t oldtablelock,
                           int32_t tableid, int32_t seat, uint8_t tablelock, int32_t numberid1, int32_t areaid1,
                           int watch) = 0;
    virtual void MovePlayer(int32_t areaid, int32_t numberid, int32_t tableid, int32_t seat, int32_t value1,
                            int32_t value2) = 0;
    virtual int OnPlayerStatus(int32_t numberid, int32_t areaid, int32_t unused, int32_t status) = 0;
    virtual void OnPlayerBaseInfo(int32_t areaid, int32_t numberid, PlayerBaseInfo info) = 0;
    virtual void SetPlayerListColumns(const char* text) = 0;
    virtual void SetRoomParam(const char* text) = 0;
    virtual void SetPlayerListSpec(const char* text) = 0;
    virtual void OnEntryList(const EntryList* record) = 0;
    virtual void RestartAutoStandUp(int32_t tableid, int32_t mode) = 0;
    virtual void OnChangeSeatInGame(int32_t tableid, int32_t count, const int32_t* seats) = 0;
    virtual void OnGameServerClose() = 0;
    virtual int ShowCharmRanking(const CharmRanking* record) = 0;
    // Mode 0 sends the record as the room's loudspeaker message; always true.
    virtual bool OnSpeaker(ChatRecord* record, int mode) = 0;

    // The table view: its player map (numberid in the low, areaid in the high 32 bits) and seats.
    // A record changed through the map is told to the room before the next event: with
    // AddOrUpdatePlayer (its new record) or UpdatePlayerValues, or, for changes not named,
    // UpdatePlayers; a record erased, with RemovePlayer.
    virtual std::map<uint64_t, RoomPlayer>& PlayerMap() = 0;
    virtual RoomPlayer* FindPlayer(int32_t numberid, int32_t areaid) = 0;
    virtual void RedrawTable(int32_t tableid) = 0;
    virtual int GetSeatState(int32_t tableid, int32_t seat) = 0;
    virtual void KickAtSeat(int32_t tableid, int32_t seat) = 0;

    // The player list.
    virtual std::vector<RoomPlayer> ListRows() = 0;  // in list order
    virtual int GetListRowCount() = 0;
    virtual void RemovePlayer(int32_t numberid, int32_t areaid) = 0;
    virtual void AddOrUpdatePlayer(const RoomPlayer& player) = 0;
    virtual void UpdatePlayerValues(int32_t numberid, int32_t areaid, const PlayerValue& values) = 0;
    // Refreshes every row from the player map.
    virtual void UpdatePlayers() = 0;
    virtual void SortDefault() = 0;

    // The room's child game program (main id, sub id, the bytes); false when none runs.
    virtual bool SendData(uint16_t mainId, uint16_t subId, const void* data, uint16_t size) = 0;
    virtual CMessageDlg* GetMessageDlg() = 0;

    // The room's dialogs: the window of one, or null when it has none.
    virtual HWND GetDialogWindow(Dialog which) = 0;
    // Deliveries to the dialogs; the caller has checked that the dialog's window is visible.
    virtual void OnBlessResult(int code) = 0;
    virtual void OnFlowerResult(int code) = 0;
    virtual void OnPlayerInfoResult(int code) = 0;
    // A 25201 answer's player (areaid, numberid) and text; the profile shows it only for its player.
    virtual void SetPlayerInfoSignature(int32_t areaid, int32_t numberid, const char* text) = 0;
    virtual void AppendGmOutput(const char* text) = 0;
    virtual void ShowGmIdentity(const IdentityInfo& record) = 0;
};

// The player map's key of a player.
inline uint64_t PlayerKey(int32_t numberid, int32_t areaid)
{
    return static_cast<uint32_t>(numberid) | (static_cast<uint64_t>(static_cast<uint32_t>(areaid)) << 32);
}
