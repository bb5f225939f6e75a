// Fetches one URL into a local file with libcurl and reports how it ended.
#include "UrlDownLoader.h"

#include "PathUtil.h"
#include "ReplacingFile.h"
#include "foundation/base/Log.h"
#include "foundation/util/crypto/CryptoLibrary.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <curl/curl.h>
#include <mutex>

namespace {

constexpr size_t kMaxResolvedUrl = 1023;

std::mutex g_lock;
bool g_setUp = false;
std::string g_baseUrl;
int32_t g_lastResult = 0;
std::shared_ptr<IDownloadResultPoster> g_poster;

// libcurl's global set-up runs once per process and is never undone: other threads may be
// inside libcurl whenever an owner takes the downloader down.
CURLcode GlobalInit()
{
    static const CURLcode code = [] {
        Crypto();  // the crypto library's first set-up is ours, without an exit clean-up
        return curl_global_init(CURL_GLOBAL_DEFAULT);
    }();
    return code;
}

// The file a transfer writes and how much it holds.
struct WriteTarget {
    CReplacingFile* file = nullptr;
    uint64_t written = 0;
    bool tooLarge = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* target)
{
    auto* to = static_cast<WriteTarget*>(target);
    const uint64_t bytes = static_cast<uint64_t>(size) * count;
    if (to->written + bytes > CUrlDownLoader::kMaxBodyBytes) {
        to->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    to->written += bytes;
    return to->file->Write(data, static_cast<size_t>(bytes)) ? count : 0;
}

// A part of a parsed URL; empty when it is missing.
std::string UrlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return std::string();
    std::string value = text;
    curl_free(text);
    return value;
}

int32_t ServiceTypeOf(const std::string& scheme)
{
    if (scheme == "ftp")
        return CUrlDownLoader::kServiceFtp;
    if (scheme == "http")
        return CUrlDownLoader::kServiceHttp;
    if (scheme == "https")
        return CUrlDownLoader::kServiceHttps;
    return CUrlDownLoader::kServiceOther;
}

// True when an absolute URL has anything after its host and port ("http://host/" has "/").
bool HasObjectPart(const std::string& url)
{
    size_t authority = url.find("://");
    if (authority == std::string::npos)
        return true;
    return url.find_first_of("/?#", authority + 3) != std::string::npos;
}

struct ParsedUrl {
    std::string resolved;
    std::string server;
    std::string object;
    int32_t serviceType = CUrlDownLoader::kServiceOther;
};

// Resolves url against base (the URL itself when base is empty) and splits it; false when that
// fails. Nothing is encoded or decoded.
bool ResolveUrl(const std::string& base, const char* url, ParsedUrl* parsed)
{
    std::unique_ptr<CURLU, void (*)(CURLU*)> handle(curl_url(), curl_url_cleanup);
    if (!handle || !url || !*url)
        return false;
    const unsigned int flags = CURLU_ALLOW_SPACE;
    if (!base.empty() && curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), flags) != CURLUE_OK)
        return false;
    if (curl_url_set(handle.get(), CURLUPART_URL, url, flags) != CURLUE_OK)
        return false;
    parsed->resolved = base.empty() ? std::string(url) : UrlPart(handle.get(), CURLUPART_URL);
    if (parsed->resolved.empty() || parsed->resolved.size() > kMaxResolvedUrl)
        return false;
    parsed->serviceType = ServiceTypeOf(UrlPart(handle.get(), CURLUPART_SCHEME));
    parsed->server = UrlPart(handle.get(), CURLUPART_HOST);
    // The object part is everything after the host and port; "/" is one too. The parser gives
    // "/" for a URL without any, so an absolute URL is looked at as written.
    parsed->object = UrlPart(handle.get(), CURLUPART_PATH);
    if (base.empty() && !HasObjectPart(url))
        parsed->object.clear();
    return !parsed->server.empty();
}

// The result code of a finished transfer.
int32_t ResultOf(CURLcode code, int32_t serviceType, long response)
{
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return CUrlDownLoader::kAborted;
    if (code == CURLE_REMOTE_FILE_NOT_FOUND && serviceType == CUrlDownLoader::kServiceFtp)
        return CUrlDownLoader::kNotFound;
    if (code != CURLE_OK)
        return CUrlDownLoader::kTransferFailed;
    if (serviceType == CUrlDownLoader::kServiceFtp)
        return response == 550 ? CUrlDownLoader::kNotFound : CUrlDownLoader::kFetched;
    if (response == 404)
        return CUrlDownLoader::kNotFound;
    // Any other answer than 2xx brought an error page, not the file.
    return (response >= 200 && response < 300) ? CUrlDownLoader::kFetched : CUrlDownLoader::kTransferFailed;
}

