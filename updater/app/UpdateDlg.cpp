// The updater's main dialog: the window the "NewUpdate" package draws into, the pipe client and
// the task manager, and the script events made of every task state.
#include "UpdateDlg.h"

#include "AboutDlg.h"
#include "UpdateApp.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"
#include "common/update/LobbyUpdateCheck.h"
#include "common/update/VersionIni.h"
#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/script/LuaListener.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Screen.h"
#include "platform/win/Messaging.h"
#include "platform/win/SystemMenu.h"
#include "platform/win/WindowIcon.h"
#include "updater/TaskInstaller.h"
#include "updater/UpdateTask.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unistd.h>
#include <cstring>

namespace {

// The gap between the window and the edges of the work area's corner it opens in.
constexpr int kCornerMargin = 8;
// String resource 101, the system menu's item of the about box.
constexpr const char* kAboutMenuText = "关于 Update(&A)...";

std::u16string Wide(const std::string& ansi)
{
    std::u16string wide;
    AnsiToWide(ansi.data(), ansi.size(), &wide);
    return wide;
}

// An empty pop-up without caption or controls, 182 x 134 dialog units at 9 points.
void RegisterUpdateDialogTemplate()
{
    DialogTemplate dialog;
    dialog.width = 273;
    dialog.height = 218;
    dialog.style = WS_POPUP | WS_VISIBLE | WS_SYSMENU;
    RegisterDialogTemplate(IDD_UPDATE_DIALOG, dialog);
}

// A folder the lobby names relative to its own folder (empty: that folder itself). The lobby
// starts the updater there, while this program's own folder may be a private copy elsewhere.
std::string FromWorkingFolder(const std::string& folder)
{
    if (!folder.empty() && (folder[0] == '/' || folder[0] == '\\'))
        return folder;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd)))
        return folder;
    return Utf8ToAnsi(std::string(cwd)) + "/" + folder;
}

void ShowLastError(lua_State* state)
{
    MessageBox(nullptr, XLLRT_GetLastError(state), nullptr, MB_OK);
}

}  // namespace

// ---- the script host ----

CScriptHost::CScriptHost()
{
    m_env = XLLRT_GetEnv(nullptr);
    m_runtime = m_env ? XLLRT_GetRuntime(m_env, nullptr) : nullptr;
    m_state = m_runtime ? XLLRT_GetLuaState(m_runtime) : nullptr;
}

CScriptHost::~CScriptHost()
{
    if (m_runtime)
        XLLRT_ReleaseRunTime(m_runtime);
    if (m_env)
        XLLRT_ReleaseEnv(m_env);
}

void CScriptHost::RunFunction(const char16_t* chunkName, const std::u16string& path, const char* function, HWND hwnd)
{
    XL_LRT_CHUNK_HANDLE chunk = nullptr;
    if (!m_state || XLLRT_CreateChunkFromModule(chunkName, path, function, &chunk) != 0 || !chunk)
        return;
    const int top = lua_gettop(m_state);
    if (XLLRT_PrepareChunk(m_runtime, chunk) != 0) {
        ShowLastError(m_state);
    } else {
        lua_pushlightuserdata(m_state, hwnd);
        if (XLLRT_LuaCall(m_state, 1, 0, path.c_str()) != 0)
            ShowLastError(m_state);
    }
    lua_settop(m_state, top);
    XLLRT_ReleaseChunk(chunk);
}

// ---- the dialog ----

CUpdateDlg::CUpdateDlg() : CDialog(IDD_UPDATE_DIALOG, nullptr), m_hIcon(LoadIconResource(IDR_MAINFRAME))
{
    RegisterUpdateDialogTemplate();
}

CUpdateDlg::~CUpdateDlg()
{
    // The pipe first: nothing from the lobby may start a task while the tasks are stopped.
    m_pipeClient.Stop();
    DestroyWindow();  // the icon goes once no window shows it
    DestroyIcon(m_hIcon);
}

void CUpdateDlg::StopThreadsAtExit()
{
    m_pipeClient.Stop();
    m_taskManager.StopTasks();
}

