// The skin's folder: the program folder's "resource/" sub-folder.
#pragma once

#include <string>

// GetModulePath() + "resource/", ending in "/". Safe from any thread.
std::string ResourceFolder();
