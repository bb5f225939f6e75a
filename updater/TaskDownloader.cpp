// Fetches an update task's list and zips over HTTP with libcurl, one server at a time.
#include "updater/TaskDownloader.h"

#include "foundation/base/Clock.h"
#include "foundation/base/Log.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/Md5.h"
#include "foundation/util/PathUtil.h"
#include "common/update/UpdateFailure.h"
#include "updater/FileHelpers.h"
#include "updater/UpdateListFile.h"
#include "updater/UpdateTask.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unistd.h>

namespace {

const char kServersExhausted[] = "更新服务器连接出错! \n(%s)";
// When the last server sent what the list does not name, the task fails as the installer fails
// for a zip it cannot take, or as the list reader fails for a list it cannot load: the servers
// were reached, and the network is not to blame.
const char kWrongZipFailed[] = "安装文件出错!(%s)";
const char kListNotLoaded[] = "无法加载列表文件!";
const char kWrongZip[] = "下载的文件与列表不符";
const char kUnreadableList[] = "列表文件无法读取";
const char kDownloadCancelled[] = "任务被终止!";
const char kNoServer[] = "没有可用的更新服务器";
const char kCannotWrite[] = "写入本地文件出错!(%s)";
// A server that accepts no connection in this time, or sends nothing for the stall time, counts
// as failed, so a stalled server never holds the task.
constexpr long kConnectSeconds = 15;
constexpr long kStallSeconds = 60;
constexpr int kFolderAttempts = 10;
constexpr uint32_t kFolderRetryMs = 100;
// A zip is never longer than its list says, nor any file longer than a list can describe; a list
// zip is a few megabytes. A server that sends more fails the transfer, so no server can fill the disk.
constexpr int64_t kMaxListZipBytes = 64 * 1024 * 1024;
constexpr int64_t kMaxFileBytes = INT32_MAX;
// Only speed depends on the buffers of the transfer and of the local file.
constexpr long kReceiveBuffer = 512 * 1024;
constexpr size_t kFileBuffer = 512 * 1024;
// Threads that unpack a package fetched ahead while it comes in.
constexpr size_t kStreamThreads = 4;

// curl_global_init and curl_global_cleanup of every downloader run under this lock.
std::mutex g_curlGlobalLock;

std::mutex g_paceLock;
DownloadPace g_pace;  // guarded by g_paceLock

CURL* Easy(void* handle)
{
    return static_cast<CURL*>(handle);
}

std::string Format(const char* format, const std::string& a, const std::string& b = std::string())
{
    char text[2048];
    snprintf(text, sizeof(text), format, a.c_str(), b.c_str());
    return text;
}

// The MD5 of what a transfer writes, taken on a thread of its own so that the transfer never
// waits for it: Append copies the bytes (waiting only while kMaxQueuedBytes are not yet taken),
// Finish waits for the rest and gives the digest in lower-case hexadecimal.
class StreamDigest {
public:
    StreamDigest() : m_thread([this] { Run(); }) {}
    ~StreamDigest() { Finish(); }
    StreamDigest(const StreamDigest&) = delete;
    StreamDigest& operator=(const StreamDigest&) = delete;

    void Append(const char* data, size_t size)
    {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_room.wait(lock, [&] { return m_queuedBytes < kMaxQueuedBytes; });
            m_queue.emplace_back(data, size);
            m_queuedBytes += size;
        }
        m_wake.notify_one();
    }
    std::string Finish()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_done = true;
            }
            m_wake.notify_one();
            m_thread.join();
            uint8_t digest[16];
            m_md5.Finish(digest);
            m_hex = Md5DigestToHex(digest);
        }
        return m_hex;
    }

private:
    static constexpr size_t kMaxQueuedBytes = 64 * 1024 * 1024;

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_done || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            std::deque<std::string> work;
            work.swap(m_queue);
            lock.unlock();
            for (const std::string& chunk : work)
                m_md5.Append(chunk.data(), static_cast<int64_t>(chunk.size()));
            lock.lock();
            for (const std::string& chunk : work)
                m_queuedBytes -= chunk.size();
            m_room.notify_one();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;  // bytes queued, or the end
    std::condition_variable m_room;  // room in the queue
    std::deque<std::string> m_queue;  // guarded by m_lock
    size_t m_queuedBytes = 0;  // guarded by m_lock
    bool m_done = false;  // guarded by m_lock
    Md5Context m_md5;  // the digest thread's until it has ended
    std::string m_hex;
    std::thread m_thread;  // last: it starts once the rest is made
};

