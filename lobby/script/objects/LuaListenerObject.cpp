// The "Quarn.LuaListener" script object: the registry of script call-backs, as the UI packages' scripts call it.
#include "LuaListenerObject.h"

#include "common/script/LuaListener.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"

extern "C" {
#include <lauxlib.h>
}

namespace {

const XLLRTObjectMethod kLuaListenerMethods[] = {
    {"AttachListener", &CLuaListenerObject::AttachListener, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void* CLuaListenerObject::GetObject(void*)
{
    static CLuaListenerObject object;
    return &object;
}

void RegisterLuaListenerObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CLuaListenerObject::GetObject, "Quarn.LuaListener", "Quarn.LuaListener.class",
                         kLuaListenerMethods);
}

int CLuaListenerObject::AttachListener(lua_State* state)
{
    if (!lua_isfunction(state, 3)) {
        lua_pushinteger(state, -1);
        lua_pushboolean(state, 0);
        return 2;
    }
    const std::string name = ScriptArgRaw(state, 2);
    CLuaListener* listener = CLuaListener::GetInstance();
    int32_t cookie = 0;
    if (!listener->HasListener(name)) {
        // The function checked above is the one kept, wherever the stack's top is.
        lua_pushvalue(state, 3);
        const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
        cookie = listener->AddListener(name, ScriptMainState(state), reference);
    }
    lua_pushinteger(state, cookie);
    lua_pushboolean(state, 1);
    return 2;
}
