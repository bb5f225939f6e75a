// SIGTERM and SIGINT end a program in its own order, on its UI thread.
#pragma once

#include <functional>

// Installs handlers for SIGTERM and SIGINT that wake the UI thread, which runs end(). end()
// closes the program's main window in its usual order and answers true, or answers false when
// there is nothing to close yet: the signal then ends the program as it would without a handler.
// Every loop running above the main window's own (a message box, a modal dialog) ends too, so
// the end does not wait for the person. Call once, on the UI thread, after the application
// object exists.
void EndOnSignals(std::function<bool()> end);
