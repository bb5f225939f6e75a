// One call of a named function of a UI package script, step by step, for callers that log or build between the steps.
#pragma once

// UI thread only. The steps follow the kit: the chunk of the file's function is made, prepared
// and called; the destructor releases the chunk, the runtime and the environment. The arguments
// are kept until Call, which makes them on the script stack inside its protected call, so that a
// value the state has no memory for fails the call instead of ending the program.

#include "ScriptValue.h"

#include "platform/kit/UiKit.h"

#include <string>
#include <vector>

class CScriptCall {
public:
    // The file is the package-relative GBK path below the program folder's "XAR" folder.
    CScriptCall(const std::string& relativePath, const char* function);
    ~CScriptCall();
    CScriptCall(const CScriptCall&) = delete;
    CScriptCall& operator=(const CScriptCall&) = delete;

    // Whether the kit's state exists and the file and function gave a chunk.
    bool HasChunk() const { return m_chunk != nullptr; }
    // Whether the function can be called; false (the error in LastError) when the file failed to
    // load or run.
    bool Prepare();
    // One more argument, after Prepare.
    void Push(ScriptValue value);
    // Calls the function with the arguments pushed; false (the error in LastError) when it fails.
    bool Call();
    // The kit's last error, GBK.
    std::string LastError() const;

private:
    std::u16string m_path;
    XL_LRT_ENV_HANDLE m_env = nullptr;
    XL_LRT_RUNTIME_HANDLE m_runtime = nullptr;
    lua_State* m_state = nullptr;
    XL_LRT_CHUNK_HANDLE m_chunk = nullptr;
    std::vector<ScriptValue> m_args;
};
