// One room window of the room page: the room's entry, its links, its tables and players.
#pragma once

// UI thread only, except the links, which the dispatcher thread also uses through their own
// guards; the main window hands every server event of the room to the UI thread before it calls
// the room. The room neither owns its game-server client (the main window frees every one it
// made) nor its game client's link (the main window deletes it when the link closes); it shares
// its entry with the game list, so the entry lives as long as the room does.
//
// The room's table view keeps its tables and its player map (numberid in the low, areaid in the
// high 32 bits); the room applies the game server's events to the view and its player list, and
// starts the game client or the game's child program when the signed-in player sits down. It
// shows the room's chat lines and its own notices in its chat view and sends the player's lines
// from its chat bar, opens the player menu on a right click and its small dialogs from its buttons.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

#include "controls/PlayerListSink.h"
#include "foundation/util/RoomPlayer.h"
#include "common/protocol/RoomRecords.h"
#include "controls/ButtonClickSink.h"
#include "controls/ChatRichEdit.h"
#include "controls/PanelDialog.h"
#include "controls/SignalCtrl.h"
#include "lobby/core/SpeakerSink.h"
#include "lobby/process/ProcessManager.h"
#include "lobby/rooms/PublicRoom.h"
#include "lobby/rooms/page/ChatOption.h"
#include "lobby/rooms/page/DlgFlash.h"
#include "lobby/rooms/page/PlayerMenu.h"
#include "lobby/rooms/page/RoomPropsCtrl.h"
#include "lobby/rooms/table/RoomCtrlEx.h"
#include "platform/win/Dialog.h"
#include "platform/win/Font.h"
#include "platform/win/Image.h"
#include "platform/win/ImageList.h"

class CDlgFindPlayer;
class CDlgRoomOption;
class IButtonBar;
class CMessageDlg;
class CParvio;
class CPlayerListCtrlEx;
class CRoomDialogs;
class CShellClient;
class IPageCtrlSink;
struct MatchItem;

