// xdotool on the test's display, the one way every display test runs it.
#pragma once

#include "tools/testkit/EventDeadline.h"

#include <cstdio>
#include <string>
#include <vector>

// Runs "xdotool <arguments>" (shell words) for at most the seconds given, as many more as the
// machine's load stretches them by (ProcessorShare, when it starts); the lines it printed go to
// *lines. True when it succeeded.
//
// Through the shell, which the C library starts with posix_spawn, not QProcess: QProcess starts its
// child with a clone that shares this process's memory, which the thread sanitizer takes for a fork
// of this many-threaded process, after which it ends the process at its next new thread (the web
// engine's tests start threads late). A UTF-8 locale, so that window names that are not Latin-1
// read back.
inline bool RunXdotool(const std::string& arguments, int seconds, std::vector<std::string>* lines = nullptr)
{
    const int stretched = static_cast<int>(seconds / ProcessorShare()) + 1;
    const std::string command = "LANG=C.UTF-8 timeout " + std::to_string(stretched) + " xdotool " + arguments +
        " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[256];
    while (std::fgets(line, sizeof line, pipe))
        if (lines) {
            std::string text(line);
            text.erase(text.find_last_not_of('\n') + 1);
            lines->push_back(text);
        }
    return pclose(pipe) == 0;
}

// The first line xdotool printed; empty when it printed none or failed to start.
inline std::string XdotoolFirstLine(const std::string& arguments, int seconds)
{
    std::vector<std::string> lines;
    RunXdotool(arguments, seconds, &lines);
    return lines.empty() ? std::string() : lines.front();
}
