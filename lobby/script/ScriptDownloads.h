// The downloads a script object started: one task and one thread each, until the object goes.
#pragma once

// Start runs on the UI thread (the object's methods); each thread reads only its own task. The
// destructor lets no further attempt begin and waits for every thread (a transfer lasts at most
// the downloader's time-out), so no thread outlives its task.

#include "foundation/util/DownloadThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CScriptDownloads {
public:
    CScriptDownloads() = default;
    ~CScriptDownloads();
    CScriptDownloads(const CScriptDownloads&) = delete;
    CScriptDownloads& operator=(const CScriptDownloads&) = delete;

    // A zero-filled task with the texts (at most 259 bytes each) and the attempts, on a thread of
    // its own that runs the download thread's body.
    void Start(const std::string& url, const std::string& path, const std::string& eventName, int32_t attempts);
    // Lets no further attempt begin and waits for every thread; later Starts run no attempt.
    void StopAll();
    // How many tasks were started.
    size_t Count() const { return m_tasks.size(); }

private:
    struct Running {
        std::unique_ptr<DownloadTask> task;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joins the threads that have ended; their tasks stay.
    void JoinEnded();

    std::vector<Running> m_tasks;
    std::atomic<bool> m_stop{false};
};
