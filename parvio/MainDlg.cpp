// The game client's table window: start-up, shut-down, the message map and the game-module host.
#include "MainDlg.h"
#include "foundation/util/FileUtil.h"
#include "platform/win/MessageBox.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include "Client.h"
#include "FullScreenDlg.h"
#include "NetSink.h"
#include "SoundWnd.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/IniReader.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/ReplacingFile.h"
#include "common/protocol/IntRecords.h"
#include "platform/win/WindowIcon.h"

// OnUpDatePlayerGameInfo fills the name, avatar and sex from seat 0; SendPlayerAct reads the ids.
RoomPlayer g_my;

namespace {

constexpr UINT kDialogTemplate = 102;
constexpr UINT kSoundWindowId = 5000;
// The most of a module's text OnData reads looking for its end.
constexpr size_t kModuleTextBytes = 64 * 1024;

// Logs a start-up failure; before the logger runs the line goes to standard error instead.
void LogStartFailure(const char* text, bool loggerRunning)
{
    Log(LOG_ERROR, text);
    if (!loggerRunning)
        std::fprintf(stderr, "%s\n", text);
}

}  // namespace

CMainDlg::CMainDlg(const std::string& commandLine, CWnd* parent)
    : CSkinFrameDlg(kDialogTemplate, parent), m_commandLine(commandLine), m_factory(&DefaultTablePanels())
{}

CMainDlg::~CMainDlg()
{
    // OnDestroy sets this pointer to null after releasing the group, so the group is released here
    // only when that did not run.
    ReleaseButtonGroup(m_systembuttons);
}

