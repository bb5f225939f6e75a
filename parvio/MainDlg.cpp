// The game client's table window: start-up, the lobby link's handlers, the module host, sound.
#include "MainDlg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include "Client.h"
#include "NetSink.h"
#include "SoundWnd.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/IniReader.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/util/PathUtil.h"
#include "lobby/protocol/IntRecords.h"

RoomPlayer g_my;

namespace {

constexpr UINT kDialogTemplate = 102;
constexpr UINT kSoundWindowId = 5000;
constexpr uintptr_t kCloseTimer = 3;

// Logs a start-up failure; before the logger runs the line goes to standard error instead.
void LogStartFailure(const char* text, bool loggerRunning)
{
    Log(LOG_ERROR, text);
    if (!loggerRunning)
        std::fprintf(stderr, "%s\n", text);
}

}  // namespace

CMainDlg::CMainDlg(const std::string& commandLine, CWnd* parent)
    : CSkinFrameDlg(kDialogTemplate, parent), m_commandLine(commandLine)
{
}

CMainDlg::~CMainDlg() = default;

BOOL CMainDlg::OnInitDialog()
{
    CSkinFrameDlg::OnInitDialog();
    m_linkWindow = m_hWnd;
    m_args = ParseShellArgs(m_commandLine);
    m_chatcountdown = m_args.chatinterval;

    char path[1024];
    std::snprintf(path, sizeof path, "%s%s/%s", GetModulePath().c_str(), m_args.gamename.c_str(), "config.ini");
    if (!m_config.Load(path)) {
        EndDialog(IDCANCEL);
        char line[1200];
        std::snprintf(line, sizeof line, "CMainDlg::OnInitDialog(), 打开配置文件config.ini失败! filename=%s", path);
        LogStartFailure(line, false);
        return TRUE;
    }
    char logName[20];
    std::snprintf(logName, sizeof logName, "Parvio%d", m_args.matchid);
    LogInit(logName, 1, m_config.GetInt("config.loglevel", 0, true), nullptr);

    m_skinfolder = GetModulePath() + m_args.gamename + "//" + m_config.GetString("resource.respath", "", true);
    m_config.GetString("resource.taskicon", "", true);  // the window layer has no task icons
    if (!LoadSkin(m_skinfolder)) {
        Log(LOG_ERROR, "边框图片加载失败");
        LogFormat(LOG_ERROR, "respath = %s", m_skinfolder.c_str());
        EndDialog(IDCANCEL);
        return FALSE;
    }
    const std::string dlgsize = m_config.GetString("resource.dlgsize", "", true);
    std::vector<std::string> size;
    SplitString(dlgsize, ',', &size);
    if (size.size() != 2) {
        LogFormat(LOG_ERROR, "窗口初始大小配置错误 dlgsize = %s", dlgsize.c_str());
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_dlgwidth = std::atoi(size[0].c_str());
    m_dlgheight = std::atoi(size[1].c_str());
    SetFrameSize(m_dlgwidth, m_dlgheight);

    m_soundwnd = std::make_unique<CSoundWnd>(MakeProgramSoundBackend(), GetModulePath());
    m_soundwnd->Create(this, kSoundWindowId);
    m_shoplink = m_config.GetString("resource.link.shop", "", true);
    m_cmpltlink = m_config.GetString("resource.link.cmplt", "", true);
    InitSound();

    const std::string module = m_args.gamename + "/" + m_args.gamename + ".so";
    if (module.size() > 127) {
        LogFormat(LOG_ERROR, "加载游戏DLL失败! errorid = %d", ENAMETOOLONG);
    } else {
        LoadGame(GetModulePath() + module);
    }
    if (!LoadLexguardDll(GetModulePath() + "liblexguard.so"))
        Log(LOG_ERROR, "CMain::OnInitDialog 载入字符检测动态库失败!");
    ConnectLobby();
    return TRUE;
}

void CMainDlg::ConnectLobby()
{
    m_pool = CreateIndirPool();
    if (!m_pool) {
        Log(LOG_ERROR, "网络启动失败");
        return;
    }
    m_netsink = new CNetSink;
    m_pool->SetSink(m_netsink, 30);
    m_netsink->m_maindlg = this;
    if (!m_pool->Start(0, 0, 1)) {
        Log(LOG_ERROR, "网络启动失败");
        return;
    }
    std::string address = m_config.GetString("resource.debug.ip", "", true);
    if (address.empty())
        address = "127.0.0.1";
    IIndirConnect* link = m_pool->Connect(address.c_str(), m_args.lobbyport, false);
    if (!link) {
        Log(LOG_ERROR, "MainDlg::OnInitDialog 链接Lobby失败!");
        return;
    }
    m_client = new CClient(link);
    m_client->m_sink = m_netsink;
    m_netsink->m_client = m_client;
    if (!link->SetCallback(m_client))
        Log(LOG_ERROR, "CMainDlg::OnInitDialog 链接Lobby时 设置回调失败");
}

LRESULT CMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LINK_CALL:
        return m_destroying ? kLinkCallSkipped : RunLinkCall(wParam);
    case WM_TABLE_CLOSE:
        EndDialog(IDOK);
        return 0;
    case WM_TABLE_LOBBY_LOST:
        AddChatText("游戏与大厅断开连接! \n", RGB(255, 208, 74));
        AddChatText("游戏将在10秒后关闭!", RGB(255, 208, 74));
        SetTimer(kCloseTimer, 1000);
        --m_closecountdown;
        return 0;
    case WM_TABLE_MESSAGE_BTN:
        OnMessageBtn(wParam, lParam);
        return 0;
    case WM_TABLE_SOUND:
        return OnSound(reinterpret_cast<const char*>(wParam), static_cast<int>(lParam));
    case WM_TIMER:
        if (wParam == kCloseTimer && --m_closecountdown < 0) {
            KillTimer(kCloseTimer);
            Log(LOG_DEBUG, "CMainDlg::OnMessageBtn TYPE_LOBBY_CLOSE_GAME");
            PostMessage(WM_TABLE_CLOSE);
        }
        return 0;
    case WM_SIZE:
        PlaceGameWindow();
        break;
    case WM_ACTIVATE:
        if (m_gamewnd)
            m_gamewnd->OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
        return 0;
    case WM_DESTROY:
        OnDestroy();
        break;
    default:
        break;
    }
    return CSkinFrameDlg::WindowProc(message, wParam, lParam);
}