BOOL CUpdateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CMenu* systemMenu = GetSystemMenu(FALSE)) {
        systemMenu->AppendMenu(MF_SEPARATOR);
        systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, kAboutMenuText);
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    PlaceInCorner();
    Log(LOG_INFO | LOG_KEEP, "启动更新程序");
    // The pipe opens before the script builds the window, so the lobby's first records are in
    // by the time the window first paints: they are served first and the task starts at once.
    m_taskManager.SetNotifyWindow(GetSafeHwnd());
    errno = 0;
    const bool piped = m_pipeClient.Start(this);
    const int error = errno;
    const std::string script = MakeModulePath("XAR/NewUpdate/layout/luacode/DoUpdate.lua");
    m_scriptHost.RunFunction(u"DoUpdate.lua", Wide(script), "OnInit", GetSafeHwnd());
    if (piped)
        return TRUE;
    LogFormat(LOG_DEBUG | LOG_KEEP, "初始化管道失败, flag = %d", error);
    ::PostMessage(GetSafeHwnd(), WM_CLOSE, 0, 0);
    return FALSE;
}

void CUpdateDlg::PlaceInCorner()
{
    // The lobby's windows come up in the middle of the screen, where the login window says what
    // it is doing (that it hands itself to this program, or why it did not): this window, centred
    // as a dialog is, covered that. It opens in the work area's lower right corner instead.
    const CRect area = GetWorkArea();
    CRect mine;
    GetWindowRect(&mine);
    const int x = std::max(area.left, area.right - mine.Width() - kCornerMargin);
    const int y = std::max(area.top, area.bottom - mine.Height() - kCornerMargin);
    MoveWindow(x, y, mine.Width(), mine.Height(), FALSE);
}

LRESULT CUpdateDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TASK_STATE:
        OnTaskState(static_cast<int32_t>(wParam));
        return 0;
    case WM_TASK_FINISHED:
        return OnTaskFinished(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
    case WM_TIMER:
        if (wParam == CUpdatePipeClient::kLobbyExitTimer) {
            m_pipeClient.OnLobbyExitTimer();
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        return OnSysCommand(static_cast<UINT>(wParam), lParam);
    case WM_DESTROY:
        m_pipeClient.Stop();
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CUpdateDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(m_hIcon, this);
        about.DoModal();
        return 0;
    }
    return CDialog::WindowProc(WM_SYSCOMMAND, id, lParam);
}

int32_t CUpdateDlg::StartTask(const std::string& key, const std::string& name, const std::string& installFolder,
                              const std::string& netPath, const std::string& tempFolder, int32_t serverType,
                              int32_t flags, bool afterExit)
{
    const std::string listPath = netPath + key + ".xml.zip";
    const int32_t taskId = m_taskManager.CreateTask(key, name, serverType, listPath, netPath,
                                                    FromWorkingFolder(installFolder), FromWorkingFolder(tempFolder),
                                                    flags);
    if (afterExit)
        m_afterExitTasks.insert(taskId);
    if (CUpdateTask* task = m_taskManager.FindTask(taskId)) {
        // The lobby's program is started from what its update leaves: all of it new, or all old.
        task->Installer()->SetWholeSet(afterExit);
        task->StartThread();
    }
    return taskId;
}

void CUpdateDlg::OnTaskState(int32_t taskId)
{
    // Every record queued by now is shown at once, so the posts after this one find none left.
    // Nothing is painted between two records of one batch: a checking or install step followed by
    // another of its kind (both give the bytes so far) is passed over. The task is looked up again
    // for each record, since a script's handler may run a loop that ends the task.
    for (CUpdateTask* task; (task = m_taskManager.FindTask(taskId)) && task->PopState(&m_record);) {
        const int32_t state = m_record.state;
        if ((state == TASK_CHECKING || state == TASK_INSTALLING) && task->NextState() == state)
            continue;
        // The lobby's own update ends saying which version is installed and which was asked for.
        if ((state == TASK_UP_TO_DATE || state == TASK_INSTALLED) && m_afterExitTasks.count(taskId) > 0)
            m_record.text = LobbyOutcomeText(*task, state);
        ShowState(taskId, m_record);
    }
}

