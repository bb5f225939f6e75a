// The lobby's live-update controller: decides what needs an update and drives the updater.
#include "LiveUpdateImpl.h"

#include "LiveUpdateSink.h"
#include "common/update/ServerAddressList.h"
#include "VersionFileFetcher.h"
#include "common/update/UpdateFailure.h"
#include "common/update/VersionIni.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/IniReader.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"
#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/pipe/PipeChannel.h"
#include "common/pipe/PipePort.h"
#include "lobby/process/ChildReaper.h"
#include "platform/ipc/ChildProcess.h"
#include "platform/ipc/UpdaterProbe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <new>

namespace {

const char kChannelName[] = "Quarn.Update";
const char kServerPort[] = "Quarn.LiveUpdate.Server";
const char kClientPort[] = "Quarn.LiveUpdate.Client";
const char kDispatcherTitle[] = "Quarn.LiveUpdate";
const char kVersionsFile[] = "config\\versions.dat";
const char kUpdaterProgram[] = "Updater";
const int32_t kMaxPendingRecords = 3;
const uint32_t kFlushMs = 1000;  // the longest a close waits for records still being written

// What tells one version of a file from the next: its inode, size and change time (a file
// replaced by a rename has a new inode); empty when it is missing.
std::string FileStamp(const std::string& path)
{
    struct stat info {};
    if (stat(NativePath(path).c_str(), &info) != 0)
        return "";
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
        std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
}

// The program folder as a GBK text ending in "/".
std::string ProgramFolder()
{
    return Utf8ToAnsi(GetModulePath());
}

}  // namespace

ILiveUpdate* CreateLiveUpdate()
{
    return new (std::nothrow) CLiveUpdate();
}

CLiveUpdate::CLiveUpdate() : m_dispatcher(this) {}

CLiveUpdate::~CLiveUpdate()
{
    m_dispatcher.Destroy();
    // The owner closes the pipe first; a channel it left open must not call back into a freed object.
    if (m_channel)
        m_channel->SetSink(nullptr);
}

// ---- the pipe ----

bool CLiveUpdate::OpenPipe(int32_t mode)
{
    if (mode == PIPE_MODE_SERVER)
        return OpenPipeServer();
    if (mode != PIPE_MODE_CLIENT || m_channel || !PipePortStart(kClientPort))
        return false;
    if (!m_dispatcher.GetSafeHwnd())
        m_dispatcher.Create(kDispatcherTitle);
    m_channel = CreatePipeChannel(kChannelName, this, PIPE_MODE_CLIENT);
    return m_channel && m_channel->Start();
}

bool CLiveUpdate::OpenPipeServer()
{
    if (m_channel || !PipePortStart(kServerPort))
        return false;
    if (!m_dispatcher.GetSafeHwnd())
        m_dispatcher.Create(kDispatcherTitle);
    return OpenServerChannel();
}

bool CLiveUpdate::OpenServerChannel()
{
    m_channel = CreatePipeChannel(kChannelName, this, PIPE_MODE_SERVER);
    return m_channel && m_channel->Start();
}

void CLiveUpdate::ClosePipe()
{
    if (!m_channel)
        return;
    m_channel->WaitUntilSent(kFlushMs);  // a request just sent (a lobby update) must not be lost
    PipePortShutdown();
    m_channel->Close();
    m_channel->Release();
    m_channel = nullptr;
    m_dispatcher.DropQueued();  // what the closed channel left queued is not ours any more
}

void CLiveUpdate::OnMessage(CPipeChannel*, const uint8_t* body, uint32_t length)
{
    m_dispatcher.PostPipeMessage(body, length);
}

void CLiveUpdate::OnHello(CPipeChannel*, uint32_t peerProcessId)
{
    m_dispatcher.PostHello(peerProcessId);
}

void CLiveUpdate::OnClose(CPipeChannel*, int error)
{
    m_dispatcher.PostClosed(error);
}

LRESULT CLiveUpdate::OnDispatch(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_PIPE_MESSAGE: {
        std::unique_ptr<std::string> body = CMsgDispatcher::TakePipeMessage(wParam);
        OnPipeMessage(reinterpret_cast<const uint8_t*>(body->data()), body->size());
        break;
    }
    case WM_PIPE_HELLO:
        OnUpdaterHello(static_cast<uint32_t>(wParam));
        break;
    case WM_PIPE_CLOSED:
        OnPipeClosed(static_cast<int>(static_cast<uint32_t>(wParam)));
        break;
    default:
        break;
    }
    return 0;
}