// The local file of one transfer, with the length of what was written to it and, for a zip the
// list gives an MD5 for, its digest, so a fetched zip is checked without reading it again. A
// package fetched ahead is also unpacked as it comes in.
struct LocalFile {
    FILE* file = nullptr;
    std::unique_ptr<StreamDigest> digest;
    std::unique_ptr<CPackageStream> stream;
    int64_t bytes = 0;
    int64_t limit = 0;  // more bytes than this fail the transfer
    bool overLimit = false;  // the server sent more: not the file the list names
    int error = 0;  // why the file could not be written (errno), 0 while it could
};

size_t WriteToFile(char* data, size_t size, size_t count, void* target)
{
    auto* local = static_cast<LocalFile*>(target);
    if (local->bytes + static_cast<int64_t>(size * count) > local->limit) {
        local->overLimit = true;
        return 0;
    }
    size_t written = fwrite(data, size, count, local->file);
    if (written < count)
        local->error = errno != 0 ? errno : EIO;
    if (local->digest)
        local->digest->Append(data, written * size);
    local->bytes += static_cast<int64_t>(written * size);
    if (local->stream && fflush(local->file) == 0)
        local->stream->Arrived(local->bytes);
    return written;
}

bool MatchesEntry(LocalFile& local, const UpdateFileEntry& entry)
{
    if (entry.zipSize > 0 && local.bytes != entry.zipSize)
        return false;
    return entry.zipMd5.empty() || SameDigest(local.digest->Finish(), entry.zipMd5);
}

// Whether the transfer is off course to end within the grace time plus its size at the pace's
// minimum speed: a server that trickles is given up as one that is silent, long before the
// transfer would end.
bool IsBehindPace(const DownloadProgressContext& context, curl_off_t total, curl_off_t now, uint64_t tick)
{
    const int64_t size = total > 0 ? total : context.expectedBytes;
    const uint64_t elapsed = tick - context.transferStart;
    if (size <= 0 || now >= size || elapsed <= context.pace.graceMs)
        return false;
    const double allowedMs = context.pace.graceMs +
        static_cast<double>(size) * 1000.0 / std::max<uint32_t>(1, context.pace.minBytesPerSecond);
    return static_cast<double>(now) * allowedMs < static_cast<double>(size) * static_cast<double>(elapsed);
}

int OnDownloadProgress(void* data, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* context = static_cast<DownloadProgressContext*>(data);
    // Looked at on every call, so a stalled or silent transfer still ends within a second.
    if (context->task->IsCancelled()) {
        context->task->Notify(TASK_CANCELLED, kDownloadCancelled);
        return 1;
    }
    uint64_t tick = GetTickMs();
    if (IsBehindPace(*context, total, now, tick)) {
        context->tooSlow = true;
        return 1;
    }
    if (now == context->lastNow || total <= 0 || now <= 0)
        return 0;
    context->bytesSinceStart += now - context->lastNow;
    context->lastNow = now;
    const UpdateFileEntry* entry = context->entry;
    auto report = [&](int32_t state) {
        context->task->Notify(state, entry->name, *context->speed, static_cast<int32_t>(now), entry->zipSize);
    };
    if (tick - *context->lastReportTime >= static_cast<uint64_t>(context->reportInterval)) {
        *context->lastReportTime = tick;
        if (tick > context->startTime)
            *context->speed = static_cast<int32_t>(std::min(static_cast<double>(context->bytesSinceStart) * 1000.0 /
                                                                    static_cast<double>(tick - context->startTime) +
                                                                0.5,
                                                            static_cast<double>(INT32_MAX)));
        if (entry)
            report(TASK_SPEED);
    }
    if (entry)
        report(TASK_DOWNLOADING);
    return 0;
}

// The address without a user name or password, for the log.
std::string UrlForLog(CURLU* url)
{
    CURLU* copy = curl_url_dup(url);
    if (!copy)
        return std::string();
    curl_url_set(copy, CURLUPART_USER, nullptr, 0);
    curl_url_set(copy, CURLUPART_PASSWORD, nullptr, 0);
    char* text = nullptr;
    std::string result;
    if (curl_url_get(copy, CURLUPART_URL, &text, 0) == CURLUE_OK)
        result = text;
    curl_free(text);
    curl_url_cleanup(copy);
    return result;
}

std::string UrlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    std::string result;
    if (curl_url_get(url, part, &text, 0) == CURLUE_OK && text)
        result = text;
    curl_free(text);
    return result;
}

struct UrlHandle {
    CURLU* url = curl_url();
    ~UrlHandle() { curl_url_cleanup(url); }
};

