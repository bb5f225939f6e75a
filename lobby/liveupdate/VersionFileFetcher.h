// Fetches one small text file (a module description) from an update server over HTTP or FTP.
#pragma once

#include <cstdint>
#include <string>

// A short-lived object on the caller's stack; a fetch blocks the calling thread (at most 10 s
// for the connection, then as long as data keeps arriving). Objects on separate threads may
// fetch at the same time.
class CVersionFileFetcher {
public:
    // True when the file was fetched and is not empty; its text is then GetContent. The address
    // is a complete URL: ftp:// (user, password and port allowed), http:// or https://.
    bool FetchVersionFile(const std::string& address);

    const std::string& GetContent() const { return m_content; }
    uint32_t GetStatusCode() const { return m_statusCode; }
    const std::string& GetStatusText() const { return m_statusText; }
    // The longest a whole fetch may take, connection included; a server that sends a trickle
    // fails at this limit instead of holding the UI thread.
    static constexpr long kDefaultTransferLimitMs = 60000;
    void SetTransferLimit(long milliseconds) { m_transferLimitMs = milliseconds; }

private:
    enum ServiceType { SERVICE_UNPARSED, SERVICE_FTP, SERVICE_OTHER };

    static ServiceType GetServiceType(const std::string& address);
    bool FetchFtp(const std::string& address);
    bool FetchHttp(const std::string& address);
    void Clear();

    static size_t OnBody(char* data, size_t size, size_t count, void* fetcher);
    static size_t OnHeader(char* data, size_t size, size_t count, void* fetcher);

    uint32_t m_statusCode = 0;  // 0 until an HTTP answer arrives
    std::string m_statusText;  // the reason text of the last HTTP status line
    std::string m_content;
    long m_transferLimitMs = kDefaultTransferLimitMs;
    void* m_transfer = nullptr;  // the transfer in progress, for the call-backs
    bool m_http = false;  // whether that transfer speaks HTTP
};
