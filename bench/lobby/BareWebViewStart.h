// Starting the benchmarks' anchor programs (the bare web view, the skin pictures' window) in the
// environment the programs they stand beside get.
#pragma once

#include "tools/testkit/SessionBus.h"

#include <filesystem>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

// Starts the program with the arguments in the environment a test gives the Lobby (LobbyInstall):
// home as its home (created when missing; emptied first when fresh, as a fresh install's program
// has it), no session bus, the X platform, UTF-8, and the display, its authority and PATH of this
// process. The process id, or 0 when it could not start.
inline pid_t StartAnchor(const std::string& program, std::vector<std::string> arguments, const std::string& home,
                         bool fresh)
{
    if (fresh)
        std::filesystem::remove_all(home);
    std::filesystem::create_directories(home + "/tmp");
    std::vector<std::string> env = {"HOME=" + home,
                                    "XDG_DATA_HOME=" + home + "/data",
                                    "TMPDIR=" + home + "/tmp",
                                    "QT_QPA_PLATFORM=xcb",
                                    kNoSessionBus,
                                    "LANG=C.UTF-8"};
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
    std::string path = program;
    std::vector<char*> argv{path.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : 0;
}

#ifdef BARE_WEB_VIEW
// Starts BARE_WEB_VIEW with the arguments (its usage is in BareWebView.cpp), with a fresh profile in
// home.
inline pid_t StartBareWebView(const std::string& home, std::vector<std::string> arguments)
{
    return StartAnchor(BARE_WEB_VIEW, std::move(arguments), home, true);
}

// Starts BARE_WEB_VIEW showing the address in a window of the size given.
inline pid_t StartBareWebView(const std::string& home, std::string address, int width, int height)
{
    return StartBareWebView(home, {std::move(address), std::to_string(width), std::to_string(height)});
}
#endif
