// A private scratch folder for one fuzzing process: made once, emptied after every input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

inline const std::string& FuzzFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/hall-fuzz-XXXXXX";
        const char* made = mkdtemp(name);
        if (!made)
            std::abort();
        return std::string(made) + "/";
    }();
    return folder;
}

// Writes the input to a file of the scratch folder and returns its path.
inline std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = FuzzFolder() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

// Removes everything below the scratch folder (links are removed, never followed).
inline void EmptyFuzzFolder()
{
    nftw(
        FuzzFolder().c_str(),
        [](const char* path, const struct stat*, int, struct FTW* walk) {
            if (walk->level > 0)
                std::remove(path);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}
