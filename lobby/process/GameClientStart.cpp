// Starting the game client: its command line and the program the rooms and the main window run.
#include "lobby/process/GameClientStart.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/PathUtil.h"
#include "lobby/process/ChildReaper.h"
#include "platform/ipc/ChildProcess.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kShellArgsLimit = 255;
}  // namespace

std::string FormatShellArgs(int32_t matchid, int32_t port, const char* shellmode, const char* shortname)
{
    // The short name is the last "'"-separated field: one holding "'" would name another game.
    const bool plain = shortname && IsPlainName(shortname) && !std::strchr(shortname, '\'');
    char text[kShellArgsLimit + 1];
    const int length = std::snprintf(text, sizeof text, "%d'%d'%s'%s", matchid, port, shellmode ? shellmode : "",
                                     plain ? shortname : "");
    std::string line = text;
    // Cut to the limit, the last field would be a part of a name: the line then names no game.
    if (length > static_cast<int>(kShellArgsLimit)) {
        LogFormat(LOG_ERROR, "the game client's command line for %d is longer than %zu characters; it names no game",
                  matchid, kShellArgsLimit);
        line.erase(line.rfind('\'') + 1);
    }
    return line;
}

pid_t StartGameClientProgram(const std::string& shellArgs)
{
    const std::string program = GetModulePath() + "game/Parvio";  // in the file system's form already
    const auto pid = static_cast<pid_t>(StartChildProgram(ChildProgram{program, {shellArgs}, "", {}}));
    if (pid <= 0) {
        LogFormat(LOG_ERROR, "StartGameClientProgram cannot start %s", program.c_str());
        return 0;
    }
    AdoptChildProcess(pid);
    return pid;
}
