// Boxes answer only keys pressed while they show: a key held down from before answers nothing.
#pragma once

class QWidget;

// From now until the box goes, the repeats of a held key (the presses and releases the system
// repeats while a key stays down) that would reach the box or a widget in it are dropped: the
// Return, Escape or Space that made the box appear cannot also answer it by being held a moment
// longer. UI thread only.
void IgnoreHeldKeys(QWidget* box);
