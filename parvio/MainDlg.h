// The game client's table window: start-up, the lobby link's handlers, the module host, sound.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "LuaIniFile.h"
#include "ShellArgs.h"
#include "SkinFrameDlg.h"
#include "TableLink.h"
#include "foundation/util/RoomPlayer.h"
#include "game_module.h"

class CClient;
class CNetSink;
class CSoundWnd;
class IIndirPool;

// The local player of the game client; the table window's m_seatLock guards it.
extern RoomPlayer g_my;

// Window messages of the table window.
enum : UINT {
    WM_TABLE_CLOSE = 11024,       // end the dialog with OK
    WM_TABLE_LOBBY_LOST = 13032,  // start the closing countdown
    WM_TABLE_MESSAGE_BTN = 14024, // wParam the button id, lParam the message type
    WM_TABLE_SOUND = 16024,       // wParam a file name (GBK) or 0, lParam the mode
};

// Runs on the UI thread, except what ITableLink and IGameFrame say: the link client hands its
// records over to the UI thread (WM_LINK_CALL); a module may call SendGameData,
// OnUpDatePlayerGameInfo, PlaySound and PlaySoundList from any thread (m_seatLock guards the
// per-seat map and the music list). The layout, panels and pop-ups of the table build on it.
class CMainDlg : public CSkinFrameDlg, public ITableLink, public IGameFrame {
public:
    // The command line (empty: the default line).
    explicit CMainDlg(const std::string& commandLine, CWnd* parent = nullptr);
    ~CMainDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void LoadGame(const std::string& path);
    void UnloadGame();
    bool LoadLexguardDll(const std::string& path);
    void InitSound();

    // ITableLink
    HWND GetLinkWindow() override { return m_linkWindow.load(); }
    int32_t GetMatchId() override { return m_args.matchid; }
    void OnGameMsg(const RelayBlob& record) override;
    void OnChat(const ChatRecord& record) override;
    void OnChangeSeatInGame(const SeatChangeInGame& record) override;
    void OnPlayerList(PlayerListBatch& batch) override;
    void OnMatchStartMsg(int32_t matchid, int32_t startlongs) override;
    void OnMatchStepMsg(const MatchStep& record) override;
    void OnGameResultMsg(const GameResult& record) override;
    void OnRankMsg(const RankList& record) override;
    void OnBonusMsg(const MatchBonus& record) override;
    void OnGsPlayerLeaveMsg(const MatchLeave& record) override;
    void OnMatchData(const MatchParams& record) override;
    void OnSignUpNumMsg(int32_t signupnum) override;
    void OnEndGameMsg(int32_t value) override;
    void OnBeKickedMsg(const BeKickedRecord& record) override;
    void OnUpdateInfoMsg(const ShellRoomInfo& record) override;
    void OnMatchInitMsg(const MatchInit& record) override;
    void ShowTableMessage(const char* text, int type) override;
    void NotifyLobbyLost(bool bactive, bool reconnect) override;

    // IGameFrame
    void CloseGame() override;
    void SendGameData(const void* data, unsigned len) override;
    void OnUpDatePlayerGameInfo(int pos, gamemodule::PlayerGameInfo info) override;
    void SendPlayerAct() override;
    void OnData(int kind, const char* data, int len) override;
    int PlaySound(const std::string& file, int mode) override;
    int PlaySoundList(const std::list<std::string>& files, int mode) override;
    bool StopAllSounds() override;
    BOOL FlashWindow(BOOL invert) override;

    // The chat line of the table's chat pane; nothing while the table has none.
    void AddChatText(const std::string& text, COLORREF colour);

    const ShellArgs& Args() const { return m_args; }
    IGameWnd* GameWnd() const { return m_gamewnd; }
    CClient* Client() const { return m_client; }

private:
    void OnDestroy();
    void OnGameTipMsg(const GAMETIPMSG& tip);
    void OnMessageBtn(WPARAM button, LPARAM type);
    LRESULT OnSound(const char* file, int mode);
    void PlaceGameWindow();
    void ConnectLobby();
    bool IsOptionOn(const char* key);

    ShellArgs m_args;
    std::string m_commandLine;
    CLuaIniFile m_config;
    std::string m_skinfolder;
    int32_t m_dlgwidth = 1024;
    int32_t m_dlgheight = 768;
    int32_t m_chatcountdown = 8;
    std::string m_shoplink;
    std::string m_cmpltlink;
    void* m_hGameModule = nullptr;
    CreateGameWndFn m_pfnCreateGameWnd = nullptr;
    DestroyGameWndFn m_pfnDestroyGameWnd = nullptr;
    void* m_hLexguard = nullptr;
    const char* (*m_lexguard)(const char*) = nullptr;
    IGameWnd* m_gamewnd = nullptr;
    std::unique_ptr<CSoundWnd> m_soundwnd;
    std::mutex m_seatLock;  // guards the per-seat map, g_my and the music list
    std::map<int32_t, gamemodule::PlayerGameInfo> m_playergameinfo;
    std::list<std::string> m_musiclist;
    int32_t m_musicmode = 3;
    bool m_musicplaying = false;
    bool m_inmatch = true;
    bool m_closing = false;
    int32_t m_closecountdown = 10;
    int32_t m_signupnum = 0;
    int32_t m_startmatchid = 0;
    IIndirPool* m_pool = nullptr;
    CNetSink* m_netsink = nullptr;
    CClient* m_client = nullptr;
    std::atomic<HWND> m_linkWindow{nullptr};  // the window hand-offs go to; null once it closes
    bool m_destroying = false;
    std::string m_lastMessage;  // the table message last shown
};
