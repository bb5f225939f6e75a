// The development web site as tools/site.sh serves it, on a free loopback port, for tests.
#pragma once

#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/LoopbackPort.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs the script of the source tree the build was configured from, serving that tree's pages
// and the build's published update files (or those of another folder); its nginx state lies in the
// folder given. Stopped with the object. Not thread-safe.
class DevSite {
public:
    // buildDir: the build's top folder (CMakeCache.txt names the source tree). published: the
    // folder holding "Update/", the build's "site" folder unless given.
    DevSite(const std::string& buildDir, const std::string& folder, const std::string& published = {})
    {
        const std::string source = SourceDir(buildDir);
        if (source.empty())
            return;
        std::filesystem::create_directories(folder);
        for (int attempt = 0; attempt < 5 && m_pid <= 0; ++attempt)
            Start(source + "/tools/site.sh", folder, published.empty() ? buildDir + "/site" : published);
    }
    ~DevSite()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    DevSite(const DevSite&) = delete;
    DevSite& operator=(const DevSite&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    // "http://127.0.0.1:<port>/", the site's address as the configuration writes it.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    // The address the default configuration gives the site.
    static std::string DefaultUrl() { return "http://127.0.0.1:17080/"; }

    // The source tree of the build, from its cache; empty when not found.
    static std::string SourceDir(const std::string& buildDir)
    {
        std::ifstream cache(buildDir + "/CMakeCache.txt");
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::string line; std::getline(cache, line);)
            if (line.rfind(key, 0) == 0)
                return line.substr(key.size());
        return {};
    }

private:
    void Start(const std::string& script, const std::string& folder, const std::string& published)
    {
        m_port = FreeLoopbackPort();
        const std::string port = std::to_string(m_port);
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/bash", "bash", script.c_str(), port.c_str(), folder.c_str(), published.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0)
            return;
        EventDeadline deadline;
        while (!deadline.Passed()) {
            if (LoopbackPortAnswers(m_port)) {
                m_pid = pid;
                return;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;  // the port was taken meanwhile: another try
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    uint16_t m_port = 0;
    pid_t m_pid = -1;
};