// Sets what every transfer of a file shares: the address, the local file and the progress call.
void SetTransferOptions(CURL* curl, const std::string& address, LocalFile* local, curl_xferinfo_callback progress,
                        void* progressData)
{
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, local);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, progressData);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
}

// Why a finished transfer does not count, empty when it does: any HTTP status but 2xx, a local
// file that could not be written whole, or a zip that is not the one the list names.
std::string TransferFault(const std::string& address, long status, bool closed)
{
    if (address.compare(0, 4, "http") == 0 && (status < 200 || status > 299))
        return "HTTP " + std::to_string(status);
    if (!closed)
        return "本地文件写入出错";
    return std::string();
}

}  // namespace

// The packages fetched ahead, in list order. The items are made before the thread starts; their
// state and reason are guarded by lock, the rest is read only or written by one side alone.
struct CTaskDownloader::Prefetch {
    enum class State { kWaiting, kFetching, kFetched, kFailed, kDropped };
    struct Item {
        UpdateFileEntry entry;  // the package as ResolvePackages queues it
        std::string relative;  // its address relative to the server, for the log
        std::string address;  // its full address on the server
        std::string host;
        std::string localPath;
        State state = State::kWaiting;
        std::string reason;  // why it failed; empty when it was stopped
        bool written = false;  // the fetch wrote the local file; read once the fetch has ended
        bool handedOver = false;  // the task thread took it, or fetches it itself
        std::unordered_map<std::string, StreamTarget> targets;  // its listed files, unpacked as it comes
        CUnpackedFiles unpacked;  // what was unpacked, once it was fetched whole
    };
    std::mutex lock;
    std::condition_variable changed;  // an item's state, or the end
    std::vector<Item> items;
    bool ended = false;  // the thread fetches nothing more; guarded by lock
    std::atomic<int64_t> bytes{0};  // of the item being fetched
    std::atomic<bool> stopAll{false};
    std::atomic<bool> dropCurrent{false};
    DownloadPace pace;
    uint64_t startTime = 0;
    std::string server;  // the server the packages are fetched from (the one that gave the list)
    std::thread thread;
};

namespace {

// What the progress call of a transfer ahead works on.
struct PrefetchProgress {
    std::atomic<int64_t>* bytes;
    const std::atomic<bool>* stopAll;
    const std::atomic<bool>* dropCurrent;
    const CUpdateTask* task;
    DownloadProgressContext timing;  // only its pace fields are used
};

int OnPrefetchProgress(void* data, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* context = static_cast<PrefetchProgress*>(data);
    if (context->stopAll->load() || context->dropCurrent->load() || context->task->IsCancelled())
        return 1;
    if (IsBehindPace(context->timing, total, now, GetTickMs())) {
        context->timing.tooSlow = true;
        return 1;
    }
    context->bytes->store(now);
    return 0;
}

}  // namespace

bool CTaskDownloader::FetchAhead(void* handle, size_t index, std::string* reason)
{
    Prefetch& prefetch = *m_prefetch;
    Prefetch::Item& item = prefetch.items[index];
    CURL* curl = Easy(handle);
    PrefetchProgress progress{&prefetch.bytes, &prefetch.stopAll, &prefetch.dropCurrent, &m_task, {}};
    progress.timing.pace = prefetch.pace;
    LocalFile local;
    local.limit = item.entry.zipSize > 0 ? item.entry.zipSize : kMaxFileBytes;
    if (!item.entry.zipMd5.empty())
        local.digest = std::make_unique<StreamDigest>();
    // Read as well as written: the stream unpacks what came in from the file itself.
    local.file = fopen(NativePath(item.localPath).c_str(), item.targets.empty() ? "wb" : "w+b");
    item.written = local.file != nullptr;
    if (!local.file)
        return false;  // the transfer in list order says why
    setvbuf(local.file, nullptr, _IOFBF, kFileBuffer);
    if (!item.targets.empty())
        local.stream = std::make_unique<CPackageStream>(fileno(local.file), std::move(item.targets), kStreamThreads);
    progress.timing.transferStart = GetTickMs();
    progress.timing.expectedBytes = item.entry.zipSize;
    SetTransferOptions(curl, item.address, &local, OnPrefetchProgress, &progress);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The stream reads the file, so it ends before the file closes; what it unpacked is kept only
    // when the whole package matches the list, and removed with `unpacked` otherwise.
    CUnpackedFiles unpacked;
    if (local.stream && result == CURLE_OK)
        local.stream->Finish(&unpacked);
    local.stream.reset();
    const bool closed = fclose(local.file) == 0;
    if (result != CURLE_OK) {
        if (local.overLimit)
            *reason = kWrongZip;
        else if (progress.timing.tooSlow)
            *reason = "下载速度过慢";
        else if (result != CURLE_ABORTED_BY_CALLBACK)
            *reason = curl_easy_strerror(result);
        return false;
    }
    *reason = TransferFault(item.address, status, closed);
    if (reason->empty() && !MatchesEntry(local, item.entry))
        *reason = kWrongZip;
    if (reason->empty())
        item.unpacked = std::move(unpacked);
    return reason->empty();
}