void CUpdateDlg::ShowState(int32_t taskId, const TaskStateRecord record)
{
    CLuaListener* listeners = CLuaListener::GetInstance();
    listeners->FireEvent3("OnUpdateText", record.state, 0, 0);
    switch (record.state) {
    case TASK_CHECKING:
    case TASK_INSTALLING:
        listeners->FireEvent3("OnUpdate", record.state, record.d, record.e);
        break;
    case TASK_DOWNLOAD_TOTAL:
        m_totalBytes = record.e;
        listeners->FireEvent3("OnUpdate", TASK_DOWNLOAD_TOTAL, m_doneBytes, m_totalBytes);
        break;
    case TASK_DOWNLOADING: {
        const int32_t done = AddBytes(m_doneBytes, record.b);
        if (record.b == record.c)
            m_doneBytes = done;
        listeners->FireEvent3("OnUpdate", TASK_DOWNLOADING, done, m_totalBytes);
        break;
    }
    case TASK_CANCELLED:
    case TASK_UP_TO_DATE:
    case TASK_FAILED:
    case TASK_INSTALLED:
        ::PostMessage(GetSafeHwnd(), WM_TASK_FINISHED, static_cast<WPARAM>(taskId), record.state);
        break;
    default:
        break;
    }
}

LRESULT CUpdateDlg::OnTaskFinished(int32_t taskId, int32_t state)
{
    if (state == TASK_CANCELLED && MessageBox(GetSafeHwnd(), "确定关闭末完成的更新任务吗?", "提示", MB_YESNO) == IDNO)
        return 0;
    CUpdateTask* task = m_taskManager.FindTask(taskId);
    if (!task)
        return 0;
    LogOutcome(*task, state);
    const bool succeeded = state == TASK_UP_TO_DATE || state == TASK_INSTALLED;
    if (m_afterExitTasks.erase(taskId) > 0) {
        // Joined as a path, so an empty install folder (the current one) stays relative.
        std::string folder = task->InstallFolder();
        if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
            folder += '\\';
        m_pipeClient.Stop();
        EndLobbyUpdate(*task, state, folder);
    } else {
        TaskStatusMessage status;
        status.key = task->Key();
        status.name = task->DisplayName();
        status.status = succeeded ? 0 : state == TASK_FAILED ? 1 : 2;
        status.text = task->FinalText();
        const std::vector<uint8_t> record = WriteTaskStatus(status);
        if (record.empty())
            LogFormat(LOG_ERROR, "the status of %s is not sent: its key or name does not fit", task->Key().c_str());
        else
            m_pipeClient.SendData(record.data(), static_cast<uint32_t>(record.size()));
    }
    m_taskManager.RemoveTask(taskId);
    return 0;
}

