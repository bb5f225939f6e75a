// Clearing away the temporaries of the lobby's kept files that a save stopped by force left.
#include "lobby/startup/SaveLeftovers.h"

#include "foundation/util/ReplacingFile.h"
#include "lobby/userrecord/UserRecordStore.h"

#include <filesystem>

int RemoveSaveLeftovers(const std::string& programFolder)
{
    namespace fs = std::filesystem;
    int removed = CUserRecordStore::RemoveStaleTemporaries();
    // The player keeps files of his own here too: only the saves' marked temporaries go.
    removed += RemoveStaleTemporaries(programFolder + "config");
    std::error_code error;
    for (const fs::directory_entry& game : fs::directory_iterator(programFolder + "game", error))
        if (!game.is_symlink(error) && game.is_directory(error))
            removed += RemoveStaleTemporaries(game.path().string());
    return removed;
}
