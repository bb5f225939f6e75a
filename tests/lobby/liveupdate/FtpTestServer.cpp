// A loopback FTP server for tests: login, CWD, passive data connections and RETR of stored files.
#include "FtpTestServer.h"

#include "foundation/base/WholeTransfer.h"

#include <chrono>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int kPollMs = 100;
const int kIdleLimitMs = 30000;  // a silent client is dropped after this

int ListenLoopback(uint16_t* port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// Waits for the socket to become readable; false on time-out.
bool WaitReadable(int fd, int ms)
{
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, ms) > 0;
}

bool SendText(int fd, const std::string& data)
{
    return SendAll(fd, data.data(), data.size());
}

}  // namespace

FtpTestServer::FtpTestServer()
{
    m_listener = ListenLoopback(&m_port);
    if (m_listener >= 0) {
        m_thread = std::thread([this] { Serve(); });
    }
}

FtpTestServer::~FtpTestServer()
{
    m_stopping = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listener >= 0) {
        close(m_listener);
    }
}

std::string FtpTestServer::Url(const std::string& path) const
{
    return "ftp://tester:secret@127.0.0.1:" + std::to_string(m_port) + path;
}

void FtpTestServer::AddFile(const std::string& path, const std::string& content)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_files[path] = content;
}

std::vector<std::string> FtpTestServer::Commands() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_commands;
}

void FtpTestServer::Serve()
{
    while (!m_stopping) {
        if (!WaitReadable(m_listener, kPollMs)) {
            continue;
        }
        int control = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (control >= 0) {
            Session(control);
            close(control);
        }
    }
}

bool FtpTestServer::Reply(int control, const std::string& line)
{
    return SendText(control, line + "\r\n");
}

bool FtpTestServer::ReadLine(int control, std::string* line)
{
    line->clear();
    int idle = 0;
    for (;;) {
        if (m_stopping || idle >= kIdleLimitMs) {
            return false;
        }
        if (!WaitReadable(control, kPollMs)) {
            idle += kPollMs;
            continue;
        }
        char c;
        if (recv(control, &c, 1, 0) != 1) {
            return false;
        }
        if (c == '\n') {
            if (!line->empty() && line->back() == '\r') {
                line->pop_back();
            }
            return true;
        }
        line->push_back(c);
    }
}

int FtpTestServer::OpenPassive(uint16_t* port)
{
    return ListenLoopback(port);
}

std::string FtpTestServer::Resolve(const std::string& cwd, const std::string& name) const
{
    std::string path = !name.empty() && name[0] == '/' ? name : cwd + (cwd.back() == '/' ? "" : "/") + name;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool FtpTestServer::IsFolder(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::string prefix = path == "/" ? "/" : path + "/";
    for (const auto& file : m_files) {
        if (file.first.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

void FtpTestServer::SetHome(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_home = folder;
}

void FtpTestServer::SetSlow(size_t chunkBytes, uint32_t pauseMs)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_chunkBytes = chunkBytes;
    m_pauseMs = pauseMs;
}

void FtpTestServer::Session(int control)
{
    std::string cwd;
    size_t chunkBytes;
    uint32_t pauseMs;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        cwd = m_home;
        chunkBytes = m_chunkBytes;
        pauseMs = m_pauseMs;
    }
    int passive = -1;
    std::string line;
    bool open = Reply(control, "220 test server ready");
    while (open && ReadLine(control, &line)) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_commands.push_back(line);
        }
        std::string verb = line.substr(0, line.find(' '));
        std::string argument = line.size() > verb.size() ? line.substr(verb.size() + 1) : std::string();
        if (verb == "USER") {
            open = Reply(control, "331 password please");
        } else if (verb == "PASS") {
            open = Reply(control, "230 logged in");
        } else if (verb == "PWD") {
            open = Reply(control, "257 \"" + cwd + "\"");
        } else if (verb == "CWD") {
            std::string target = Resolve(cwd, argument);
            if (IsFolder(target)) {
                cwd = target;
                open = Reply(control, "250 folder changed");
            } else {
                open = Reply(control, "550 no such folder");
            }
        } else if (verb == "TYPE") {
            open = Reply(control, "200 type set");
        } else if (verb == "EPSV" || verb == "PASV") {
            uint16_t port = 0;
            if (passive >= 0) {
                close(passive);
            }
            passive = OpenPassive(&port);
            if (verb == "EPSV") {
                open = Reply(control, "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
            } else {
                open = Reply(control,
                             "227 Entering Passive Mode (127,0,0,1," + std::to_string(port >> 8) + "," +
                                 std::to_string(port & 0xFF) + ")");
            }
        } else if (verb == "SIZE" || verb == "RETR") {
            std::string content;
            bool found;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                auto file = m_files.find(Resolve(cwd, argument));
                found = file != m_files.end();
                if (found) {
                    content = file->second;
                }
            }
            if (!found) {
                open = Reply(control, "550 no such file");
            } else if (verb == "SIZE") {
                open = Reply(control, "213 " + std::to_string(content.size()));
            } else if (passive < 0 || !WaitReadable(passive, kIdleLimitMs)) {
                open = Reply(control, "425 no data connection");
            } else {
                int data = accept4(passive, nullptr, nullptr, SOCK_CLOEXEC);
                open = Reply(control, "150 sending");
                if (data >= 0) {
                    if (chunkBytes == 0) {
                        SendText(data, content);
                    } else {
                        for (size_t at = 0; at < content.size() && !m_stopping; at += chunkBytes) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                            if (!SendText(data, content.substr(at, chunkBytes))) {
                                break;
                            }
                        }
                    }
                    close(data);
                }
                open = open && Reply(control, "226 transfer complete");
            }
        } else if (verb == "QUIT") {
            Reply(control, "221 bye");
            open = false;
        } else {
            open = Reply(control, "502 not implemented");
        }
    }
    if (passive >= 0) {
        close(passive);
    }
}
