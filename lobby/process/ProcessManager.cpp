// Starts, watches and stops one child game program and carries its commands to the owner.
#include "lobby/process/ProcessManager.h"

#include "foundation/base/Clock.h"
#include "foundation/base/Log.h"
#include "foundation/util/PathUtil.h"
#include "lobby/process/ChildReaper.h"
#include "lobby/process/ProcessControl.h"
#include "platform/ipc/ChildProcess.h"
#include "platform/ipc/copydata/CopyDataLink.h"
#include "platform/win/WinApp.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs one child program at a time and talks to it over a socket pair whose near end is wrapped as
// a copy-data link. SetSink must succeed before StartProcess, which makes the hidden window and
// the control, spawns the child and arms the watch timer. The child's ready packet comes in
// through OnProcessControlData, and until then SendData passes nothing on. The child is given up
// on its own closing packet, on a timer tick that finds it silent or its link gone, or in
// StopProcess; each of these clears the pid, the link and the child window together.
ProcessTimerPeriods g_periods;

bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char a = text[text.size() - tail.size() + i], b = tail[i];
        // The casts are needed because tolower is undefined for negative values, which bytes above
        // 0x7F become where char is signed.
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
            return false;
    }
    return true;
}

// The file-system path of a program path; "x.exe" becomes "x" when only that exists.
std::string ProgramFile(const char* path)
{
    std::string native = ExistingPath(path);
    std::error_code error;
    if (!std::filesystem::exists(native, error) && EndsWithNoCase(native, ".exe")) {
        // The four characters of ".exe" are cut from the path as given and the result is looked up
        // afresh: "game/x.exe" is tried as "game/x". When that does not exist either, the first
        // path is returned and the start fails under the full name.
        std::string bare = ExistingPath(std::string(path).substr(0, std::string(path).size() - 4));
        if (std::filesystem::exists(bare, error))
            return bare;
    }
    return native;
}

// "Vava.exe" (or "Vava") waits longer for its first word.
bool IsSlowStarter(const std::string& file)
{
    std::string name = std::filesystem::path(file).filename().string();
    return name == "Vava.exe" || name == "Vava";
}

// Starts the program with the child's end of the socket pair as its only inherited descriptor,
// which is descriptor 3 in the child.
pid_t Spawn(const std::string& file, int childEnd)
{
    return static_cast<pid_t>(StartChildProgram(ChildProgram{file, {"/Transmittal:3"}, "", {childEnd}}));
}

}  // namespace

// The periods are shared by all managers and read at each SetTimer call, so a timer already
// running keeps its old period until it is armed again.
void CProcessManager::SetTimerPeriods(const ProcessTimerPeriods& periods)
{
    g_periods = periods;
}

CProcessManager::CProcessManager() = default;

CProcessManager::~CProcessManager()
{
    // The child goes first, while the control window its link reports to still exists; false keeps
    // the owner from being called during destruction.
    StopProcess(false);
    if (m_pControl)
        m_pControl->Release();
    if (m_hWnd)
        DestroyWindow();
}

void CProcessManager::Release()
{
    delete this;
}

void* CProcessManager::QueryInterface(const GUID* id, DWORD version)
{
    if (!id || !IsAcceptedInterfaceVersion(version))
        return nullptr;
    if (*id == IID_IProcessControlSink || *id == IID_IUnknownEx || *id == IID_IProcessManager)
        return static_cast<IProcessControlSink*>(this);
    return nullptr;
}

// A null owner clears the sink and counts as success. An owner that does not answer the query also
// leaves the sink null, so a failed call loses the earlier sink too.
bool CProcessManager::SetSink(IUnknownEx* owner)
{
    if (!owner) {
        m_sink = nullptr;
        return true;
    }
    m_sink = static_cast<IProcessManagerSink*>(
        owner->QueryInterface(&IID_IProcessManagerSink, kProcessInterfaceVersion));
    return m_sink != nullptr;
}

bool CProcessManager::IsChildRunning()
{
    if (m_pid <= 0)
        return false;
    // With WNOHANG, 0 means still running. If the child has ended, this call collects its status,
    // which cannot be read again, so after a false answer the caller must let go of the pid.
    return waitpid(m_pid, nullptr, WNOHANG) == 0;
}

bool CProcessManager::StartProcess(const char* path)
{
    if (!m_sink || !path)
        return false;
    if (!m_hWnd) {
        RECT none{0, 0, 0, 0};
        CWnd* main = AfxGetMainWnd();
        // A hidden child of the main window; a hidden top-level window when there is none (tests).
        if (!CWnd::Create(nullptr, "", main ? WS_CHILD : WS_POPUP, none, main, static_cast<UINT>(kWatchTimer)))
            return false;
    }
    if (!m_pControl) {
        m_pControl = new CProcessControl;
        if (!m_pControl->SetSink(static_cast<IProcessControlSink*>(this)) || !m_pControl->Create()) {
            m_pControl->Release();
            m_pControl = nullptr;
            return false;
        }
    }
    // A running child is kept and the path is not looked at. Readiness is reported again only if
    // the child has already spoken; otherwise its first ready packet will do so.
    if (m_pid > 0 && IsChildRunning()) {
        if (m_hWndChild && IsCopyDataPeer(m_hWndChild))
            m_sink->OnProcessReady(true);
        return true;
    }
    if (m_pid > 0)
        ReleaseChild();  // it ended by itself; its status was collected just now

    std::string file = ProgramFile(path);
    int ends[2];
    // SOCK_SEQPACKET keeps the borders between packets, and SOCK_CLOEXEC keeps both ends from
    // leaking into other programs this process starts.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    pid_t pid = Spawn(file, ends[1]);
    // The parent's copy of the child's end is closed whether or not the start worked. Left open,
    // it would keep the socket connected after the child's death, and the near end would see no
    // hang-up.
    close(ends[1]);
    if (pid <= 0) {
        close(ends[0]);
        LogFormat(LOG_ERROR, "CProcessManager::StartProcess: cannot start %s", file.c_str());
        return false;
    }
    m_pid = pid;
    m_link = AttachCopyDataLink(ends[0], m_pControl->GetControlWindow());
    // The first period is a deadline: if no ready packet has come when it fires, OnWatchTimer
    // reports the child as lost.
    SetTimer(kWatchTimer, IsSlowStarter(file) ? g_periods.vavaStartMs : g_periods.startMs);
    return true;
}

