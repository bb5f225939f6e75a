// The updater's end of the pipe the lobby serves: the lobby's records acted on, on the UI thread.
#include "UpdatePipeClient.h"

#include "UpdateApp.h"
#include "UpdateDlg.h"

#include "foundation/base/Log.h"
#include "foundation/util/PathUtil.h"
#include "common/update/UpdateServerEntry.h"
#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/pipe/PipePort.h"
#include "platform/win/Messaging.h"
#include "updater/UpdateTask.h"

#include <cerrno>
#include <climits>
#include <exception>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

// Takes records from the lobby's pipe and turns them into work for the update dialog. The
// channel's callbacks only post to the dispatcher window; OnDispatch then hands each record to
// OnPipeMessage, which picks a handler by id. A 12820 makes the client wait for the lobby process
// to end: a descriptor is watched by a dialog timer, and records arriving meanwhile queue in
// m_held. When the wait ends, the waiting request's task is started first and the queue is
// replayed in order.
extern char** environ;

namespace {

const char kPortName[] = "Quarn.Update.Client";
const char kChannelName[] = "Quarn.Update";
const char kDispatcherTitle[] = "Brova.LiveUpdate";
const int kExitPollMs = 100;

// Runs one record's handler; an exception loses that record only.
template <class Handler> void Guarded(const char* what, Handler handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        LogFormat(LOG_ERROR, "record %s lost: %s", what, error.what());
    } catch (...) {
        LogFormat(LOG_ERROR, "record %s lost", what);
    }
}

}  // namespace

std::string ProcessExecutable(uint32_t processId)
{
    // Id 0 means the process is not known, so no /proc path is built for it.
    if (processId == 0)
        return "";
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(processId) + "/exe";
    // readlink writes no terminating zero, so the string is built from the returned count; -1 on
    // failure gives an empty string.
    const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
}

uint32_t RestartProgram(const std::string& nativePath)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    // Descriptors from 3 up are closed in the child; 0, 1 and 2 stay as they are here.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const size_t slash = nativePath.rfind('/');
    // The slash is kept: "/opt/a/lobby" gives "/opt/a/", and "/lobby" gives "/" rather than an
    // empty folder.
    const std::string folder = slash == std::string::npos ? "." : nativePath.substr(0, slash + 1);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // argv needs writable characters, so the path is copied; the copy must live until posix_spawn
    // returns.
    std::string name = nativePath;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    const int result = posix_spawn(&pid, nativePath.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so 0 is success and only then does pid count.
    return result == 0 ? static_cast<uint32_t>(pid) : 0;
}

CUpdatePipeClient::CUpdatePipeClient() : m_dispatcher(this) {}

CUpdatePipeClient::~CUpdatePipeClient()
{
    // The channel's callbacks post to the dispatcher, so the channel is closed before the
    // dispatcher is destroyed.
    Stop();
    m_dispatcher.Destroy();
}

bool CUpdatePipeClient::Start(CUpdateDlg* dialog)
{
    m_dialog = dialog;
    if (!PipePortStart(kPortName))
        return false;
    // The dispatcher comes before the channel, whose callbacks need it as soon as the channel
    // starts.
    m_dispatcher.Create(kDispatcherTitle);
    m_channel = CreatePipeChannel(kChannelName, this, PIPE_MODE_CLIENT);
    // The lobby's program is read now, while it surely runs: it may end as soon as its 12820 is
    // out, before this side gets to handle it.
    if (m_channel)
        m_lobbyProgram = ProcessExecutable(m_channel->ServerProcessId());
    return m_channel && m_channel->Start();
}

// Can be called repeatedly, as the destructor does after an explicit Stop: each step first checks
// that there is something to end. A wait still running is dropped without starting its task.
void CUpdatePipeClient::Stop()
{
    StopWaiting();
    if (m_channel) {
        m_channel->Close();
        m_channel->Release();
        m_channel = nullptr;
    }
    if (IsPipePortRunning())
        PipePortShutdown();
}

