// The updater program's application object: start-up and shut-down around the main dialog.
#pragma once

#include <cstdint>

// UI thread only.
class CUpdateApp {
public:
    static CUpdateApp* Instance();

    // Starts the log and the kit, registers the script objects, loads "NewUpdate" and runs the
    // main dialog modally; false always (the program ends afterwards).
    bool InitInstance();
    // Stops the kit and the log; the program's exit code, 1.
    int ExitInstance();

    // Set by a request to update the lobby after it has exited; never cleared.
    int32_t m_afterExit = 0;

private:
    bool m_kitStarted = false;
};
