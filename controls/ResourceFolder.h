// The skin's folder: the program folder's "resource/" sub-folder.
#pragma once

#include <string>

// The program folder's "resource/" as a path of the program (GBK, as every path inside it), ending
// in "/". Safe from any thread.
std::string ResourceFolder();
