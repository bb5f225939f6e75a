// The "Quarn.Me" script object: the signed-in player, as the UI packages' scripts call it.
#include "MeObject.h"

#include "lobby/script/ScriptObject.h"

namespace {

const XLLRTObjectMethod kMethods[] = {
    {"GetNickName", &CMeObject::GetNickName, 0},
    {"GetCoin1", &CMeObject::GetCoin1, 0},
    {"GetCoin2", &CMeObject::GetCoin2, 0},
    {"GetCoin3", &CMeObject::GetCoin3, 0},
    {"GetGameLogoID", &CMeObject::GetGameLogoID, 0},
    {"GetIdentityID", &CMeObject::GetIdentityID, 0},
    {"GetBankCoin3", &CMeObject::GetBankCoin3, 0},
    {"GetRelation", &CMeObject::GetRelation, 0},
    {"IsMe", &CMeObject::IsMe, 0},
    {"GetLevel", &CMeObject::GetLevel, 0},
    {"GetAreaid", &CMeObject::GetAreaid, 0},
    {"GetNumberid", &CMeObject::GetNumberid, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void* CMeObject::GetObject(void*)
{
    static CMeObject object;
    return &object;
}

void RegisterMeObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CMeObject::GetObject, "Quarn.Me", "Quarn.Me.class", kMethods);
}

// Not wired to the signed-in player yet: each method reads nothing and returns no result.
int CMeObject::GetNickName(lua_State*)
{
    return 0;
}

int CMeObject::GetCoin1(lua_State*)
{
    return 0;
}

int CMeObject::GetCoin2(lua_State*)
{
    return 0;
}

int CMeObject::GetCoin3(lua_State*)
{
    return 0;
}

int CMeObject::GetGameLogoID(lua_State*)
{
    return 0;
}

int CMeObject::GetIdentityID(lua_State*)
{
    return 0;
}

int CMeObject::GetBankCoin3(lua_State*)
{
    return 0;
}

int CMeObject::GetRelation(lua_State*)
{
    return 0;
}

int CMeObject::IsMe(lua_State*)
{
    return 0;
}

int CMeObject::GetLevel(lua_State*)
{
    return 0;
}

int CMeObject::GetAreaid(lua_State*)
{
    return 0;
}

int CMeObject::GetNumberid(lua_State*)
{
    return 0;
}
