// The main window's calls into functions of script files, with 0, 1, 5 or 7 integer arguments.
#include "ScriptCaller.h"

#include "CallScriptFunction.h"

#include "foundation/base/SystemUtil.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/TextConv.h"

#include <cstring>
#include <string>
#include <string_view>

const std::string& LotteryCallbackScript()
{
    thread_local uint32_t version = ModulePathVersion() - 1;
    thread_local std::string path;
    const uint32_t now = ModulePathVersion();
    if (now != version) {
        path = GetModuleFolder(nullptr) + "XAR/Lottery/layout/callback/callback.lua";
        version = now;
    }
    return path;
}

void CScriptCaller::Init()
{
    m_env = XLLRT_GetEnv(nullptr);
    m_runtime = XLLRT_GetRuntime(m_env, nullptr);
    m_state = XLLRT_GetLuaState(m_runtime);
}

void CScriptCaller::Release()
{
    for (const KnownCall& known : m_known)
        XLLRT_ReleaseChunk(known.chunk);
    m_known.clear();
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

void CScriptCaller::CallFunction(const char* chunkName, const char* path, const char* function, int a1, int a2, int a3,
                                 int a4, int a5)
{
    Call(chunkName, path, function, {a1, a2, a3, a4, a5});
}

void CScriptCaller::CallFunction(const char* chunkName, const char* path, const char* function, int a1, int a2, int a3,
                                 int a4, int a5, int a6, int a7)
{
    Call(chunkName, path, function, {a1, a2, a3, a4, a5, a6, a7});
}

const CScriptCaller::KnownCall* CScriptCaller::FindKnown(const char* path, const char* function) const
{
    const std::string_view givenPath(path), givenFunction(function);
    for (auto known = m_known.rbegin(); known != m_known.rend(); ++known)
        if (known->path.size() == givenPath.size() && known->function == givenFunction &&
            std::memcmp(known->path.data(), givenPath.data(), givenPath.size()) == 0)
            return &*known;
    return nullptr;
}

const CScriptCaller::KnownCall* CScriptCaller::PrepareNew(const char* path, const char* function)
{
    std::u16string widePath;
    AnsiToWide(path, std::char_traits<char>::length(path), &widePath);
    XL_LRT_CHUNK_HANDLE chunk = nullptr;
    if (XLLRT_CreateChunkFromModule(u"", widePath, function, &chunk) != 0 || !chunk)
        return nullptr;
    // A file that failed gives a chunk of its own, made again (and failing again) at each call.
    const int top = lua_gettop(m_state);
    const bool ready = XLLRT_PrepareChunk(m_runtime, chunk) == 0;
    if (!ready)
        ShowScriptCallError(nullptr, XLLRT_GetLastError(m_state));
    lua_settop(m_state, top);
    if (!ready) {
        XLLRT_ReleaseChunk(chunk);
        return nullptr;
    }
    // The oldest goes only while no call is under way: a call holds its entry until it returns.
    if (m_known.size() >= kKnownCalls && m_running == 0) {
        XLLRT_ReleaseChunk(m_known.front().chunk);
        m_known.pop_front();
    }
    return &m_known.emplace_back(KnownCall{path, function, std::move(widePath), chunk});
}

// The kit does not use the chunk name: it is not converted. Integers take no memory: the kit
// pushes them without a protected step of their own and leaves the stack as it was.
void CScriptCaller::Call(const char*, const char* path, const char* function, std::initializer_list<int> args)
{
    if (!m_state || !path || !function)
        return;
    const KnownCall* call = FindKnown(path, function);
    if (!call && !(call = PrepareNew(path, function)))
        return;
    ++m_running;
    const int result = KitCallChunkWithIntegers(m_runtime, call->chunk, args.begin(), static_cast<int>(args.size()));
    --m_running;
    if (result != 0)
        ShowScriptCallError(nullptr, XLLRT_GetLastError(m_state));
}