// Nothing may reach the window once it closes: hand-offs are refused before the module goes and
// the pool stops (a dispatcher waiting on the window is answered at once).
void CMainDlg::OnDestroy()
{
    m_destroying = true;
    if (m_netsink)
        m_netsink->m_maindlg = nullptr;
    m_linkWindow = nullptr;
    AnswerSendsTo(m_hWnd);
    UnloadGame();
    if (m_pool)
        m_pool->Stop();
    delete m_client;
    m_client = nullptr;
    delete m_pool;
    m_pool = nullptr;
    delete m_netsink;
    m_netsink = nullptr;
    m_soundwnd.reset();
}

void CMainDlg::OnMessageBtn(WPARAM button, LPARAM type)
{
    if (button != 1000)
        return;
    if (type == 1) {
        m_closing = true;
        if (m_client)
            m_client->SendEndGameMsg(m_args.matchid);
        PostMessage(WM_TABLE_CLOSE);
    } else if (type == 3) {
        Log(LOG_DEBUG, "CMainDlg::OnMessageBtn TYPE_LOBBY_CLOSE_GAME");
        PostMessage(WM_TABLE_CLOSE);
    }
}

void CMainDlg::ShowTableMessage(const char* text, int type)
{
    if (m_closing)
        return;
    if (text && *text)
        m_lastMessage = text;
    LogFormat(LOG_INFO, "CMainDlg::ShowTableMessage type = %d, text = %s", type, m_lastMessage.c_str());
}

void CMainDlg::NotifyLobbyLost(bool, bool)
{
    SendMessage(WM_TABLE_LOBBY_LOST);
}

void CMainDlg::AddChatText(const std::string&, COLORREF)
{
    // The table has no chat pane yet.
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
    errno = 0;
    m_hGameModule = dlopen(ExistingPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hGameModule) {
        LogFormat(LOG_ERROR, "加载游戏DLL失败! errorid = %d", errno ? errno : ENOENT);
        LogFormat(LOG_ERROR, "%s", dlerror());
        return;
    }
    m_pfnCreateGameWnd = reinterpret_cast<CreateGameWndFn>(dlsym(m_hGameModule, "CreateGameWnd"));
    if (!m_pfnCreateGameWnd) {
        Log(LOG_ERROR, "CMainDlg::LoadGame(), 获取创建函数地址失败!");
        return;
    }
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
    m_gamewnd->OnNotify(32, param, 63);
    const std::string result = m_config.GetString("config.result", "", true);
    if (!result.empty())
        m_gamewnd->OnNotify(32, result.c_str(), 3);
    LogFormat(LOG_INFO, "游戏路径! gamepath = %s", m_args.gamename.c_str());
    m_gamewnd->Init(m_args.matchid, m_args.playmode, m_args.gamename.c_str());
    PlaceGameWindow();
}