class CDlgPublicRoom : public CPanelDialog,
                       public IButtonClickSink,
                       public IChatLinkSink,
                       public IPublicRoom,
                       public IProcessManagerSink,
                       public IPlayerListSink {
public:
    enum { IDD = 137 };
    static constexpr UINT kStandUpTimer = 1926;
    static constexpr UINT kPlayerListId = 0x1234;
    static constexpr UINT kChatViewId = 1234;
    static constexpr int kRightColumnWidth = 275;
    static constexpr int32_t kLookingOn = 0x80000;
    // The room's buttons that this window acts on.
    enum RoomButton {
        kQuitButton = 1000,
        kRoomOptionButton = 1002,
        kOwnTableButton = 1004,
        kFindPlayerButton = 1005,
        kFindSeatButton = 1006,
        kBlessButton = 1007,
        kFlowerButton = 1008
    };

    CDlgPublicRoom();
    ~CDlgPublicRoom() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The room's entry, shared with the game list when the list holds it; an entry that no list
    // shares stays its owner's, who keeps it while the room is open.
    void SetEntry(MatchItem* entry);
    int32_t GetMatchId() const;
    // Sits the signed-in player at a free seat of the table.
    void SitAtTable(int32_t table) { m_roomCtrl.SitAtTable(table); }
    CRoomCtrlEx& GetRoomCtrl() { return m_roomCtrl; }
    const std::vector<RoomTable>& Tables() { return m_roomCtrl.Tables(); }
    RoomTable* FindTable(int32_t tableid) { return m_roomCtrl.FindTable(tableid); }
    // The player holding the seat (an onlooker holds none), first in key order; null when free.
    RoomPlayer* FindSeatPlayer(int32_t tableid, int32_t seat) { return m_roomCtrl.FindSeatPlayer(tableid, seat); }
    CPlayerListCtrlEx* GetPlayerList() const { return m_playerList; }
    CRoomChatView& GetChatView() { return m_chatView; }
    CChatOption& GetChatOption() { return m_chatOption; }
    CRoomPropsCtrl& GetPropsBar() { return m_propsBar; }
    CDlgFlash& GetLoadingWindow() { return m_flash; }
    CSignalCtrl& GetSignal() { return m_signal; }
    IButtonBar* GetButtonBar() const { return m_buttonBar.get(); }
    bool IsChatBlocked() const { return m_chatBlocked; }
    // The gifts of message 18011 by item id.
    const std::map<int32_t, EntryListItem>& Gifts() const { return m_gifts; }
    // The places of the table view, the player list, the chat view, the props bar and the chat
    // bar, as the last layout set them.
    const CRect& GetTableRect() const { return m_tableRect; }
    const CRect& GetListRect() const { return m_listRect; }
    const CRect& GetChatRect() const { return m_chatRect; }
    const CRect& GetPropsRect() const { return m_propsRect; }
    const CRect& GetOptionRect() const { return m_optionRect; }
    // Tests shorten the stand-up countdown's tick; every room made afterwards uses it.
    static void SetStandUpTickMs(UINT ms);

    // IButtonClickSink: the room's buttons and the chat bar's option buttons.
    void OnButtonClick(int id) override;
    // IChatLinkSink: a web address clicked in the chat view opens in the browser.
    void OnLinkClick(int cpMin, int cpMax, int data, std::string text) override;
    // Shows the room's notice of its game-list entry in the chat view.
    void ShowRoomNotice();

    // IPlayerListSink: a right click on a player in the table view (source 1) or the player list
    // (source 2), at the point of that window; opens the player menu.
    void OnPlayerClick(RoomPlayer* target, int x, int y, int source) override;
    // A menu command (4025 to 4224) for the menu's player; false for another command.
    bool OnMenuCommand(int command);
    // The room's buttons: quit, room options, own table, find player, find seat, blessing, flowers.
    void OnRoomButton(int id);
    // The signed-in player's table options for the room's game, from the game's folder (the
    // default when there is none); saved after a change. False, with errno saying why, when the
    // file could not be written (it is kept as it was).
    void LoadPlayerOptions();
    bool SavePlayerOptions();
    const TableOption& GetPlayerOptions() const { return m_options; }
    CDlgFindPlayer* GetFindPlayer() const { return m_findPlayer.get(); }
    CDlgRoomOption* GetRoomOption() const { return m_roomOption.get(); }

    // IPublicRoom
    HWND GetRoomWindow() override { return GetSafeHwnd(); }
    MatchItem* GetEntry() override { return m_entry.get(); }
    CParvio* GetGameServer() override { return m_gameClient; }
    void SetGameServer(CParvio* client) override;
    CShellClient* GetShell() override { return m_shell; }
    void SetShell(CShellClient* shell) override { m_shell = shell; }
    bool HasGameProcess() override { return m_gameProcess != 0; }
    void ClearGameProcess() override { m_gameProcess = 0; }
    bool GetExitFlag() override { return m_exiting; }
    void SetExitFlag(bool exiting) override { m_exiting = exiting; }
    const char* GetPlayerListColumns() override { return m_columns.c_str(); }
    const char* GetRoomParam() override { return m_roomParam.c_str(); }
    const char* GetPlayerListSpec() override { return m_listSpec.c_str(); }

    void SendPlayerInfo() override;
    int OnTableList(const TableEntry* tables, int count) override;
    int OnPlayerList(const std::vector<RoomPlayer>& players) override;
    int ChangeSeat(int32_t numberid, int32_t areaid, int32_t oldtableid, int32_t oldseat, uint8_t oldtablelock,
                   int32_t tableid, int32_t seat, uint8_t tablelock, int32_t numberid1, int32_t areaid1,
                   int watch) override;
    void MovePlayer(int32_t areaid, int32_t numberid, int32_t tableid, int32_t seat, int32_t value1,
                    int32_t value2) override;
    int OnPlayerStatus(int32_t numberid, int32_t areaid, int32_t unused, int32_t status) override;
    void OnPlayerBaseInfo(int32_t areaid, int32_t numberid, PlayerBaseInfo info) override;
    void SetPlayerListColumns(const char* text) override;
    void SetRoomParam(const char* text) override;
    void SetPlayerListSpec(const char* text) override;
    void OnEntryList(const EntryList* record) override;
    void RestartAutoStandUp(int32_t tableid, int32_t mode) override;
    void OnChangeSeatInGame(int32_t tableid, int32_t count, const int32_t* seats) override;
    void OnGameServerClose() override;
    int ShowCharmRanking(const CharmRanking* record) override;
    bool OnSpeaker(ChatRecord* record, int mode) override;

    std::map<uint64_t, RoomPlayer>& PlayerMap() override { return m_roomCtrl.TrackedPlayers(); }
    RoomPlayer* FindPlayer(int32_t numberid, int32_t areaid) override;
    // How many players' rows wait for their next refresh.
    size_t GetRowsBehind() const { return m_listBehind.size(); }
    void RedrawTable(int32_t tableid) override;
    int GetSeatState(int32_t tableid, int32_t seat) override;
    void KickAtSeat(int32_t tableid, int32_t seat) override;

    std::vector<RoomPlayer> ListRows() override;
    int GetListRowCount() override;
    void RemovePlayer(int32_t numberid, int32_t areaid) override;
    void AddOrUpdatePlayer(const RoomPlayer& player) override;
    void UpdatePlayerValues(int32_t numberid, int32_t areaid, const PlayerValue& values) override;
    void UpdatePlayers() override;
    void SortDefault() override;

    bool SendData(uint16_t mainId, uint16_t subId, const void* data, uint16_t size) override;
    CMessageDlg* GetMessageDlg() override { return m_messageDlg; }

    HWND GetDialogWindow(Dialog which) override;
    void OnBlessResult(int code) override;
    void OnFlowerResult(int code) override;
    void OnPlayerInfoResult(int code) override;
    void SetPlayerInfoSignature(int32_t areaid, int32_t numberid, const char* text) override;
    void AppendGmOutput(const char* text) override;
    void ShowGmIdentity(const IdentityInfo& record) override;

    // Opens the room's dialog of a command (1007, 1008, 4077, 4122, 4123); false for another.
    bool OpenDialog(int command, const RoomPlayer* target);

    // IProcessManagerSink: the room's side of its child game program.
    void Release() override {}
    void* QueryInterface(const GUID* id, DWORD version) override;
    bool OnProcessLost() override { return true; }
    bool OnProcessClosed(DWORD exitCode) override;
    bool OnProcessReady(bool alreadyRunning) override;
    bool OnProcessData(WORD mainId, WORD subId, const void* data, WORD size) override;

    std::shared_ptr<MatchItem> m_entry;
    CParvio* m_gameClient = nullptr;
    CShellClient* m_shell = nullptr;  // the link of the room's game client, or null
    pid_t m_gameProcess = 0;  // the started game client, 0 when none runs
    bool m_exiting = false;  // set while the room's game client shuts down
    IPageCtrlSink* m_pageSink = nullptr;
    CProcessManager m_processManager;  // the room's child game program
    int32_t m_localPort = 0;  // the lobby's local port for game clients

private:
    // The chat bar's way to the room: the room sends its lines.
    class CChatSend : public ISpeakerSink {
    public:
        explicit CChatSend(CDlgPublicRoom& room) : m_room(room) {}
        void OnSpeaker(ChatRecord* record, int32_t value) override { m_room.OnSpeaker(record, value); }

    private:
        CDlgPublicRoom& m_room;
    };

    // The windows of the room, in the order they are made.
    void CreateButtons();
    void CreateSignal();
    void CreateChatView();
    void CreateBars();
    void DrawPanel(CDC* canvas) override;
    void PaintTitle(CDC* dc);
    // A chat line of the main window; 1 when chat is blocked.
    LRESULT OnChatLine(const ChatRecord* record);
    LRESULT OnLinkLost();
    LRESULT OnCharmRanking(const CharmRanking* record);
    // Asks the main window for the loudspeaker dialog of the kind at the table view's corner.
    void ShowSpeakerDialog(int command, int kind);
    // Hands a press of the props bar to the main window with the room's game and match.
    LRESULT OnPropMessage(WPARAM wParam, LPARAM lParam);
    PlayerMenu::Context MenuContext(const RoomPlayer& target) const;
    void ShowFindPlayer();
    void ShowRoomOptions();
    LRESULT OnFindPlayer(const char* name);
    LRESULT OnRoomOptionChanged();
    std::string PlayerOptionsPath() const;
    // The signed-in player took a seat: the game client is started, or told the player is ready.
    void OnLocalSeated();
    // Starts the game client with the room's command line; false (with the system's box) when it
    // cannot be started.
    bool StartGameClient();
    // The signed-in player leaves the table: message 18030 to table and seat -1.
    void SendStandUp(const RoomPlayer& self);
    // Message 20001 with the matchid to the game server: the game client is ready.
    void SendClientReady();
    // Message 20008 to the room's game client: the player was stood up.
    void SendAutoStandUp();
    void OnStandUpTick();
    void StartStandUpTimer(UINT tickMs);
    // The room's stand-up time, 150 seconds when it sets none.
    int32_t StandUpSeconds() const;
    void OnSize(int width, int height);
    // Every row of the player list again from the player map.
    void RefreshList();
    // The same, where only the players of m_listBehind may differ from their rows.
    void RefreshListBehind();
    bool IsSelf(int32_t numberid, int32_t areaid) const;

    std::string m_columns;  // the player-list column definitions of message 18006
    std::string m_roomParam;  // the room parameters of message 18006
    std::string m_listSpec;  // the player-list title table of message 18006
    CRoomCtrlEx m_roomCtrl;
    std::map<int32_t, EntryListItem> m_gifts;
    CPlayerListCtrlEx* m_playerList = nullptr;
    // Players whose records in the map may differ from their rows in the list (changed since the
    // list last took them), in key order.
    std::set<uint64_t> m_listBehind;
    CMessageDlg* m_messageDlg = nullptr;
    int32_t m_standUpCountDown = 150;

    CDlgFlash m_flash{nullptr};
    CImage m_signalStrip;
    CSignalCtrl m_signal;
    CRoomChatView m_chatView;
    CRoomPropsCtrl m_propsBar;
    CChatOption m_chatOption;
    CChatSend m_chatSend{*this};
    std::unique_ptr<IButtonBar> m_buttonBar;
    HBITMAP m_titleBitmap = nullptr;
    CSize m_titleSize;
    CImage m_arrow;
    CFont m_chatFont;
    CFont m_titleFont;
    CImageList m_messageImages;
    CRect m_tableRect, m_listRect, m_chatRect, m_propsRect, m_optionRect;
    bool m_chatBlocked = false;
    RoomPlayer m_menuTarget;  // the player of the last menu
    TableOption m_options{};  // the signed-in player's table options for the room's game
    std::unique_ptr<CDlgFindPlayer> m_findPlayer;
    std::unique_ptr<CDlgRoomOption> m_roomOption;
    std::unique_ptr<CRoomDialogs> m_dialogs;  // the room's service dialogs
};
