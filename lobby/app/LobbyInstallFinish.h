// An install of the lobby that did not finish, finished before the lobby runs.
#pragma once

#include "common/update/InstallJournal.h"

// First thing the lobby does: an install of the lobby left unfinished in its program folder (its
// updater killed between two renames) is completed, or undone when it cannot be, and the log says
// which, unless an updater holds the folder (its install is under way). When files changed under
// the running program, the program starts again in their place with the arguments given, once;
// then this does not return. kFailed: the files are neither the old set nor the new one, and the
// lobby must not run them.
UnfinishedInstall FinishLobbyInstall(char** argv);
