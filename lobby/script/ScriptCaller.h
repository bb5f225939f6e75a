// The main window's calls into functions of script files, with 0, 1, 5 or 7 integer arguments.
#pragma once

// A member of the main window: Init in its constructor, Release in its destructor. UI thread only.

#include "platform/kit/UiKit.h"

#include <deque>
#include <initializer_list>
#include <string>

// The lottery's call-back script (GBK path in the program folder), which the main window calls
// on every lottery event: made once, and again only when the program folder changes.
const std::string& LotteryCallbackScript();

class CScriptCaller {
public:
    void Init();
    void Release();

    // Calls the function of the script file (GBK path; the chunk name is not used). A missing
    // file or function does nothing; a file or call that fails shows the kit's error text in a
    // box without owner. The script stack is left as it was found.
    void CallFunction(const char* chunkName, const char* path, const char* function);
    void CallFunction(const char* chunkName, const char* path, const char* function, int a1);
    void CallFunction(const char* chunkName, const char* path, const char* function, int a1, int a2, int a3, int a4,
                      int a5);
    void CallFunction(const char* chunkName, const char* path, const char* function, int a1, int a2, int a3, int a4,
                      int a5, int a6, int a7);

    lua_State* State() const { return m_state; }

private:
    // A function of a file called before, with the chunk the kit made for it: the kit keeps the
    // chunks of files that ran until its host ends, and the main window calls a few functions
    // over and over. Release gives them back.
    struct KnownCall {
        std::string path;  // GBK, as given
        std::string function;
        std::u16string widePath;
        XL_LRT_CHUNK_HANDLE chunk;
    };
    static constexpr size_t kKnownCalls = 32;

    void Call(const char* chunkName, const char* path, const char* function, std::initializer_list<int> args);
    const KnownCall* FindKnown(const char* path, const char* function) const;
    // The chunk of a call not made before, prepared once to see that its file runs, and kept; null
    // when there is none to call (a file that fails has shown its error).
    const KnownCall* PrepareNew(const char* path, const char* function);

    lua_State* m_state = nullptr;
    XL_LRT_ENV_HANDLE m_env = nullptr;
    XL_LRT_RUNTIME_HANDLE m_runtime = nullptr;
    std::deque<KnownCall> m_known;  // the most recently made last
    int m_running = 0;  // calls under way (a script may call the lobby, which calls again)
};
