// The registration of one script object with the interface kit.
#include "ScriptObject.h"

// Passes script object descriptions to the kit, and reaches the kit's main Lua state by going from
// environment to runtime to state.
void RegisterScriptObject(XL_LRT_ENV_HANDLE env, void* (*getObject)(void*), const char* name, const char* className,
                          const XLLRTObjectMethod* methods)
{
    if (!env)
        return;
    const XLLRTGlobalObject object = {getObject, nullptr, name, className, methods, 0};
    XLLRT_RegisterGlobalObj(env, &object);
}

lua_State* ScriptMainState(lua_State* caller)
{
    XL_LRT_ENV_HANDLE env = XLLRT_GetEnv(nullptr);
    XL_LRT_RUNTIME_HANDLE runtime = XLLRT_GetRuntime(env, nullptr);
    lua_State* state = XLLRT_GetLuaState(runtime);
    // Both handles are given back once the state is fetched, runtime before environment; the state
    // has no matching release here.
    XLLRT_ReleaseRunTime(runtime);
    XLLRT_ReleaseEnv(env);
    return state ? state : caller;
}
