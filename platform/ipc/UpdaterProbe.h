// Whether an updater holds its running-updater lock, in place of the updater's named mutex.
#pragma once

// True only when the lock file "Vosk.LiveUpdate.Mutex.lock" in the runtime folder exists and
// another holder has it locked. Nothing in this system takes that lock, so this is false
// unless some other program does. Never creates the file. Safe from any thread.
bool ProbeUpdaterRunning();
