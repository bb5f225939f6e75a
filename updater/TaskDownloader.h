// Fetches an update task's list and zips over HTTP with libcurl, one server at a time.
#pragma once

#include "updater/DownloaderBase.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct UpdatePackage;

// How far a transfer may fall behind before its server is given up: after the grace time, it
// must be on course to end within the grace time plus its size at the minimum speed.
struct DownloadPace {
    uint32_t graceMs = 15000;
    uint32_t minBytesPerSecond = 2048;
};

// What the progress call-back of one downloader works on.
struct DownloadProgressContext {
    const UpdateFileEntry* entry = nullptr;  // null while the update list is fetched
    CUpdateTask* task = nullptr;
    int32_t* speed = nullptr;
    uint64_t* lastReportTime = nullptr;
    int64_t lastNow = 0;  // bytes of the current transfer already counted
    uint64_t startTime = 0;  // tick of the first transfer of the task
    int64_t bytesSinceStart = 0;  // bytes counted over every transfer of the task
    int32_t reportInterval = 500;  // milliseconds between speed reports
    uint64_t transferStart = 0;  // tick of the current transfer's start
    int64_t expectedBytes = 0;  // the current transfer's size as the list gives it, 0 when unknown
    DownloadPace pace;  // the setting when the current transfer began
    bool tooSlow = false;  // the current transfer fell behind its pace and was ended
};

// Runs on its task's thread, libcurl's call-backs included; the task's cancel event is the only
// input from another thread. One easy handle serves every file while its server works; a failed
// transfer drops the server for good and the next one is taken. While the installed files are
// compared, the list's packages are fetched ahead on a thread of its own (with an easy handle of
// its own, sharing with the task thread only its guarded list of packages); the task thread takes
// them from it once it knows which it needs.
class CTaskDownloader : public CDownloaderBase {
public:
    CTaskDownloader(CUpdateTask& task, const std::vector<UpdateServerEntry>& servers, int32_t serverType);
    ~CTaskDownloader() override;

    bool Init(const std::string& serverAddress) override;
    void Cleanup() override;
    bool DownloadFile(const std::string& relative, const std::string& localPath, const UpdateFileEntry* entry) override;
    bool IsReady() const override { return m_curl != nullptr; }

    // Starts fetching the list's packages ahead, in list order, from the server that gave the list;
    // nothing when no server is in use. No state is reported until DownloadPackages takes them.
    // The listed files a package holds are unpacked beside their targets as it comes in.
    void StartPrefetch(const std::vector<UpdateFileEntry>& listed);
    // Ends the fetching ahead and removes what it wrote that no transfer took.
    void StopPrefetch();
    // Resolves packages and fetches every pending entry of the task's update list.
    bool DownloadPackages();
    // Flags the files that a package provides and appends one entry per needed package.
    void ResolvePackages(std::vector<UpdateFileEntry>& updateList);
    // True when the entry's zip already lies complete in the temporary folder.
    bool IsZipCurrent(const UpdateFileEntry& entry);
    int32_t SumPendingBytes(const std::vector<UpdateFileEntry>& updateList) const;
    bool IsPackageQueued(const std::vector<UpdateFileEntry>& queued, const UpdatePackage& package) const;

    // The server address of the current easy handle, empty while there is none.
    const std::string& CurrentServer() const { return m_currentServer; }

    // The pace every transfer of this process must keep; a setting, so tests can be quick.
    static void SetPace(const DownloadPace& pace);
    static DownloadPace Pace();

private:
    enum class Attempt { kDone, kFailed, kNextServer };
    struct Prefetch;
    // The prefetch thread's body.
    void RunPrefetch();
    // Fetches one package ahead into its local path (on the prefetch thread); true when it came
    // whole and as the list names it. Otherwise the reason says why, empty when it was stopped.
    bool FetchAhead(void* curl, size_t index, std::string* reason);
    // Waits for the package fetched ahead, reporting its progress; true when it came whole. False
    // when it was not fetched ahead or failed (a failure drops the server, as a transfer's does).
    bool TakePrefetched(const UpdateFileEntry& packageEntry);
    // Whether the package is being fetched ahead.
    bool IsPrefetched(const std::string& packageName) const;
    // Stops fetching the packages the update list does not need.
    void DropUnneededPrefetch(const std::vector<UpdateFileEntry>& updateList);
    Attempt TryDownload(const std::string& relative, const std::string& localPath, const UpdateFileEntry* entry);
    bool TakeNextServer();
    bool MakeLocalFolder(const std::string& localPath);
    // Notes why a transfer failed, for the log and for the text shown once no server is left.
    void Failed(const std::string& relative, const std::string& host, const std::string& reason,
                TransferFailure kind = TransferFailure::kConnection);
    // The text of state 8 once every server has failed: it names what the last failure was.
    std::string ServersExhaustedText() const;
    // Reports state 8 for a local file that could not be written (errno error) and ends the transfer.
    Attempt LocalFailure(int error, const std::string& text);
    // Notes that a package zip now in the temporary folder matches the list's size and MD5.
    void MarkVerified(const UpdateFileEntry& packageEntry);

    void* m_curl = nullptr;  // libcurl's easy handle
    int32_t m_lastResult = 0;
    std::unique_ptr<DownloadProgressContext> m_progress;
    std::string m_currentServer;
    std::unique_ptr<Prefetch> m_prefetch;
};