CTaskDownloader::CTaskDownloader(CUpdateTask& task, const std::vector<UpdateServerEntry>& servers, int32_t serverType)
    : CDownloaderBase(task, servers, serverType), m_progress(std::make_unique<DownloadProgressContext>())
{}

CTaskDownloader::~CTaskDownloader()
{
    StopPrefetch();
    if (m_curl)
        Cleanup();
}

bool CTaskDownloader::Init(const std::string&)
{
    if (m_curl || m_lastResult != 0)
        Cleanup();
    {
        std::lock_guard<std::mutex> lock(g_curlGlobalLock);
        m_lastResult = curl_global_init(CURL_GLOBAL_DEFAULT);
    }
    if (m_lastResult != 0) {
        Log(LOG_ERROR, "初始化cUrl库出错在调用curl_global_init");
        return false;
    }
    m_curl = curl_easy_init();
    if (!m_curl) {
        Log(LOG_ERROR, "初始化cUrl库出错调用curl_easy_init");
        std::lock_guard<std::mutex> lock(g_curlGlobalLock);
        curl_global_cleanup();
        return false;
    }
    return true;
}

void CTaskDownloader::Cleanup()
{
    m_lastResult = 0;
    m_currentServer.clear();
    if (!m_curl)
        return;
    curl_easy_setopt(Easy(m_curl), CURLOPT_NOPROGRESS, 1L);
    curl_easy_cleanup(Easy(m_curl));
    m_curl = nullptr;
    std::lock_guard<std::mutex> lock(g_curlGlobalLock);
    curl_global_cleanup();
}

bool CTaskDownloader::TakeNextServer()
{
    for (;;) {
        std::string address = m_servers->PopNext();
        if (address.empty())
            return false;
        if (Init(address)) {
            m_currentServer = address;
            return true;
        }
    }
}

bool CTaskDownloader::DownloadFile(const std::string& relative, const std::string& localPath,
                                   const UpdateFileEntry* entry)
{
    for (;;) {
        if (!IsReady() && !TakeNextServer()) {
            m_task.Notify(TASK_FAILED, ServersExhaustedText());
            return false;
        }
        Attempt attempt;
        try {
            attempt = TryDownload(relative, localPath, entry);
        } catch (const std::exception& error) {
            std::string message = std::string(error.what()).substr(0, 1024);
            LogFormat(LOG_WARN, "文件下载异常,尝试重连下载服务器%s%s", message.c_str(), relative.c_str());
            Cleanup();
            continue;
        }
        if (attempt != Attempt::kNextServer)
            return attempt == Attempt::kDone;
    }
}

