// The download that a script starts: one task, tried a number of times on a thread of its own.
#include "DownloadThread.h"

#include "UrlDownLoader.h"

int32_t DownloadWithRetries(const char* url, const char* path, int32_t attempts, const std::atomic<bool>* stop)
{
    if (!url || !*url || attempts <= 0)
        return 0;
    CUrlDownLoader downloader;
    int32_t status = 0;
    for (int32_t attempt = 0; attempt < attempts && !(stop && *stop); ++attempt) {
        status = 0;
        if (downloader.Download(url, path, &status))
            break;
    }
    return status;
}

uint32_t DownloadThreadProc(const DownloadTask* task)
{
    return static_cast<uint32_t>(DownloadWithRetries(task->url, task->path, task->attempts));
}
