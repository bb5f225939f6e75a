// The interface kit as the lobby starts and stops it, and where its UI packages are.
#pragma once

// UI thread only.

// Starts the kit's file system, graphics, loader and script-error call-back; false when the
// kit's graphics cannot be prepared.
bool InitUiKit();
// Adds "<program folder>XAR" to the package search path and loads "NewLobby", then, only when
// that loaded, "Lottery". A failure shows "Load XAR failed!" and gives false.
bool LoadUiPackages();
// "<program folder>XAR/", rebuilt in one process-wide buffer of 260 characters on each call.
const char* GetXarFolder();
// Clears the script call-backs, then stops the kit in its fixed order.
void UninitUiKit();
