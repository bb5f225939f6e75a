// Clearing away the temporaries of the lobby's kept files that a save stopped by force left.
#pragma once

#include <string>

// Removes the temporaries (kSaveMark, ReplacingFile.h) that a save killed between writing one and
// its rename left beside the files the lobby keeps: the saved logins and their key, the program
// folder's configuration files and each game's table options; of the older unmarked form
// ("<file>.XXXXXX"), only those of the saved logins and their key, whose folders hold nothing of
// the player's. The number removed. UI thread, at start.
int RemoveSaveLeftovers(const std::string& programFolder);
