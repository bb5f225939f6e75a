// Real X input for end-to-end tests: xdotool on the test's display, and windows found by name.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <thread>

// xdotool's first line of output, empty when it failed.
inline std::string XdoTool(const std::string& arguments)
{
    // A UTF-8 locale, so that xdotool can read window names that are not Latin-1.
    const std::string command = "LANG=C.UTF-8 timeout 20 xdotool " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        if (std::fgets(line, sizeof line, pipe))
            output = line;
        pclose(pipe);
    }
    output.erase(std::remove(output.begin(), output.end(), '\n'), output.end());
    return output;
}

// A visible window of the process whose name (UTF-8) is the title, waited for at most ms.
inline std::string FindWindow(pid_t pid, const std::string& title, int ms = 30000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        const std::string id =
            XdoTool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" + title + "$'");
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}
