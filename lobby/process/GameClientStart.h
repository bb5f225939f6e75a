// Starting the game client: its command line and the program the rooms and the main window run.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

// The command line ShellArgs, "%d'%d'%s'%s" of the matchid, the lobby's local port, the room's
// shell-mode text and the game's short name, cut to 255 characters. A short name that would leave
// the game folder or holds the separator "'" is left out, and so is whatever the cut leaves of the
// last field: the line then names no game, which the game client refuses. Safe from any thread.
std::string FormatShellArgs(int32_t matchid, int32_t port, const char* shellmode, const char* shortname);

// Starts the program folder's "game/Parvio" with the command line as its one argument, in its
// own folder; its exit is collected when it ends. The process id, 0 when it could not be started
// (logged). UI thread only.
pid_t StartGameClientProgram(const std::string& shellArgs);