bool CLiveUpdate::Send(const std::vector<uint8_t>& record)
{
    if (record.empty()) {
        Log(LOG_ERROR, "CLiveUpdate: a record for the updater is not sent: a name or path in it does not fit");
        return false;
    }
    if (m_channel)
        m_channel->SendData(record.data(), static_cast<uint32_t>(record.size()));
    return true;
}

void CLiveUpdate::OnUpdaterHello(uint32_t processId)
{
    for (const UpdateServerEntry& server : m_servers)
        Send(WriteAddUpdateServer(AddUpdateServerMessage{server.address, server.type, server.extra}));
    Send(WriteValueMessage(MSG_KEY_CASE, m_ignoreCase));
    m_updaterPid = processId;
    m_updaterConnected = true;
    if (m_lobbyUpdateRequested) {
        const LobbyRequest& r = m_lobbyRequest;
        // A request that could not be made leaves the lobby running as it is.
        if (RequestLobbyUpdateWithPaths(r.mode, r.version, r.localPath, r.netPath, r.tempPath, r.flags, r.stay) &&
            m_sink)
            m_sink->OnCloseLobby(0);
        return;
    }
    while (!m_pending.empty()) {
        std::unique_ptr<CUpdateModule> module = std::move(m_pending.front());
        m_pending.pop_front();
        auto sendIfNeeded = [this](const UpdateModuleRecord& record) {
            if (record.needsUpdate != 0 && !InProgressCovers(record.key))
                SendStartTask(record);
        };
        sendIfNeeded(module->m_main);
        for (const UpdateModuleRecord& record : module->m_required)
            sendIfNeeded(record);
        const std::string key = module->m_main.key;
        m_inProgress.emplace(key, std::move(module));  // a key already there keeps its module
    }
}

void CLiveUpdate::SendStartTask(const UpdateModuleRecord& record)
{
    StartTaskMessage task;
    task.serverType = m_preferredType;
    task.name = record.name;
    task.key = record.key;
    task.localPath = ProgramFolder() + record.localpath + record.key + "\\";
    task.netPath = record.netpath + record.key + "/";
    task.tempPath = record.temppath + record.key + "\\";
    Send(WriteStartTask(task));
}

void CLiveUpdate::OnPipeMessage(const uint8_t* record, size_t length)
{
    LobbyUpdaterHead head;
    if (!ReadLobbyUpdaterHead(record, length, &head))
        return;
    try {
        switch (head.id) {
        case MSG_TASK_STATUS:
            OnTaskStatus(record, length);
            break;
        case MSG_LOBBY_UPDATE_RESULT:
            OnLobbyUpdateResult(record, length);
            break;
        case MSG_UPDATER_REPORT: {
            UpdaterReportMessage report;
            if (m_sink && ReadUpdaterReport(record, length, &report))
                m_sink->OnUpdaterReport(report.values[0], report.values[1], report.values[2], report.values[3]);
            break;
        }
        case MSG_CLOSE_LOBBY: {
            int32_t value = 0;
            if (m_sink && ReadValueMessage(record, length, MSG_CLOSE_LOBBY, &value))
                m_sink->OnCloseLobby(value);
            break;
        }
        default:
            break;
        }
    } catch (...) {
        LogFormat(LOG_WARN, "updater record %u dropped: its handling failed", head.id);
    }
}

void CLiveUpdate::OnTaskStatus(const uint8_t* record, size_t length)
{
    TaskStatusMessage status;
    if (!ReadTaskStatus(record, length, &status))
        return;
    // A record that several modules require went to the updater once; its result is theirs alike.
    // An installed record counts only once its version is on record: without it the next check
    // would take the module for outdated again.
    if (status.status == 0)
        RecordInstalledVersion(&status);
    std::vector<std::vector<ModuleUpdateResult>> finished;
    for (auto entry = m_inProgress.begin(); entry != m_inProgress.end();) {
        CUpdateModule& module = *entry->second;
        if (!module.Covers(status.key)) {
            ++entry;
            continue;
        }
        module.SetStatus(status.key, status.status, status.text);
        if (module.PendingCount() > 0) {
            ++entry;
            continue;
        }
        finished.emplace_back();
        module.BuildResults(finished.back());
        entry = m_inProgress.erase(entry);
    }
    for (const std::vector<ModuleUpdateResult>& results : finished)
        if (m_sink)
            m_sink->OnUpdateResult(results);
}

void CLiveUpdate::RecordInstalledVersion(TaskStatusMessage* status)
{
    for (const auto& entry : m_inProgress) {
        if (!entry.second->Covers(status->key))
            continue;
        CVersionIni versions = OpenVersions();
        if (entry.second->WriteInstalledVersion(versions, status->key))
            return;
        const int error = errno;
        LogFormat(LOG_ERROR, "the update of %s was installed, but its version cannot be recorded in %s: %s",
                  status->key.c_str(), kVersionsFile, strerror(error));
        status->status = 1;
        status->text = UpdateFailureText(error, "版本记录写入失败(config\\versions.dat)");
        return;
    }
}

