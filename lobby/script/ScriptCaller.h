// The main window's calls into functions of script files, with 0, 1, 5 or 7 integer arguments.
#pragma once

// A member of the main window: Init in its constructor, Release in its destructor. UI thread only.

#include "platform/kit/UiKit.h"

#include <initializer_list>

class CScriptCaller {
public:
    void Init();
    void Release();

    // Calls the function of the script file (GBK path; the chunk name is not used). A missing
    // file or function does nothing; a file or call that fails shows the kit's error text in a
    // box without owner. The script stack is left as it was found.
    void CallFunction(const char* chunkName, const char* path, const char* function);
    void CallFunction(const char* chunkName, const char* path, const char* function, int a1);
    void CallFunction(const char* chunkName, const char* path, const char* function, int a1, int a2, int a3,
                      int a4, int a5);
    void CallFunction(const char* chunkName, const char* path, const char* function, int a1, int a2, int a3,
                      int a4, int a5, int a6, int a7);

    lua_State* State() const { return m_state; }

private:
    void Call(const char* chunkName, const char* path, const char* function, std::initializer_list<int> args);

    lua_State* m_state = nullptr;
    XL_LRT_ENV_HANDLE m_env = nullptr;
    XL_LRT_RUNTIME_HANDLE m_runtime = nullptr;
};
