// Collects the exit of child programs the lobby no longer watches, so none stays a zombie.
#pragma once

#include <sys/types.h>

// Adopt hands over a child process: when it ends, its status is collected on the UI thread
// (through a process file descriptor the event loop watches). Children still running when the
// lobby exits go to the system, which collects them. Used on the UI thread only.
void AdoptChildProcess(pid_t pid);
