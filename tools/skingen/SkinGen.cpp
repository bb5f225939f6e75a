// The skin generator: writes the default skin into a program folder's resource folder, and its avatars.
#include "CardSkin.h"
#include "DefaultSkin.h"

#include <cstdio>
#include <string>

namespace {
std::string Folder(const char* path)
{
    std::string folder = path;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}
}  // namespace

// skingen <resource folder> <avatar folder>
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: skingen <resource folder> <avatar folder>\n");
        return 2;
    }
    const std::string resources = Folder(argv[1]);
    const std::string avatars = Folder(argv[2]);
    if (!WriteDefaultSkin(resources)) {
        std::fprintf(stderr, "skingen: cannot write the skin into %s\n", resources.c_str());
        return 1;
    }
    if (!WriteDefaultAvatars(avatars)) {
        std::fprintf(stderr, "skingen: cannot write the avatars into %s\n", avatars.c_str());
        return 1;
    }
    return 0;
}
