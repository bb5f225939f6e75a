// Calling a named function of a script file of a UI package, with any script values.
#include "CallScriptFunction.h"

#include "foundation/base/SystemUtil.h"
#include "foundation/util/TextConv.h"
#include "platform/kit/UiKit.h"
#include "platform/win/MessageBox.h"

void CallScriptFunction(const std::string& relativePath, const char* function, const std::vector<ScriptValue>& args,
                        HWND owner)
{
    // The program folder's package folder, as the lobby locates its packages.
    const std::string path = GetModulePath() + "XAR" + relativePath;
    std::u16string widePath;
    AnsiToWide(path.data(), path.size(), &widePath);
    XL_LRT_ENV_HANDLE env = XLLRT_GetEnv(nullptr);
    XL_LRT_RUNTIME_HANDLE runtime = XLLRT_GetRuntime(env, nullptr);
    lua_State* state = XLLRT_GetLuaState(runtime);
    XL_LRT_CHUNK_HANDLE chunk = nullptr;
    if (state && XLLRT_CreateChunkFromModule(u"", widePath.c_str(), function, &chunk) == 0 && chunk) {
        const int top = lua_gettop(state);
        if (XLLRT_PrepareChunk(runtime, chunk) != 0) {
            MessageBox(owner, XLLRT_GetLastError(state), nullptr, MB_OK);
        } else {
            for (const ScriptValue& arg : args)
                arg.Push(state);
            if (XLLRT_LuaCall(state, static_cast<int>(args.size()), 0, widePath.c_str()) != 0)
                MessageBox(owner, XLLRT_GetLastError(state), nullptr, MB_OK);
        }
        lua_settop(state, top);
        XLLRT_ReleaseChunk(chunk);
    }
    XLLRT_ReleaseRunTime(runtime);
    XLLRT_ReleaseEnv(env);
}
