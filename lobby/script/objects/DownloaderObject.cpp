// The "Quarn.Downloader" script object: downloads started by scripts, as the UI packages' scripts call it.
#include "DownloaderObject.h"

#include "common/script/LuaListener.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"
#include "foundation/config/LuaSandbox.h"

#include <algorithm>

extern "C" {
#include <lauxlib.h>
}

namespace {

// What one attempt costs the script that asks for it, in instructions: its outcome is posted and
// handed to the scripts' listener on the UI thread.
constexpr int64_t kStepsPerAttempt = 1000;

const XLLRTObjectMethod kDownloaderMethods[] = {
    {"DownloadFile", &CDownloaderObject::DownloadFile, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

CScriptDownloader* CScriptDownloader::GetInstance()
{
    static CScriptDownloader downloader;
    return &downloader;
}

void* CDownloaderObject::GetObject(void*)
{
    static CDownloaderObject object;
    return &object;
}

void RegisterDownloaderObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CDownloaderObject::GetObject, "Quarn.Downloader", "Quarn.Downloader.class",
                         kDownloaderMethods);
}

// Only a listener named "DownLoadCallBack" hears of the outcome, whatever name the script gave.
// Without an event name (nil) it returns nothing: the script sees nil.
// The attempts asked for are charged to the calling script's budget first: each posts an outcome
// that the UI thread hands to the scripts, and a count the script chose could keep it busy for
// hours.
int CDownloaderObject::DownloadFile(lua_State* state)
{
    const int32_t attempts = lua_type(state, 4) == LUA_TNUMBER ? ScriptArgInt(state, 4) : 0;
    LuaSandbox::ChargeBudget(state, static_cast<int64_t>(std::max(attempts, 0)) * kStepsPerAttempt);
    const std::string url = ScriptArgAnsi(state, 2);
    const std::string path = ScriptArgAnsi(state, 3);
    std::string eventName;
    int results = 0;
    // A missing fifth value is not nil: the script must give a function after the name.
    if (lua_type(state, 5) != LUA_TNIL) {
        if (!lua_isfunction(state, 6)) {
            lua_pushinteger(state, -1);
            lua_pushboolean(state, 0);
            return 2;
        }
        eventName = ScriptArgRaw(state, 5);
        CLuaListener* listener = CLuaListener::GetInstance();
        int reference = LUA_NOREF;
        if (!listener->HasListener(eventName)) {
            lua_pushvalue(state, 6);
            reference = luaL_ref(state, LUA_REGISTRYINDEX);
        }
        const int32_t cookie = listener->AddListener(eventName, ScriptMainState(state), reference);
        lua_pushinteger(state, cookie);
        lua_pushboolean(state, 1);
        results = 2;
    }
    CScriptDownloader::GetInstance()->Downloads().Start(url, path, eventName, attempts);
    return results;
}
