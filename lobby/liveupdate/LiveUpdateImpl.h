// The lobby's live-update controller: decides what needs an update and drives the updater.
#pragma once

#include "LiveUpdate.h"
#include "common/update/UpdateManifest.h"
#include "common/update/UpdateModule.h"
#include "common/update/UpdateServerEntry.h"

#include "common/pipe/MsgDispatchOwner.h"
#include "common/pipe/MsgDispatcher.h"
#include "common/pipe/PipeChannelSink.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CVersionIni;
struct TaskStatusMessage;

// Threads: every ILiveUpdate operation and all record handling run on the lobby's UI thread.
// The pipe worker reaches only the IPipeChannelSink operations, which post the event to the
// dispatcher window and touch nothing else; so no lock is needed.
class CLiveUpdate : public IPipeChannelSink, public IMsgDispatchOwner, public ILiveUpdate {
public:
    CLiveUpdate();
    virtual ~CLiveUpdate();

    // ILiveUpdate
    bool OpenPipe(int32_t mode) override;
    bool OpenPipeServer() override;
    void ClosePipe() override;
    bool IsGameInstalled(const std::string& name) override;
    void SetPreferredServerType(int32_t type) override;
    void UpdateLobby(int32_t mode, const std::string& version, const std::string& localPath, const std::string& netPath,
                     const std::string& tempPath, int32_t flags, int32_t stay) override;
    void UpdateLobbyDefault(int32_t mode, const std::string& version, int32_t flags, int32_t stay) override;
    int32_t UpdateModule(const std::string& name, const std::string& key, int32_t force) override;
    int32_t GetPendingUpdateCount() override;
    bool LoadManifest(const std::string& zipPath) override;
    bool GetInstalledVersion(const std::string& key, std::string* version, std::string* checksum) override;
    void CloseUpdater(int32_t value) override;
    void SetUpdaterWindowPos(int32_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t flags) override;
    void SetSink(ILiveUpdateSink* sink) override;
    void AddUpdateServer(const std::string& address, int32_t type, int32_t extra) override;
    bool IsLobbyPackageReady() override;
    bool IsUpdaterRunning() override;
    void Release() override;
    void SetIgnoreKeyCase(int32_t ignoreCase) override;
    void SendLobbyValue(int32_t value) override;
    void SendLobbySignal() override;

    // IPipeChannelSink: pipe worker thread; each only posts the event to the dispatcher window.
    void OnMessage(CPipeChannel* channel, const uint8_t* body, uint32_t length) override;
    void OnHello(CPipeChannel* channel, uint32_t peerProcessId) override;
    void OnClose(CPipeChannel* channel, int error) override;

    // IMsgDispatchOwner: the dispatcher window's pipe events, on the UI thread.
    LRESULT OnDispatch(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct LobbyRequest {
        std::string version;
        int32_t mode = 0;
        int32_t flags = 0;
        int32_t stay = 0;
        std::string localPath;
        std::string netPath;
        std::string tempPath;
    };

    void OnPipeMessage(const uint8_t* record, size_t length);
    void OnUpdaterHello(uint32_t processId);
    void OnPipeClosed(int error);
    void OnTaskStatus(const uint8_t* record, size_t length);
    // Writes the installed version of the record the status names; a failed write turns the
    // status into a failure that says why.
    void RecordInstalledVersion(TaskStatusMessage* status);
    // Loads the manifest again when its file is not the one loaded last (another lobby's update
    // or a new build replaced it): the modules are decided on what is installed now.
    void ReloadChangedManifest();
    void OnLobbyUpdateResult(const uint8_t* record, size_t length);
    void SendStartTask(const UpdateModuleRecord& record);
    void StartProgram(const std::string& programPath);
    bool IsUpdaterAlive() const;
    std::unique_ptr<CUpdateModule> FetchModuleInfo(const std::string& key);
    void RequestLobbyUpdate(int32_t mode, const std::string& version, int32_t flags, int32_t stay);
    // False when the request could not be made (the program's path does not fit it).
    bool RequestLobbyUpdateWithPaths(int32_t mode, const std::string& version, const std::string& localPath,
                                     const std::string& netPath, const std::string& tempPath, int32_t flags,
                                     int32_t stay);
    // The lobby-update steps both UpdateLobby operations share, once the request is filled in.
    void RequestLobby(const LobbyRequest& request);

    bool OpenServerChannel();
    bool InProgressCovers(const std::string& key) const;
    CVersionIni OpenVersions() const;
    // False only for a record that could not be made (empty); it is logged.
    bool Send(const std::vector<uint8_t>& record);

    CMsgDispatcher m_dispatcher;
    std::map<std::string, std::unique_ptr<CUpdateModule>> m_inProgress;  // by main key
    CUpdateManifest m_manifest;
    std::string m_manifestPath;  // the archive loaded last; empty when none was
    std::string m_manifestStamp;  // its identity then: inode, size and change time
    std::vector<UpdateServerEntry> m_servers;
    int32_t m_preferredType = 0;
    uint32_t m_updaterPid = 0;  // the updater started last, replaced by the one that said hello
    LobbyRequest m_lobbyRequest;
    int32_t m_ignoreCase = 0;
    std::list<std::unique_ptr<CUpdateModule>> m_pending;  // waiting for the updater's hello
    ILiveUpdateSink* m_sink = nullptr;
    CPipeChannel* m_channel = nullptr;
    bool m_updaterConnected = false;
    bool m_lobbyUpdateRequested = false;
};
