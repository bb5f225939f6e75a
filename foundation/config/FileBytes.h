// Reading a whole configuration file into memory, for the readers of this folder.
#pragma once

#include <string>

// The file's bytes, appended to *bytes. False when it cannot be opened or read; *missing (when
// given) is then set for a file that does not exist. Keeps no state; safe from any thread.
bool ReadFileBytes(const std::string& path, std::string* bytes, bool* missing = nullptr);
