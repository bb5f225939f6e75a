// The game client's table window: start-up, the lobby link's handlers, commands, layout, module host.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ButtonGroup.h"
#include "DlgMessage.h"
#include "LuaIniFile.h"
#include "ShellArgs.h"
#include "SkinFrameDlg.h"
#include "TableLink.h"
#include "TableMessages.h"
#include "TablePanels.h"
#include "foundation/util/RoomPlayer.h"
#include "modules/include/GameModule.h"
#include "platform/win/Font.h"

class CClient;
class CNetSink;
class CSoundWnd;
class IIndirPool;

// The local player of the game client; the table window's m_seatLock guards it.
extern RoomPlayer g_my;

// The table window's timers.
enum : uintptr_t {
    kTipTimer = 1,  // 500 ms: hide the tip pop-up
    kClockTimer = 2,  // 1 s: the match clock
    kCloseTimer = 3,  // 1 s: the closing countdown
    kAwardTimer = 4,  // 5500 ms once: the award dialog
    kMatchDataTimer = 5,  // 1 s tick, one match-data request per 30 s
    kChatTimer = 7,  // 1 s: the chat countdown
};

// Thread contract: the UI thread, except what ITableLink and IGameFrame say: the link client
// hands its records over to the UI thread (WM_LINK_CALL); a module may call SendGameData,
// OnUpDatePlayerGameInfo, PlaySound and PlaySoundList from any thread (m_seatLock guards the
// per-seat map, g_my and the music list).
class CMainDlg : public CSkinFrameDlg, public ITableLink, public IGameFrame, public IButtonClickSink {
public:
    // The buttons of the title bar; the skin gives the last ones of the row, ending with kRestoreButton.
    enum SystemButton {
        kShopButton = 999,
        kComplaintButton = 1000,
        kBankButton = 1001,
        kGroupButton = 1002,
        kScreenshotButton = 1003,
        kSettingsButton = 1004,
        kMinimiseButton = 1005,
        kMaximiseButton = 1006,
        kCloseButton = 1007,
        kRestoreButton = 1008,
    };

    // The command line (empty: the default line).
    explicit CMainDlg(const std::string& commandLine, CWnd* parent = nullptr);
    ~CMainDlg() override;

    // The maker of the panels and pop-ups; before the window is created (the default: plain ones).
    void SetPanelFactory(ITablePanelFactory* factory) { m_factory = factory; }

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;

    void LoadGame(const std::string& path);
    bool ModuleVersionMatches() const;
    void UnloadGame();
    // As the process exits with the window's loop still running (the display lost): the link's
    // threads stop and nothing reaches the window any more; the window itself is left as it is.
    void StopLinkAtExit();
    bool LoadLexguardDll(const std::string& path);
    void FreeLexguardDll();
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

    // IButtonClickSink: the system and link buttons.
    void OnButtonClick(int id) override;

    // A line of the chat panel; nothing while the table has none.
    // A player's text (playersText) is shown as it is: link syntax in it makes no link.
    void AddChatText(const std::string& text, COLORREF colour, bool playersText = false);
    void SetTitle(const std::string& text, COLORREF colour);
    // "已开赛: %02d:%02d:%02d" of the seconds.
    static std::string FormatMatchClock(int seconds);

    const ShellArgs& Args() const { return m_args; }
    IGameWnd* GameWnd() const { return m_gamewnd; }
    CClient* Client() const { return m_client.load(); }
    CDlgMessage* MessageDlg() const { return m_messagebox.get(); }
    CButtonGroup* SystemButtons() const { return m_systembuttons; }
    ISettingsDialog* SettingsDlg() const { return m_setdlg.get(); }
    const std::string& Title() const { return m_title; }
    const std::map<int32_t, std::string>& ExitTips() const { return m_exittips; }
    const std::map<std::string, int>& WindowOptions() const { return m_windowoptions; }
    int CloseCountdown() const { return m_closecountdown; }
    const std::map<int32_t, std::string>& Quips() const { return m_punmap; }

private:
    // ---- start-up and shut-down (MainDlg.cpp) ----
    void BuildSubWindows();
    void ConnectLobby();
    void OnDestroy();
    void PlaceGameWindow();
    void OnGameTipMsg(const GAMETIPMSG& tip);

    // ---- layout from the configuration (MainDlgLayout.cpp) ----
    void InitTitle();
    void InitSystemButtons();
    void InitAdvert();
    void InitPlayerPanel();
    void InitPropPanel();
    void InitChatPanel();
    void CreateMessageBox();
    void InitSetDlg();
    void CreateTipPopup();
    void CreateInputPopup();
    void LoadExitTips();
    void CreateAwardDialog();
    void CreateFullScreenDialogs();
    void LoadWindowOptions();
    void ShowGameTips();
    void OnSize(int cx, int cy);
    void DrawTitle(CDC* dc);
    void ShowInput(bool moveOnly, int channel, const std::string& target);
    int PlayerPanelWidth() const;
    // The rectangle of a pop-up w x h centred in the part of the window left of the player list.
    CRect CentreLeftOfPlayers(int width, int height) const;
    std::string OptionsFile() const;