void CMainDlg::PlaceGameWindow()
{
    if (!m_gamewnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int advertWidth = 0;  // the right-hand column is built by the table's layout
    m_gamewnd->MoveWindow(LeftEdge(), TopEdge(), client.Width() - LeftEdge() - RightEdge() - advertWidth,
                          client.Height() - TopEdge() - BottomLeftHeight());
}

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
    m_lexguard = reinterpret_cast<const char* (*)(const char*)>(dlsym(m_hLexguard, "HasSensitiveWord"));
    if (!m_lexguard) {
        LogFormat(LOG_ERROR, "获取创建函数地址失败! errorid = %d", ENOENT);
        return false;
    }
    Log(LOG_INFO, "加载字符检测DLL成功...");
    return true;
}

void CMainDlg::CloseGame()
{
    // The close button: at a room table leave at once (the exit texts come with the layout).
    if (m_args.playmode != 0) {
        OnMessageBtn(1000, 1);
    } else if (m_inmatch) {
        ShowTableMessage("\r您确定要退出比赛!", 1);
    } else {
        OnOK();
    }
}

void CMainDlg::SendGameData(const void* data, unsigned len)
{
    if (!m_client)
        return;
    RelayBlob block;
    std::memset(&block, 0, sizeof block);
    block.matchid = m_args.matchid;
    block.length = static_cast<int32_t>(len > RelayBlob::kMaxData ? RelayBlob::kMaxData : len);
    std::memcpy(block.data, data, static_cast<size_t>(block.length));
    if (len > RelayBlob::kMaxData - 8u) {
        // The body would not fit one message: nothing is sent.
        LogFormat(LOG_ERROR, "CMainDlg::SendGameData len = %u too long, not sent", len);
        return;
    }
    m_client->SendGameMsg(&block);
}

