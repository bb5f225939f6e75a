// The updater's end of the pipe the lobby serves: the lobby's records acted on, on the UI thread.
#pragma once

#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/pipe/MsgDispatcher.h"
#include "common/pipe/PipeChannel.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

class CUpdateDlg;

// Start, Stop and the record handlers run on the UI thread; the sink operations on the pipe's
// worker, where they only post to the dispatcher window. While it waits for the lobby to end,
// the window stays alive: the records that come meanwhile are held and handled afterwards, in
// the order they came.
class CUpdatePipeClient : public IPipeChannelSink, public IMsgDispatchOwner {
public:
    CUpdatePipeClient();
    ~CUpdatePipeClient();
    CUpdatePipeClient(const CUpdatePipeClient&) = delete;
    CUpdatePipeClient& operator=(const CUpdatePipeClient&) = delete;

    // Starts the port, the dispatcher window and the client channel; false when no lobby serves.
    bool Start(CUpdateDlg* dialog);
    void Stop();
    bool HasChannel() const { return m_channel != nullptr; }
    bool SendData(const void* data, uint32_t length);

    void OnMessage(CPipeChannel* channel, const uint8_t* body, uint32_t length) override;
    void OnHello(CPipeChannel* channel, uint32_t peerProcessId) override;
    void OnClose(CPipeChannel* channel, int error) override;
    LRESULT OnDispatch(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnPipeMessage(const uint8_t* bytes, size_t length);
    void OnAddServer(const uint8_t* bytes, size_t length);
    void OnStartTask(const uint8_t* bytes, size_t length);
    void OnUpdateAfterExit(const uint8_t* bytes, size_t length);
    // Starts watching the lobby process; true when there is nothing to wait for (its id is
    // unknown, or it has ended). Otherwise the dialog's kLobbyExitTimer looks every 100 ms.
    bool WaitForLobbyExit();
    // The dialog's kLobbyExitTimer: once the lobby has ended, the held request and records go on.
    void OnLobbyExitTimer();
    bool IsWaitingForLobby() const { return m_lobbyWatch >= 0; }

    // The lobby program to start again: the path of the last 12820, kept only when it is the
    // executable the lobby process runs; empty otherwise.
    const std::string& RestartPath() const { return m_restartPath; }
    // The lobby version the last 12820 asked for (as the lobby read it from its server).
    const std::string& RequestedVersion() const { return m_requestedVersion; }
    uint32_t LobbyProcessId() const { return m_lobbyPid; }

    // The dialog's timer that looks whether the lobby has ended.
    static constexpr uintptr_t kLobbyExitTimer = 1;

private:
    void StopWaiting();
    // Starts the task of the 12820 the wait was for, then handles the records held meanwhile.
    void ContinueAfterLobbyExit();

    CMsgDispatcher m_dispatcher;
    CPipeChannel* m_channel = nullptr;
    CUpdateDlg* m_dialog = nullptr;
    std::string m_restartPath;
    std::string m_requestedVersion;
    std::string m_lobbyProgram;  // the executable the lobby process ran when the pipe was opened
    uint32_t m_lobbyPid = 0;
    int m_lobbyWatch = -1;  // the lobby process's descriptor while the update waits for its end
    std::optional<UpdateAfterExitMessage> m_afterExitRequest;  // the 12820 that waits
    std::deque<std::string> m_held;  // records that came while it waits
};

// The executable the process runs ("/proc/<pid>/exe"), empty when it cannot be read.
std::string ProcessExecutable(uint32_t processId);
// Starts the program file in a session of its own, in its own folder, with nothing of ours
// inherited; its process id, or 0.
uint32_t RestartProgram(const std::string& nativePath);
