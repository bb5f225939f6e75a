// Boxes answer only keys pressed while they show: a key held down from before answers nothing.
#pragma once

class QKeyEvent;
class QWidget;

// Whether the key event repeats a key held down. Qt marks the repeats the system sends (a release
// and a press of the key at one time) only when it has read both at once, which a busy program
// may not have: a press of the key released just before, at the same time, repeats it too. A
// release records itself for the press that may follow, so both of a key's events pass here.
// Events made by a program (no key code of the system) count as repeats only as Qt marks them.
// UI thread only.
bool IsKeyRepeat(const QKeyEvent* event);

// From now until the box goes, the repeats of a held key that would reach the box or a widget in
// it are dropped: the Return, Escape or Space that made the box appear cannot also answer it by
// being held a moment longer. UI thread only.
void IgnoreHeldKeys(QWidget* box);
