// The game client's application: runs the table window and cleans up after it.
#include "App.h"

#include "MainDlg.h"
#include "foundation/base/Log.h"
#include "platform/crash/CrashReporter.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/config/LuaConfig.h"
#include "foundation/util/FileUtil.h"
#include "platform/win/ExitHook.h"
#include "platform/win/WinApp.h"

namespace {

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
        {
            // An exit from inside the loop stops the link's threads before anything they use goes
            // (the log, the window).
            CExitHook exitHook({[&dialog] { dialog.StopLinkAtExit(); }, "显示连接已断开，游戏客户端退出",
                                "游戏客户端在主窗口运行时退出", 1000});
            dialog.DoModal();
        }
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
