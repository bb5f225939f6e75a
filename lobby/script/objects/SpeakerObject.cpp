// The "Quarn.Speaker" script object: the loudspeaker, as the UI packages' scripts call it.
#include "SpeakerObject.h"

#include "foundation/util/LocalPlayer.h"
#include "foundation/util/TextConv.h"
#include "lobby/core/SpeakerSink.h"
#include "common/protocol/ChatRecord.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"

#include <cstring>

namespace {

// Builds one chat record from a script's matchid, kind and text, adds the signed-in player's ids
// and hands it to the sink that CSpeakerApp holds. The kind picks the channel, and the channel
// decides the colour. Nothing is returned to the script, even when no sink is set.
const XLLRTObjectMethod kSpeakerMethods[] = {
    {"SendSpeaker", &CSpeakerObject::SendSpeaker, 0},
    {nullptr, nullptr, 0},
};

constexpr size_t kSpeakerTextBytes = 400;
constexpr int32_t kSpeakerColour = 0xE69101;

// Kind 1 and 2 are the two loudspeaker cards.
int32_t ChannelOfKind(int32_t kind)
{
    // Any other kind, such as 0 or 3, falls back to the hall channel instead of being refused.
    return kind == 1 ? ChatChannel::SmallSpeaker : kind == 2 ? ChatChannel::BigSpeaker : ChatChannel::Hall;
}

}  // namespace

CSpeakerApp* CSpeakerApp::GetInstance()
{
    static CSpeakerApp app;
    return &app;
}

void* CSpeakerObject::GetObject(void*)
{
    static CSpeakerObject object;
    return &object;
}

void RegisterSpeakerObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CSpeakerObject::GetObject, "Quarn.Speaker", "Quarn.Speaker.class", kSpeakerMethods);
}

int CSpeakerObject::SendSpeaker(lua_State* state)
{
    const int32_t matchid = ScriptArgInt(state, 2);
    const int32_t kind = ScriptArgInt(state, 3);
    const std::string text = ScriptArgAnsi(state, 4);
    const RoomPlayer self = g_localPlayer.GetSelf();
    ChatRecord record;
    // Clears the whole record first, so the bytes of context after the copied text are zero.
    std::memset(&record, 0, sizeof record);
    record.matchid = matchid;
    record.channel = ChannelOfKind(kind);
    // If byte 400 would be the first half of a two-byte character, only 399 bytes are copied.
    std::memcpy(record.context, text.c_str(), GbkPrefixLength(text.c_str(), kSpeakerTextBytes));  // whole characters
    record.numberid = self.numberid;
    record.areaid = self.areaid;
    // Tests the channel, not the kind, so it must come after the channel is set.
    record.value = record.channel != 0 ? kSpeakerColour : 0;
    if (ISpeakerSink* sink = CSpeakerApp::GetInstance()->GetSink())
        sink->OnSpeaker(&record, 0);
    return 0;
}
