// The main window's pictures of the default skin: its top band, button strips, logo, advert, card,
// icon and cursors.
#pragma once

#include <string>

// Writes them into the resource folder (ends in "/"); false when a file cannot be written.
bool WriteMainWindowSkin(const std::string& resourceFolder);
