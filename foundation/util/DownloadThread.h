// The download that a script starts: one task, tried a number of times on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>

// Made and owned by the script object that starts the download; the thread only reads it, and
// the owner keeps it alive until the thread has ended.
struct DownloadTask {
    char url[260];
    char path[260];
    char eventName[260];  // not read by the thread
    int32_t attempts;
};

// Runs CUrlDownLoader::Download up to attempts times, without pause, until one succeeds; the
// result is the status of the last attempt (0 at once, without trying, for no URL or attempts
// of 0 or less). Safe from any thread; each attempt posts its own result. When stop is given and
// set, no further attempt starts (the owner is going away).
int32_t DownloadWithRetries(const char* url, const char* path, int32_t attempts,
                            const std::atomic<bool>* stop = nullptr);

// The thread's body for one task: DownloadWithRetries of its fields; the status is the exit code.
uint32_t DownloadThreadProc(const DownloadTask* task);
