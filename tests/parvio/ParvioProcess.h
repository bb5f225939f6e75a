// The Parvio program run as a child process from a fixture program folder, offscreen.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/SanitizerSettings.h"
#include "tools/testkit/SessionBus.h"
#include "tools/testkit/TempProgramFolder.h"

extern char** environ;

// One run of the game client. The program is copied into the fixture folder (its program folder
// is where it runs from); the libraries stay in the build's program folder.
class ParvioProcess {
public:
    explicit ParvioProcess(const TempProgramFolder& folder, std::vector<std::string> extraEnv = {})
        : m_folder(folder), m_env(std::move(extraEnv))
    {}
    ~ParvioProcess()
    {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The build's program folder (the test program is built with it).
    static std::string HallDir() { return HALL_DIR; }

    bool Start(const std::string& commandLine)
    {
        const std::string program = m_folder.Path() + "Parvio";
        // A new file, not the old one rewritten: an earlier start's program may not have finished
        // leaving yet, and a running program's file cannot be written ("Text file busy").
        std::error_code ignored;
        std::filesystem::remove(program, ignored);
        std::filesystem::copy_file(HallDir() + "/game/Parvio", program);
        // The test's own settings first: the first of a name counts.
        std::vector<std::string> env = m_env;
        for (const char* e : {"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"})
            env.push_back(e);
        env.push_back("LD_LIBRARY_PATH=" + HallDir());
        env.push_back("HOME=" + m_folder.Path());
        env.push_back(kNoSessionBus);
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("PATH=", 0) == 0 || IsSanitizerSetting(*e))
                env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string arg0 = program, arg1 = commandLine;
        char* argv[] = {arg0.data(), commandLine.empty() ? nullptr : arg1.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errPath = m_folder.Path() + "stderr.txt";
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, m_folder.Path().c_str());
        const int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }

    // Waits at most ms (an EventDeadline) for the exit; true when it ended (its status in Status()).
    bool WaitExit(int ms)
    {
        EventDeadline deadline(ms);
        while (!m_done) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_done = true;
                m_status = status;
                break;
            }
            if (deadline.Passed())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    int Status() const { return m_status; }
    pid_t Pid() const { return m_pid; }

    std::string Stderr() const { return m_folder.ReadFile("stderr.txt"); }
    // Every log file the program wrote, joined.
    std::string LogText(const std::string& name) const
    {
        std::string text;
        const std::string folder = m_folder.Path() + "log";
        if (!std::filesystem::exists(folder))
            return text;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename().string().rfind(name + "_", 0) == 0) {
                std::ifstream file(entry.path());
                std::stringstream content;
                content << file.rdbuf();
                text += content.str();
            }
        return text;
    }

private:
    const TempProgramFolder& m_folder;
    std::vector<std::string> m_env;
    pid_t m_pid = -1;
    bool m_done = false;
    int m_status = 0;
};
