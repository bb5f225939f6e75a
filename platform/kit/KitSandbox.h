// The restricted script state of the kit and the loading of script files into it.
#pragma once

// UI packages can be replaced by a live update: their scripts get the base, string, table and
// math libraries only (no io, os, package or debug, no function that loads code or modules),
// and reach files or commands only through the objects the programs register. The state is the
// foundation's sandbox: a memory cap, pattern functions that cannot exhaust the C stack, and an
// instruction budget per call (kKitCallBudget unless set otherwise).

extern "C" {
#include <lua.h>
}

#include <cstdint>
#include <string>

// Instructions one call from the kit may run: far more than any event handler needs, so that
// only a script stuck in a loop reaches it. Calls nested in a modal window count on their own.
constexpr int64_t kKitCallBudget = 200'000'000;

// A new state of the sandbox with its libraries open. Close it with lua_close.
lua_State* NewSandboxState();

// Compiles source text (a first line starting with "#" is skipped, its line end kept) and pushes
// the function; precompiled chunks are refused. False with the UTF-8 error text, nothing pushed.
bool LoadSandboxedChunk(lua_State* state, const std::string& source, const std::string& chunkName, std::string* error);
