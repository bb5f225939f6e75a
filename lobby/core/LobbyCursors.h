// The five process-wide cursors the main window loads for itself and the rooms' table views.
#pragma once

// Loaded once on the UI thread by the main window's initialisation and kept until the process
// ends; read on the UI thread.

#include "platform/win/WinDefs.h"

#include <string>

enum class LobbyCursor { Sit, Remove, Cursor7135, Arrow, Hand };

// The program's cursors 7133 (sit) and 7134 (remove), animated, and 7135 from the resource folder
// ("cursor7133.ani", "cursor7134.ani", "cursor7135.cur"), then the system's arrow and hand. A
// second call keeps the first set.
void LoadLobbyCursors(const std::string& resourceFolder);
// Null before the cursors are loaded, or for a cursor whose picture did not load.
HCURSOR GetLobbyCursor(LobbyCursor which);
