// What every downloader of an update task keeps: its servers, progress counters and digest.
#pragma once

#include "common/update/ServerAddressList.h"
#include "updater/Md5Digest.h"
#include "updater/UpdateFileEntry.h"

#include <cstdint>
#include <memory>
#include <string>

class CUpdateTask;

// What the last failed transfer of a task got: nothing usable (the network or the server failed),
// a zip that is not the one the list names, or a list that cannot be read.
enum class TransferFailure { kConnection, kWrongZip, kUnreadableList };

// Used on its task's thread only.
class CDownloaderBase {
public:
    CDownloaderBase(CUpdateTask& task, const std::vector<UpdateServerEntry>& servers, int32_t serverType)
        : m_servers(std::make_unique<CServerAddressList>(servers, serverType)), m_task(task)
    {}
    virtual ~CDownloaderBase() = default;
    CDownloaderBase(const CDownloaderBase&) = delete;
    CDownloaderBase& operator=(const CDownloaderBase&) = delete;

    virtual bool Init(const std::string& serverAddress) = 0;
    virtual void Cleanup() = 0;
    // Fetches the relative address into the local path; entry is null for the update list.
    virtual bool DownloadFile(const std::string& relative, const std::string& localPath,
                              const UpdateFileEntry* entry) = 0;
    virtual bool IsReady() const = 0;

    // The servers in the order this task tries them.
    const CServerAddressList& Servers() const { return *m_servers; }

protected:
    std::string m_errorText;  // why the last transfer failed, shown when the servers are exhausted
    TransferFailure m_errorKind = TransferFailure::kConnection;
    CMd5Digest m_md5;
    int32_t m_doneBytes = 0;
    int32_t m_totalBytes = 0;
    int32_t m_speed = 0;
    uint64_t m_lastReportTime = 0;
    std::unique_ptr<CServerAddressList> m_servers;
    CUpdateTask& m_task;
};
