// The updater's main dialog: the window the "NewUpdate" package draws into, the pipe client and
// the task manager, and the script events made of every task state.
#pragma once

// Its window has the program icon and a system menu with the about box (AboutDlg.h).

#include "UpdatePipeClient.h"

#include "platform/kit/UiKit.h"
#include "platform/win/Dialog.h"
#include "updater/TaskState.h"
#include "updater/UpdateTaskManager.h"

#include <cstdint>
#include <set>
#include <string>

// The kit's environment, runtime and state for the dialog's calls into scripts. UI thread.
class CScriptHost {
public:
    CScriptHost();
    ~CScriptHost();
    CScriptHost(const CScriptHost&) = delete;
    CScriptHost& operator=(const CScriptHost&) = delete;

    // Runs one function of a script file with the window handle as its argument. A chunk that
    // cannot be made is skipped silently; a failing preparation or call shows the kit's error.
    void RunFunction(const char16_t* chunkName, const std::u16string& path, const char* function, HWND hwnd);

private:
    XL_LRT_ENV_HANDLE m_env = nullptr;
    XL_LRT_RUNTIME_HANDLE m_runtime = nullptr;
    lua_State* m_state = nullptr;
};

constexpr UINT IDD_UPDATE_DIALOG = 102;
constexpr UINT IDM_ABOUTBOX = 16;  // the system menu's item of the about box

// UI thread only. Task threads reach it through WM_TASK_STATE posts, the pipe's worker through
// the pipe client's dispatcher window.
class CUpdateDlg : public CDialog {
public:
    CUpdateDlg();
    ~CUpdateDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Creates a task for the module and starts its thread; the task's id. afterExit: the task of a
    // 12820, the lobby's own update, which ends as the lobby's update does.
    int32_t StartTask(const std::string& key, const std::string& name, const std::string& installFolder,
                      const std::string& netPath, const std::string& tempFolder, int32_t serverType, int32_t flags,
                      bool afterExit = false);

    CUpdateTaskManager& TaskManager() { return m_taskManager; }
    CUpdatePipeClient& PipeClient() { return m_pipeClient; }
    // The display name of the module of the last state record taken from a task, and the
    // record's text (what failed, for a failure).
    const std::string& CurrentModuleName() const { return m_record.displayName; }
    const std::string& CurrentStateText() const { return m_record.text; }

    // As the process exits with the dialog's loop still running (the display lost): the pipe to
    // the lobby and every task's thread stop; the window is left as it is.
    void StopThreadsAtExit();

    // Shows every record the task has queued (WM_TASK_STATE).
    void OnTaskState(int32_t taskId);
    LRESULT OnTaskFinished(int32_t taskId, int32_t state);

private:
    // Moves the window to the lower right corner of the work area, away from the lobby's windows.
    void PlaceInCorner();
    // An item of the system menu: the about box for the ids 16 to 31, else the default handling.
    LRESULT OnSysCommand(UINT id, LPARAM lParam);
    // Fires the script's events for one record of the task; a final one posts WM_TASK_FINISHED.
    void ShowState(int32_t taskId, TaskStateRecord record);
    // How the lobby's own update (a 12820's task) ends: its version recorded, the lobby's hand-over
    // recorded with what is installed, the lobby started again unless it is installed in part.
    void EndLobbyUpdate(CUpdateTask& task, int32_t state, const std::string& folder);
    // What the lobby's update that ended in the state installed, and what the lobby asked for.
    std::string LobbyOutcomeText(CUpdateTask& task, int32_t state) const;
    // Starts the lobby program the request named, when it is the one the lobby ran.
    void RestartLobby();
    // One line of the log for how a task ended: what it installed (module, version, files), or why not.
    void LogOutcome(CUpdateTask& task, int32_t state);

    CScriptHost m_scriptHost;
    CUpdatePipeClient m_pipeClient;
    CUpdateTaskManager m_taskManager;
    // The tasks of 12820s: a game's task that ends while the lobby is awaited reports as before.
    std::set<int32_t> m_afterExitTasks;
    TaskStateRecord m_record;
    int32_t m_doneBytes = 0;  // every completed entry of every task
    int32_t m_totalBytes = 0;
    HICON m_hIcon = nullptr;  // the program icon
};