    // ---- commands, timers and chat sending (MainDlgCommands.cpp) ----
    void OnTimer(uintptr_t id);
    void OnCloseMsg();
    void OnMessageBtn(WPARAM button, LPARAM type);
    void OnOkCommand();
    void OnCancelCommand();
    LRESULT OnKick(const int32_t* record);
    void OnLobbyLost();
    void OnSystemSpeech(int number);
    LRESULT OnChatSend(const char* text, int channel);
    void OnShowInputPun(int number);
    bool TakeChatSlot();
    void InitPun();
    bool LoadPunFile(CLuaIniFile& reader, const std::string& path);
    void OnShowChatTip();
    void OnShowPropTip(const char* description, const RECT* rect);
    void ShowTip(const CRect& rect, int mode, const std::vector<TipItem>& texts, const std::vector<TipImage>& images);
    void HideTip();
    void DeleteTipFonts();
    void OnSetChanged();
    LRESULT OnSound(const char* file, int mode);
    // The maximise and restore buttons: where the window options allow the size, a skin without a
    // maximised size toggles full screen; otherwise the choice is saved and the window takes the
    // work area, or its own size centred.
    void SizeWindow(bool maximised);
    void OnFullScreenChanged();
    void OpenLink(const std::string& address);
    void OpenGroupLink();
    void TakeScreenshot();
    void ShowSettings();
    std::string GetExitTip(int32_t status) const;
    bool IsOptionOn(const char* key);
    void PlayMusic();

    ShellArgs m_args;
    std::string m_commandLine;
    ITablePanelFactory* m_factory = nullptr;
    CLuaIniFile m_config;
    std::string m_skinfolder;
    std::string m_taskicon;  // the icon file in the skin folder
    int32_t m_dlgwidth = 1024;
    int32_t m_dlgheight = 768;
    std::map<int32_t, std::string> m_punmap;
    std::string m_punext = "mp3";
    std::string m_title;
    CRect m_titleRect;
    UINT m_titleFormat = DT_WORDBREAK;
    COLORREF m_titleColour = RGB(255, 255, 255);
    CFont m_titleFont;
    std::string m_shoplink;
    std::string m_cmpltlink;
    std::map<int32_t, std::string> m_exittips;
    std::map<std::string, int> m_windowoptions;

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
    int64_t m_lastmatchdata = 0;
    int32_t m_startmatchid = 0;
    int32_t m_matchseconds = 0;
    int32_t m_promotion = 0;
    int32_t m_signupnum = 0;
    bool m_closing = false;
    bool m_chatallowed = true;
    int32_t m_chatcountdown = 8;
    bool m_toofastnotice = true;
    int32_t m_closecountdown = 10;
    std::map<uint64_t, RoomPlayer> m_collecting;  // the batches of the player list in arrival

    // The panels and pop-ups, their configured sizes and the right-hand column.
    std::unique_ptr<IAdvertPanel> m_advert;
    std::unique_ptr<IPlayerPanel> m_players;
    std::unique_ptr<IPropPanel> m_props;
    std::unique_ptr<IChatPanel> m_chat;
    std::unique_ptr<ISettingsDialog> m_setdlg;
    std::unique_ptr<ITipPopup> m_tip;
    std::unique_ptr<IInputPopup> m_input;
    std::unique_ptr<IAwardDialog> m_award;
    std::unique_ptr<CDlgMessage> m_messagebox;
    std::vector<HFONT> m_tipFonts;  // the fonts of the tip items shown
    CButtonGroup* m_systembuttons = nullptr;
    CSize m_advertSize;
    std::string m_advertLink;  // the advert page the game's configuration names
    CSize m_playerSize;
    CSize m_propSize;
    CSize m_chatSize;
    CSize m_messageSize;
    CSize m_awardSize;
    CSize m_setSize;
    int m_nextTop = 0;
    int m_itemEntrants = -1;
    int m_itemPromoted = -1;
    int m_itemClock = -1;
    int m_itemRank = -1;
    CSize m_lastSize;

    IIndirPool* m_pool = nullptr;
    CNetSink* m_netsink = nullptr;
    std::atomic<CClient*> m_client{nullptr};  // read by SendGameData from any thread
    std::atomic<HWND> m_linkWindow{nullptr};  // the window hand-offs go to; null once it closes
    bool m_destroying = false;
};
