// The game list's pictures of the default skin: the panel's title band, tree icons and buttons.
#pragma once

#include <string>

// Writes "gamelist.png", "treenode.bmp" and "gamelistbutton.bmp" into the resource folder (ends
// in "/"); texts are drawn only when a GUI application object exists. False when a file cannot be
// written.
bool WriteGameListSkin(const std::string& resourceFolder);
