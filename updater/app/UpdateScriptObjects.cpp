// The updater's two script objects: "Quarn.LuaUpdate" and "Quarn.UpdateApp".
#include "UpdateScriptObjects.h"

#include "UpdateDlg.h"

#include "common/script/LuaListener.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"
#include "platform/win/Messaging.h"
#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"

#include <lauxlib.h>

namespace {

void* GetLuaUpdateObject(void*)
{
    static int object;
    return &object;
}

void* GetUpdateAppObject(void*)
{
    static int object;
    return &object;
}

// "Update"(object, integer): reads its argument and does nothing else.
int Update(lua_State* state)
{
    (void)ScriptArgInt(state, 2);
    return 0;
}

// "ExitApp"(object): closes the main window and returns once that has been handled.
int ExitApp(lua_State*)
{
    if (CWnd* main = AfxGetMainWnd())
        SendMessage(main->GetSafeHwnd(), WM_CLOSE, 0, 0);
    return 0;
}

// "GetModuleName"(object) -> the display name of the module the last event was about, for the
// update window to show.
int GetModuleName(lua_State* state)
{
    CWnd* main = AfxGetMainWnd();
    auto* dialog = dynamic_cast<CUpdateDlg*>(main);
    PushAnsiAsUtf8(state, dialog ? dialog->CurrentModuleName() : std::string());
    return 1;
}

// "GetStateText"(object) -> the text of the last state the window was told of: for a failure,
// what failed.
int GetStateText(lua_State* state)
{
    auto* dialog = dynamic_cast<CUpdateDlg*>(AfxGetMainWnd());
    PushAnsiAsUtf8(state, dialog ? dialog->CurrentStateText() : std::string());
    return 1;
}

// "AttachListener"(object, event name, function) -> cookie, true; or -1, false.
int AttachListener(lua_State* state)
{
    if (lua_gettop(state) < 3 || !lua_isfunction(state, 3)) {
        lua_pushinteger(state, -1);
        lua_pushboolean(state, 0);
        return 2;
    }
    const std::string name = ScriptArgRaw(state, 2);
    lua_pushvalue(state, 3);
    const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
    const int32_t cookie = CLuaListener::GetInstance()->AddListenerCounted(name, ScriptMainState(state), reference);
    lua_pushinteger(state, cookie);
    lua_pushboolean(state, 1);
    return 2;
}

const XLLRTObjectMethod kLuaUpdateMethods[] = {
    {"Update", Update, 0},
    {"ExitApp", ExitApp, 0},
    {"GetModuleName", GetModuleName, 0},
    {"GetStateText", GetStateText, 0},
    {nullptr, nullptr, 0},
};

const XLLRTObjectMethod kUpdateAppMethods[] = {
    {"AttachListener", AttachListener, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

void RegisterUpdateScriptObjects(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, GetLuaUpdateObject, "Quarn.LuaUpdate", "Quarn.LuaUpdate.Class", kLuaUpdateMethods);
    RegisterScriptObject(env, GetUpdateAppObject, "Quarn.UpdateApp", "Quarn.UpdateApp.class", kUpdateAppMethods);
}
