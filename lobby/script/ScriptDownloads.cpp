// The downloads a script object started: one task and one thread each, until the object goes.
#include "ScriptDownloads.h"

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
    m_stop = true;
    for (Running& running : m_tasks) {
        if (running.thread.joinable())
            running.thread.join();
    }
}

void CScriptDownloads::Start(const std::string& url, const std::string& path, const std::string& eventName,
                             int32_t attempts)
{
    JoinEnded();
    auto task = std::make_unique<DownloadTask>();
    std::memset(task.get(), 0, sizeof(DownloadTask));
    CopyText(task->url, url);
    CopyText(task->path, path);
    CopyText(task->eventName, eventName);
    task->attempts = attempts;
    auto done = std::make_shared<std::atomic<bool>>(false);
    const DownloadTask* shared = task.get();
    std::thread thread([shared, done, stop = &m_stop] {
        DownloadWithRetries(shared->url, shared->path, shared->attempts, stop);
        *done = true;
    });
    m_tasks.push_back({std::move(task), std::move(thread), std::move(done)});
}

void CScriptDownloads::JoinEnded()
{
    for (Running& running : m_tasks) {
        if (running.thread.joinable() && *running.done)
            running.thread.join();
    }
}
