// One package zip of an update list and the MD5 texts of the files it holds.
#pragma once

#include "updater/PackageStream.h"

#include <cstdint>
#include <set>
#include <string>

struct UpdatePackage {
    std::string name;  // the zip is name + ".zip" in the net path
    std::string md5;  // MD5 of the zip
    int32_t size = 0;  // bytes of the zip
    std::set<std::string> files;  // "MD5" of every file it holds
    // Its zip in the temporary folder was found to match size and MD5 during this run.
    bool verified = false;
    // Its files unpacked beside their targets while it came in, taken by the install.
    CUnpackedFiles unpacked;
};