bool CUpdatePipeClient::SendData(const void* data, uint32_t length)
{
    if (!m_channel)
        return false;
    m_channel->SendData(data, length);
    // The record must be out before a 12822 may end this program.
    m_channel->WaitUntilSent(2000);
    // True says that a channel was there to take the data, not that the wait saw it sent.
    return true;
}

void CUpdatePipeClient::OnMessage(CPipeChannel*, const uint8_t* body, uint32_t length)
{
    m_dispatcher.PostPipeMessage(body, length);
}

void CUpdatePipeClient::OnHello(CPipeChannel*, uint32_t peerProcessId)
{
    m_dispatcher.PostHello(peerProcessId);
}

void CUpdatePipeClient::OnClose(CPipeChannel*, int error)
{
    m_dispatcher.PostClosed(error);
}

LRESULT CUpdatePipeClient::OnDispatch(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_PIPE_MESSAGE: {
        // The unique_ptr owns the body until the end of this case, so handlers that need the bytes
        // later must copy them, as m_held does.
        std::unique_ptr<std::string> body = CMsgDispatcher::TakePipeMessage(wParam);
        if (body)
            OnPipeMessage(reinterpret_cast<const uint8_t*>(body->data()), body->size());
        break;
    }
    case WM_PIPE_HELLO:
        m_lobbyPid = static_cast<uint32_t>(wParam);
        break;
    case WM_PIPE_CLOSED:
        // The updater goes on without the lobby: running tasks finish, later records are lost.
        break;
    default:
        break;
    }
    return 0;
}

void CUpdatePipeClient::OnPipeMessage(const uint8_t* bytes, size_t length)
{
    // Held before the head is even read, so every kind of record keeps its place. A 12822 that
    // comes during the wait therefore closes the window only after the waiting task has been
    // started.
    if (IsWaitingForLobby()) {
        m_held.emplace_back(reinterpret_cast<const char*>(bytes), length);
        return;
    }
    LobbyUpdaterHead head;
    if (!ReadLobbyUpdaterHead(bytes, length, &head))
        return;
    switch (head.id) {
    case MSG_ADD_UPDATE_SERVER:
        Guarded("12817", [&] { OnAddServer(bytes, length); });
        break;
    case MSG_START_TASK:
        Guarded("12818", [&] { OnStartTask(bytes, length); });
        break;
    case MSG_UPDATE_AFTER_EXIT:
        Guarded("12820", [&] { OnUpdateAfterExit(bytes, length); });
        break;
    case MSG_CLOSE_UPDATER:
        Guarded("12822", [&] {
            if (m_dialog)
                PostMessage(m_dialog->GetSafeHwnd(), WM_CLOSE, 0, 0);
        });
        break;
    case MSG_SET_WINDOW_POS: {
        SetWindowPosMessage pos;
        if (m_dialog && ReadSetWindowPos(bytes, length, &pos))
            m_dialog->SetWindowPos(reinterpret_cast<HWND>(static_cast<intptr_t>(pos.insertAfter)), pos.x, pos.y, pos.cx,
                                   pos.cy, static_cast<UINT>(pos.flags));
        break;
    }
    default:
        break;
    }
}

void CUpdatePipeClient::OnAddServer(const uint8_t* bytes, size_t length)
{
    AddUpdateServerMessage server;
    if (!m_dialog || !ReadAddUpdateServer(bytes, length, &server))
        return;
    UpdateServerEntry entry;
    entry.address = server.address;
    entry.type = server.type;
    entry.extra = server.extra;
    m_dialog->TaskManager().AddServer(entry);
}

