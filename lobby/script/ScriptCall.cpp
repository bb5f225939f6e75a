// One call of a named function of a UI package script, step by step, for callers that log or build between the steps.
#include "ScriptCall.h"

#include "foundation/base/SystemUtil.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/TextConv.h"

CScriptCall::CScriptCall(const std::string& relativePath, const char* function)
{
    // The program folder's package folder, as the lobby locates its packages.
    const std::string path = MakeModulePath("XAR" + relativePath);
    AnsiToWide(path.data(), path.size(), &m_path);
    m_env = XLLRT_GetEnv(nullptr);
    m_runtime = XLLRT_GetRuntime(m_env, nullptr);
    m_state = XLLRT_GetLuaState(m_runtime);
    if (m_state && (XLLRT_CreateChunkFromModule(u"", m_path, function, &m_chunk) != 0))
        m_chunk = nullptr;
}

CScriptCall::~CScriptCall()
{
    if (m_chunk)
        XLLRT_ReleaseChunk(m_chunk);
    XLLRT_ReleaseRunTime(m_runtime);
    XLLRT_ReleaseEnv(m_env);
}

bool CScriptCall::Prepare()
{
    if (!m_chunk)
        return false;
    const int top = lua_gettop(m_state);
    const bool ready = XLLRT_PrepareChunk(m_runtime, m_chunk) == 0;
    lua_settop(m_state, top);
    return ready;
}

void CScriptCall::Push(ScriptValue value)
{
    m_args.push_back(std::move(value));
}

bool CScriptCall::Call()
{
    const std::vector<ScriptValue> args = std::move(m_args);
    m_args.clear();
    return m_chunk && KitCallChunk(m_runtime, m_chunk, [&args](lua_State* state) {
                          for (const ScriptValue& value : args)
                              value.Push(state);
                          return static_cast<int>(args.size());
                      }) == 0;
}

std::string CScriptCall::LastError() const
{
    return m_state ? XLLRT_GetLastError(m_state) : std::string();
}
