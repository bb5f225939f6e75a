// A loopback FTP server for tests: login, CWD, passive data connections and RETR of stored files.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Listens on 127.0.0.1 at an ephemeral port from construction until destruction and serves one
// control connection at a time on its own thread. Files are given by absolute path ("/a/b.txt");
// their folders exist implicitly. Files and the command record may be used from any thread.
class FtpTestServer {
public:
    FtpTestServer();
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool IsListening() const { return m_listener >= 0; }
    // "ftp://user:password@127.0.0.1:<port>" followed by the path (which starts with "/").
    std::string Url(const std::string& path) const;
    void AddFile(const std::string& path, const std::string& content);
    // The folder a login starts in ("/" unless told).
    void SetHome(const std::string& folder);
    // File data goes out in pieces of chunkBytes with a pause of pauseMs before each.
    void SetSlow(size_t chunkBytes, uint32_t pauseMs);
    // Every command line received, in order (PASS included, as sent).
    std::vector<std::string> Commands() const;

private:
    void Serve();
    void Session(int control);
    bool Reply(int control, const std::string& line);
    bool ReadLine(int control, std::string* line);
    int OpenPassive(uint16_t* port);
    std::string Resolve(const std::string& cwd, const std::string& name) const;
    bool IsFolder(const std::string& path) const;

    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_commands;
    std::string m_home = "/";
    size_t m_chunkBytes = 0;
    uint32_t m_pauseMs = 0;
    std::thread m_thread;
};
