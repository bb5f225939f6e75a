// One update task: fetch a module's update list, compare it, fetch the zips and install them.
#include "updater/UpdateTask.h"

#include "common/update/InstallLeftovers.h"
#include "foundation/base/Log.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/ReplacingFile.h"
#include "updater/FileHelpers.h"
#include "updater/PackageStream.h"
#include "updater/TaskDownloader.h"
#include "updater/TaskInstaller.h"
#include "updater/UpdateListFile.h"
#include "updater/UpdateTaskManager.h"

#include <chrono>
#include <cstdio>

namespace {
// How long StopThread waits before it says in the log that a task is slow to end.
constexpr uint32_t kStopWarnMs = 3000;

}  // namespace

CUpdateTask::CUpdateTask(CUpdateTaskManager& manager, int32_t taskId) : m_taskId(taskId), m_manager(manager) {}

CUpdateTask::~CUpdateTask()
{
    // The thread's lambda captures this and Run uses the workers and lists, so the thread has to
    // end before any member is destroyed. Destroying a std::thread that is still joinable would
    // also end the program.
    StopThread();
}

void CUpdateTask::Setup(const std::string& key, const std::string& displayName, int32_t serverType,
                        const std::string& listPath, const std::string& netPath, const std::string& installFolder,
                        const std::string& tempFolder, int32_t flags)
{
    m_key = key;
    m_displayName = displayName;
    m_serverType = serverType;
    m_listPath = listPath;
    m_netPath = netPath;
    m_installFolder = installFolder;
    m_tempFolder = tempFolder;
    m_flags = flags;
    char name[64];
    snprintf(name, sizeof(name), "kw_task_event_%d", m_taskId);
    m_cancelEventName = name;
    // Each worker is built with a reference to this task, and the downloader also takes
    // m_serverType, so the request is stored first. Run uses the workers without a null check:
    // Setup must come before StartThread.
    m_listFile = std::make_unique<CUpdateListFile>(*this);
    m_installer = std::make_unique<CTaskInstaller>(*this);
    m_downloader = std::make_unique<CTaskDownloader>(*this, m_manager.GetServers(), m_serverType);
}

bool CUpdateTask::StartThread()
{
    // A thread whose Run has returned stays joinable until StopThread joins it. Assigning a new
    // thread over it would terminate the program.
    if (m_thread.joinable())
        return false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CUpdateTask::StopThread()
{
    if (!m_thread.joinable())
        return;
    // Cancel comes before the join; otherwise the caller would wait for the whole run instead of
    // the next poll of the event.
    Cancel();
    auto started = std::chrono::steady_clock::now();
    m_thread.join();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // Measured after the join, so the line is logged once the thread has ended: 3000 ms logs
    // nothing, 3001 ms does.
    if (took.count() > kStopWarnMs)
        LogFormat(LOG_WARN, "task %d took %lld ms to stop", m_taskId, static_cast<long long>(took.count()));
}

int32_t CUpdateTask::Run()
{
    // The name is appended without a separator, so m_tempFolder has to end in one. Without
    // kDownload the list must already lie at this path.
    std::string localList = m_tempFolder + GetFileNameOfPath(ToBackslashes(m_listPath));
    if ((m_flags & kDownload) && !m_downloader->DownloadFile(m_listPath, localList, nullptr))
        return 0;
    // The list file starts fetching packages ahead while it compares the installed files.
    const bool fetched = m_listFile->Load(localList) && (!(m_flags & kDownload) || m_downloader->DownloadPackages());
    // Load can return false after it started the prefetch, for instance when nothing is outdated,
    // so this runs on success and failure alike. It comes before Install and Clear, which work on
    // what the prefetch unpacked.
    m_downloader->StopPrefetch();
    // Flags 3 downloads and installs, 2 installs from what the temporary folder holds, and 1 only
    // downloads yet still ends in state 9 below.
    const bool installed = fetched && (!(m_flags & kInstall) || m_installer->Install());
    for (auto& package : m_packages)
        package->unpacked.Clear();  // what was unpacked ahead and not installed
    if (!installed)
        return 0;
    Notify(TASK_INSTALLED, std::string());
    return 1;
}

void CUpdateTask::Notify(int32_t state, const std::string& text, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    {
        // The record is queued before the message is posted, so the window finds it when the
        // message arrives. The lock is released before the manager takes its own.
        CAutoLock lock(m_stateLock);
        m_states.push_back(TaskStateRecord{m_taskId, state, a, m_displayName, text, b, c, d, e});
        // Only the first final state sets m_finalText; a later one is still queued but leaves the
        // text alone.
        if (IsFinalTaskState(state) && !m_ended) {
            m_ended = true;
            m_finalText = text;
        }
    }
    if (state == TASK_FAILED)
        LogFormat(LOG_ERROR, "task %d (%s) failed: %s", m_taskId, m_key.c_str(), text.c_str());
    m_manager.PostTaskState(m_taskId, state);
}

bool CUpdateTask::PopState(TaskStateRecord* out)
{
    CAutoLock lock(m_stateLock);
    if (m_states.empty())
        return false;
    *out = std::move(m_states.front());
    m_states.pop_front();
    return true;
}

int32_t CUpdateTask::NextState() const
{
    CAutoLock lock(m_stateLock);
    // 0 is no TaskState value, so it can stand for an empty queue.
    return m_states.empty() ? 0 : m_states.front().state;
}

std::string CUpdateTask::FinalText() const
{
    CAutoLock lock(m_stateLock);
    return m_finalText;
}

std::string CUpdateTask::GetListVersion() const
{
    // Empty before Setup has made the list file, and until a list has been parsed.
    return m_listFile ? m_listFile->Version() : std::string();
}

std::string CUpdateTask::GetListChecksum() const
{
    return m_listFile ? m_listFile->Checksum() : std::string();
}

std::vector<UpdatePackage*> CUpdateTask::FindPackagesContaining(const std::string& md5)
{
    std::vector<UpdatePackage*> found;
    for (auto& package : m_packages) {
        // The texts are compared exactly, including letter case. The pointers stay owned by
        // m_packages and survive its growth, since it holds unique_ptrs.
        if (package->files.count(md5))
            found.push_back(package.get());
    }
    return found;
}

void CUpdateTask::WriteVersionCheckFile()
{
    // Load takes the checksum before it parses, so it is ready when Parse calls this for an
    // up-to-date module.
    if (m_tempFolder.empty() && m_listPath.empty())
        return;
    // The temporary is named as the installer names its own: one left by a killed run goes with
    // the next run's leftovers instead of staying in the game's folder.
    ReplaceFileBytes(NativePath(m_installFolder + kVersionCheckFile), GetListChecksum(), 0644,
                     "CUpdateTask::WriteVersionCheckFile", kTemporaryMark);
}
