// Copies the updater's own files into a fresh private folder, so it can replace the lobby's.
#pragma once

#include <string>

// Packs the files "Update.xml" lists (elements File and Directory, attribute Name, relative to
// the program folder) into "Update.zip" in the program folder, then unpacks that archive into
// a new folder of mode 0700 under the temporary folder and removes the archive. A folder of its own each time means
// nothing another user put into a shared temporary folder is ever started. Used on the lobby's
// UI thread; keeps no state.
class CUpdaterPacker {
public:
    // The file-system path of the updater program in the new folder; empty when the archive
    // could not be unpacked or holds no updater program.
    static std::string PackAndUnpack();
    // Packs "Update.xml"'s list into the archive; a missing list leaves the archive empty.
    static bool Pack(const std::string& archivePath);
};
