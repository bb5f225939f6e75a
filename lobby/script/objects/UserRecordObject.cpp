// The "Quarn.UserRecord" script object: the saved logins, as the UI packages' scripts call it.
#include "UserRecordObject.h"

#include "foundation/config/PasswordDigest.h"
#include "foundation/util/ReplacingFile.h"
#include "foundation/util/TextConv.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"
#include "lobby/userrecord/UserRecordStore.h"

#include <cerrno>

namespace {

const XLLRTObjectMethod kUserRecordMethods[] = {
    {"Load", &CUserRecordObject::Load, 0},
    {"GetUserCount", &CUserRecordObject::GetUserCount, 0},
    {"GetUserID", &CUserRecordObject::GetUserID, 0},
    {"GetPwdByUserID", &CUserRecordObject::GetPwdByUserID, 0},
    {"ClearUserInfo", &CUserRecordObject::ClearUserInfo, 0},
    {"SaveLoginInfo", &CUserRecordObject::SaveLoginInfo, 0},
    {"ChangePwdToMD5", &CUserRecordObject::ChangePwdToMD5, 0},
    {"GetNetworkType", &CUserRecordObject::GetNetworkType, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void* CUserRecordObject::GetObject(void*)
{
    static CUserRecordObject object;
    return &object;
}

void RegisterUserRecordObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CUserRecordObject::GetObject, "Quarn.UserRecord", "Quarn.UserRecord.class",
                         kUserRecordMethods);
}

// Each method works on the process's saved logins; texts from scripts are UTF-8 and become GBK.
int CUserRecordObject::Load(lua_State* state)
{
    CUserRecordStore::GetInstance().Load(ScriptArgInt(state, 2));
    return 0;
}

int CUserRecordObject::GetUserCount(lua_State* state)
{
    lua_pushinteger(state, CUserRecordStore::GetInstance().GetUserCount());
    return 1;
}

// The id goes back as UTF-8, the form GetPwdByUserID takes, so a non-ASCII id is found again.
int CUserRecordObject::GetUserID(lua_State* state)
{
    PushAnsiAsUtf8(state, CUserRecordStore::GetInstance().GetUserID(ScriptArgInt(state, 2)));
    return 1;
}

int CUserRecordObject::GetPwdByUserID(lua_State* state)
{
    std::string credential = CUserRecordStore::GetInstance().GetPwdByUserID(ScriptArgAnsi(state, 2));
    lua_pushlstring(state, credential.data(), credential.size());
    return 1;
}

namespace {
// What a save gives its script: true, or false and why (UTF-8), so the script can tell the player
// where the player asked for it.
int PushSaveResult(lua_State* state, bool saved)
{
    const int error = errno;
    lua_pushboolean(state, saved);
    if (saved)
        return 1;
    const std::string why = AnsiToUtf8(error == ENOKEY ? "密码保护文件不可用" : SaveFailureReason(error));
    lua_pushlstring(state, why.data(), why.size());
    return 2;
}
}  // namespace

int CUserRecordObject::ClearUserInfo(lua_State* state)
{
    return PushSaveResult(state, CUserRecordStore::GetInstance().ClearUserInfo(ScriptArgInt(state, 2)));
}

int CUserRecordObject::SaveLoginInfo(lua_State* state)
{
    return PushSaveResult(state,
                          CUserRecordStore::GetInstance().SaveLoginInfo(ScriptArgInt(state, 2), ScriptArgAnsi(state, 3),
                                                                        ScriptArgAnsi(state, 4),
                                                                        ScriptArgInt(state, 5)));
}

// Touches no saved login. The password is taken as "Login" takes it (GBK), so the digest saved
// for "MD5Login" is the one the server expects.
int CUserRecordObject::ChangePwdToMD5(lua_State* state)
{
    lua_pushstring(state, PasswordDigestString(ScriptArgAnsi(state, 2)).c_str());
    return 1;
}

int CUserRecordObject::GetNetworkType(lua_State* state)
{
    lua_pushnumber(state, CUserRecordStore::GetInstance().GetNetworkType());
    return 1;
}
