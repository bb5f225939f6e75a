// A script function kept alive in the kit's registry, released when the reference goes.
#include "LuaRef.h"

extern "C" {
#include <lauxlib.h>
}

LuaRef::~LuaRef()
{
    if (m_state)
        luaL_unref(m_state, LUA_REGISTRYINDEX, m_reference);
    m_state = nullptr;
    m_reference = LUA_NOREF;
}
