// The updater program's application object: start-up and shut-down around the main dialog.
#pragma once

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

private:
    bool m_kitStarted = false;
    std::string m_privateCopy;  // this program's own folder when it runs as the lobby's private copy
};