void CLiveUpdate::OnLobbyUpdateResult(const uint8_t* record, size_t length)
{
    m_lobbyUpdateRequested = false;
    LobbyUpdateResultMessage result;
    if (!ReadLobbyUpdateResult(record, length, &result))
        return;
    if (result.error != 0) {
        if (m_sink)
            m_sink->OnLobbyUpdateError(result.error, result.text);
        return;
    }
    if (IsLobbyPackageReady())
        RequestLobbyUpdate(1, m_lobbyRequest.version, 2, 0);  // install only
    if (m_channel) {
        m_channel->WaitUntilSent(kFlushMs);
        m_channel->Close();
    }
    if (m_lobbyRequest.stay == 0)
        PostQuitMessage(0);
}

void CLiveUpdate::OnPipeClosed(int error)
{
    // A module still in progress lost its updater before every record was reported (a finished
    // one has left the map): its update did not happen, and the owner hears so.
    std::vector<std::vector<ModuleUpdateResult>> interrupted;
    std::string keys;
    for (const auto& entry : m_inProgress) {
        entry.second->MarkInterrupted();
        interrupted.emplace_back();
        entry.second->BuildResults(interrupted.back());
        keys += (keys.empty() ? "" : ", ") + entry.first;
    }
    if (interrupted.empty())
        LogFormat(LOG_INFO, "updater pipe closed (%d)", error);
    else
        LogFormat(LOG_ERROR, "updater pipe closed (%d) before the update of %s ended: interrupted", error,
                  keys.c_str());
    m_lobbyUpdateRequested = false;
    // No longer watched: its end is collected whenever it comes (it stayed a zombie).
    if (m_updaterPid != 0)
        AdoptChildProcess(static_cast<pid_t>(m_updaterPid));
    m_updaterPid = 0;
    if (m_channel) {
        // Close waits for a call-back under way and the worker's handlers hold the channel, so
        // the server end is made anew at once.
        m_channel->Close();
        m_channel->Release();
        m_channel = nullptr;
        // A broken link may report itself more than once; those reports are not the new channel's.
        m_dispatcher.DropQueued();
        if (!OpenServerChannel())
            Log(LOG_ERROR, "updater pipe cannot be served again");
    }
    m_updaterPid = 0;
    m_updaterConnected = false;
    m_inProgress.clear();
    for (const std::vector<ModuleUpdateResult>& results : interrupted)
        if (m_sink)
            m_sink->OnUpdateResult(results);
}

// ---- modules ----

bool CLiveUpdate::InProgressCovers(const std::string& key) const
{
    for (const auto& entry : m_inProgress)
        if (entry.second->Covers(key))
            return true;
    return false;
}

CVersionIni CLiveUpdate::OpenVersions() const
{
    CVersionIni versions(kVersionsFile);
    versions.SetIgnoreCase(m_ignoreCase);
    return versions;
}

int32_t CLiveUpdate::UpdateModule(const std::string&, const std::string& key, int32_t force)
{
    if (InProgressCovers(key))
        return LIVEUPDATE_QUEUED;
    if (GetPendingUpdateCount() >= kMaxPendingRecords)
        return LIVEUPDATE_BUSY;
    ReloadChangedManifest();
    std::unique_ptr<CUpdateModule> module;
    if (const CUpdateModule* listed = m_manifest.Find(key))
        module = std::make_unique<CUpdateModule>(*listed);
    else
        module = FetchModuleInfo(key);
    if (!module)
        return LIVEUPDATE_NO_INFO;
    module->DecideNeeds(OpenVersions(), force != 0);
    const int32_t needed = module->PendingCount();
    if (GetPendingUpdateCount() + needed > kMaxPendingRecords)
        return LIVEUPDATE_BUSY;
    if (needed == 0)
        return LIVEUPDATE_UP_TO_DATE;
    if (!IsUpdaterAlive())
        StartProgram(ProgramFolder() + kUpdaterProgram);
    if (m_updaterConnected)
        return LIVEUPDATE_BUSY;
    m_pending.push_back(std::move(module));
    return LIVEUPDATE_QUEUED;
}

int32_t CLiveUpdate::GetPendingUpdateCount()
{
    int32_t count = 0;
    for (const auto& entry : m_inProgress)
        count += entry.second->PendingCount();
    return count;
}

