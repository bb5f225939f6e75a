// The "Quarn.Me" script object: the signed-in player, as the UI packages' scripts call it.
#pragma once

// Methods run on the UI thread; each takes the object at index 1 and its arguments from index 2
// and returns how many results it pushed.

#include "platform/kit/UiKit.h"

class CMeObject {
public:
    // The object's placeholder, made on first use and kept until the process ends.
    static void* GetObject(void* userData);

    static int GetNickName(lua_State* state);
    static int GetCoin1(lua_State* state);
    static int GetCoin2(lua_State* state);
    static int GetCoin3(lua_State* state);
    static int GetGameLogoID(lua_State* state);
    static int GetIdentityID(lua_State* state);
    static int GetBankCoin3(lua_State* state);
    static int GetRelation(lua_State* state);
    static int IsMe(lua_State* state);
    static int GetLevel(lua_State* state);
    static int GetAreaid(lua_State* state);
    static int GetNumberid(lua_State* state);
};

// Registers "Quarn.Me" with its methods when env is not null.
void RegisterMeObject(XL_LRT_ENV_HANDLE env);
