// A loopback HTTP/1.1 server for tests: files, error statuses, redirects, slow and truncated bodies.
#include "HttpTestServer.h"

#include "foundation/base/WholeTransfer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Upper bound on one poll wait, so AcceptLoop notices m_stopping about 50 ms after Stop sets it.
constexpr int kSliceMs = 50;
// Counted in idle slices by ReadRequest: 10000 / 50 gives 200 polls without data before a request
// is given up.
constexpr int kRequestTimeoutMs = 10000;
// 1048576 bytes; it bounds both the bytes received for one request and the Content-Length it may
// announce.
constexpr size_t kMaxRequestBytes = 1 << 20;

const char* ReasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Without a '?' find gives npos and substr returns the whole target; "/a?x=1" gives "/a". Routes
// are looked up by this result, so one registered with a '?' in its path is not matched.
std::string PathOf(const std::string& target)
{
    return target.substr(0, target.find('?'));
}

}  // namespace

HttpTestServer::HttpTestServer()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return;
    }
    // Set only once every step has succeeded, so IsListening stays false after a failure, and
    // before the thread starts, since AcceptLoop polls it.
    m_listener = fd;
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread(&HttpTestServer::AcceptLoop, this);
}

HttpTestServer::~HttpTestServer()
{
    Stop();
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void HttpTestServer::AddFile(const std::string& path, const std::string& body, const std::string& contentType)
{
    // The route is built before the lock is taken and replaces an earlier one for the same path.
    Route route;
    route.body = body;
    route.extraHeaders = "Content-Type: " + contentType + "\r\n";
    std::lock_guard<std::mutex> lock(m_lock);
    m_routes[path] = route;
}

void HttpTestServer::AddStatus(const std::string& path, int status, const std::string& body)
{
    Route route;
    route.status = status;
    route.body = body;
    route.extraHeaders = "Content-Type: text/html\r\n";
    std::lock_guard<std::mutex> lock(m_lock);
    m_routes[path] = route;
}

void HttpTestServer::AddRedirect(const std::string& path, const std::string& location, int status)
{
    Route route;
    route.status = status;
    route.extraHeaders = "Location: " + location + "\r\n";
    std::lock_guard<std::mutex> lock(m_lock);
    m_routes[path] = route;
}

void HttpTestServer::AddSlow(const std::string& path, const std::string& body, size_t chunkBytes, uint32_t pauseMs)
{
    Route route;
    route.body = body;
    // A Route's chunkBytes of 0 means one piece, so 0 is raised to 1 to keep the body in pieces.
    route.chunkBytes = std::max<size_t>(chunkBytes, 1);
    route.pauseMs = pauseMs;
    std::lock_guard<std::mutex> lock(m_lock);
    m_routes[path] = route;
}

void HttpTestServer::AddTruncated(const std::string& path, const std::string& body, size_t sentBytes)
{
    Route route;
    route.body = body;
    // Only the sending is cut short: Serve still announces body.size(), so the client sees the
    // connection end early.
    route.sentBytes = std::min(sentBytes, body.size());
    std::lock_guard<std::mutex> lock(m_lock);
    m_routes[path] = route;
}

void HttpTestServer::Remove(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_routes.erase(path);
}

std::vector<HttpTestServer::Request> HttpTestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

int HttpTestServer::RequestCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(),
                                          [&](const Request& r) { return PathOf(r.target) == path; }));
}

// The order matters: flag, accept thread, listener, then connections. Once the accept thread is
// joined no connection can be added, and nothing polls the listener when it is closed.
void HttpTestServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_stopping)
            return;
        m_stopping = true;
        // Wakes the bodies waiting in PauseUnlessStopping.
        m_stopCv.notify_all();
    }
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_listener >= 0) {
        close(m_listener);
        m_listener = -1;
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // shutdown makes a blocked recv or send return, but leaves the descriptor open: Serve owns
        // it and closes it.
        for (int fd : m_openSockets)
            shutdown(fd, SHUT_RDWR);
        threads.swap(m_connections);
    }
    // Joined without the lock, because each Serve takes it to finish.
    for (std::thread& t : threads)
        t.join();
}

void HttpTestServer::AcceptLoop()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stopping)
                return;
        }
        pollfd waiting{m_listener, POLLIN, 0};
        if (poll(&waiting, 1, kSliceMs) <= 0)
            continue;
        int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_lock);
        // Stop may have begun between the check above and the accept; this socket has no thread
        // yet, so it is closed here.
        if (m_stopping) {
            close(fd);
            return;
        }
        // Listed before its thread starts, since Serve looks the socket up to remove it.
        m_openSockets.push_back(fd);
        m_connections.emplace_back(&HttpTestServer::Serve, this, fd);
    }
}

