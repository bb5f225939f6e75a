// Lua 5.1's pattern functions, bounded by the sandbox's instruction budget and stack limit.
#pragma once

struct lua_State;

// Puts find, match, gmatch and gsub into the state's string table (which must be open). The
// state must come from LuaSandbox::NewState.
void InstallPatternFunctions(lua_State* state);
