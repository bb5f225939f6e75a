// xdotool on the test's display, the one way every display test runs it.
#pragma once

#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/ShellWords.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

// Runs "xdotool <arguments>" (shell words) for at most the seconds given, as many more as the
// machine's load stretches them by (ProcessorShare, when it starts); the lines it printed go to
// *lines. True when it succeeded.
//
// Started with posix_spawn, not QProcess: QProcess starts its child with a clone that shares this
// process's memory, which the thread sanitizer takes for a fork of this many-threaded process, after
// which it ends the process at its next new thread (the web engine's tests start threads late).
// Started alone, without a shell and timeout(1) around it: tests run it thousands of times, and the
// two more programs each time took a share of the processors the programs under test needed. A
// UTF-8 locale, so that window names that are not Latin-1 read back.
inline bool RunXdotool(const std::string& arguments, int seconds, std::vector<std::string>* lines = nullptr)
{
    const int stretched = static_cast<int>(seconds / ProcessorShare()) + 1;
    std::vector<std::string> words = ShellWords(arguments);
    words.insert(words.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{"LANG=C.UTF-8"};
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "LANG=", 5) != 0)
            environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "xdotool", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0 || pid <= 0) {
        close(out[0]);
        return false;
    }

    // Its output until it closes it, at most the stretched seconds; then it is ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(stretched);
    std::string text;
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd ready{out[0], POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            timedOut = polled == 0;
            break;
        }
        char chunk[4096];
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(chunk, static_cast<size_t>(got));
    }
    close(out[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}

    if (lines) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines->push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first line xdotool printed; empty when it printed none or failed to start.
inline std::string XdotoolFirstLine(const std::string& arguments, int seconds)
{
    std::vector<std::string> lines;
    RunXdotool(arguments, seconds, &lines);
    return lines.empty() ? std::string() : lines.front();
}