void CUpdatePipeClient::OnStartTask(const uint8_t* bytes, size_t length)
{
    StartTaskMessage task;
    if (!m_dialog || !ReadStartTask(bytes, length, &task))
        return;
    // The flags are fixed here, whereas a 12820 brings its own in the record.
    m_dialog->StartTask(task.key, task.name, task.localPath, task.netPath, task.tempPath, task.serverType,
                        CUpdateTask::kDownload | CUpdateTask::kInstall);
}

void CUpdatePipeClient::OnUpdateAfterExit(const uint8_t* bytes, size_t length)
{
    UpdateAfterExitMessage request;
    if (!m_dialog || !ReadUpdateAfterExit(bytes, length, &request))
        return;
    CUpdateApp::Instance()->m_afterExit = 1;
    // Only the program the lobby process itself runs is ever started again: the path comes from
    // the peer, and it is compared with what the system said the peer ran when it was reached.
    const std::string requested = NativePath(request.lobbyPath);
    // Without the empty check, an empty requested path would match a program that could not be
    // read. A mismatch only clears the restart path; the update itself still goes ahead.
    if (!m_lobbyProgram.empty() && requested == m_lobbyProgram) {
        m_restartPath = m_lobbyProgram;
    } else {
        m_restartPath.clear();
        LogFormat(LOG_ERROR, "the lobby path %s is not the lobby's program; it will not be started",
                  request.lobbyPath.c_str());
    }
    m_requestedVersion = request.version;
    // The request is moved from here, so its path and version have to be read above.
    m_afterExitRequest = std::move(request);
    if (WaitForLobbyExit())
        ContinueAfterLobbyExit();
}

bool CUpdatePipeClient::WaitForLobbyExit()
{
    if (m_lobbyPid == 0)
        return true;
    // The descriptor stays tied to this process even if its id is later given to another one, and
    // it becomes readable when the process ends.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(m_lobbyPid), 0));
    if (fd < 0)
        return true;  // gone already, or not ours to watch
    m_lobbyWatch = fd;
    m_dialog->SetTimer(kLobbyExitTimer, kExitPollMs);
    return false;
}

void CUpdatePipeClient::OnLobbyExitTimer()
{
    // When nothing is waited for, m_lobbyWatch is -1 and the test below returns before polling.
    // The timeout of 0 keeps the UI thread from blocking: 0 means the lobby still runs, and any
    // other result ends the wait.
    pollfd watch{m_lobbyWatch, POLLIN, 0};
    if (!IsWaitingForLobby() || poll(&watch, 1, 0) == 0)
        return;
    // The wait must be over first, or the replay loop would see IsWaitingForLobby and leave the
    // records held.
    StopWaiting();
    ContinueAfterLobbyExit();
}

void CUpdatePipeClient::StopWaiting()
{
    if (!IsWaitingForLobby())
        return;
    if (m_dialog)
        m_dialog->KillTimer(kLobbyExitTimer);
    close(m_lobbyWatch);
    // -1 is what IsWaitingForLobby tests, so a second call returns early and the descriptor is
    // closed once.
    m_lobbyWatch = -1;
}

void CUpdatePipeClient::ContinueAfterLobbyExit()
{
    // Taken out and reset before anything is replayed, because a held 12820 stores its own request
    // in the same member. Callers must have set the request, as it is dereferenced unchecked.
    const UpdateAfterExitMessage request = std::move(*m_afterExitRequest);
    m_afterExitRequest.reset();
    Guarded("12820", [&] {
        m_dialog->StartTask(request.key, request.name, request.localPath, request.netPath, request.tempPath,
                            request.serverType, request.flags, true);
    });
    // A held 12820 starts another wait; what comes after it stays held for that one.
    while (!m_held.empty() && !IsWaitingForLobby()) {
        const std::string record = std::move(m_held.front());
        // Removed before it is handled: a 12820 with nothing to wait for calls this method again
        // from inside OnPipeMessage, and that inner call drains the same queue.
        m_held.pop_front();
        OnPipeMessage(reinterpret_cast<const uint8_t*>(record.data()), record.size());
    }
}
