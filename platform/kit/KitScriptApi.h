// The calls UI package scripts make on the kit: the "ui" table of windows, controls, timers and boxes.
#pragma once

// UI thread only. platform/kit/README.md documents the calls for package authors.

extern "C" {
#include <lua.h>
}

// Puts the "ui" table into the state's globals.
void InstallScriptApi(lua_State* state);
// Ends the loop of every window the scripts run modally, as EndModal(0) does.
void EndScriptModalLoops();
// Destroys every window and timer the scripts made and releases the functions they hold.
void CloseScriptWindows();
