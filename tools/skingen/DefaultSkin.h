// The default skin: every picture of the resource folder that the lobby's windows load.
#pragma once

#include <string>

// Writes the whole set into the folder (made with its sub-folders as needed; ends in "/"),
// replacing what is there. Placeholder art: every piece and every strip cell is one plain colour,
// distinct from the others, and 0xFF00FF marks the pixels a window or icon leaves out.
// False when a file cannot be written.
bool WriteDefaultSkin(const std::string& resourceFolder);
