// The "Quarn.Login" script object: the login application, as the UI packages' scripts call it.
#include "LoginObject.h"

#include "lobby/script/ScriptObject.h"

namespace {

const XLLRTObjectMethod kMethods[] = {
    {"Login", &CLoginObject::Login, 0},
    {"MD5Login", &CLoginObject::MD5Login, 0},
    {"ConnectAuthServer", &CLoginObject::ConnectAuthServer, 0},
    {"AddUpdateServer", &CLoginObject::AddUpdateServer, 0},
    {"DoUpdate", &CLoginObject::DoUpdate, 0},
    {"Register", &CLoginObject::Register, 0},
    {"FindPassword", &CLoginObject::FindPassword, 0},
    {"Close", &CLoginObject::Close, 0},
    {"GetS", &CLoginObject::GetS, 0},
    {"GetI", &CLoginObject::GetI, 0},
    {"DownloadFile", &CLoginObject::DownloadFile, 0},
    {"UnZip", &CLoginObject::UnZip, 0},
    {"CheckNeedUpdate", &CLoginObject::CheckNeedUpdate, 0},
    {"TimeIn", &CLoginObject::TimeIn, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void* CLoginObject::GetObject(void*)
{
    static CLoginObject object;
    return &object;
}

void RegisterLoginObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CLoginObject::GetObject, "Quarn.Login", "Quarn.Login.class", kMethods);
}

// Not wired to the login application yet: each method reads nothing and returns no result.
int CLoginObject::Login(lua_State*)
{
    return 0;
}

int CLoginObject::MD5Login(lua_State*)
{
    return 0;
}

int CLoginObject::ConnectAuthServer(lua_State*)
{
    return 0;
}

int CLoginObject::AddUpdateServer(lua_State*)
{
    return 0;
}

int CLoginObject::DoUpdate(lua_State*)
{
    return 0;
}

int CLoginObject::Register(lua_State*)
{
    return 0;
}

int CLoginObject::FindPassword(lua_State*)
{
    return 0;
}

int CLoginObject::Close(lua_State*)
{
    return 0;
}

int CLoginObject::GetS(lua_State*)
{
    return 0;
}

int CLoginObject::GetI(lua_State*)
{
    return 0;
}

int CLoginObject::DownloadFile(lua_State*)
{
    return 0;
}

int CLoginObject::UnZip(lua_State*)
{
    return 0;
}

int CLoginObject::CheckNeedUpdate(lua_State*)
{
    return 0;
}

int CLoginObject::TimeIn(lua_State*)
{
    return 0;
}