// The order matters: the arguments name the game folder, the configuration in it gives the log
// level, skin and size, and the panels and the module are made from these. The lobby link comes
// last, so its records find the panels already built. A bad command line, configuration, skin or
// size ends the dialog; a missing module, word library or lobby is logged and the window stays.
BOOL CMainDlg::OnInitDialog()
{
    CSkinFrameDlg::OnInitDialog();
    ModifyStyle(0, WS_SYSMENU);
    m_linkWindow = m_hWnd;
    m_args = ParseShellArgs(m_commandLine);
    if (!m_args.stored) {
        // Not a line of a lobby this client goes with: the player is told rather than left with
        // no window at all.
        LogInit("Parvio", 1, 0, nullptr);
        LogFormat(LOG_ERROR | LOG_KEEP, "CMainDlg::OnInitDialog(), 无法识别的命令行: %s", m_commandLine.c_str());
        AfxMessageBox("游戏启动参数错误，请从大厅重新进入游戏!", MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_chatcountdown = m_args.chatinterval;

    const std::string path = MakeModulePath(m_args.gamename + "/config.ini");
    if (!m_config.Load(path.c_str())) {
        EndDialog(IDCANCEL);
        char line[1200];
        std::snprintf(line, sizeof line, "CMainDlg::OnInitDialog(), 打开配置文件config.ini失败! filename=%s",
                      path.c_str());
        // The logger is not running yet, since its level comes from the configuration that failed
        // to load; the line therefore goes to standard error too.
        LogStartFailure(line, false);
        return TRUE;
    }
    char logName[20];
    // The prefix takes 6 characters and the longest int 11, so with the closing zero at most 18 of
    // the 20 bytes are used.
    std::snprintf(logName, sizeof logName, "Parvio%d", m_args.matchid);
    LogInit(logName, 1, m_config.GetInt("config.loglevel", 0, true), nullptr);
    LogFormat(LOG_INFO | LOG_KEEP, "the game client starts for match %d", m_args.matchid);

    m_skinfolder = MakeModulePath(m_args.gamename) + "//" + m_config.GetString("resource.respath", "", true);
    m_taskicon = m_config.GetString("resource.taskicon", "", true);
    // Folder and icon name are joined without a separator, so the configured values have to supply
    // the slash between them.
    if (!m_taskicon.empty())
        SetWindowIconFile(m_hWnd, (m_skinfolder + m_taskicon).c_str());
    if (!LoadSkin(m_skinfolder)) {
        Log(LOG_ERROR, "边框图片加载失败");
        LogFormat(LOG_ERROR, "respath = %s", m_skinfolder.c_str());
        EndDialog(IDCANCEL);
        return FALSE;
    }
    const std::string dlgsize = m_config.GetString("resource.dlgsize", "", true);
    std::vector<std::string> size;
    SplitString(dlgsize, ',', &size);
    // The size is one text such as "1024,768", split into width and height. A Lua number or table
    // under this key would not be found by GetString and would end up here as an empty text.
    if (size.size() != 2) {
        LogFormat(LOG_ERROR, "窗口初始大小配置错误 dlgsize = %s", dlgsize.c_str());
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_dlgwidth = std::atoi(size[0].c_str());
    m_dlgheight = std::atoi(size[1].c_str());
    SetOptionsFile(OptionsFile());
    SetFrameSize(m_dlgwidth, m_dlgheight);

    // Has to exist before InitSound, which uses the pointer without a check.
    m_soundwnd = std::make_unique<CSoundWnd>(MakeProgramSoundBackend(), MakeModulePath(""));
    m_soundwnd->Create(this, kSoundWindowId);
    BuildSubWindows();
    InitSound();

    const std::string module = m_args.gamename + "/" + m_args.gamename + ".so";
    // The name appears twice in the path, plus 4 characters for the slash and ".so": a game name
    // of 61 characters gives 126 and passes, one of 62 gives 128 and is refused.
    if (module.size() > 127) {
        LogFormat(LOG_ERROR, "加载游戏DLL失败! errorid = %d", ENAMETOOLONG);
    } else {
        LoadGame(MakeModulePath(module));
    }
    if (!LoadLexguardDll(MakeModulePath("liblexguard.so")))
        Log(LOG_ERROR, "CMain::OnInitDialog 载入字符检测动态库失败!");
    LoadWindowOptions();
    ShowGameTips();
    ConnectLobby();
    return TRUE;
}

void CMainDlg::BuildSubWindows()
{
    m_shoplink = m_config.GetString("resource.link.shop", "", true);
    m_cmpltlink = m_config.GetString("resource.link.cmplt", "", true);
    InitTitle();
    InitSystemButtons();
    InitAdvert();
    InitPlayerPanel();
    InitPropPanel();
    InitChatPanel();
    CreateMessageBox();
    InitSetDlg();
    CreateTipPopup();
    CreateInputPopup();
    LoadExitTips();
    CreateAwardDialog();
    CreateFullScreenDialogs();
}

// Each failure returns early and leaves what was made so far to OnDestroy, which frees the client,
// the pool and the sink. The window stays open without a link, and SendGameData and SendPlayerAct
// then do nothing because m_client is null.
void CMainDlg::ConnectLobby()
{
    m_pool = CreateIndirPool();
    if (!m_pool) {
        Log(LOG_ERROR, "网络启动失败");
        return;
    }
    m_netsink = new CNetSink;
    m_pool->SetSink(m_netsink, 30);
    // Set before Start, so the sink already knows its window when the pool begins to work.
    m_netsink->m_maindlg = this;
    if (!m_pool->Start(0, 0, 1)) {
        Log(LOG_ERROR, "网络启动失败");
        return;
    }
    std::string address = m_config.GetString("resource.debug.ip", "", true);
    // Without the debug setting the lobby is expected on this same machine, at the port from the
    // command line.
    if (address.empty())
        address = "127.0.0.1";
    IIndirConnect* link = m_pool->Connect(address.c_str(), m_args.lobbyport, false);
    if (!link) {
        Log(LOG_ERROR, "MainDlg::OnInitDialog 链接Lobby失败!");
        return;
    }
    CClient* client = new CClient(link);
    client->m_sink = m_netsink;
    m_netsink->m_client = client;
    m_client = client;  // whole before a module's thread may see it
    if (!link->SetCallback(client))
        Log(LOG_ERROR, "CMainDlg::OnInitDialog 链接Lobby时 设置回调失败");
}

// A case that returns has dealt with the message completely; one that breaks also passes it to the
// base class below. Several table messages carry pointers in wParam or lParam, so their sender has
// to keep the data alive until the handler is done.
LRESULT CMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LINK_CALL:
        // Once closing has begun the record is refused with its own result, so the caller can tell
        // it was not run.
        return m_destroying ? kLinkCallSkipped : RunLinkCall(wParam);
    case WM_TABLE_CLOSE:
        OnCloseMsg();
        return 0;
    case WM_TABLE_CHAT:
        return OnChatSend(reinterpret_cast<const char*>(wParam), static_cast<int>(lParam));
    case WM_TABLE_INPUT_APPEND:
        if (m_input && m_input->Window()->IsWindowVisible() && wParam)
            m_input->AppendText(reinterpret_cast<const char*>(wParam));
        return 0;
    case WM_TABLE_SHOW_INPUT:
        // Channel 2 is private chat and needs a name in lParam; a null or empty one is refused.
        // For other channels lParam is not read.
        if (wParam == 2 && !(lParam && *reinterpret_cast<const char*>(lParam))) {
            Log(LOG_ERROR, "CMainDlg::OnShowInput() 私聊对象为空!");
            return 0;
        }
        ShowInput(false, static_cast<int>(wParam), wParam == 2 ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case WM_TABLE_QUIP:
        OnShowInputPun(static_cast<int>(lParam));
        return 0;
    case WM_TABLE_PROP_TIP:
        OnShowPropTip(reinterpret_cast<const char*>(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_TABLE_HIDE_TIP:
        // Only an empty or null text hides the tip; a message that carries text leaves it as it
        // is.
        if ((!wParam || !*reinterpret_cast<const char*>(wParam)) && m_tip && m_tip->Window()->IsWindowVisible())
            HideTip();
        return 0;
    case WM_TABLE_SHOW_QUIPS:
        OnShowChatTip();
        return 0;
    // This message and the next work as a pair: the first stops the hide timer, the second starts
    // it again with 500 ms, so the tip stays up in between.
    case WM_TABLE_KEEP_TIP:
        if (m_tip && m_tip->Window()->IsWindowVisible())
            KillTimer(kTipTimer);
        return 0;
    case WM_TABLE_LEAVE_TIP:
        if (m_tip && m_tip->Window()->IsWindowVisible())
            SetTimer(kTipTimer, 500);
        return 0;
    case WM_TABLE_NOTHING:
        return 0;
    case WM_TABLE_SYSTEM_SPEECH:
        OnSystemSpeech(static_cast<int>(wParam));
        return 0;
    case WM_TABLE_KICK:
        return OnKick(reinterpret_cast<const int32_t*>(wParam));
    case WM_TABLE_LOBBY_LOST:
        OnLobbyLost();
        return 0;
    case WM_TABLE_MESSAGE_BTN:
        OnMessageBtn(wParam, lParam);
        return 0;
    case WM_TABLE_SETTINGS:
        if (wParam == 1000)
            OnSetChanged();
        // lParam carries the error code of a failed save. The new settings have been applied just
        // above, so the player is told that they will not last beyond this session.
        if (wParam == 1000 && lParam != 0) {
            const std::string text = "\r游戏设置未能保存（" + SaveFailureReason(static_cast<int>(lParam)) +
                "），下次进入游戏时将恢复原来的设置。";
            ShowTableMessage(text.c_str(), 0);
        }
        return 0;
    case WM_TABLE_SOUND:
        return OnSound(reinterpret_cast<const char*>(wParam), static_cast<int>(lParam));
    case WM_FRAME_FULLSCREEN:
        OnFullScreenChanged();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_SIZE: {
        // The base class handles the new size first, and the table's own layout follows.
        const LRESULT result = CSkinFrameDlg::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return result;
    }
    // The frame and title are painted here and TRUE is returned, so the default erase does not
    // paint over them. The input pop-up is a window of its own and is moved along with the table.
    case WM_ERASEBKGND:
        DrawFrame(reinterpret_cast<CDC*>(wParam));
        DrawTitle(reinterpret_cast<CDC*>(wParam));
        if (m_input && m_input->Window()->IsWindowVisible())
            ShowInput(true, 0, "");
        return TRUE;
    case WM_MOUSEMOVE:
        if (m_input && m_input->Window()->IsWindowVisible())
            ShowInput(true, 0, "");
        break;
    case WM_ACTIVATE:
        // The low word of wParam is the activation state and the high word tells whether the
        // window is minimised; the game window gets both. The base class does not see this
        // message.
        if (m_gamewnd)
            m_gamewnd->OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
        return 0;
    case WM_DESTROY:
        // Runs before the base class handles the message, while the window handle still exists.
        OnDestroy();
        break;
    default:
        break;
    }
    return CSkinFrameDlg::WindowProc(message, wParam, lParam);
}

BOOL CMainDlg::PreTranslateMessage(MSG* msg)
{
    // The Escape that asked whether to leave, held a moment longer, must not take the question back.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN) &&
        (HIWORD(static_cast<uintptr_t>(msg->lParam)) & KF_REPEAT) && m_messagebox && m_messagebox->IsWindowVisible())
        return TRUE;
    // While the input pop-up is open, a key other than Escape (27) or Enter (13) moves the focus
    // to its edit field, so the player can type without clicking there first.
    if (msg->message == WM_KEYDOWN && msg->wParam != 27 && msg->wParam != 13 && m_input &&
        m_input->Window()->IsWindowVisible())
        m_input->FocusEdit();
    return CSkinFrameDlg::PreTranslateMessage(msg);
}

void CMainDlg::OnOK()
{
    // The base class's OnOK is not called, so Enter does not close the dialog by itself; OnCancel
    // does the same for Escape.
    OnOkCommand();
}

void CMainDlg::OnCancel()
{
    OnCancelCommand();
}

void CMainDlg::StopLinkAtExit()
{
    // Takes the first steps of OnDestroy in the same order, but deletes nothing: the client, the
    // pool and the sink stay allocated, and the module stays loaded.
    m_destroying = true;
    if (m_netsink)
        m_netsink->m_maindlg = nullptr;
    m_linkWindow = nullptr;
    if (m_pool)
        m_pool->Stop();
}

// Nothing may reach the window once it closes: hand-offs are refused before the module goes and
// the pool stops (the window layer answers a dispatcher or a module's thread waiting on the window
// at once, from the start of its destruction).
void CMainDlg::OnDestroy()
{
    m_destroying = true;
    if (m_netsink)
        m_netsink->m_maindlg = nullptr;
    m_linkWindow = nullptr;
    // The module goes while the client still exists, because its window may call SendGameData as
    // it closes.
    UnloadGame();
    if (m_pool)
        m_pool->Stop();
    // The module is unloaded and the pool stopped by now. The exchange empties the pointer before
    // the delete, so a later SendGameData or SendPlayerAct finds null and returns.
    delete m_client.exchange(nullptr);
    delete m_pool;
    m_pool = nullptr;
    delete m_netsink;
    m_netsink = nullptr;
    ReleaseButtonGroup(m_systembuttons);
    m_systembuttons = nullptr;
    m_soundwnd.reset();
    // Destroys the window, not the object: panels held by unique_ptr live on until the dialog
    // object goes. The check on m_hWnd skips those whose window was not created or is already
    // gone.
    auto destroy = [](CWnd* wnd) {
        if (wnd && wnd->m_hWnd)
            wnd->DestroyWindow();
    };
    if (m_advert)
        destroy(m_advert->Window());
    if (m_props)
        destroy(m_props->Window());
    if (m_players)
        destroy(m_players->Window());
    if (m_chat)
        destroy(m_chat->Window());
    destroy(m_messagebox.get());
    if (m_setdlg)
        destroy(m_setdlg->Window());
    if (m_award)
        destroy(m_award->Window());
    if (m_input)
        destroy(m_input->Window());
    if (m_tip)
        destroy(m_tip->Window());
    destroy(m_hideFullScreen);
    destroy(m_fullScreenHost);
    // These two are plain pointers without an owner object, so they are deleted here, after their
    // windows are destroyed.
    delete m_hideFullScreen;
    m_hideFullScreen = nullptr;
    delete m_fullScreenHost;
    m_fullScreenHost = nullptr;
    m_titleFont.DeleteObject();
    DeleteTipFonts();
    FreeLexguardDll();
}

void CMainDlg::NotifyLobbyLost(bool, bool)
{
    // SendMessage runs the handler on the window's thread and returns when it has finished. Both
    // arguments are ignored.
    SendMessage(WM_TABLE_LOBBY_LOST);
}

void CMainDlg::AddChatText(const std::string& text, COLORREF colour, bool playersText)
{
    if (!m_chat)
        return;
    if (playersText)
        m_chat->AddPlainText(text, colour);
    else
        m_chat->AddText(text, colour);
}

// ---- Module host ----

void CMainDlg::LoadGame(const std::string& path)
{
    LogFormat(LOG_INFO, "动态库路径%s", path.c_str());
    LogFormat(LOG_INFO, "游戏路径 gamepath = %s", m_args.gamename.c_str());
    char current[2048] = {};
    if (!getcwd(current, sizeof current))
        current[0] = '\0';
    LogFormat(LOG_INFO, "CurrentDirectory = %s", current);
    // dlopen need not set errno. Clearing it first keeps an old error out of the log line below,
    // which falls back to ENOENT when it is still 0.
    errno = 0;
    // RTLD_NOW resolves the module's functions at once, so a missing one fails here and not in the
    // middle of a game. RTLD_LOCAL keeps its symbols out of the lookup of libraries loaded later.
    m_hGameModule = dlopen(ExistingPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hGameModule) {
        LogFormat(LOG_ERROR, "加载游戏DLL失败! errorid = %d", errno ? errno : ENOENT);
        LogFormat(LOG_ERROR, "%s", dlerror());
        return;
    }
    if (!ModuleVersionMatches()) {
        dlclose(m_hGameModule);
        m_hGameModule = nullptr;
        ShowTableMessage("\r游戏模块版本不符, 请重新安装游戏!", 3);
        return;
    }
    m_pfnCreateGameWnd = reinterpret_cast<CreateGameWndFn>(dlsym(m_hGameModule, "CreateGameWnd"));
    if (!m_pfnCreateGameWnd) {
        Log(LOG_ERROR, "CMainDlg::LoadGame(), 获取创建函数地址失败!");
        return;
    }
    // Both functions must be found before a window is made: UnloadGame calls this one without a
    // check whenever m_gamewnd is set. On failure the library stays loaded until UnloadGame.
    m_pfnDestroyGameWnd = reinterpret_cast<DestroyGameWndFn>(dlsym(m_hGameModule, "DestroyGameWnd"));
    if (!m_pfnDestroyGameWnd) {
        Log(LOG_ERROR, "CMainDlg::LoadGame(), 获取销毁函数地址失败!");
        return;
    }
    m_gamewnd = m_pfnCreateGameWnd(this, this);
    if (!m_gamewnd)
        return;
    char param[64] = {};
    std::snprintf(param, sizeof param, "%d", m_args.moduleparam);
    // The start parameter, and the result setting if there is one, reach the module before Init,
    // so it can use them there.
    m_gamewnd->OnNotify(32, param, 63);
    const std::string result = m_config.GetString("config.result", "", true);
    if (!result.empty())
        m_gamewnd->OnNotify(32, result.c_str(), 3);
    LogFormat(LOG_INFO, "游戏路径! gamepath = %s", m_args.gamename.c_str());
    m_gamewnd->Init(m_args.matchid, m_args.playmode, m_args.gamename.c_str());
    PlaceGameWindow();
}

// A module built against another contract would be called through the wrong table: ask it first.
bool CMainDlg::ModuleVersionMatches() const
{
    const auto version = reinterpret_cast<GameModuleVersionFn>(dlsym(m_hGameModule, "GameModuleVersion"));
    // A module without the version function counts as version -1 and is logged with that number.
    const int32_t found = version ? version() : -1;
    if (found == kGameModuleVersion)
        return true;
    LogFormat(LOG_ERROR, "CMainDlg::LoadGame(), 游戏模块版本%d与游戏客户端的版本%d不符, 不加载", found,
              kGameModuleVersion);
    return false;
}

void CMainDlg::PlaceGameWindow()
{
    if (!m_gamewnd)
        return;
    CRect client;
    GetClientRect(&client);
    // The game gets what the frame edges, the bottom strip and the advert column leave. With a
    // client area of 1024 by 768, side edges of 4, an advert 200 wide, a top of 30 and a bottom of
    // 40, it is 816 by 698 at (4, 30).
    m_gamewnd->MoveWindow(LeftEdge(), TopEdge(), client.Width() - LeftEdge() - RightEdge() - m_advertSize.cx,
                          client.Height() - TopEdge() - BottomLeftHeight());
}

// The order is fixed: the window is closed and handed back to the module's own destroy function
// before dlclose, because its code lives in the library. Clearing the handle makes a second call
// return at once.
void CMainDlg::UnloadGame()
{
    if (!m_hGameModule)
        return;
    if (m_gamewnd) {
        m_gamewnd->Close();
        m_pfnDestroyGameWnd(m_gamewnd);
        m_gamewnd = nullptr;
    }
    dlclose(m_hGameModule);
    m_hGameModule = nullptr;
    m_pfnCreateGameWnd = nullptr;
    m_pfnDestroyGameWnd = nullptr;
}

bool CMainDlg::LoadLexguardDll(const std::string& path)
{
    LogFormat(LOG_INFO, "CMainDlg::LoadLexguardDll 路径:%s", path.c_str());
    m_hLexguard = dlopen(ExistingPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hLexguard) {
        LogFormat(LOG_ERROR, "加载字符检测DLL失败! errorid = %d", ENOENT);
        return false;
    }
    // If the function is missing, the library stays loaded until FreeLexguardDll, and m_lexguard
    // stays null.
    m_lexguard = reinterpret_cast<const char* (*)(const char*)>(dlsym(m_hLexguard, "HasSensitiveWord"));
    if (!m_lexguard) {
        LogFormat(LOG_ERROR, "获取创建函数地址失败! errorid = %d", ENOENT);
        return false;
    }
    Log(LOG_INFO, "加载字符检测DLL成功...");
    return true;
}

void CMainDlg::FreeLexguardDll()
{
    if (m_hLexguard)
        dlclose(m_hLexguard);
    // The function pointer is cleared together with the handle, since it points into the library
    // just closed.
    m_hLexguard = nullptr;
    m_lexguard = nullptr;
}

void CMainDlg::CloseGame()
{
    // Takes the same path as a click on the close button, so a module cannot skip what that button
    // does.
    OnButtonClick(kCloseButton);
}

void CMainDlg::SendGameData(const void* data, unsigned len)
{
    // Loaded once into a local, so the check and the send use the same pointer. This may run on a
    // module's thread.
    CClient* client = m_client.load();
    if (!client)
        return;
    RelayBlob block;
    std::memset(&block, 0, sizeof block);
    block.matchid = m_args.matchid;
    // The length is capped before the copy, so memcpy stays inside the block even for an oversized
    // len. The stricter check below then decides about sending: the most that goes out is kMaxData
    // - 8 bytes.
    block.length = static_cast<int32_t>(len > RelayBlob::kMaxData ? RelayBlob::kMaxData : len);
    std::memcpy(block.data, data, static_cast<size_t>(block.length));
    if (len > RelayBlob::kMaxData - 8u) {
        // The body would not fit one message: nothing is sent.
        LogFormat(LOG_ERROR, "CMainDlg::SendGameData len = %u too long, not sent", len);
        return;
    }
    client->SendGameMsg(&block);
}

void CMainDlg::OnUpDatePlayerGameInfo(int pos, gamemodule::PlayerGameInfo info)
{
    {
        // The lock covers the seat map and g_my together, so another thread does not see one
        // updated without the other. It is released before the log call.
        std::lock_guard<std::mutex> lock(m_seatLock);
        m_playergameinfo[pos] = info;
        if (pos == 0) {
            // Cleared first, so a shorter name leaves no tail of the old one; at most 20 bytes are
            // copied.
            std::memset(g_my.base.nickname, 0, sizeof g_my.base.nickname);
            std::memcpy(g_my.base.nickname, info.nickname, strnlen(info.nickname, 20));
            g_my.base.clientavatar = info.clientlogo;
            g_my.base.sex = info.sex != 0 ? '1' : '0';
        }
    }
    LogFormat(LOG_DEBUG, "CMainDlg::OnUpDatePlayerGameInfo pos = %d, nickname = %.21s", pos, info.nickname);
}

void CMainDlg::SendPlayerAct()
{
    CClient* client = m_client.load();
    if (!client)
        return;
    FiveIntRecord record{m_args.matchid, 0, 0, 0, 4};
    {
        // Both ids are read under one lock and so belong together; the send happens after it is
        // released, so a slow link does not hold up other threads.
        std::lock_guard<std::mutex> lock(m_seatLock);
        record.value2 = g_my.numberid;
        record.value3 = g_my.areaid;
    }
    client->SendPlayerActMsg(&record);
    LogFormat(LOG_DEBUG, "MSGPLAYERACT消息发送成功, act = %d, matchid = %d", 0, m_args.matchid);
}

void CMainDlg::OnData(int, const char* data, int len)
{
    if (!data)
        return;
    // A text is zero-terminated, whatever len says (modules give 0, or the text's length without its
    // end): its second byte is there whenever its first is not the end.
    int16_t tag = 0;
    // An empty text may be one byte long, so two bytes are read only when the first is not zero.
    // memcpy allows any alignment of data.
    if (data[0] != '\0')
        std::memcpy(&tag, data, sizeof tag);
    if (tag != kGameTipTag) {
        AddChatText(std::string(data, strnlen(data, kModuleTextBytes)), RGB(250, 84, 23));
        return;
    }
    // Unlike a text, a tagged record depends on len: the two tag bytes are skipped and the
    // remaining len - 2 are parsed, so a len of 0 or 1 is dropped.
    if (len < 2)
        return;
    try {
        GAMETIPMSG tip;
        std::memset(&tip, 0, sizeof tip);
        CBinaryStream stream(false);
        stream.Attach(data + 2, static_cast<size_t>(len - 2));
        stream.ReadValue(&tip.value);
        stream.ReadValue(&tip.type);
        stream.ReadString(tip.text, 501);
        OnGameTipMsg(tip);
    } catch (...) {
        // An exception from parsing or showing the tip stops here and does not pass into the
        // module that called.
        Log(LOG_ERROR, "CMainDlg::OnData GAMETIPMSG catch");
    }
}

void CMainDlg::OnGameTipMsg(const GAMETIPMSG& tip)
{
    // Type 1 gets a heading in front of its text, type 2 is shown as it is, and other types are
    // dropped.
    if (tip.type == 1)
        AddChatText(std::string("游戏小贴士: ") + tip.text, RGB(227, 57, 142));
    else if (tip.type == 2)
        AddChatText(tip.text, RGB(250, 84, 23));
}

int CMainDlg::PlaySound(const std::string& file, int mode)
{
    // SendMessage waits for OnSound to finish, so the pointer into file stays valid and its result
    // can be returned.
    return static_cast<int>(SendMessage(WM_TABLE_SOUND, reinterpret_cast<WPARAM>(file.c_str()), mode));
}

int CMainDlg::PlaySoundList(const std::list<std::string>& files, int mode)
{
    {
        // The list travels through members and the message carries a null name to say so. The lock
        // must be released before SendMessage, which waits for the UI thread: holding it would
        // block that thread as soon as it needs the list.
        std::lock_guard<std::mutex> lock(m_seatLock);
        m_musiclist = files;
        m_musicmode = mode;
    }
    return static_cast<int>(SendMessage(WM_TABLE_SOUND, 0, mode));
}

bool CMainDlg::StopAllSounds()
{
    // The result is false whether or not there was a sound window, so callers learn nothing from
    // it.
    if (m_soundwnd)
        m_soundwnd->Engine().StopAllSounds();
    return false;
}

BOOL CMainDlg::FlashWindow(BOOL invert)
{
    return CWnd::FlashWindow(invert);
}

// ---- Sound ----

void CMainDlg::InitSound()
{
    // A device that does not start is logged and start-up goes on; the sound window itself
    // remains.
    if (!m_soundwnd->StartDevice())
        LogFormat(LOG_ERROR, "CMainDlg::InitSound() errcode = %d", m_soundwnd->Backend()->LastError());
}
