// Starting the bare web-view program, the anchor of the benchmarks that wait for a page.
#pragma once

#include <filesystem>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

// Starts BARE_WEB_VIEW with the arguments (its usage is in BareWebView.cpp), with a fresh profile in
// home (as a fresh install's program has) and the display, its authority and PATH of this process.
// The process id, or 0 when it could not start.
inline pid_t StartBareWebView(const std::string& home, std::vector<std::string> arguments)
{
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                    "XDG_CACHE_HOME=" + home + "/cache", "LANG=C.UTF-8"};
    if (geteuid() == 0)
        env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");  // as the programs do for root
    for (char** e = environ; *e; ++e)
        for (const char* name : {"DISPLAY=", "XAUTHORITY=", "PATH="})
            if (std::string(*e).rfind(name, 0) == 0)
                env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = BARE_WEB_VIEW;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : 0;
}

// Starts BARE_WEB_VIEW showing the address in a window of the size given.
inline pid_t StartBareWebView(const std::string& home, std::string address, int width, int height)
{
    return StartBareWebView(home, {std::move(address), std::to_string(width), std::to_string(height)});
}
