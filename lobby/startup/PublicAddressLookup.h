// The one-shot thread that looks up the public address and its location at start-up.
#pragma once

#include "foundation/base/NamedThread.h"

#include <cstdint>
#include <string>

// The two services are settings of the string table: "config.ipquery.page" (the address of a
// page that shows the caller's address) and "config.ipquery.location" (the location service,
// scheme and host); an empty setting skips its lookup. Each transfer is cut at
// five seconds and 64 KB, and stops at once when the thread is stopped.
// Start and Stop run on the UI thread; the lookup writes LobbyGlobals' address and numbers.
class CPublicAddressLookup : public CNamedThread {
public:
    CPublicAddressLookup(std::string pageUrl, std::string locationUrl);
    ~CPublicAddressLookup() override;

protected:
    void Run() override;

private:
    void QueryPublicIp();
    void QueryIpLocation();
    // The reply's bytes; false when the transfer failed or was stopped.
    bool Fetch(const std::string& url, std::string* reply);

    std::string m_pageUrl;
    std::string m_locationUrl;
};

// The page's bytes by http or https, cut at five seconds and 64 KB, stopped at once when the
// thread stops running; false when the transfer failed, was stopped or the status was not 2xx.
// Called on that thread.
bool FetchSmallPage(const std::string& url, std::string* reply, const CNamedThread& thread);

// The address on the page: the text between "[" and "]" of the first line (trimmed) holding
// "您的IP地址是", when it has at most 18 characters and is a dotted IPv4 address; else empty.
std::string ParsePublicIpPage(const std::string& page);
// The room options dialog's reading of the page: of the first line (trimmed) holding
// "您的IP地址是", the part from its first "[" (from its start without one) to the end less the
// line's last 15 bytes; empty without such a line, or when the part would be shorter than nothing.
std::string ParseRoomOptionIpPage(const std::string& page);
// The value text of a quoted key: from one character after the key, between the next two
// double quotes; empty when the key or a quote is missing.
std::string ExtractJsonValue(const std::string& text, const std::string& key);
// "city_id" and "isp_id" of the reply as decimal numbers (0 when absent or not numeric); of
// several lines holding a key, the last wins.
void ParseIpLocation(const std::string& reply, int32_t* city, int32_t* provider);
