// The "Quarn.Log" script object: the program log, as the UI packages' scripts call it.
#pragma once

// Methods run on the UI thread; each takes the object at index 1 and its arguments from index 2
// and returns how many results it pushed.

#include "platform/kit/UiKit.h"

class CLogObject {
public:
    // The object's placeholder, made on first use and kept until the process ends.
    static void* GetObject(void* userData);

    static int LOGD(lua_State* state);
    static int LOGI(lua_State* state);
    static int LOGE(lua_State* state);
};

// Registers "Quarn.Log" with its methods when env is not null.
void RegisterLogObject(XL_LRT_ENV_HANDLE env);