std::unique_ptr<CUpdateModule> CLiveUpdate::FetchModuleInfo(const std::string& key)
{
    CServerAddressList servers(m_servers, m_preferredType);
    std::string address = servers.PopNext();  // only the first server is asked
    if (address.empty())
        return nullptr;
    EnsureTrailingSlash(&address);
    address += "Update/Games/" + key + "/quarnversion.check";
    CVersionFileFetcher fetcher;
    if (!fetcher.FetchVersionFile(address))
        return nullptr;
    auto module = std::make_unique<CUpdateModule>();
    if (!module->ReadDescription(fetcher.GetContent())) {
        LogFormat(LOG_WARN, "module description of %s cannot be used", key.c_str());
        return nullptr;
    }
    module->m_ignoreCase = 0;
    return module;
}

bool CLiveUpdate::LoadManifest(const std::string& zipPath)
{
    m_manifestPath = zipPath;
    m_manifestStamp = FileStamp(zipPath);
    return m_manifest.LoadZip(zipPath);
}

void CLiveUpdate::ReloadChangedManifest()
{
    if (m_manifestPath.empty())
        return;
    const std::string stamp = FileStamp(m_manifestPath);
    if (stamp == m_manifestStamp)
        return;
    m_manifestStamp = stamp;
    // A file that cannot be read keeps the modules loaded before, as at the first load.
    if (m_manifest.LoadZip(m_manifestPath))
        LogFormat(LOG_INFO, "update manifest %s changed: loaded again", m_manifestPath.c_str());
    else
        LogFormat(LOG_WARN, "update manifest %s changed but cannot be loaded", m_manifestPath.c_str());
}

bool CLiveUpdate::GetInstalledVersion(const std::string& key, std::string* version, std::string* checksum)
{
    return OpenVersions().ReadModule(key, version, checksum);
}

// ---- the updater program ----

void CLiveUpdate::StartProgram(const std::string& programPath)
{
    // Kept open for the whole run, as the other system did for its child's output; never written.
    static const int debugLog = open(NativePath(ProgramFolder() + "Debug.log").c_str(),
                                     O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    (void)debugLog;
    m_updaterPid = StartChildProgram(NativePath(programPath), GetModulePath());
    if (m_updaterPid == 0)
        LogFormat(LOG_ERROR, "the updater %s cannot be started", programPath.c_str());
}

bool CLiveUpdate::IsUpdaterAlive() const
{
    return IsProcessAlive(m_updaterPid);
}

bool CLiveUpdate::IsUpdaterRunning()
{
    return ProbeUpdaterRunning();
}

bool CLiveUpdate::IsGameInstalled(const std::string& name)
{
    // A game's name names one folder of the game folder, and nothing outside it.
    if (name.empty() || name == "." || name.find("..") != std::string::npos ||
        GbkFindFirst(name, '\\') != std::string::npos || GbkFindFirst(name, '/') != std::string::npos)
        return false;
    return FileExists(ProgramFolder() + "game\\" + name + "\\" + name);
}

bool CLiveUpdate::IsLobbyPackageReady()
{
    CIniReader ini(ExistingPath("Update\\Config.ini"));
    ini.ReadFile();
    return ini.GetValueInt("Update", "VERSION", 0) != 0;
}

void CLiveUpdate::CloseUpdater(int32_t value)
{
    m_inProgress.clear();
    // Queued for an updater yet to come, it would close that one as soon as it says hello.
    if (m_updaterConnected)
        Send(WriteValueMessage(MSG_CLOSE_UPDATER, value));
}

void CLiveUpdate::SetUpdaterWindowPos(int32_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t flags)
{
    Send(WriteSetWindowPos(SetWindowPosMessage{insertAfter, x, y, cx, cy, flags}));
}

void CLiveUpdate::SendLobbyValue(int32_t value)
{
    Send(WriteValueMessage(MSG_LOBBY_VALUE, value));
}

void CLiveUpdate::SendLobbySignal()
{
    Send(WriteLobbySignal());
}

// ---- settings ----

void CLiveUpdate::SetPreferredServerType(int32_t type)
{
    m_preferredType = type;
}

void CLiveUpdate::SetSink(ILiveUpdateSink* sink)
{
    m_sink = sink;
}

void CLiveUpdate::AddUpdateServer(const std::string& address, int32_t type, int32_t extra)
{
    m_servers.push_back(UpdateServerEntry{"", address, type, extra});
}

void CLiveUpdate::SetIgnoreKeyCase(int32_t ignoreCase)
{
    m_ignoreCase = ignoreCase;
    m_manifest.SetIgnoreCase(ignoreCase);
}

void CLiveUpdate::Release()
{
    m_dispatcher.Destroy();
    m_inProgress.clear();
    m_pending.clear();
    delete this;
}
