// The "Quarn.Log" script object: the program log, as the UI packages' scripts call it.
#include "LogObject.h"

#include "foundation/base/Log.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"

namespace {

// Lets scripts write lines to the program log. The three methods differ only in the level they
// pass to WriteLine, which does the work and pushes no result. No count goes with the table, so
// the null entry has to stay last.
const XLLRTObjectMethod kLogMethods[] = {
    {"LOGD", &CLogObject::LOGD, 0},
    {"LOGI", &CLogObject::LOGI, 0},
    {"LOGE", &CLogObject::LOGE, 0},
    {nullptr, nullptr, 0},
};

int WriteLine(lua_State* state, int level)
{
    // Index 1 holds the object, so the text is at 2; "x" is logged as "CLuaLog = x".
    Log(level, ("CLuaLog = " + ScriptArgAnsi(state, 2)).c_str());
    return 0;
}

}  // namespace

void* CLogObject::GetObject(void*)
{
    static CLogObject object;
    return &object;
}

void RegisterLogObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CLogObject::GetObject, "Quarn.Log", "Quarn.Log.class", kLogMethods);
}

int CLogObject::LOGD(lua_State* state)
{
    return WriteLine(state, LOG_DEBUG);
}

int CLogObject::LOGI(lua_State* state)
{
    return WriteLine(state, LOG_INFO);
}

int CLogObject::LOGE(lua_State* state)
{
    return WriteLine(state, LOG_ERROR);
}
