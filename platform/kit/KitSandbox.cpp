// The restricted script state of the kit and the loading of script files into it.
#include "KitSandbox.h"

#include "foundation/config/LuaSandbox.h"

extern "C" {
#include <lauxlib.h>
}

lua_State* NewSandboxState()
{
    lua_State* state = LuaSandbox::NewState();
    LuaSandbox::OpenLibraries(state);
    return state;
}

// chunkName must not be empty: the error texts drop its leading mark (such as "@") with substr(1),
// which throws on an empty string.
bool LoadSandboxedChunk(lua_State* state, const std::string& source, const std::string& chunkName, std::string* error)
{
    size_t skip = 0;
    if (!source.empty() && source[0] == '#') {
        skip = source.find('\n');
        if (skip == std::string::npos)
            skip = source.size();
    }
    // Lua tells binary from text by the first byte it is handed, so testing that one is enough.
    if (skip < source.size() && source[skip] == LUA_SIGNATURE[0]) {
        *error = chunkName.substr(1) + ": precompiled chunks are not accepted";
        return false;
    }
    if (luaL_loadbuffer(state, source.data() + skip, source.size() - skip, chunkName.c_str()) != 0) {
        const char* message = lua_tostring(state, -1);
        *error = message ? message : "cannot load " + chunkName.substr(1);
        // Popped only after the copy into *error: Lua may then free the message.
        lua_pop(state, 1);
        return false;
    }
    return true;
}
