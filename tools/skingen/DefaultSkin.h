// The default skin: every picture of the resource folder that the lobby's windows load.
#pragma once

#include <string>

// Writes the whole set into the folder (made with its sub-folders as needed; ends in "/"),
// replacing what is there: a blue frame with a caption band and a status band at its foot
// (skin 1 in teal, with a narrow bottom edge), captioned four-state buttons, message-box faces,
// tabs, list and progress pictures, the player card's and the props bar's pictures. 0xFF00FF marks the pixels a window
// or icon leaves out. Pieces that tile keep one colour along the way they tile. Makes a Qt application object for the
// drawing when there is none. The set is drawn once per program (and per whether text can be drawn); later calls write
// the same files again. False when a file cannot be written. Thread-safe.
bool WriteDefaultSkin(const std::string& resourceFolder);
