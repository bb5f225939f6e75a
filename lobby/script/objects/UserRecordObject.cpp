// The "Quarn.UserRecord" script object: the saved logins, as the UI packages' scripts call it.
#include "UserRecordObject.h"

#include "lobby/script/ScriptObject.h"

namespace {

const XLLRTObjectMethod kMethods[] = {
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
    RegisterScriptObject(env, &CUserRecordObject::GetObject, "Quarn.UserRecord", "Quarn.UserRecord.class", kMethods);
}

// Not wired to the saved logins yet: each method reads nothing and returns no result.
int CUserRecordObject::Load(lua_State*)
{
    return 0;
}

int CUserRecordObject::GetUserCount(lua_State*)
{
    return 0;
}

int CUserRecordObject::GetUserID(lua_State*)
{
    return 0;
}

int CUserRecordObject::GetPwdByUserID(lua_State*)
{
    return 0;
}

int CUserRecordObject::ClearUserInfo(lua_State*)
{
    return 0;
}

int CUserRecordObject::SaveLoginInfo(lua_State*)
{
    return 0;
}

int CUserRecordObject::ChangePwdToMD5(lua_State*)
{
    return 0;
}

int CUserRecordObject::GetNetworkType(lua_State*)
{
    return 0;
}
