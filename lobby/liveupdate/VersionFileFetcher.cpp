// Fetches one small text file (a module description) from an update server over HTTP or FTP.
#include "VersionFileFetcher.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

const char kAgent[] = "KW_VERSION_SESSION";
const long kConnectTimeoutMs = 10000;
const long kLowSpeedSeconds = 30;  // a transfer that moves nothing for this long fails
const size_t kMaxContent = 1u << 20;  // far above any module description
const long kMaxRedirects = 10;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using CurlText = std::unique_ptr<char, TextDeleter>;

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

UrlHandle ParseUrl(const std::string& address)
{
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        return nullptr;
    }
    return url;
}

std::string GetPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) {
        return std::string();
    }
    CurlText owned(text);
    return owned.get();
}

// True when the object path names a file: something follows its last "/".
bool HasFileName(CURLU* url)
{
    std::string path = GetPart(url, CURLUPART_PATH);
    size_t slash = path.rfind('/');
    return slash != std::string::npos && slash + 1 < path.size();
}

// Options every fetch shares: the agent, the connect time-out, a stall limit, a limit on the
// whole transfer, no signals.
EasyHandle MakeTransfer(const std::string& url, const char* protocols, long limitMs)
{
    InitCurlOnce();
    EasyHandle easy(curl_easy_init());
    if (!easy) {
        return nullptr;
    }
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy.get(), CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, limitMs);
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    return easy;
}

}  // namespace

void CVersionFileFetcher::Clear()
{
    m_statusCode = 0;
    m_statusText.clear();
    m_content.clear();
}

CVersionFileFetcher::ServiceType CVersionFileFetcher::GetServiceType(const std::string& address)
{
    UrlHandle url = ParseUrl(address);
    if (!url) {
        return SERVICE_UNPARSED;
    }
    return GetPart(url.get(), CURLUPART_SCHEME) == "ftp" ? SERVICE_FTP : SERVICE_OTHER;
}

bool CVersionFileFetcher::FetchVersionFile(const std::string& address)
{
    ServiceType type = GetServiceType(address);
    if (type == SERVICE_FTP || type == SERVICE_UNPARSED) {
        return FetchFtp(address);
    }
    return FetchHttp(address);
}

size_t CVersionFileFetcher::OnBody(char* data, size_t size, size_t count, void* fetcher)
{
    auto* self = static_cast<CVersionFileFetcher*>(fetcher);
    size_t bytes = size * count;
    long code = 0;
    if (self->m_http) {
        curl_easy_getinfo(static_cast<CURL*>(self->m_transfer), CURLINFO_RESPONSE_CODE, &code);
    }
    bool refused = code != 0 && code != 200;  // the body of a refused HTTP request is not content
    if (refused || self->m_content.size() + bytes > kMaxContent) {
        return 0;  // ends the transfer with an error
    }
    self->m_content.append(data, bytes);
    return bytes;
}

size_t CVersionFileFetcher::OnHeader(char* data, size_t size, size_t count, void* fetcher)
{
    auto* self = static_cast<CVersionFileFetcher*>(fetcher);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {  // "HTTP/1.1 404 Not Found": the text after the code
        size_t code = line.find(' ');
        size_t text = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
        std::string reason = text == std::string::npos ? std::string() : line.substr(text + 1);
        while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) {
            reason.pop_back();
        }
        self->m_statusText = reason;
    }
    return size * count;
}

bool CVersionFileFetcher::FetchFtp(const std::string& address)
{
    Clear();
    UrlHandle url = ParseUrl(address);
    if (!url) {
        return false;
    }
    if (!HasFileName(url.get())) {
        return false;  // a folder would be listed instead
    }
    // The folder is the absolute path of the address, not one below the login folder: "%2F"
    // makes the library change to it from the root.
    const std::string path = GetPart(url.get(), CURLUPART_PATH);
    if (!path.empty() && path[0] == '/' && path.compare(0, 4, "/%2F") != 0) {
        curl_url_set(url.get(), CURLUPART_PATH, ("/%2F" + path.substr(1)).c_str(), 0);
    }
    EasyHandle easy = MakeTransfer(GetPart(url.get(), CURLUPART_URL), "ftp", m_transferLimitMs);
    if (!easy) {
        return false;
    }
    m_transfer = easy.get();
    m_http = false;
    curl_easy_setopt(easy.get(), CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(easy.get(), CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &CVersionFileFetcher::OnBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, this);
    CURLcode result = curl_easy_perform(easy.get());
    m_transfer = nullptr;
    return result == CURLE_OK && !m_content.empty();
}

bool CVersionFileFetcher::FetchHttp(const std::string& address)
{
    Clear();
    UrlHandle url = ParseUrl(address);
    if (!url || !HasFileName(url.get())) {
        return false;
    }
    // The HTTP connection is opened without user name and password.
    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    EasyHandle easy = MakeTransfer(GetPart(url.get(), CURLUPART_URL), "http,https", m_transferLimitMs);
    if (!easy) {
        return false;
    }
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));
    m_transfer = easy.get();
    m_http = true;
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &CVersionFileFetcher::OnBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, &CVersionFileFetcher::OnHeader);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, this);
    CURLcode result = curl_easy_perform(easy.get());
    m_transfer = nullptr;
    long code = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &code);
    m_statusCode = static_cast<uint32_t>(code);
    if (code != 200) {
        m_content.clear();
        return false;
    }
    m_statusText.clear();  // the text is kept for a refused request only
    return result == CURLE_OK && !m_content.empty();
}
