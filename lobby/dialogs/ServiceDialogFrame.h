// What the skinned service dialogs of a room do alike: load their frame, place their controls in it.
#pragma once

// UI thread only.

#include <initializer_list>

#include "controls/SkinDialog.h"

// Loads the frame pieces of the skin and sizes the frame; false after the system's box and the
// error line when a piece is missing (the dialog then cancels itself).
bool LoadServiceSkin(CSkinDialog& dialog, long skin, int width, int height);
// Moves the controls, placed by their template from the content's top left, into the content.
void MoveIntoContent(CSkinDialog& dialog, std::initializer_list<int> ids);
