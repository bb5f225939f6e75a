// The "Quarn.Mall" script object: the mall and the bag, as the UI packages' scripts call it.
#include "MallObject.h"

#include "lobby/script/ScriptObject.h"

namespace {

const XLLRTObjectMethod kMethods[] = {
    {"BuyProp", &CMallObject::BuyProp, 0},
    {"GetMyItem", &CMallObject::GetMyItem, 0},
    {"UseProp", &CMallObject::UseProp, 0},
    {"UseCleanScore", &CMallObject::UseCleanScore, 0},
    {"UseFindPlayer", &CMallObject::UseFindPlayer, 0},
    {"PresentProp", &CMallObject::PresentProp, 0},
    {"GetMallItem", &CMallObject::GetMallItem, 0},
    {"PutOnAvatar", &CMallObject::PutOnAvatar, 0},
    {"GetPropInfo", &CMallObject::GetPropInfo, 0},
    {"DoLottery", &CMallObject::DoLottery, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void* CMallObject::GetObject(void*)
{
    static CMallObject object;
    return &object;
}

void RegisterMallObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CMallObject::GetObject, "Quarn.Mall", "Quarn.Mall.class", kMethods);
}

// Not wired to the mall and the bag yet: each method reads nothing and returns no result.
int CMallObject::BuyProp(lua_State*)
{
    return 0;
}

int CMallObject::GetMyItem(lua_State*)
{
    return 0;
}

int CMallObject::UseProp(lua_State*)
{
    return 0;
}

int CMallObject::UseCleanScore(lua_State*)
{
    return 0;
}

int CMallObject::UseFindPlayer(lua_State*)
{
    return 0;
}

int CMallObject::PresentProp(lua_State*)
{
    return 0;
}

int CMallObject::GetMallItem(lua_State*)
{
    return 0;
}

int CMallObject::PutOnAvatar(lua_State*)
{
    return 0;
}

int CMallObject::GetPropInfo(lua_State*)
{
    return 0;
}

int CMallObject::DoLottery(lua_State*)
{
    return 0;
}
