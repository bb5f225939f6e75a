// The lobby application: start-up in its fixed order, the main window run modally, shut-down.
#include "lobby/app/LobbyApp.h"

#include "common/update/InstallLeftovers.h"
#include "controls/ResourceFolder.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/SystemInfo.h"
#include "foundation/util/TextConv.h"
#include "platform/draw/AvatarMap.h"
#include "lobby/main/LocalListenPort.h"
#include "lobby/main/MainDlg.h"
#include "lobby/startup/AvatarPreloader.h"
#include "lobby/startup/LobbyCrashReport.h"
#include "lobby/startup/LobbyGlobals.h"
#include "lobby/startup/LobbyUiKit.h"
#include "lobby/startup/PublicAddressLookup.h"
#include "lobby/startup/SaveLeftovers.h"
#include "lobby/startup/SensitiveWordModule.h"
#include "lobby/script/objects/ScriptObjects.h"
#include "platform/win/ExitHook.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WinApp.h"

#include <QObject>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kDamagedInstall = "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。";
// The local port the main window tries first for game clients.
constexpr int32_t kFirstListenPort = 10000;
// The longest a worker thread may take to notice its stop.
constexpr uint32_t kThreadStopMs = 10000;

}  // namespace

CLobbyApp::CLobbyApp() = default;

CLobbyApp::~CLobbyApp() = default;

// The log is GBK; the console gets UTF-8, as a Linux terminal reads it.
void CLobbyApp::OnLogLine(const char* line)
{
    if (line)
        std::fprintf(stderr, "%s\n", AnsiToUtf8(line).c_str());
}

size_t CLobbyApp::LineBytes(const char* line)
{
    return line ? AnsiToUtf8(line).size() + 1 : 0;
}

bool CLobbyApp::InitInstance()
{
    CSystemInfo::Instance().Collect();

    LogInit(LobbyLogName().c_str(), 1, LOG_DEBUG, this);
    if (m_installDamaged) {
        Log(LOG_ERROR | LOG_KEEP,
            "the program folder holds an install of the lobby that did not finish: the lobby does not run");
        AfxMessageBox(kDamagedInstall, MB_OK | MB_ICONERROR);
        return false;
    }
    Log(LOG_INFO | LOG_KEEP, "初始化本地配置文件...");
    CGlobalConfig::Init();
    // The lookup's services are settings of the configuration, so it starts once that is read.
    m_publicAddress = std::make_unique<CPublicAddressLookup>(CGlobalConfig::GetString("config.ipquery.page"),
                                                             CGlobalConfig::GetString("config.ipquery.location"));
    m_publicAddress->Start();
    std::string appName = Utf8ToAnsi(CGlobalConfig::GetString("config.hall.title"));

    if (!LoadSensitiveWordModule()) {
        AfxMessageBox(kDamagedInstall, MB_OK | MB_ICONERROR);
        return false;
    }
    m_crashReporter = InstallLobbyCrashReporter(appName);

    if (!InitUiKit()) {
        if (m_crashReporter)
            RemoveLobbyCrashReporter();
        m_crashReporter = false;
        return false;
    }

    Log(LOG_INFO, "------------------------------------------------------------------------------------");
    Log(LOG_INFO | LOG_KEEP, "大厅启动中....");
    const int leftovers = RemoveInstallLeftovers(GetModulePath());
    if (leftovers > 0)
        LogFormat(LOG_INFO, "removed %d files an install stopped by force left", leftovers);
    RemoveSaveLeftovers(GetModulePath());
    ReadAvatarCounts();
    m_preloader = std::make_unique<CAvatarPreloader>(GetAvatarCounts().vipClient);
    // The pictures are wanted in rooms, after the login: the loading waits for the UI thread's
    // first event loop, which runs with the login window up, so that the window's start does not
    // share the processor with it. A stop before then ends the thread unreleased.
    m_preloader->HoldUntilReleased();
    m_preloadRelease = std::make_unique<QObject>();
    QTimer::singleShot(0, m_preloadRelease.get(), [preloader = m_preloader.get()] { preloader->Release(); });
    m_preloader->Start();
    LogFormat(LOG_INFO, "定位资源文件目录为： %s  大厅形象：%d  客户端形象：%d", ResourceFolder().c_str(),
              GetAvatarCounts().lobby, GetAvatarCounts().client);

    LocalListenPort = kFirstListenPort;
    RegisterScriptObjects();
    CSystemInfo::Instance().TimeIn(2);
    auto mainDlg = std::make_unique<CMainDlg>(nullptr);
    AfxSetMainWnd(mainDlg.get());
    m_mainDlg = mainDlg.get();
    {
        CExitHook exitHook(
            {[this] { StopThreadsInExit(); }, "显示连接已断开，大厅退出", "大厅在主窗口运行时退出", kThreadStopMs});
        mainDlg->DoModal();
    }
    m_endReason = "its main window closed";
    m_mainDlg = nullptr;

    FreeSensitiveWordModule();
    AfxSetMainWnd(nullptr);
    mainDlg.reset();
    if (m_crashReporter)
        RemoveLobbyCrashReporter();
    m_crashReporter = false;
    return false;
}

void CLobbyApp::ReadAvatarCounts()
{
    AvatarCounts counts;
    counts.lobby = ClampLobbyLogoCount(CGlobalConfig::GetInt("config.lobbylogocount", 0));
    counts.client = CGlobalConfig::GetInt("config.clientlogocount", 0);
    counts.vipLobby = CGlobalConfig::GetInt("config.viplobbylogocount", 0);
    int32_t vipClient = CGlobalConfig::GetInt("config.vipclientlogocount", 0);
    counts.vipClient = ClampPreloadCount(vipClient);
    if (counts.vipClient != vipClient)
        LogFormat(LOG_WARN, "config.vipclientlogocount %d taken as %d", vipClient, counts.vipClient);
    SetAvatarCounts(counts);
}

void CLobbyApp::StopWorkers()
{
    if (m_preloader)
        m_preloader->Stop(kThreadStopMs);
    if (m_publicAddress)
        m_publicAddress->Stop(kThreadStopMs);
}

void CLobbyApp::StopThreadsInExit()
{
    m_mainDlg->ReleaseServerLinks();
    StopWorkers();
}

int CLobbyApp::ExitInstance()
{
    UninitUiKit();
    // Nothing may still write the avatar map or the address when they go.
    StopWorkers();
    CAvatarMap::Instance().FreeAll();
    LogFormat(LOG_INFO | LOG_KEEP, "the lobby ends: %s", m_endReason);
    LogWaitIdle(kThreadStopMs);  // an orderly end keeps its last lines
    LogClose();
    DeleteOldLogs(MakeModulePath("log"));
    return 0;
}