CTaskDownloader::Attempt CTaskDownloader::TryDownload(const std::string& relative, const std::string& localPath,
                                                      const UpdateFileEntry* entry)
{
    std::string base = m_currentServer;
    if (base.empty() || base.back() != '/')
        base += '/';
    UrlHandle url;
    if (!url.url || curl_url_set(url.url, CURLUPART_URL, base.c_str(), CURLU_DEFAULT_SCHEME) != CURLUE_OK ||
        curl_url_set(url.url, CURLUPART_URL, relative.c_str(), CURLU_DEFAULT_SCHEME) != CURLUE_OK) {
        LogFormat(LOG_WARN, "自动更新文件地址解析出错(%s,%s)", base.c_str(), relative.c_str());
        m_task.Notify(TASK_FAILED, Format("自动更新文件地址解析出错 (%s,%s)", base, relative));
        return Attempt::kFailed;
    }
    std::string full = UrlPart(url.url, CURLUPART_URL);
    std::string shown = UrlForLog(url.url);
    if (!MakeLocalFolder(localPath))
        return Attempt::kFailed;
    std::string host = UrlPart(url.url, CURLUPART_HOST);
    if (full.empty() || host.empty()) {
        LogFormat(LOG_ERROR, "自动更新文件地址解析出错%s", shown.c_str());
        m_task.Notify(TASK_FAILED, Format("自动更新文件地址解析出错 (%s)", shown));
        return Attempt::kFailed;
    }
    if (UrlPart(url.url, CURLUPART_PATH).empty()) {
        LogFormat(LOG_ERROR, "自动更新文件地址空%s", shown.c_str());
        m_task.Notify(TASK_FAILED, Format("自动更新文件地址空（%s)", shown));
        return Attempt::kFailed;
    }

    LocalFile local;
    local.limit = !entry ? kMaxListZipBytes : entry->zipSize > 0 ? entry->zipSize : kMaxFileBytes;
    if (entry && !entry->zipMd5.empty())
        local.digest = std::make_unique<StreamDigest>();
    local.file = fopen(NativePath(localPath).c_str(), "wb");
    if (!local.file) {
        const int error = errno;
        LogFormat(LOG_ERROR, "打开本地文件出错%s", localPath.c_str());
        m_task.Notify(TASK_FAILED, UpdateFailureText(error, Format("打开本地文件出错!(%s)", localPath)));
        Cleanup();
        return Attempt::kFailed;
    }
    setvbuf(local.file, nullptr, _IOFBF, kFileBuffer);

    DownloadProgressContext& progress = *m_progress;
    progress.entry = entry;
    progress.task = &m_task;
    progress.reportInterval = 500;
    progress.speed = &m_speed;
    progress.lastReportTime = &m_lastReportTime;
    progress.lastNow = 0;
    progress.transferStart = GetTickMs();
    progress.expectedBytes = entry ? entry->zipSize : 0;
    progress.pace = Pace();
    progress.tooSlow = false;
    if (progress.bytesSinceStart == 0)
        progress.startTime = progress.transferStart;

    CURL* curl = Easy(m_curl);
    SetTransferOptions(curl, full, &local, OnDownloadProgress, &progress);
    CURLcode result = curl_easy_perform(curl);
    m_lastResult = result;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    errno = 0;
    bool closed = fclose(local.file) == 0;
    if (!closed && local.error == 0)
        local.error = errno != 0 ? errno : EIO;
    // A local file that cannot be written is no fault of the server: another one would not help.
    if (local.error != 0 && (result == CURLE_OK || result == CURLE_WRITE_ERROR))
        return LocalFailure(local.error, Format(kCannotWrite, localPath));
    if (result == CURLE_OK) {
        // A failed transfer, a zip that is not the one the list names and a list that cannot be
        // read are failed transfers: the next server is tried.
        const std::string fault = TransferFault(full, status, closed);
        if (!fault.empty()) {
            Failed(relative, host, fault);
        } else if (entry && !MatchesEntry(local, *entry)) {
            Failed(relative, host, kWrongZip, TransferFailure::kWrongZip);
        } else if (!entry) {
            errno = 0;
            if (m_task.ListFile()->ExtractList(localPath))
                return Attempt::kDone;
            const int error = errno;
            if (UpdateFailureCauseOfError(error) != UpdateFailureCause::kOther)
                return LocalFailure(error, Format(kCannotWrite, GetFolderOfPath(localPath)));
            Failed(relative, host, kUnreadableList, TransferFailure::kUnreadableList);
        } else {
            return Attempt::kDone;
        }
        Cleanup();
        return Attempt::kNextServer;
    }
    const bool cancelled = result == CURLE_ABORTED_BY_CALLBACK && !progress.tooSlow;
    if (local.overLimit)
        Failed(relative, host, entry ? kWrongZip : kUnreadableList,
               entry ? TransferFailure::kWrongZip : TransferFailure::kUnreadableList);
    else
        Failed(relative, host, progress.tooSlow ? "下载速度过慢" : curl_easy_strerror(result));
    Cleanup();
    if (cancelled) {
        LogFormat(LOG_INFO, "任务被强制取消%s", relative.c_str());
        return Attempt::kFailed;
    }
    return Attempt::kNextServer;
}

CTaskDownloader::Attempt CTaskDownloader::LocalFailure(int error, const std::string& text)
{
    LogFormat(LOG_ERROR, "%s: %s", text.c_str(), strerror(error));
    m_task.Notify(TASK_FAILED, UpdateFailureText(error, text));
    Cleanup();
    return Attempt::kFailed;
}

void CTaskDownloader::Failed(const std::string& relative, const std::string& host, const std::string& reason,
                             TransferFailure kind)
{
    LogFormat(LOG_ERROR, "libCurl 下载出错:%s 服务器:%s 文件:%s", reason.c_str(), host.c_str(), relative.c_str());
    m_errorText = relative + ": " + reason;
    m_errorKind = kind;
}

