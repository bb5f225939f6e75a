// A loopback HTTP/1.1 server for tests: files, error statuses, redirects, slow and truncated bodies.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Listens on 127.0.0.1 at an ephemeral port from construction until Stop or destruction. Every
// connection is served on a thread of its own, one request per connection ("Connection: close").
// Paths without a route answer 404. Routes and the request record may be changed and read from
// any thread (they take the server's lock); Stop ends slow bodies at once and joins every thread.
class HttpTestServer {
public:
    struct Request {
        std::string method;
        std::string target;  // as sent, query included
        std::string headers;  // the header lines as received, each ending in "\r\n"
        std::string body;  // read as far as Content-Length says
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // False when the listening socket could not be made (the tests then fail on their first request).
    bool IsListening() const { return m_listener >= 0; }
    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path (which starts with "/").
    std::string Url(const std::string& path) const;

    // 200 with the body.
    void AddFile(const std::string& path, const std::string& body,
                 const std::string& contentType = "application/octet-stream");
    // Any status with a body (404, 500, ...).
    void AddStatus(const std::string& path, int status, const std::string& body);
    // A redirect (302 unless told) to a location, absolute or a path of this server.
    void AddRedirect(const std::string& path, const std::string& location, int status = 302);
    // 200 whose body is sent in pieces of chunkBytes with a pause of pauseMs before each piece.
    void AddSlow(const std::string& path, const std::string& body, size_t chunkBytes, uint32_t pauseMs);
    // 200 announcing the whole body's length but sending only its first sentBytes, then closing.
    void AddTruncated(const std::string& path, const std::string& body, size_t sentBytes);
    void Remove(const std::string& path);

    // Requests received so far, in order of arrival, and how many asked for a path (query left off).
    std::vector<Request> Requests() const;
    int RequestCount(const std::string& path) const;

    // Closes the listener, ends slow bodies and waits for every connection thread. Idempotent.
    void Stop();

private:
    struct Route {
        int status = 200;
        std::string body;
        std::string extraHeaders;
        size_t chunkBytes = 0;  // 0: the body in one piece
        uint32_t pauseMs = 0;
        size_t sentBytes = SIZE_MAX;
    };

    void AcceptLoop();
    void Serve(int socket);
    bool ReadRequest(int socket, Request* request);
    bool SendAll(int socket, const char* data, size_t size);
    bool PauseUnlessStopping(uint32_t ms);

    int m_listener = -1;
    uint16_t m_port = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_stopCv;
    bool m_stopping = false;
    std::map<std::string, Route> m_routes;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_connections;
    std::vector<int> m_openSockets;
    std::thread m_acceptThread;
};