void CUpdateDlg::EndLobbyUpdate(CUpdateTask& task, int32_t state, const std::string& folder)
{
    const bool succeeded = state == TASK_UP_TO_DATE || state == TASK_INSTALLED;
    const std::string& asked = m_pipeClient.RequestedVersion();
    const std::string listVersion = task.GetListVersion();
    CVersionIni versions(folder + "config\\versions.dat");
    if (succeeded && !versions.WriteModule(task.Key(), listVersion, task.GetListChecksum())) {
        // The files are in place; the install's journal stays, and the lobby records the version
        // from it as it starts.
        LogFormat(LOG_ERROR, "%s %s was installed, but its version cannot be recorded in %sconfig/versions.dat: %s",
                  task.Key().c_str(), listVersion.c_str(), folder.c_str(), strerror(errno));
    } else if (succeeded) {
        task.Installer()->EndWholeSet();
    }
    // What the lobby asked for and what is installed now: the lobby that starts next does not hand
    // itself over again for the same version while the same lobby is installed.
    LobbyHandOver handOver;
    handOver.asked = asked;
    versions.ReadModule(task.Key(), &handOver.version, &handOver.checksum);
    handOver.outcome = succeeded ? LobbyOutcomeText(task, state) : task.FinalText();
    if (!RecordLobbyHandOver(folder, handOver))
        LogFormat(LOG_ERROR, "the lobby's update to %s cannot be recorded in %sconfig: %s", asked.c_str(),
                  folder.c_str(), strerror(errno));
    // Nothing more is installed into the lobby's folder by this updater: the lobby may finish
    // there what an install left (its own task is the one still in the map).
    if (m_taskManager.TaskCount() <= 1)
        CUpdateApp::Instance()->ReleaseProgramFolder();
    if (succeeded) {
        RestartLobby();
        if (listVersion == asked) {
            LogFormat(LOG_INFO, "the lobby's update to %s is in place", asked.c_str());
            ::PostMessage(GetSafeHwnd(), WM_CLOSE, 0, 0);
            return;
        }
        // The update servers' list brings another version than the lobby asked for (a site that
        // publishes a version before its lists, or that publishes one no list brings): what the
        // list brings is installed, and this window stays to say so.
        LogFormat(LOG_WARN,
                  "the lobby's update asked for %s, but the update list brings %s: %s is installed, and the lobby "
                  "is not handed over for %s again while it is",
                  asked.c_str(), listVersion.c_str(), listVersion.c_str(), asked.c_str());
        SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    } else if (task.Installer()->InstalledCount() == 0) {
        // The lobby as it was is started again; the record keeps it from asking for the same
        // update at once (and so on for ever). This window stays with the reason.
        LogFormat(LOG_ERROR, "the lobby's update to %s failed (%s); the lobby installed is started again",
                  asked.c_str(), handOver.outcome.c_str());
        RestartLobby();
        SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    } else {
        // Some of its files are new and some are not: such a lobby is not started. This window
        // stays with the reason; the next run of the update completes it.
        LogFormat(LOG_ERROR, "the lobby was updated in part (%d files) and is not started again: %s",
                  task.Installer()->InstalledCount(), handOver.outcome.c_str());
    }
}

std::string CUpdateDlg::LobbyOutcomeText(CUpdateTask& task, int32_t state) const
{
    const std::string version = task.GetListVersion();
    const std::string& asked = m_pipeClient.RequestedVersion();
    std::string text = (state == TASK_UP_TO_DATE ? "大厅已是更新服务器上的版本 " : "已安装大厅 ") + version;
    if (version != asked)
        text += "，要求的版本为 " + asked;
    return text;
}

void CUpdateDlg::LogOutcome(CUpdateTask& task, int32_t state)
{
    const char* key = task.Key().c_str();
    const std::string version = task.GetListVersion();
    const int32_t installed = task.Installer()->InstalledCount();
    switch (state) {
    case TASK_INSTALLED:
        LogFormat(LOG_INFO, "installed %s version %s: %d files into %s", key, version.c_str(), installed,
                  task.InstallFolder().c_str());
        break;
    case TASK_UP_TO_DATE:
        LogFormat(LOG_INFO, "%s version %s is installed already: no file to install", key, version.c_str());
        break;
    case TASK_FAILED:
        LogFormat(LOG_ERROR, "the update of %s (version %s) failed after %d files installed: %s", key,
                  version.empty() ? "unknown" : version.c_str(), installed, task.FinalText().c_str());
        break;
    default:
        LogFormat(LOG_WARN, "the update of %s (version %s) was cancelled after %d files installed", key,
                  version.empty() ? "unknown" : version.c_str(), installed);
        break;
    }
}

void CUpdateDlg::RestartLobby()
{
    const std::string& restart = m_pipeClient.RestartPath();
    if (restart.empty())
        Log(LOG_ERROR, "the lobby is not started again: its program is not known");
    else if (RestartProgram(restart) == 0)
        LogFormat(LOG_ERROR, "the lobby %s cannot be started again", restart.c_str());
}