void CMainDlg::OnUpDatePlayerGameInfo(int pos, gamemodule::PlayerGameInfo info)
{
    {
        std::lock_guard<std::mutex> lock(m_seatLock);
        m_playergameinfo[pos] = info;
        if (pos == 0) {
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
    if (!m_client)
        return;
    FiveIntRecord record{m_args.matchid, 0, 0, 0, 4};
    {
        std::lock_guard<std::mutex> lock(m_seatLock);
        record.value2 = g_my.numberid;
        record.value3 = g_my.areaid;
    }
    m_client->SendPlayerActMsg(&record);
    LogFormat(LOG_DEBUG, "MSGPLAYERACT消息发送成功, act = %d, matchid = %d", 0, m_args.matchid);
}

void CMainDlg::OnData(int, const char* data, int len)
{
    if (!data || len <= 0)
        return;
    int16_t tag = 0;
    if (len >= 2)
        std::memcpy(&tag, data, sizeof tag);
    if (tag != kGameTipTag) {
        AddChatText(std::string(data, strnlen(data, static_cast<size_t>(len))), RGB(250, 84, 23));
        return;
    }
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
        Log(LOG_ERROR, "CMainDlg::OnData GAMETIPMSG catch");
    }
}

void CMainDlg::OnGameTipMsg(const GAMETIPMSG& tip)
{
    if (tip.type == 1)
        AddChatText(std::string("游戏小贴士: ") + tip.text, RGB(227, 57, 142));
    else if (tip.type == 2)
        AddChatText(tip.text, RGB(250, 84, 23));
}

int CMainDlg::PlaySound(const std::string& file, int mode)
{
    return static_cast<int>(SendMessage(WM_TABLE_SOUND, reinterpret_cast<WPARAM>(file.c_str()), mode));
}

int CMainDlg::PlaySoundList(const std::list<std::string>& files, int mode)
{
    {
        std::lock_guard<std::mutex> lock(m_seatLock);
        m_musiclist = files;
        m_musicmode = mode;
    }
    return static_cast<int>(SendMessage(WM_TABLE_SOUND, 0, mode));
}

bool CMainDlg::StopAllSounds()
{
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
    if (!m_soundwnd->StartDevice())
        LogFormat(LOG_ERROR, "CMainDlg::InitSound() errcode = %d", m_soundwnd->Backend()->LastError());
}

bool CMainDlg::IsOptionOn(const char* key)
{
    CIniReader moduleset(ExistingPath(GetModulePath() + m_args.gamename + "/moduleset.ini"));
    moduleset.ReadFile();
    return moduleset.GetValueInt("config", key, 0) == 1;
}

LRESULT CMainDlg::OnSound(const char* file, int mode)
{
    if (mode < 3) {
        if (!file) {
            Log(LOG_ERROR, "CMainDlg::OnSound 文件名为空!");
            return 1;
        }
        if (m_soundwnd && IsOptionOn("sound"))
            m_soundwnd->Engine().PlaySingleSound(file, mode);
        return 0;
    }
    if (m_soundwnd && IsOptionOn("music")) {
        std::list<std::string> list;
        {
            std::lock_guard<std::mutex> lock(m_seatLock);
            list = m_musiclist;
        }
        m_musicplaying = true;
        m_soundwnd->Engine().PlayNextInList(list, mode);
    }
    return 0;
}

// ---- Handlers of the lobby link (UI thread) ----

void CMainDlg::OnGameMsg(const RelayBlob& record)
{
    if (m_gamewnd)
        m_gamewnd->OnGameData(record.data, record.length);
}

void CMainDlg::OnChat(const ChatRecord& record)
{
    if (m_gamewnd && (record.channel & 0x1C00))
        m_gamewnd->OnChatMsg(record.channel, record.context);
}

void CMainDlg::OnChangeSeatInGame(const SeatChangeInGame& record)
{
    if (!m_gamewnd)
        return;
    char buffer[4083] = {};
    CBinaryStream stream(false);
    stream.Attach(buffer, sizeof buffer, CBinaryStream::MODE_WRITE);
    Serialize18010(stream, record);
    m_gamewnd->OnNotify(18010, buffer, 4083);
}

void CMainDlg::OnPlayerList(PlayerListBatch& batch)
{
    if (batch.count == 0 || batch.batchid > batch.totalbatch)
        return;
    std::lock_guard<std::mutex> lock(m_seatLock);
    for (int32_t i = 0; i < batch.count; ++i)
        if (batch.players[i].numberid == g_my.numberid && batch.players[i].areaid == g_my.areaid)
            g_my = batch.players[i];
}

void CMainDlg::OnMatchStartMsg(int32_t matchid, int32_t)
{
    m_startmatchid = matchid;
    if (m_gamewnd)
        m_gamewnd->OnMatchStart();
    ShowWindow(SW_SHOW);
}

void CMainDlg::OnMatchStepMsg(const MatchStep& record)
{
    if (m_gamewnd)
        m_gamewnd->OnMatchStep(record.text1, record.text2, record.text5, record.text3, record.text4);
}

void CMainDlg::OnGameResultMsg(const GameResult& record)
{
    for (int32_t i = 0; i < record.rscount && i < GameResult::kLineCapacity; ++i)
        AddChatText(record.rs[i], RGB(255, 208, 74));
}

void CMainDlg::OnRankMsg(const RankList&)
{
}

void CMainDlg::OnBonusMsg(const MatchBonus&)
{
    if (m_gamewnd)
        m_gamewnd->OnNotify(6, nullptr, 0);
}

void CMainDlg::OnGsPlayerLeaveMsg(const MatchLeave&)
{
    m_inmatch = false;
}

void CMainDlg::OnMatchData(const MatchParams&)
{
}

void CMainDlg::OnSignUpNumMsg(int32_t signupnum)
{
    m_signupnum = signupnum;
    if (m_gamewnd)
        m_gamewnd->OnSignUpNum(signupnum);
}

void CMainDlg::OnEndGameMsg(int32_t)
{
    if (m_args.playmode != 0)
        SendMessage(WM_TABLE_MESSAGE_BTN, 1000, 3);
}

void CMainDlg::OnBeKickedMsg(const BeKickedRecord& record)
{
    if (record.type == 0)
        PostMessage(WM_TABLE_CLOSE);
}

void CMainDlg::OnUpdateInfoMsg(const ShellRoomInfo& record)
{
    {
        std::lock_guard<std::mutex> lock(m_seatLock);
        g_my.areaid = record.areaid;
        g_my.numberid = record.numberid;
    }
    SetWindowText(record.text1);
}

void CMainDlg::OnMatchInitMsg(const MatchInit& record)
{
    m_signupnum = record.signup;
    if (m_gamewnd)
        m_gamewnd->OnMatchInit(record);
}
