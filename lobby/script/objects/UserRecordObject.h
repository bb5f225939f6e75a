// The "Quarn.UserRecord" script object: the saved logins, as the UI packages' scripts call it.
#pragma once

// Methods run on the UI thread; each takes the object at index 1 and its arguments from index 2
// and returns how many results it pushed.

#include "platform/kit/UiKit.h"

class CUserRecordObject {
public:
    // The object's placeholder, made on first use and kept until the process ends.
    static void* GetObject(void* userData);

    static int Load(lua_State* state);
    static int GetUserCount(lua_State* state);
    static int GetUserID(lua_State* state);
    static int GetPwdByUserID(lua_State* state);
    static int ClearUserInfo(lua_State* state);
    static int SaveLoginInfo(lua_State* state);
    static int ChangePwdToMD5(lua_State* state);
    static int GetNetworkType(lua_State* state);
};

// Registers "Quarn.UserRecord" with its methods when env is not null.
void RegisterUserRecordObject(XL_LRT_ENV_HANDLE env);
