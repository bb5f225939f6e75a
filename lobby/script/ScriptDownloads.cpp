// The downloads script objects start: queued and run by a few worker threads of their own.
#include "ScriptDownloads.h"

#include "foundation/base/Log.h"
#include "foundation/util/PathUtil.h"

#include <cstring>

namespace {

void CopyText(char (&field)[260], const std::string& text)
{
    std::strncpy(field, text.c_str(), sizeof field - 1);
}

}  // namespace

CScriptDownloads::~CScriptDownloads()
{
    StopAll();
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
    // Scripts write only below the program folder, and only to the whole path they named: a path
    // cut to the task's field would name another file than the one checked.
    if (path.size() < sizeof task.path && IsInProgramFolder(path))
        CopyText(task.path, path);
    else
        LogFormat(LOG_WARN, "script download to \"%s\" refused: outside the program folder", path.c_str());
    CopyText(task.eventName, eventName);
    task.attempts = attempts;
    ++m_started;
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
