// The registration of one script object with the interface kit.
#pragma once

#include "platform/kit/UiKit.h"

// Registers {getObject, no user data, name, class name, methods, 0} when env is not null; the
// kit's result is not checked. The method table must end with a null row and live for good.
void RegisterScriptObject(XL_LRT_ENV_HANDLE env, void* (*getObject)(void*), const char* name, const char* className,
                          const XLLRTObjectMethod* methods);

// The kit's main state (the caller's when the kit has none): a reference a listener keeps must
// not hold a coroutine, which may be gone when it fires.
lua_State* ScriptMainState(lua_State* caller);
