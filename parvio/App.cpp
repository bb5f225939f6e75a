// The game client's application: runs the table window and cleans up after it.
#include "App.h"

#include "MainDlg.h"
#include "foundation/base/Log.h"
#include "platform/crash/CrashReporter.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/util/FileUtil.h"
#include "platform/win/WinApp.h"

bool CApp::InitInstance(const std::string& commandLine)
{
    // Reports go next to the logs, in the program folder's "crash" folder.
    // Installed in the hall's game folder, the client shares the hall's deployment settings unless
    // its own folder holds some.
    SetDeploymentFolders({GetModulePath(), GetModulePath() + "../"});
    const bool reporting = CrashInstall({"游戏客户端", "1.0.0", "游戏错误报告", GetModulePath() + "crash"}) == 0;
    {
        CMainDlg dialog(commandLine);
        AfxSetMainWnd(&dialog);
        dialog.DoModal();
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
    // The last lines (a start-up failure, the link's close) reach the file before it closes.
    LogWaitIdle(1000);
    LogClose();
    return 0;
}
