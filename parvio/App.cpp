// The game client's application: runs the table window and cleans up after it.
#include "App.h"

#include "MainDlg.h"
#include "foundation/base/Log.h"
#include "platform/crash/CrashReporter.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/config/LuaConfig.h"
#include "foundation/util/FileUtil.h"
#include "platform/win/Messaging.h"
#include "platform/win/WinApp.h"

#include <atomic>
#include <cstdlib>

namespace {

// The table window whose loop runs; the exit hook stops its link.
std::atomic<CMainDlg*> g_windowLoop{nullptr};

// Qt ends the program with exit() when its display is lost, with the window's loop still running:
// the link's threads stop before anything they use goes (the log, the window), and the last lines
// reach the file.
void EndClientInExit()
{
    CMainDlg* dialog = g_windowLoop.exchange(nullptr);
    if (!dialog)
        return;
    EndMessagingAtExit();  // a dispatcher waiting for the UI thread is answered, so it can stop
    dialog->StopLinkAtExit();
    // Said once the link is gone: its flood of lines no longer fills the log's queue, which would
    // drop the line that says why the client ended.
    LogWaitIdle(1000);
    Log(LOG_WARN | LOG_KEEP, DisplayLost() ? "显示连接已断开，游戏客户端退出" : "游戏客户端在主窗口运行时退出");
    LogWaitIdle(1000);
    LogClose();
}

// The crash-report server's upload address: the hall's setting, in the string table of the
// program folder above the game client's own.
std::string CrashUploadAddress()
{
    CLuaConfig table;
    std::string address;
    if (table.LoadFile(GetModulePath() + "../stringtable.dat"))
        table.GetString("config.crashreport.upload", &address);
    return address;
}

}  // namespace

bool CApp::InitInstance(const std::string& commandLine)
{
    // Installed in the hall's game folder, the client shares the hall's deployment settings unless
    // its own folder holds some.
    SetDeploymentFolders({GetModulePath(), GetModulePath() + "../"});
    // Reports go next to the logs, in the program folder's "crash" folder, and are posted by the
    // hall's sender; the game client is not started again after a crash.
    CrashInstallInfo crash;
    crash.appName = "游戏客户端";
    crash.appVersion = "1.0.0";
    crash.subject = "游戏错误报告";
    crash.reportFolder = GetModulePath() + "crash";
    crash.uploadAddress = CrashUploadAddress();
    crash.senderPath = GetModulePath() + "../CrashSender";
    const bool reporting = CrashInstall(crash) == 0;
    {
        CMainDlg dialog(commandLine);
        AfxSetMainWnd(&dialog);
        // The log exists before the hook, so that its own end comes after the hook's. Registered
        // last of the exit hooks, the hook runs first.
        LogWaitIdle(0);
        static const bool exitHooked = std::atexit(&EndClientInExit) == 0;
        g_windowLoop = exitHooked ? &dialog : nullptr;
        dialog.DoModal();
        g_windowLoop = nullptr;
        AfxSetMainWnd(nullptr);
    }
    if (reporting)
        CrashUninstall();
    return false;
}

int CApp::ExitInstance()
{
    const std::string folder = MakeModulePath("");
    if (folder.empty()) {
        Log(LOG_ERROR, "CApp::ExitInstance() 日志路径为空!");
        LogClose();
        return 1;
    }
    DeleteOldLogs(folder + "log");
    Log(LOG_INFO | LOG_KEEP, "the game client ends");
    // The last lines (a start-up failure, the link's close) reach the file before it closes.
    LogWaitIdle(1000);
    LogClose();
    return 0;
}
