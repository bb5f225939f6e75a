// The "Quarn.Lottery" script object: the lottery, as the UI packages' scripts call it.
#include "LotteryObject.h"

#include "lobby/core/LotterySink.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"

namespace {

// Passes two script requests, both carrying a matchid, on to the sink that CLotteryApp holds. The
// table ties the script's names to the static methods and ends with a null row. Neither method
// pushes a result, so a script cannot tell from the call whether a sink was there.
const XLLRTObjectMethod kLotteryMethods[] = {
    {"GetLotteryInfo", &CLotteryObject::GetLotteryInfo, 0},
    {"ExitRoom", &CLotteryObject::ExitRoom, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

CLotteryApp* CLotteryApp::GetInstance()
{
    static CLotteryApp app;
    return &app;
}

void* CLotteryObject::GetObject(void*)
{
    static CLotteryObject object;
    return &object;
}

void RegisterLotteryObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CLotteryObject::GetObject, "Quarn.Lottery", "Quarn.Lottery.class", kLotteryMethods);
}

int CLotteryObject::GetLotteryInfo(lua_State* state)
{
    const int32_t matchid = ScriptArgInt(state, 2);
    // Without a sink the request is dropped; nothing is kept for later.
    if (ILotterySink* sink = CLotteryApp::GetInstance()->GetSink())
        sink->GetLotteryInfo(matchid);
    return 0;
}

int CLotteryObject::ExitRoom(lua_State* state)
{
    const int32_t matchid = ScriptArgInt(state, 2);
    if (ILotterySink* sink = CLotteryApp::GetInstance()->GetSink())
        sink->ExitRoom(matchid);
    return 0;
}
