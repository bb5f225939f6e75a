// The downloads script objects start: queued and run by a few worker threads of their own.
#pragma once

// Start runs on the UI thread (the objects' methods); the workers take tasks from the queue under
// m_lock and sleep on m_wake while it is empty. The destructor lets no further attempt begin,
// drops what is still queued and waits for the workers (a transfer lasts at most the
// downloader's time-out).

#include "foundation/util/DownloadThread.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CScriptDownloads {
public:
    // Downloads that run at once; the rest wait in the queue.
    static constexpr size_t kWorkers = 4;

    CScriptDownloads() = default;
    ~CScriptDownloads();
    CScriptDownloads(const CScriptDownloads&) = delete;
    CScriptDownloads& operator=(const CScriptDownloads&) = delete;

    // Queues a zero-filled task with the texts (at most 259 bytes each) and the attempts. A target
    // path outside the program folder is left empty, so the download
    // fails as one whose file cannot be made.
    void Start(const std::string& url, const std::string& path, const std::string& eventName, int32_t attempts);
    // Lets no further attempt begin, drops the queued tasks and waits for the workers; later
    // Starts run no attempt.
    void StopAll();
    // How many tasks were started.
    size_t Count() const { return m_started; }
    // How many worker threads were made (never more than kWorkers).
    size_t WorkerCount() const { return m_workers.size(); }

private:
    void Work();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<DownloadTask> m_queue;
    size_t m_idle = 0;  // workers waiting for a task
    std::vector<std::thread> m_workers;
    size_t m_started = 0;
    std::atomic<bool> m_stop{false};
};
