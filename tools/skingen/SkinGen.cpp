// The skin generator: writes the default skin and the avatars into a program folder.
#include "AvatarArt.h"
#include "DefaultSkin.h"

#include <cstdio>
#include <string>

// skingen <program folder>: its resource/ and head/ folders
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <program folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (!WriteDefaultSkin(folder + "resource/") || !WriteAvatars(folder + "head/")) {
        std::fprintf(stderr, "skingen: cannot write the skin into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
