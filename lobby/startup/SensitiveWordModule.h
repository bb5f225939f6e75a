// The sensitive-word module of the program folder, loaded at start-up and freed at the end.
#pragma once

// "liblexguard.so" of the program folder stands for "lexguard.dll". UI thread only.

// Loads the module and binds its "HasSensitiveWord" into the process-wide check (which stays
// null when the export is missing). False when the module cannot be loaded.
bool LoadSensitiveWordModule();
// Clears the check, then frees the module.
void FreeSensitiveWordModule();
