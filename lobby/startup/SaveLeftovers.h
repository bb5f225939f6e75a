// Clearing away the temporaries of the lobby's kept files that a save stopped by force left.
#pragma once

#include <string>

// Removes the temporaries ("<file>.XXXXXX") that a save killed between writing one and its
// rename left beside the files the lobby keeps: the saved logins and their key, the program
// folder's configuration files and each game's table options. The number removed. UI thread, at
// start.
int RemoveSaveLeftovers(const std::string& programFolder);
