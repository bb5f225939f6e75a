// The "Quarn.Lottery" script object: the lottery, as the UI packages' scripts call it.
#include "LotteryObject.h"

#include "lobby/script/ScriptObject.h"

namespace {

const XLLRTObjectMethod kMethods[] = {
    {"GetLotteryInfo", &CLotteryObject::GetLotteryInfo, 0},
    {"ExitRoom", &CLotteryObject::ExitRoom, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void* CLotteryObject::GetObject(void*)
{
    static CLotteryObject object;
    return &object;
}

void RegisterLotteryObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CLotteryObject::GetObject, "Quarn.Lottery", "Quarn.Lottery.class", kMethods);
}

// Not wired to the lottery yet: each method reads nothing and returns no result.
int CLotteryObject::GetLotteryInfo(lua_State*)
{
    return 0;
}

int CLotteryObject::ExitRoom(lua_State*)
{
    return 0;
}