std::string CTaskDownloader::ServersExhaustedText() const
{
    switch (m_errorKind) {
    case TransferFailure::kWrongZip:
        return Format(kWrongZipFailed, m_errorText);
    case TransferFailure::kUnreadableList:
        return kListNotLoaded;
    case TransferFailure::kConnection:
        break;
    }
    return Format(kServersExhausted, m_errorText.empty() ? kNoServer : m_errorText);
}

void CTaskDownloader::SetPace(const DownloadPace& pace)
{
    std::lock_guard<std::mutex> lock(g_paceLock);
    g_pace = pace;
}

DownloadPace CTaskDownloader::Pace()
{
    std::lock_guard<std::mutex> lock(g_paceLock);
    return g_pace;
}

bool CTaskDownloader::MakeLocalFolder(const std::string& localPath)
{
    std::string folder = GetFolderOfPath(localPath);
    if (folder.empty() || FolderExists(folder))
        return true;
    int error = 0;
    for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
        if (attempt > 0)
            m_task.WaitForCancel(kFolderRetryMs);
        errno = 0;
        if (CreateFolderPath(folder))
            return true;
        error = errno;
    }
    LogFormat(LOG_ERROR, "无法创建本地目录%s", folder.c_str());
    m_task.Notify(TASK_FAILED, UpdateFailureText(error, Format("无法创建本地目录 (%s)", folder)));
    return false;
}

bool CTaskDownloader::DownloadPackages()
{
    std::vector<UpdateFileEntry>& list = m_task.UpdateList();
    ResolvePackages(list);
    DropUnneededPrefetch(list);
    m_totalBytes = SumPendingBytes(list);
    m_doneBytes = 0;
    m_lastReportTime = GetTickMs();
    if (m_totalBytes == 0)
        m_task.Notify(TASK_DOWNLOAD_TOTAL, std::string());
    for (size_t i = 0; i < list.size(); ++i) {
        const UpdateFileEntry& entry = list[i];
        if (!entry.wanted || entry.present)
            continue;
        std::string relative = entry.folder + entry.name + ".zip";
        std::string remote = m_task.NetPath() + ToForwardSlashes(relative);
        std::string local = m_task.TempFolder() + relative;
        if (m_doneBytes == 0)
            m_task.Notify(TASK_DOWNLOAD_TOTAL, entry.name, 0, entry.zipSize, entry.zipSize, 0, m_totalBytes);
        if (!(entry.isPackage && TakePrefetched(entry)) && !DownloadFile(remote, local, &entry))
            return false;
        MarkVerified(entry);
        m_doneBytes = AddBytes(m_doneBytes, entry.zipSize);
        m_task.Notify(TASK_DOWNLOAD_TOTAL, entry.name, 0, entry.zipSize, entry.zipSize, m_doneBytes, m_totalBytes);
    }
    return true;
}

void CTaskDownloader::ResolvePackages(std::vector<UpdateFileEntry>& updateList)
{
    std::vector<UpdateFileEntry> queued;
    for (UpdateFileEntry& entry : updateList) {
        for (UpdatePackage* package : m_task.FindPackagesContaining(entry.md5)) {
            entry.present = true;
            entry.inPackage = true;
            if (IsPackageQueued(queued, *package))
                continue;
            UpdateFileEntry packageEntry;
            packageEntry.name = package->name;
            packageEntry.zipSize = package->size;
            packageEntry.zipMd5 = package->md5;
            packageEntry.wanted = true;
            packageEntry.isPackage = true;
            packageEntry.present = !IsPrefetched(package->name) && IsZipCurrent(packageEntry);
            if (packageEntry.present)
                MarkVerified(packageEntry);
            queued.push_back(std::move(packageEntry));
        }
        if (entry.wanted && !entry.inPackage)
            entry.present = IsZipCurrent(entry);
    }
    updateList.insert(updateList.end(), queued.begin(), queued.end());
}

void CTaskDownloader::MarkVerified(const UpdateFileEntry& packageEntry)
{
    if (!packageEntry.isPackage || packageEntry.zipMd5.empty())
        return;
    for (auto& package : m_task.Packages()) {
        if (package->name == packageEntry.name && package->md5 == packageEntry.zipMd5)
            package->verified = true;
    }
}

bool CTaskDownloader::IsZipCurrent(const UpdateFileEntry& entry)
{
    std::string path = m_task.TempFolder() + entry.folder + entry.name + ".zip";
    return FileExists(path) && GetFileSize64(path) == static_cast<double>(entry.zipSize) &&
        m_md5.FileDigest(path) == entry.zipMd5;
}

