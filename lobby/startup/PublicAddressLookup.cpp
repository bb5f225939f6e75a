// The one-shot thread that looks up the public address and its location at start-up.
#include "lobby/startup/PublicAddressLookup.h"

#include "foundation/base/Log.h"
#include "lobby/startup/LobbyGlobals.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

// Runs two HTTP requests in turn on the lookup thread: the first finds the public address and
// stores it in LobbyGlobals, the second reads it back from there and asks for its location. Both
// go through FetchSmallPage, which enforces the size limit and the stop through curl call-backs.
// The parsers work on the text alone and share no state.
constexpr long kTransferSeconds = 5;
constexpr size_t kMaxReply = 64 * 1024;
constexpr size_t kMaxAddress = 18;
constexpr size_t kLineTail = 15;

// The user pointer of both call-backs. It owns nothing and lives on FetchSmallPage's stack, which
// is enough because curl_easy_perform returns only when the transfer is over.
struct Transfer {
    std::string* reply;
    const CNamedThread* thread;
};

// curl calls this for each piece received and fails the transfer when the result differs from the
// piece's length. A reply of exactly 65536 bytes passes, one byte more fails; the bytes appended
// before that stay in the reply.
size_t OnBytes(char* bytes, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    if (transfer->reply->size() + length > kMaxReply)
        return 0;  // ends the transfer as failed
    transfer->reply->append(bytes, length);
    return length;
}

// curl calls this also while no data arrives, so a stop reaches a stalled transfer; a result other
// than 0 aborts it.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->thread->IsRunning() ? 0 : 1;
}

std::string Trim(const std::string& text)
{
    // The set includes the "\r" that getline leaves at the end of a CRLF line.
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

int32_t ReadDecimal(const std::string& text)
{
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // strtol leaves end at the start when it finds no number. Leading digits are enough: "12ab"
    // gives 12.
    if (end == text.c_str())
        return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

CPublicAddressLookup::CPublicAddressLookup(std::string pageUrl, std::string locationUrl)
    : CNamedThread("publicip"), m_pageUrl(std::move(pageUrl)), m_locationUrl(std::move(locationUrl))
{}

CPublicAddressLookup::~CPublicAddressLookup()
{
    // The thread has to end here, while the two URL members that Run reads still exist.
    Stop(10000);
}

void CPublicAddressLookup::Run()
{
    QueryPublicIp();
    QueryIpLocation();
}

bool CPublicAddressLookup::Fetch(const std::string& url, std::string* reply)
{
    return FetchSmallPage(url, reply, *this);
}

bool FetchSmallPage(const std::string& url, std::string* reply, const CNamedThread& thread)
{
    reply->clear();
    if (url.empty() || !thread.IsRunning())
        return false;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return false;
    Transfer transfer{reply, &thread};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // curl knows further schemes, such as file; a configured address may use only these two.
    // Redirects are not followed either, so a 3xx reply fails at the status test below.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which does not go together with several
    // threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTransferSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, OnBytes);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    // Without this curl never calls OnProgress.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
    // "Cache-Control: no-cache" stands for the download that bypasses the cache.
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    CURLcode result = curl_easy_perform(curl.get());
    // curl does not copy the list, so it must outlive the transfer.
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // curl reports CURLE_OK for a 404 page too, hence the separate test of the status.
    return result == CURLE_OK && status >= 200 && status < 300;
}

void CPublicAddressLookup::QueryPublicIp()
{
    std::string page;
    if (!Fetch(m_pageUrl, &page))
        return;
    // A page without a usable address stores an empty text; a failed transfer leaves the stored
    // one as it was.
    SetPublicAddressText(ParsePublicIpPage(page));
}

void CPublicAddressLookup::QueryIpLocation()
{
    std::string address = GetPublicAddressText();
    if (m_locationUrl.empty())
        return;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    char* escaped = curl ? curl_easy_escape(curl.get(), address.c_str(), static_cast<int>(address.size())) : nullptr;
    std::string url = m_locationUrl + "/service/getIpInfo.php?ip=" + (escaped ? escaped : "");
    curl_free(escaped);
    std::string reply;
    int32_t city = 0, provider = 0;
    if (Fetch(url, &reply))
        ParseIpLocation(reply, &city, &provider);
    // Reached after a failed transfer as well, which sets both numbers to 0.
    SetIpLocation(city, provider);
}

std::string ParsePublicIpPage(const std::string& page)
{
    std::istringstream lines(page);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.find("您的IP地址是") == std::string::npos)
            continue;
        size_t open = line.find('[');
        // A missing "[" hands its npos on to close, so one test covers both brackets. The first
        // line with the marker decides; later lines are not tried.
        size_t close = open == std::string::npos ? open : line.find(']', open + 1);
        if (close == std::string::npos)
            return std::string();
        std::string address = line.substr(open + 1, close - open - 1);
        in_addr parsed{};
        // Only a dotted IPv4 address goes on to the location service and to the servers.
        if (address.size() > kMaxAddress || inet_pton(AF_INET, address.c_str(), &parsed) != 1)
            return std::string();
        return address;
    }
    return std::string();
}

std::string ParseRoomOptionIpPage(const std::string& page)
{
    std::istringstream lines(page);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.find("您的IP地址是") == std::string::npos)
            continue;
        const size_t open = line.find('[');
        const size_t from = open == std::string::npos ? 0 : open;
        // The page ends its line with 15 bytes of its own after the address.
        if (line.size() < from + kLineTail)
            return std::string();
        // The "[" itself stays in the result, and the text is not checked as an address. In a
        // trimmed line of 40 bytes with "[" at 13, the result is the 12 bytes from 13 on.
        return line.substr(from, line.size() - kLineTail - from);
    }
    return std::string();
}

std::string ExtractJsonValue(const std::string& text, const std::string& key)
{
    std::string quoted = "\"" + key + "\"";
    size_t at = text.find(quoted);
    if (at == std::string::npos)
        return std::string();
    // Skips the colon and expects a quoted value. In "city_id":"75" the quoted key takes 9 bytes,
    // the search starts at 10, finds quotes at 10 and 13, and yields 75.
    size_t open = text.find('"', at + quoted.size() + 1);
    if (open == std::string::npos)
        return std::string();
    size_t close = text.find('"', open + 1);
    if (close == std::string::npos)
        return std::string();
    return text.substr(open + 1, close - open - 1);
}

void ParseIpLocation(const std::string& reply, int32_t* city, int32_t* provider)
{
    *city = 0;
    *provider = 0;
    std::istringstream lines(reply);
    std::string line;
    // Each line is searched by itself, so a key and its value must share a line; one line may hold
    // both keys.
    while (std::getline(lines, line)) {
        if (line.find("\"city_id\"") != std::string::npos)
            *city = ReadDecimal(ExtractJsonValue(line, "city_id"));
        if (line.find("\"isp_id\"") != std::string::npos)
            *provider = ReadDecimal(ExtractJsonValue(line, "isp_id"));
    }
}
