// The updater program's application object: start-up and shut-down around the main dialog.
#include "UpdateApp.h"

#include "UpdateDlg.h"
#include "UpdateScriptObjects.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"
#include "common/script/LuaListener.h"
#include "common/script/ScriptErrorBox.h"
#include "common/update/UpdaterCopy.h"
#include "platform/kit/UiKit.h"
#include "platform/win/ExitHook.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WinApp.h"
#include "updater/FileHelpers.h"

#include <climits>
#include <unistd.h>

namespace {

std::u16string WideOf(const std::string& ansi)
{
    std::u16string wide;
    AnsiToWide(ansi.data(), ansi.size(), &wide);
    return wide;
}

// This program's folder when it is a private copy the lobby unpacked (a folder named with the
// copy prefix right in the temporary folder, run from another working folder); empty otherwise.
std::string PrivateCopyFolder()
{
    const std::string own = GetModulePath();
    const std::string temp = NativePath(GetTempFolder());
    const size_t nameLength = sizeof(kUpdaterCopyPrefix) - 1 + 6;
    char cwd[PATH_MAX];
    if (own.size() != temp.size() + nameLength + 1 || own.compare(0, temp.size(), temp) != 0 ||
        own.compare(temp.size(), sizeof(kUpdaterCopyPrefix) - 1, kUpdaterCopyPrefix) != 0 ||
        !getcwd(cwd, sizeof(cwd)) || own == std::string(cwd) + "/")
        return "";
    return own;
}

}  // namespace

CUpdateApp* CUpdateApp::Instance()
{
    static CUpdateApp app;
    return &app;
}

bool CUpdateApp::InitInstance()
{
    AfxSetAppName("Update");
    m_privateCopy = PrivateCopyFolder();
    if (!m_privateCopy.empty()) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd)))
            LogSetFolder(std::string(cwd) + "/log/");
    }
    LogInit("Update", 1, LOG_DEBUG, nullptr);
    HoldProgramFolder();
    XLFS_Init();
    XLGraphicParam param;
    if (XL_PrepareGraphicParam(&param) == 0)
        return false;
    m_kitStarted = true;
    param.first = 1;
    XL_InitGraphicLib(&param);
    XL_SetFreeTypeEnabled(1);
    XLUE_InitLoader(nullptr);
    XLLRT_ErrorHandle(OnScriptError);
    XL_LRT_ENV_HANDLE env = XLLRT_GetEnv(nullptr);
    RegisterUpdateScriptObjects(env);
    XLLRT_ReleaseEnv(env);
    XLUE_AddXARSearchPath(WideOf(MakeModulePath("XAR")).c_str());
    if (XLUE_LoadXAR(u"NewUpdate") != 0) {
        MessageBox(nullptr, "Load XAR failed!", nullptr, MB_OK);
        return false;
    }
    {
        CUpdateDlg dialog;
        AfxSetMainWnd(&dialog);
        {
            // An exit from inside the loop stops the pipe's and the tasks' threads before anything
            // they use goes (the log, libcurl's transfers).
            CExitHook exitHook({[&dialog] { dialog.StopThreadsAtExit(); }, "显示连接已断开，更新程序退出",
                                "更新程序在主窗口运行时退出", 1000});
            dialog.DoModal();
        }
        AfxSetMainWnd(nullptr);
    }
    return false;
}

void CUpdateApp::HoldProgramFolder()
{
    std::string folder = GetModulePath();
    char cwd[PATH_MAX];
    if (!m_privateCopy.empty() && getcwd(cwd, sizeof(cwd)))
        folder = cwd;
    const int removed = RemoveInstallLeftovers(folder);
    if (removed > 0)
        LogFormat(LOG_INFO, "removed %d files an install stopped by force left in %s", removed,
                  Utf8ToAnsi(folder).c_str());
    m_programFolderLock.Hold(folder);
}

int CUpdateApp::ExitInstance()
{
    if (m_kitStarted) {
        CLuaListener::GetInstance()->Clear();
        XLUE_Uninit(nullptr);
        XLUE_UninitLuaHost(nullptr);
        XL_UnInitGraphicLib();
        XLUE_UninitHandleMap(nullptr);
        XLFS_Uninit();
        m_kitStarted = false;
    }
    m_programFolderLock.Release();
    Log(LOG_INFO | LOG_KEEP, "the updater ends");
    LogWaitIdle(1000);  // the last lines are on disk before the log closes
    LogClose();
    if (!m_privateCopy.empty())
        DeleteFolderTree(Utf8ToAnsi(m_privateCopy), nullptr, false);
    return 1;
}
