// Start and end of the window layer, and the program's main window.
#pragma once

// Stands in for the class library's application start-up. UI thread only.

class CWnd;

// Makes the calling thread (which owns the QApplication) the UI thread: sends from other
// threads are served from then on, foundation waits on it pump them, and the foundation's
// message box shows the layer's. Creating a window or showing a message box calls it; calling
// it again, before the application object exists, or on another thread, does nothing.
void WinLayerInit();
// Before the application object, and before any other thread (it changes the environment):
// windows reach the X server through the connection, not through shared memory. With shared
// memory, a repaint of a region flushed before first waits for a round trip to the server (which
// may still be reading it), so a clock repainting its seconds woke the program and the display's
// reader thread several times a second; through the connection a whole 1024x768 window takes
// about 2 ms more and a small region less. A choice made in the environment is kept.
void FlushWindowsThroughTheConnection();
// Begins shut-down: waiting and later cross-thread sends return 0. Also runs when the
// application is about to quit.
void WinLayerShutdown();
// Once the windows destroyed so far have been deleted (a window goes by deferred deletion, after
// its destroyer returned), gives the memory they freed back to the system (ReleaseFreedMemory).
void ReleaseMemoryOfDestroyedWindows();
// True when the program runs on an X display whose connection has broken (the server went away).
// Safe at exit, while the application object exists.
bool DisplayLost();

CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* wnd);
// The caption AfxMessageBox uses.
const char* AfxGetAppName();
void AfxSetAppName(const char* name);