bool HttpTestServer::PauseUnlessStopping(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // wait_for returns the predicate's value, so the result is true when the whole pause passed
    // and false as soon as Stop sets the flag.
    return !m_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

bool HttpTestServer::SendAll(int socket, const char* data, size_t size)
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::SendAll(socket, data, size);
}

// Collects bytes until the header's blank line and then the announced body are in. False on a
// closed connection, an error, a timeout, a malformed request line or too much data.
bool HttpTestServer::ReadRequest(int socket, Request* request)
{
    std::string received;
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    for (int waited = 0; waited < kRequestTimeoutMs;) {
        if (headerEnd != std::string::npos && received.size() >= headerEnd + 4 + contentLength)
            break;
        pollfd waiting{socket, POLLIN, 0};
        int ready = poll(&waiting, 1, kSliceMs);
        if (ready == 0) {
            // Only idle slices count, so a client that keeps sending is not timed out.
            waited += kSliceMs;
            continue;
        }
        char buffer[4096];
        ssize_t n = ready > 0 ? recv(socket, buffer, sizeof(buffer), 0) : -1;
        if (n <= 0 || received.size() + static_cast<size_t>(n) > kMaxRequestBytes)
            return false;
        received.append(buffer, static_cast<size_t>(n));
        // Searches everything received so far, so a blank line split between two recv calls is
        // still found; the header is parsed once.
        if (headerEnd == std::string::npos && (headerEnd = received.find("\r\n\r\n")) != std::string::npos) {
            size_t lineEnd = received.find("\r\n");
            std::string line = received.substr(0, lineEnd);
            size_t space1 = line.find(' ');
            size_t space2 = line.find(' ', space1 + 1);
            if (space1 == std::string::npos || space2 == std::string::npos)
                return false;
            request->method = line.substr(0, space1);
            request->target = line.substr(space1 + 1, space2 - space1 - 1);
            // Keeps the last header's line end. For "GET /a HTTP/1.1\r\nHost: x\r\n\r\n" lineEnd
            // is 15 and headerEnd 24, so 9 bytes from 17 on: "Host: x\r\n".
            request->headers = received.substr(lineEnd + 2, headerEnd + 2 - (lineEnd + 2));
            for (size_t at = 0; at < request->headers.size();) {
                size_t end = request->headers.find("\r\n", at);
                std::string header = request->headers.substr(at, end - at);
                if (strncasecmp(header.c_str(), "Content-Length:", 15) == 0)
                    contentLength = std::strtoul(header.c_str() + 15, nullptr, 10);
                at = end + 2;
            }
            if (contentLength > kMaxRequestBytes)
                return false;
        }
    }
    // The loop also ends by timeout, with the request incomplete.
    if (headerEnd == std::string::npos || received.size() < headerEnd + 4 + contentLength)
        return false;
    request->body = received.substr(headerEnd + 4, contentLength);
    return true;
}

// Runs on the connection's own thread. A request that cannot be read is neither recorded nor
// answered; the socket is just closed.
void HttpTestServer::Serve(int socket)
{
    Request request;
    if (ReadRequest(socket, &request)) {
        Route route;
        bool found;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Recorded before the answer is sent, so a client that has its answer finds its
            // request in Requests().
            m_requests.push_back(request);
            auto it = m_routes.find(PathOf(request.target));
            found = it != m_routes.end();
            if (found)
                route = it->second;
        }
        if (!found) {
            route.status = 404;
            route.body = "<html><body>404 Not Found</body></html>";
            route.extraHeaders = "Content-Type: text/html\r\n";
        }
        char head[256];
        std::snprintf(head, sizeof(head), "HTTP/1.1 %d %s\r\nContent-Length: %zu\r\nConnection: close\r\n",
                      route.status, ReasonOf(route.status), route.body.size());
        // The extra headers are joined outside the fixed buffer, so a long Location is not cut.
        std::string header = head + route.extraHeaders + "\r\n";
        bool sending = SendAll(socket, header.data(), header.size());
        size_t limit = std::min(route.sentBytes, route.body.size());
        // A body of 10 bytes with chunkBytes 4 goes out as 4, 4 and 2.
        size_t piece = route.chunkBytes == 0 ? limit : route.chunkBytes;
        // HEAD gets the same header, Content-Length included, but no body.
        if (request.method != "HEAD") {
            for (size_t at = 0; sending && at < limit; at += piece) {
                if (route.pauseMs > 0 && !PauseUnlessStopping(route.pauseMs))
                    break;
                sending = SendAll(socket, route.body.data() + at, std::min(piece, limit - at));
            }
        }
        shutdown(socket, SHUT_WR);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // Removed and closed under one lock: otherwise Stop could shut down a descriptor number
    // already reused for something else.
    m_openSockets.erase(std::find(m_openSockets.begin(), m_openSockets.end(), socket));
    close(socket);
}
