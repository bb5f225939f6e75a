// The "Quarn.Speaker" script object: the loudspeaker, as the UI packages' scripts call it.
#include "SpeakerObject.h"

#include "lobby/script/ScriptObject.h"

namespace {

const XLLRTObjectMethod kMethods[] = {
    {"SendSpeaker", &CSpeakerObject::SendSpeaker, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void* CSpeakerObject::GetObject(void*)
{
    static CSpeakerObject object;
    return &object;
}

void RegisterSpeakerObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CSpeakerObject::GetObject, "Quarn.Speaker", "Quarn.Speaker.class", kMethods);
}

// Not wired to the loudspeaker yet: each method reads nothing and returns no result.
int CSpeakerObject::SendSpeaker(lua_State*)
{
    return 0;
}
