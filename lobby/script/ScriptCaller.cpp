// The main window's calls into functions of script files, with 0, 1, 5 or 7 integer arguments.
#include "ScriptCaller.h"

#include "foundation/util/TextConv.h"
#include "platform/win/MessageBox.h"

#include <string>

namespace {

std::u16string Wide(const char* text)
{
    std::u16string out;
    if (text)
        AnsiToWide(text, std::char_traits<char>::length(text), &out);
    return out;
}

}  // namespace

void CScriptCaller::Init()
{
    m_env = XLLRT_GetEnv(nullptr);
    m_runtime = XLLRT_GetRuntime(m_env, nullptr);
    m_state = XLLRT_GetLuaState(m_runtime);
}

void CScriptCaller::Release()
{
    XLLRT_ReleaseRunTime(m_runtime);
    XLLRT_ReleaseEnv(m_env);
    m_runtime = nullptr;
    m_env = nullptr;
    m_state = nullptr;
}

void CScriptCaller::CallFunction(const char* chunkName, const char* path, const char* function)
{
    Call(chunkName, path, function, {});
}

void CScriptCaller::CallFunction(const char* chunkName, const char* path, const char* function, int a1)
{
    Call(chunkName, path, function, {a1});
}

void CScriptCaller::CallFunction(const char* chunkName, const char* path, const char* function, int a1, int a2,
                                 int a3, int a4, int a5)
{
    Call(chunkName, path, function, {a1, a2, a3, a4, a5});
}

void CScriptCaller::CallFunction(const char* chunkName, const char* path, const char* function, int a1, int a2,
                                 int a3, int a4, int a5, int a6, int a7)
{
    Call(chunkName, path, function, {a1, a2, a3, a4, a5, a6, a7});
}

void CScriptCaller::Call(const char* chunkName, const char* path, const char* function,
                         std::initializer_list<int> args)
{
    if (!m_state)
        return;
    const std::u16string widePath = Wide(path);
    XL_LRT_CHUNK_HANDLE chunk = nullptr;
    if (XLLRT_CreateChunkFromModule(Wide(chunkName).c_str(), widePath, function, &chunk) != 0 || !chunk)
        return;
    // The depth before the function is pushed, so that no call leaves anything behind.
    const int top = lua_gettop(m_state);
    if (XLLRT_PrepareChunk(m_runtime, chunk) != 0) {
        MessageBox(nullptr, XLLRT_GetLastError(m_state), nullptr, MB_OK);
    } else {
        for (int value : args)
            lua_pushinteger(m_state, value);
        if (XLLRT_LuaCall(m_state, static_cast<int>(args.size()), 0, widePath.c_str()) != 0)
            MessageBox(nullptr, XLLRT_GetLastError(m_state), nullptr, MB_OK);
    }
    lua_settop(m_state, top);
    XLLRT_ReleaseChunk(chunk);
}
