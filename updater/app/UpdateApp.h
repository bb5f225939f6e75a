// The updater program's application object: start-up and shut-down around the main dialog.
#pragma once

#include "common/update/InstallLeftovers.h"

#include <cstdint>
#include <string>

// UI thread only.
class CUpdateApp {
public:
    static CUpdateApp* Instance();

    // Starts the log and the kit, registers the script objects, loads "NewUpdate" and runs the
    // main dialog modally; false always (the program ends afterwards).
    bool InitInstance();
    // Stops the kit and the log, and removes the private copy this program ran from; the
    // program's exit code, 1.
    int ExitInstance();

    // Set by a request to update the lobby after it has exited; never cleared.
    int32_t m_afterExit = 0;

    // Lets go of the program folder once nothing more is installed into it: a lobby started now
    // may complete or undo an install left unfinished there, and clear its leftovers.
    void ReleaseProgramFolder() { m_programFolderLock.Release(); }

private:
    // The program folder this updater installs into: where the lobby started it from, for a
    // private copy; its own folder otherwise. Its leftovers go, then it is held for the run.
    void HoldProgramFolder();

    bool m_kitStarted = false;
    std::string m_privateCopy;  // this program's own folder when it runs as the lobby's private copy
    CInstallFolderLock m_programFolderLock;
};
