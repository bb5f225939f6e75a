// Starting the game client: its command line and the program the rooms and the main window run.
#include "lobby/process/GameClientStart.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/PathUtil.h"
#include "lobby/process/ChildReaper.h"
#include "platform/ipc/ChildProcess.h"

#include <cstdio>

namespace {
constexpr size_t kShellArgsLimit = 255;
}  // namespace

std::string FormatShellArgs(int32_t matchid, int32_t port, const char* shellmode, const char* shortname)
{
    const char* game = shortname && IsPlainName(shortname) ? shortname : "";
    char text[kShellArgsLimit + 1];
    std::snprintf(text, sizeof text, "%d'%d'%s'%s", matchid, port, shellmode ? shellmode : "", game);
    return text;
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
