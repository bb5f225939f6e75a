// An X server of the test's own (Xvfb), for a program the test runs and then takes the display from.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/testkit/EventDeadline.h"

#include <cctype>
#include <string>

extern char** environ;

// Not thread-safe; one per program under test. The server picks a free display number itself
// (-displayfd), so tests running side by side never race for one.
class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer() { Kill(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts the server and waits at most ms (an EventDeadline) for it to take connections.
    bool Start(int ms = kEventDeadlineMs)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // -r: no key repeat, so a key whose release a loaded machine holds back is typed once.
        // clang-format off
        char* argv[] = {
            const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"), const_cast<char*>("3"),
            const_cast<char*>("-screen"),   const_cast<char*>("0"),          const_cast<char*>("1024x768x24"),
            const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        const_cast<char*>("-r"),
            nullptr};
        // clang-format on
        const bool spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (!spawned) {
            m_pid = 0;
            close(ready[0]);
            return false;
        }
        // The server writes its display number and a line end once it listens.
        EventDeadline deadline(ms);
        std::string number;
        while (number.empty() || number.back() != '\n') {
            pollfd readable = {ready[0], POLLIN, 0};
            const int polled = poll(&readable, 1, 100);
            char byte = 0;
            if (polled == 1 && read(ready[0], &byte, 1) == 1)
                number.push_back(byte);
            else if (polled != 0 || deadline.Passed())
                break;
        }
        close(ready[0]);
        if (number.size() < 2 || !std::isdigit(static_cast<unsigned char>(number[0]))) {
            Kill();
            return false;
        }
        m_display = ":" + number.substr(0, number.size() - 1);
        return true;
    }
    // The DISPLAY value of the server.
    const std::string& Display() const { return m_display; }
    // Takes the display away at once: its clients see their connection break.
    void Kill()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

private:
    pid_t m_pid = 0;
    std::string m_display;
};