// One transfer on a handle of its own; the libcurl code goes to *code.
int32_t Transfer(const ParsedUrl& parsed, const char* url, WriteTarget* target, CURLcode* code)
{
    *code = GlobalInit();
    std::unique_ptr<CURL, void (*)(CURL*)> easy(*code == CURLE_OK ? curl_easy_init() : nullptr, curl_easy_cleanup);
    if (!easy) {
        if (*code == CURLE_OK)
            *code = CURLE_FAILED_INIT;
        std::lock_guard<std::mutex> lock(g_lock);
        g_lastResult = static_cast<int32_t>(*code);
        return CUrlDownLoader::kTransferFailed;
    }
    curl_easy_setopt(easy.get(), CURLOPT_URL, parsed.resolved.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, target);
    curl_easy_setopt(easy.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(CUrlDownLoader::kMaxBodyBytes));
    curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 1L);  // no progress meter on standard error
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, CUrlDownLoader::kTransferSeconds);
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);  // several threads transfer at once
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    *code = curl_easy_perform(easy.get());
    if (*code == CURLE_FILESIZE_EXCEEDED)
        target->tooLarge = true;  // refused by its stated length
    long response = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_lastResult = static_cast<int32_t>(*code);
    }
    LogFormat(LOG_DEBUG, "CUrlDownLoader::Download, return_code_ = %d, dwServerType = %d", static_cast<int>(*code),
              static_cast<int>(parsed.serviceType));
    if (*code != CURLE_OK)
        LogFormat(LOG_ERROR, "libCurl 下载出错:%s 服务器:%s 文件:%s", curl_easy_strerror(*code), parsed.server.c_str(),
                  url);
    return ResultOf(*code, parsed.serviceType, response);
}

}  // namespace

bool CUrlDownLoader::Init(const char* baseUrl)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // libcurl itself is loaded and set up by the first transfer: a lobby that downloads nothing
    // before its login window does not wait for it there.
    g_lastResult = 0;
    g_baseUrl = baseUrl ? baseUrl : "";
    g_setUp = true;
    return true;
}

void CUrlDownLoader::Cleanup()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_lastResult = 0;
    g_setUp = false;
}

bool CUrlDownLoader::Download(const char* url, const char* path, int32_t* status)
{
    std::shared_ptr<IDownloadResultPoster> poster;
    bool setUp;
    std::string base;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        poster = g_poster;
        setUp = g_setUp;
        base = g_baseUrl;
    }
    int32_t result = kFetched;
    // The body goes to a temporary beside the file, which takes its place only when whole: a failed
    // transfer keeps the file that was there before (an avatar, a configuration file) as it was.
    std::unique_ptr<CReplacingFile> file;
    WriteTarget target;
    try {
        ParsedUrl parsed;
        if (!setUp) {
            result = kNotSetUp;
        } else if (!ResolveUrl(base, url, &parsed)) {
            result = kBadUrl;
        } else if (parsed.object.empty()) {
            result = kNoObject;
        } else if (!path || !*path ||
                   !(file = std::make_unique<CReplacingFile>(NativePath(path), 0644, "CUrlDownLoader::Download"))
                        ->IsOpen()) {
            // The downloader stays set up: one bad path must not stop every later download.
            result = kCannotCreateFile;
        } else {
            CURLcode code;
            target.file = file.get();
            result = Transfer(parsed, url, &target, &code);
        }
    } catch (...) {
        // Whatever broke the transfer, the file does not hold what was asked for.
        result = kTransferFailed;
    }
    if (result == kFetched && !file->Commit())
        result = kTransferFailed;
    if (target.tooLarge)
        LogFormat(LOG_ERROR, "CUrlDownLoader::Download body of %s larger than %llu bytes, removed", url,
                  static_cast<unsigned long long>(kMaxBodyBytes));
    file.reset();  // a body not taken goes with its temporary
    if (result != kFetched && status)
        *status = result;
    if (poster)
        poster->PostDownloadResult(result);
    return result == kFetched;
}

void CUrlDownLoader::SetResultPoster(std::shared_ptr<IDownloadResultPoster> poster)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_poster = std::move(poster);
}

int32_t CUrlDownLoader::LastResult()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_lastResult;
}
