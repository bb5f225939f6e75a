// The game client's application: runs the table window and cleans up after it.
#pragma once

#include <string>

// UI thread only. One instance per process.
class CApp {
public:
    // Runs the table window modally with the command line; false (as the class library's
    // start-up expects: no message loop of its own).
    bool InitInstance(const std::string& commandLine);
    // Deletes old logs of the program folder's log folder; 0, or 1 when its path is empty.
    int ExitInstance();
};
