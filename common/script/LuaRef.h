// A script function kept alive in the kit's registry, released when the reference goes.
#pragma once

// UI thread only.

struct lua_State;

class LuaRef {
public:
    // state is the kit's main state (never a coroutine, which may be collected before the
    // reference is used); reference comes from luaL_ref(state, LUA_REGISTRYINDEX).
    LuaRef(lua_State* state, int reference) : m_state(state), m_reference(reference) {}
    virtual ~LuaRef();
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;

    lua_State* m_state;
    int m_reference;
};
