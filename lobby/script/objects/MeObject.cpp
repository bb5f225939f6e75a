// The "Quarn.Me" script object: the signed-in player, as the UI packages' scripts call it.
#include "MeObject.h"

#include "foundation/util/FieldText.h"
#include "foundation/util/LocalPlayer.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"

#include <cstring>

namespace {

// Answers script questions about the signed-in player from g_localPlayer and changes nothing. Most
// getters give PushSelf a small lambda that picks or computes one number; the nickname, the
// relation and the identity test push their own result. The record is fetched anew on each call,
// so two calls in a row can see different states if the player's data changed in between.
const XLLRTObjectMethod kMeMethods[] = {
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

// One number of the signed-in player's record.
template <typename Read> int PushSelf(lua_State* state, Read read)
{
    // Whatever integer type the lambda returns is converted to lua_Number here, so a getter needs
    // no cast of its own.
    lua_pushnumber(state, read(g_localPlayer.GetSelf()));
    return 1;
}

}  // namespace

void* CMeObject::GetObject(void*)
{
    static CMeObject object;
    return &object;
}

void RegisterMeObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CMeObject::GetObject, "Quarn.Me", "Quarn.Me.class", kMeMethods);
}

int CMeObject::GetNickName(lua_State* state)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    // The nickname is held as GBK in a fixed field; FieldText makes a string of it before the
    // conversion to UTF-8.
    PushAnsiAsUtf8(state, FieldText(self.base.nickname));
    return 1;
}

int CMeObject::GetCoin1(lua_State* state)
{
    return PushSelf(state, [](const RoomPlayer& self) { return self.value.coin1; });
}

int CMeObject::GetCoin2(lua_State* state)
{
    return PushSelf(state, [](const RoomPlayer& self) { return self.value.coin2; });
}

int CMeObject::GetCoin3(lua_State* state)
{
    return PushSelf(state, [](const RoomPlayer& self) { return self.value.coin3; });
}

int CMeObject::GetGameLogoID(lua_State* state)
{
    // The script's logo id is base.avatar, not base.clientavatar, which is a separate picture.
    return PushSelf(state, [](const RoomPlayer& self) { return self.base.avatar; });
}

int CMeObject::GetIdentityID(lua_State* state)
{
    return PushSelf(state, [](const RoomPlayer& self) { return self.GetEffectiveIdentity(); });
}

int CMeObject::GetBankCoin3(lua_State* state)
{
    return PushSelf(state, [](const RoomPlayer& self) { return self.value.bankcoin3; });
}

int CMeObject::GetRelation(lua_State* state)
{
    // Takes the other player's two ids from the script, unlike the getters that only read the
    // player's own record.
    lua_pushnumber(state, g_localPlayer.GetRelation(ScriptArgInt(state, 2), ScriptArgInt(state, 3)));
    return 1;
}

int CMeObject::IsMe(lua_State* state)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    // Both ids have to match, areaid first. For a player with areaid 2 and numberid 7, the
    // arguments 2, 7 give true and 3, 7 give false.
    lua_pushboolean(state, ScriptArgInt(state, 2) == self.areaid && ScriptArgInt(state, 3) == self.numberid);
    return 1;
}

int CMeObject::GetLevel(lua_State* state)
{
    // The level is not read from a field but worked out from the experience on every call.
    return PushSelf(state, [](const RoomPlayer& self) { return LevelFromExperience(self.value.experience); });
}

int CMeObject::GetAreaid(lua_State* state)
{
    return PushSelf(state, [](const RoomPlayer& self) { return self.areaid; });
}

int CMeObject::GetNumberid(lua_State* state)
{
    return PushSelf(state, [](const RoomPlayer& self) { return self.numberid; });
}
