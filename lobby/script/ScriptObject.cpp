// The registration of one script object with the interface kit.
#include "ScriptObject.h"

void RegisterScriptObject(XL_LRT_ENV_HANDLE env, void* (*getObject)(void*), const char* name,
                          const char* className, const XLLRTObjectMethod* methods)
{
    if (!env)
        return;
    const XLLRTGlobalObject object = {getObject, nullptr, name, className, methods, 0};
    XLLRT_RegisterGlobalObj(env, &object);
}
