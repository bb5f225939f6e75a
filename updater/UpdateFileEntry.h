// One file or package zip of an update task's list.
#pragma once

#include <cstdint>
#include <string>

struct UpdateFileEntry {
    std::string folder;  // relative folder in the install folder, empty or ending in "\"; empty for a package
    std::string md5;  // "MD5" of the installed file
    std::string zipMd5;  // "ZipMD5" of the file's own zip; the package's "MD5" for a package entry
    std::string name;  // "Name" of the file or of the package
    int32_t size = 0;  // "Size" of the installed file
    int32_t zipSize = 0;  // bytes that fetching the entry moves
    bool wanted = true;  // must be fetched and installed
    bool present = false;  // its zip is already in the temporary folder, or a package provides it
    bool inPackage = false;  // a package of the list provides it
    bool isPackage = false;  // stands for a package zip
};
