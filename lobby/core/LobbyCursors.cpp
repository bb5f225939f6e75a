// The five process-wide cursors the main window loads for itself and the rooms' table views.
#include "lobby/core/LobbyCursors.h"

#include "platform/win/Cursor.h"

namespace {

// Indexed by the value of LobbyCursor, so the size must follow the enum.
HCURSOR g_cursors[5] = {};
bool g_loaded = false;

}  // namespace

void LoadLobbyCursors(const std::string& resourceFolder)
{
    if (g_loaded)
        return;
    // Set before the loading, so a picture that fails stays null and is not tried again.
    g_loaded = true;
    // The names are appended directly, so resourceFolder must end with a separator.
    g_cursors[static_cast<int>(LobbyCursor::Sit)] = LoadCursorFromFile((resourceFolder + "cursor7133.ani").c_str());
    g_cursors[static_cast<int>(LobbyCursor::Remove)] = LoadCursorFromFile((resourceFolder + "cursor7134.ani").c_str());
    g_cursors[static_cast<int>(LobbyCursor::Cursor7135)] = LoadCursorFromFile(
        (resourceFolder + "cursor7135.cur").c_str());
    // These are shared system cursors, which must not be destroyed.
    g_cursors[static_cast<int>(LobbyCursor::Arrow)] = LoadCursor(nullptr, IDC_ARROW);
    g_cursors[static_cast<int>(LobbyCursor::Hand)] = LoadCursor(nullptr, IDC_HAND);
}

HCURSOR GetLobbyCursor(LobbyCursor which)
{
    return g_cursors[static_cast<int>(which)];
}
