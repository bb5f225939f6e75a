// nginx on a loopback port of its own, serving a folder, for tests and benchmarks of the update path.
#pragma once

#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/LoopbackPort.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs in the foreground as a child of this process, with its configuration, logs and served
// files ("www/") in the folder given (ending in "/"); stopped with the object. Not thread-safe.
class NginxServer {
public:
    explicit NginxServer(const std::string& folder) : m_folder(folder)
    {
        std::filesystem::create_directories(m_folder + "www");
        for (int attempt = 0; attempt < 5 && m_pid <= 0; ++attempt)
            Start();
    }
    ~NginxServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    // "http://127.0.0.1:<port>/" followed by the path.
    std::string Url(const std::string& path = std::string()) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    }
    // The folder served, ending in "/".
    std::string Root() const { return m_folder + "www/"; }
    std::string ErrorLog() const
    {
        std::ifstream in(m_folder + "error.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Writes a file to be served at the path (folders made as needed).
    void Put(const std::string& path, const std::string& bytes) const
    {
        const std::filesystem::path file = std::filesystem::path(Root()) / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

private:
    bool Answers() const { return LoopbackPortAnswers(m_port); }
    void Start()
    {
        m_port = FreeLoopbackPort();
        const std::string& f = m_folder;
        std::ofstream(f + "nginx.conf") << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << f
                                        << "nginx.pid;\n"
                                        << "error_log " << f << "error.log;\nevents { worker_connections 64; }\n"
                                        << "http {\n  access_log off;\n  sendfile on;\n  client_body_temp_path " << f
                                        << "tmp_body;\n"
                                        << "  proxy_temp_path " << f << "tmp_proxy;\n  fastcgi_temp_path " << f
                                        << "tmp_fcgi;\n"
                                        << "  uwsgi_temp_path " << f << "tmp_uwsgi;\n  scgi_temp_path " << f
                                        << "tmp_scgi;\n"
                                        << "  default_type application/octet-stream;\n"
                                        << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    root " << f
                                        << "www;\n  }\n}\n";
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/usr/sbin/nginx", "nginx", "-p", f.c_str(), "-c", (f + "nginx.conf").c_str(), "-e",
                  (f + "error.log").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0)
            return;
        EventDeadline deadline;
        while (!deadline.Passed()) {
            if (Answers()) {
                m_pid = pid;
                return;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;  // the port was taken meanwhile: another try
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    std::string m_folder;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
};
