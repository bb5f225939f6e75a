// The "Quarn.Login" script object: the login application, as the UI packages' scripts call it.
#include "LoginObject.h"

#include "LoginApp.h"
#include "foundation/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/config/LuaSandbox.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/SystemInfo.h"
#include "foundation/util/ZipReader.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"

#include <algorithm>

namespace {

// What one configuration lookup costs, in the script's instructions (about 150 ns).
constexpr int64_t kStepsPerConfigLookup = 100;

const XLLRTObjectMethod kLoginMethods[] = {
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

int SendLogin(lua_State* state, bool md5)
{
    CLoginApp::GetInstance()->Login(ScriptArgAnsi(state, 2), ScriptArgAnsi(state, 3), ScriptArgAnsi(state, 4), md5);
    return 0;
}

// The two result texts of an account dialog, or none when it was cancelled. The dialogs hold
// GBK texts; the scripts hand them back to "Login" as UTF-8.
int PushDialogTexts(lua_State* state, bool ok, const std::string& first, const std::string& second)
{
    if (!ok)
        return 0;
    PushAnsiAsUtf8(state, first);
    PushAnsiAsUtf8(state, second);
    return 2;
}

}  // namespace

void* CLoginObject::GetObject(void*)
{
    static CLoginObject object;
    return &object;
}

void RegisterLoginObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CLoginObject::GetObject, "Quarn.Login", "Quarn.Login.class", kLoginMethods);
}

int CLoginObject::Login(lua_State* state)
{
    return SendLogin(state, false);
}

int CLoginObject::MD5Login(lua_State* state)
{
    return SendLogin(state, true);
}

int CLoginObject::ConnectAuthServer(lua_State* state)
{
    const std::string address = CLoginApp::GetInstance()->ConnectAuthServer();
    lua_pushstring(state, address.c_str());
    return 1;
}

// The keys looked up are charged to the calling script's budget first (a count the script chose
// would otherwise run on for minutes outside it).
int CLoginObject::AddUpdateServer(lua_State* state)
{
    const int32_t count = ScriptArgInt(state, 3);
    LuaSandbox::ChargeBudget(state, static_cast<int64_t>(std::max(count, 0)) * kStepsPerConfigLookup);
    CLoginApp::GetInstance()->AddUpdateServer(ScriptArgAnsi(state, 2), count);
    return 0;
}

// Returns nothing: the script sees nil, never a stale value of its own stack.
int CLoginObject::DoUpdate(lua_State* state)
{
    CLoginApp::GetInstance()->DoUpdate(ScriptArgAnsi(state, 2));
    return 0;
}

int CLoginObject::Register(lua_State* state)
{
    std::string first;
    std::string second;
    const bool ok = CLoginApp::GetInstance()->Register(&first, &second);
    return PushDialogTexts(state, ok, first, second);
}

int CLoginObject::FindPassword(lua_State* state)
{
    std::string first;
    std::string second;
    const bool ok = CLoginApp::GetInstance()->FindPassword(&first, &second);
    return PushDialogTexts(state, ok, first, second);
}

int CLoginObject::Close(lua_State*)
{
    CLoginApp::GetInstance()->Close();
    return 0;
}

int CLoginObject::GetS(lua_State* state)
{
    PushAnsiAsUtf8(state, CGlobalConfig::GetString(ScriptArgAnsi(state, 2)));
    return 1;
}

int CLoginObject::GetI(lua_State* state)
{
    lua_pushnumber(state, CGlobalConfig::GetInt(ScriptArgAnsi(state, 2), 0));
    return 1;
}

// One attempt whatever the optional number says; the outcome comes as "DownLoadCallBack".
// Returns nothing: the script sees nil.
int CLoginObject::DownloadFile(lua_State* state)
{
    CLoginApp::GetInstance()->StartDownload(ScriptArgAnsi(state, 2), ScriptArgAnsi(state, 3), 1);
    return 0;
}

// A script reads and writes only below the program folder: other paths give false.
int CLoginObject::UnZip(lua_State* state)
{
    const std::string archive = ScriptArgAnsi(state, 2);
    const std::string folder = ScriptArgAnsi(state, 3);
    const bool inside = IsInProgramFolder(archive) && IsInProgramFolder(folder);
    if (!inside)
        LogFormat(LOG_WARN, "script unzip of \"%s\" into \"%s\" refused: outside the program folder", archive.c_str(),
                  folder.c_str());
    lua_pushboolean(state, inside && UnzipToFolder(archive, folder, false) ? 1 : 0);
    return 1;
}

int CLoginObject::CheckNeedUpdate(lua_State* state)
{
    lua_pushnumber(state, CLoginApp::GetInstance()->CheckNeedUpdate() ? 1 : 0);
    return 1;
}

// The flag of the second number has no counterpart in the step clock: it is not read.
int CLoginObject::TimeIn(lua_State* state)
{
    CSystemInfo::Instance().TimeIn(ScriptArgInt(state, 2));
    return 0;
}
