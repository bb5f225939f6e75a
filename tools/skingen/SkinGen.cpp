// The skin generator: writes the default skin into a program folder's resource folder.
#include "DefaultSkin.h"

#include <cstdio>
#include <string>

// skingen <resource folder>
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <resource folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (!WriteDefaultSkin(folder)) {
        std::fprintf(stderr, "skingen: cannot write the skin into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
