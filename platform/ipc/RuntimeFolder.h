// The per-user runtime folder that holds the local pipes and their lock files.
#pragma once

#include <string>

// The folder, ending in "/": $HALL_RUNTIME_DIR when set (tests), else $XDG_RUNTIME_DIR, else
// /tmp/quarn-<uid>. It is created with mode 0700 when missing; an existing one must be a real
// folder (not a link) owned by the effective user, and any group or other access is removed.
// Empty when no such folder can be had. Safe from any thread.
std::string GetRuntimeFolder();

// The path of a file in the runtime folder; empty when there is no folder, when the name holds
// a "/" or is empty, or when the path would not fit a local socket address.
std::string GetRuntimePath(const std::string& name);
