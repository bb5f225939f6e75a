// The room props bar's pictures of the default skin.
#pragma once

#include <string>

// Writes into the resource folder (ending in "/") the props bar's background, slot frame and
// four-state buttons under "Prop/". False when a file cannot be written.
bool WriteCardSkin(const std::string& resourceFolder);
