// The "Quarn.Login" script object: the login application, as the UI packages' scripts call it.
#pragma once

// Methods run on the UI thread; each takes the object at index 1 and its arguments from index 2
// and returns how many results it pushed.

#include "platform/kit/UiKit.h"

class CLoginObject {
public:
    // The object's placeholder, made on first use and kept until the process ends.
    static void* GetObject(void* userData);

    static int Login(lua_State* state);
    static int MD5Login(lua_State* state);
    static int ConnectAuthServer(lua_State* state);
    static int AddUpdateServer(lua_State* state);
    static int DoUpdate(lua_State* state);
    static int Register(lua_State* state);
    static int FindPassword(lua_State* state);
    static int Close(lua_State* state);
    static int GetS(lua_State* state);
    static int GetI(lua_State* state);
    static int DownloadFile(lua_State* state);
    static int UnZip(lua_State* state);
    static int CheckNeedUpdate(lua_State* state);
    static int TimeIn(lua_State* state);
};

// Registers "Quarn.Login" with its methods when env is not null.
void RegisterLoginObject(XL_LRT_ENV_HANDLE env);