int32_t CTaskDownloader::SumPendingBytes(const std::vector<UpdateFileEntry>& updateList) const
{
    int32_t sum = 0;
    for (const UpdateFileEntry& entry : updateList) {
        if (entry.wanted && !entry.present)
            sum = AddBytes(sum, entry.zipSize);
    }
    return sum;
}

bool CTaskDownloader::IsPackageQueued(const std::vector<UpdateFileEntry>& queued, const UpdatePackage& package) const
{
    for (const UpdateFileEntry& entry : queued) {
        if (entry.isPackage && entry.name == package.name)
            return true;
    }
    return false;
}

void CTaskDownloader::StartPrefetch(const std::vector<UpdateFileEntry>& listed)
{
    if (m_prefetch || !IsReady() || m_task.Packages().empty())
        return;
    auto prefetch = std::make_unique<Prefetch>();
    std::string base = m_currentServer;
    if (base.empty() || base.back() != '/')
        base += '/';
    for (const auto& package : m_task.Packages()) {
        Prefetch::Item item;
        item.entry.name = package->name;
        item.entry.zipSize = package->size;
        item.entry.zipMd5 = package->md5;
        item.entry.wanted = true;
        item.entry.isPackage = true;
        item.relative = m_task.NetPath() + ToForwardSlashes(package->name + ".zip");
        item.localPath = m_task.TempFolder() + package->name + ".zip";
        UrlHandle url;
        const bool resolved = url.url &&
            curl_url_set(url.url, CURLUPART_URL, base.c_str(), CURLU_DEFAULT_SCHEME) == CURLUE_OK &&
            curl_url_set(url.url, CURLUPART_URL, item.relative.c_str(), CURLU_DEFAULT_SCHEME) == CURLUE_OK;
        item.address = resolved ? UrlPart(url.url, CURLUPART_URL) : std::string();
        item.host = resolved ? UrlPart(url.url, CURLUPART_HOST) : std::string();
        // What cannot be fetched ahead, is listed twice or lies in the temporary folder already (a
        // zip an earlier run fetched, whole or not) is left to the transfer in list order.
        const bool twice = std::any_of(prefetch->items.begin(), prefetch->items.end(),
                                       [&](const Prefetch::Item& other) { return other.entry.name == package->name; });
        if (!item.address.empty() && !item.host.empty() && !twice && !FileExists(item.localPath)) {
            // Only a package the list gives a digest for is unpacked ahead: what it unpacked is
            // taken once the whole package matched that digest.
            if (!package->md5.empty() && (m_task.Flags() & CUpdateTask::kInstall)) {
                for (const UpdateFileEntry& file : listed) {
                    if (package->files.count(file.md5))
                        item.targets.emplace(
                            CPackageStream::StreamEntryKey(file.folder + file.name),
                            StreamTarget{ExistingPath(m_task.InstallFolder() + file.folder + file.name),
                                         static_cast<uint32_t>(std::max(0, file.size))});
                }
            }
            prefetch->items.push_back(std::move(item));
        }
    }
    prefetch->pace = Pace();
    prefetch->startTime = GetTickMs();
    prefetch->server = m_currentServer;
    m_prefetch = std::move(prefetch);
    m_prefetch->thread = std::thread([this] { RunPrefetch(); });
}

void CTaskDownloader::RunPrefetch()
{
    Prefetch& prefetch = *m_prefetch;
    CURL* curl = nullptr;
    bool initialized = false;
    {
        std::lock_guard<std::mutex> lock(g_curlGlobalLock);
        initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == 0;
        curl = initialized ? curl_easy_init() : nullptr;
    }
    for (size_t i = 0; i < prefetch.items.size() && curl; ++i) {
        Prefetch::Item& item = prefetch.items[i];
        {
            std::lock_guard<std::mutex> lock(prefetch.lock);
            if (prefetch.stopAll.load())
                break;
            if (item.state == Prefetch::State::kDropped)
                continue;
            item.state = Prefetch::State::kFetching;
            prefetch.dropCurrent = false;
            prefetch.bytes = 0;
        }
        std::string reason;
        const bool fetched = FetchAhead(curl, i, &reason);
        bool dropped = false;
        {
            std::lock_guard<std::mutex> lock(prefetch.lock);
            dropped = !fetched && prefetch.dropCurrent.load();
            item.state = fetched ? Prefetch::State::kFetched
                : dropped        ? Prefetch::State::kDropped
                                 : Prefetch::State::kFailed;
            item.reason = reason;
        }
        prefetch.changed.notify_all();
        if (!fetched && !dropped)
            break;  // the rest is fetched in list order, where a failure moves to the next server
    }
    if (curl)
        curl_easy_cleanup(curl);
    if (initialized) {
        std::lock_guard<std::mutex> lock(g_curlGlobalLock);
        curl_global_cleanup();
    }
    {
        std::lock_guard<std::mutex> lock(prefetch.lock);
        prefetch.ended = true;
    }
    prefetch.changed.notify_all();
}