// True does not mean delivered: before the child is ready the packet is dropped, and the control's
// own result is ignored.
bool CProcessManager::SendData(WORD mainId, WORD subId, const void* data, WORD size)
{
    if (!m_pControl)
        return false;
    if (m_hWndChild)
        m_pControl->SendData(m_hWndChild, mainId, subId, data, size);
    return true;
}

void CProcessManager::ReleaseChild()
{
    if (m_link)
        CloseCopyDataLink(m_link);
    AdoptChildProcess(m_pid);
    // The reaper now answers for this pid, so it is forgotten here; otherwise IsChildRunning or
    // StopProcess would wait on it as well, or even kill it.
    m_pid = 0;
    m_link = nullptr;
    m_hWndChild = nullptr;
}

bool CProcessManager::StopProcess(bool notify)
{
    if (m_hWnd)
        KillTimer(kWatchTimer);
    if (m_pid <= 0)
        return true;
    // Only a child that is ready and still linked gets time to leave: up to 100 polls of 10 ms.
    // One that never spoke is killed at once if it is still running.
    uint32_t wait = (m_hWndChild && IsCopyDataPeer(m_hWndChild)) ? kStopWaitMs : 0;
    int status = 0;
    pid_t done = waitpid(m_pid, &status, WNOHANG);
    for (uint32_t waited = 0; done == 0 && waited < wait; waited += 10) {
        usleep(10 * 1000);
        done = waitpid(m_pid, &status, WNOHANG);
    }
    DWORD exitCode = 0;
    if (done == 0) {
        kill(m_pid, SIGKILL);  // terminated with exit code 0
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
    } else if (done == m_pid) {
        // A normal exit gives its own code, a death by signal 128 plus the signal number, so
        // SIGSEGV (11) is reported as 139.
        exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                     : static_cast<DWORD>(128 + WTERMSIG(status));
    }
    if (m_link)
        CloseCopyDataLink(m_link);
    m_pid = 0;
    m_link = nullptr;
    m_hWndChild = nullptr;
    // The fields are cleared before this call, so an owner that calls back into the manager finds
    // no child.
    if (notify && m_sink)
        m_sink->OnProcessClosed(exitCode);
    return true;
}

LRESULT CProcessManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kWatchTimer) {
        OnWatchTimer();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CProcessManager::OnWatchTimer()
{
    // Before readiness m_hWndChild is null, so the first tick falls through to the loss;
    // afterwards a tick does nothing while the link lives. A lost child is released, not killed.
    if (m_pid <= 0 || (m_hWndChild && IsCopyDataPeer(m_hWndChild)))
        return;
    KillTimer(kWatchTimer);
    ReleaseChild();
    if (m_sink)
        m_sink->OnProcessLost();
}

bool CProcessManager::OnProcessControlData(WORD mainId, WORD subId, const void* data, WORD size, HWND sender)
{
    LogFormat(LOG_DEBUG, "CProcessManager::OnProcessControlData, wMainCmdID=%u, wSubCmdID=%u, TickCount=%llu",
              static_cast<unsigned>(mainId), static_cast<unsigned>(subId),
              static_cast<unsigned long long>(GetTickMs()));
    // Only the child this manager started speaks on its link; anyone else is not heard.
    if (!m_sink || !m_link || sender != m_link || (m_hWndChild && sender != m_hWndChild))
        return false;
    if (mainId == IPC_MAIN_CONTROL && subId == IPC_SUB_PROCESS_READY) {
        if (m_hWndChild)
            return false;
        m_hWndChild = sender;
        m_sink->OnProcessReady(false);
        // The timer id is the same, so this replaces the start deadline with the regular watch.
        // The ready packet then also goes on to OnProcessData below.
        SetTimer(kWatchTimer, g_periods.watchMs);
    } else if (mainId == IPC_MAIN_CONTROL && subId == IPC_SUB_PROCESS_CLOSING) {
        m_hWndChild = nullptr;
        KillTimer(kWatchTimer);
        // This clears m_link, so later packets from the child fail the sender check above. The
        // real exit status is not waited for, and the owner is told 0.
        ReleaseChild();
        m_sink->OnProcessClosed(0);
        return true;
    }
    m_sink->OnProcessData(mainId, subId, data, size);
    return true;
}
