// The downloads script objects start: queued and run by a few worker threads of their own.
#include "ScriptDownloads.h"

#include "foundation/base/Log.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/UrlDownLoader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void CopyText(char (&field)[260], const std::string& text)
{
    std::strncpy(field, text.c_str(), sizeof field - 1);
}

// The pools that exist; every one is stopped at exit before the TLS library's own exit handler
// frees what a transfer uses.
std::mutex g_poolsLock;
std::vector<CScriptDownloads*> g_pools;

void StopPoolsAtExit()
{
    CScriptDownloads::StopEveryPool();
}

// The TLS library under libcurl is set up by the process's first download, not at start (the
// lobby's pools are made before its login window, which needs no download). Exit handlers run
// last registered first, and the TLS library registers its own when it is set up (or earlier, as
// the links' cipher set it up): the pools' stop, registered after it, runs before it.
void SetUpTlsLibraryOnce()
{
    static const bool setUp = [] {
        CUrlDownLoader::SetUpTlsLibrary();
        return std::atexit(&StopPoolsAtExit) == 0;
    }();
    (void)setUp;
}

}  // namespace

CScriptDownloads::CScriptDownloads()
{
    std::lock_guard<std::mutex> lock(g_poolsLock);
    g_pools.push_back(this);
}

CScriptDownloads::~CScriptDownloads()
{
    {
        std::lock_guard<std::mutex> lock(g_poolsLock);
        g_pools.erase(std::find(g_pools.begin(), g_pools.end(), this));
    }
    StopAll();
}

void CScriptDownloads::StopEveryPool()
{
    std::lock_guard<std::mutex> lock(g_poolsLock);  // no pool goes meanwhile
    for (CScriptDownloads* pool : g_pools)
        pool->StopAll();
}

void CScriptDownloads::StopAll()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) {
        if (worker.joinable())
            worker.join();
    }
}

void CScriptDownloads::Start(const std::string& url, const std::string& path, const std::string& eventName,
                             int32_t attempts)
{
    DownloadTask task;
    std::memset(&task, 0, sizeof task);
    CopyText(task.url, url);
    // Scripts write only below the program folder.
    if (IsInProgramFolder(path))
        CopyText(task.path, path);
    else
        LogFormat(LOG_WARN, "script download to \"%s\" refused: outside the program folder", path.c_str());
    CopyText(task.eventName, eventName);
    task.attempts = attempts;
    ++m_started;
    SetUpTlsLibraryOnce();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stop)
        return;
    m_queue.push_back(task);
    if (m_queue.size() > m_idle && m_workers.size() < kWorkers)
        m_workers.emplace_back(&CScriptDownloads::Work, this);
    m_wake.notify_one();
}

void CScriptDownloads::Work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        --m_idle;
        if (m_stop)
            return;
        const DownloadTask task = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        DownloadWithRetries(task.url, task.path, task.attempts, &m_stop);
        lock.lock();
    }
}