bool CTaskDownloader::IsPrefetched(const std::string& packageName) const
{
    if (!m_prefetch)
        return false;
    return std::any_of(m_prefetch->items.begin(), m_prefetch->items.end(),
                       [&](const Prefetch::Item& item) { return item.entry.name == packageName; });
}

void CTaskDownloader::DropUnneededPrefetch(const std::vector<UpdateFileEntry>& updateList)
{
    if (!m_prefetch)
        return;
    std::lock_guard<std::mutex> lock(m_prefetch->lock);
    for (Prefetch::Item& item : m_prefetch->items) {
        const bool needed = std::any_of(updateList.begin(), updateList.end(), [&](const UpdateFileEntry& entry) {
            return entry.isPackage && entry.name == item.entry.name;
        });
        if (needed)
            continue;
        if (item.state == Prefetch::State::kFetching)
            m_prefetch->dropCurrent = true;
        else if (item.state == Prefetch::State::kWaiting)
            item.state = Prefetch::State::kDropped;
    }
}

bool CTaskDownloader::TakePrefetched(const UpdateFileEntry& packageEntry)
{
    if (!m_prefetch)
        return false;
    Prefetch& prefetch = *m_prefetch;
    std::unique_lock<std::mutex> lock(prefetch.lock);
    auto item = std::find_if(prefetch.items.begin(), prefetch.items.end(), [&](const Prefetch::Item& candidate) {
        return candidate.entry.name == packageEntry.name;
    });
    if (item == prefetch.items.end())
        return false;
    item->handedOver = true;
    int64_t reported = 0;
    while (item->state == Prefetch::State::kFetching || (item->state == Prefetch::State::kWaiting && !prefetch.ended)) {
        prefetch.changed.wait_for(lock, std::chrono::milliseconds(100));
        const int64_t now = prefetch.bytes.load();
        if (item->state != Prefetch::State::kFetching || now == reported)
            continue;
        reported = now;
        const double elapsedMs = static_cast<double>(GetTickMs() - prefetch.startTime);
        if (elapsedMs > 0)
            m_speed = static_cast<int32_t>(
                std::min(static_cast<double>(now) * 1000.0 / elapsedMs, static_cast<double>(INT32_MAX)));
        lock.unlock();
        m_task.Notify(TASK_DOWNLOADING, packageEntry.name, m_speed, static_cast<int32_t>(now), packageEntry.zipSize);
        lock.lock();
    }
    if (item->state == Prefetch::State::kFetched) {
        for (auto& package : m_task.Packages()) {
            if (package->name == packageEntry.name && package->md5 == packageEntry.zipMd5) {
                package->unpacked = std::move(item->unpacked);
                break;
            }
        }
        lock.unlock();
        // Reported whole, as a transfer's last progress is (unless the wait above did): the dialog
        // counts an entry's bytes once it hears of all of them.
        if (reported != packageEntry.zipSize)
            m_task.Notify(TASK_DOWNLOADING, packageEntry.name, m_speed, packageEntry.zipSize, packageEntry.zipSize);
        return true;
    }
    const std::string reason = item->state == Prefetch::State::kFailed ? item->reason : std::string();
    const std::string relative = item->relative, host = item->host;
    lock.unlock();
    if (!reason.empty()) {
        Failed(relative, host, reason, reason == kWrongZip ? TransferFailure::kWrongZip : TransferFailure::kConnection);
        // A server left behind since (a transfer failed on it) is no reason to drop the one in
        // use: the package is fetched from that one.
        if (m_currentServer == prefetch.server)
            Cleanup();
    }
    return false;
}

void CTaskDownloader::StopPrefetch()
{
    if (!m_prefetch)
        return;
    m_prefetch->stopAll = true;
    m_prefetch->thread.join();
    for (const Prefetch::Item& item : m_prefetch->items) {
        if (item.written && !item.handedOver)
            unlink(NativePath(item.localPath).c_str());
    }
    m_prefetch.reset();
}
