// The kit's process-wide script host: the one Lua state, its files, objects, packages and errors.
#pragma once

// Internal to the kit. UI thread only: every script runs on the UI thread.

#include "UiKit.h"

#include "KitSandbox.h"
#include "KitWindow.h"

#include "foundation/config/LuaSandbox.h"

extern "C" {
#include <lauxlib.h>
}

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <string>
#include <vector>

struct KitEnv {
    long refs = 0;
};
struct KitRuntime {
    long refs = 0;
};
// One function of one script file. Chunks of files that ran are kept by the host for good (a
// program's calls come back to the same few); a chunk of a file that failed is made for the caller
// and deleted when released.
struct KitChunk {
    int environment = LUA_NOREF;  // registry reference of the file's environment; none when it failed
    int function = LUA_NOREF;  // registry reference of the function
    std::string failure;  // UTF-8 error of a file that failed to load or run
    bool owned = false;  // the caller's: deleted by XLLRT_ReleaseChunk
};

class CKitHost {
public:
    // The host, or null before XLUE_InitLoader and after XLUE_UninitLuaHost.
    static CKitHost* Instance() { return s_host; }
    // The host of a state: null unless it is the kit's state (or one of its coroutines).
    static CKitHost* ForState(lua_State* state)
    {
        return s_host && state == s_host->m_state ? s_host : ForCoroutine(state);
    }
    static void Create();
    static void Destroy();

    lua_State* State() const { return m_state; }
    KitEnv& Env() { return m_env; }
    KitRuntime& Runtime() { return m_runtime; }

    int RegisterObject(const XLLRTGlobalObject& object);

    enum class FileResult { Ran, Missing, Failed };
    // Runs the file once (later calls find it cached): on Ran, *environment is the registry
    // reference of its environment; on Failed, *error holds the UTF-8 error text.
    FileResult RunFile(const std::string& path, int* environment, std::string* error);
    // The chunk of the function of the file at the path a program gave (wide, any separators and
    // letter case): 0 and the chunk; non-zero without one when the file is missing or does not
    // define the function (a file that failed, or a lookup that raised, gives a failed chunk).
    // Files that ran are remembered by the path given, and their functions by name once found,
    // so later chunks of them are found without touching the disk.
    int CreateChunk(std::u16string_view path, const char* function, KitChunk** chunk);
    // The chunk made last when it is the one asked for again (a program repeating its call).
    KitChunk* LastChunk(std::u16string_view path, const char* function) const
    {
        // Lengths first; then the library's compares (faster here than a loop of ours, even for
        // short names), each reading no further than its texts' ends.
        return m_lastChunk && path.size() == m_lastPath.size() && std::strcmp(function, m_lastFunction.c_str()) == 0 &&
                std::memcmp(path.data(), m_lastPath.data(), path.size() * sizeof(char16_t)) == 0
            ? m_lastChunk
            : nullptr;
    }
    // Pushes the function the chunk found: 0; non-zero with the last error set for a failed file.
    int PrepareChunk(KitChunk* chunk)
    {
        if (chunk->environment == LUA_NOREF) {
            SetLastError(chunk->failure);
            return 2;
        }
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, chunk->function);
        return 0;
    }

    // lua_pcall on the state (the kit's or a coroutine of it) with the traceback handler, under
    // the call budget; non-zero sets the last error and leaves nothing. Inline: programs call
    // scripts often and the call itself is short.
    int Call(lua_State* state, int nargs, int nresults)
    {
        m_lastStack.clear();
        int result;
        {
            CKitWindow::CScriptScope running;
            LuaSandbox::CBudgetScope budget(state, m_budgetData, s_callBudget);
            // A call from the outermost level finds the handler where the host left it.
            if (state == m_state && lua_tocfunction(state, 1) == &Traceback)
                result = lua_pcall(state, nargs, nresults, 1);
            else
                result = CallPushingHandler(state, nargs, nresults);
            // The library never collects when an allocation fails.
            if (result == LUA_ERRMEM)
                lua_gc(state, LUA_GCCOLLECT, 0);
        }
        if (result != 0)
            KeepCallError(state);
        return result;
    }
    // Drops a registry reference from anywhere, outside a script call too: at the state's memory
    // cap the reference stays (its value is kept) instead of raising where nothing catches it.
    void Unref(int reference);
    // Hands an error of a script the kit ran on its own to the script-error call-back.
    void ReportError(const std::string& context, const std::string& error, const std::string& stack);
    // Calls the registered function with the arguments push() pushed (it returns their count);
    // a failure goes to the script-error call-back with the context. The stack is left as found.
    // *returnedFalse (when given) tells whether the function returned false.
    void RunCallback(int reference, const std::function<int(lua_State*)>& push, const std::string& context,
                     bool* returnedFalse = nullptr);
    // Prepares the chunk, pushes the arguments and calls its function inside one protected step
    // (KitCallChunk): 0 when it ran; non-zero with the last error set.
    int CallChunk(KitChunk* chunk, const std::function<int(lua_State*)>& push);
    // CallChunk with integer arguments. The function's reference and integers are pushed without a
    // protected step when the slots the state keeps for C code (LUA_MINSTACK from the running
    // frame's base) hold them and the handler: there they take no memory and cannot raise.
    int CallChunkWithIntegers(KitChunk* chunk, const int* args, int count);

    void SetLastError(const std::string& utf8Error);
    const std::string& LastError() const { return m_lastError; }
    const std::string& LastStack() const { return m_lastStack; }
    void SetLastStack(const std::string& stack) { m_lastStack = stack; }
    void SetErrorHandler(XLLRT_ErrorHandler handler) { m_errorHandler = handler; }
    static void SetCallBudget(int64_t instructions) { s_callBudget = instructions; }

    void AddSearchPath(const std::string& path) { m_searchPaths.push_back(path); }
    int LoadPackage(const std::string& name);
    // The folder of the package whose file is running or was named (file-system form, no "/" at
    // the end); empty when the path is in no loaded package.
    std::string PackageFolderOf(const std::string& filePath) const;

private:
    static inline CKitHost* s_host = nullptr;
    static inline int64_t s_callBudget = kKitCallBudget;

    // The message handler of every kit call: keeps the traceback for the last error and returns
    // the message (as text) unchanged.
    static int Traceback(lua_State* state);
    // RunCallback's protected step: pushes the function and its arguments and calls it.
    struct CallbackRun {
        CKitHost* host;
        int reference;
        const std::function<int(lua_State*)>* push;
        bool returnedFalse;
        int result;
    };
    static int RunCallbackStep(lua_State* state);
    struct ChunkRun {
        CKitHost* host;
        KitChunk* chunk;
        const std::function<int(lua_State*)>* push;
        int result;
    };
    static int CallChunkStep(lua_State* state);
    // Call for a coroutine, or when the handler is not at the bottom of the stack.
    int CallPushingHandler(lua_State* state, int nargs, int nresults);
    // Takes the error message off the stack into the last error.
    void KeepCallError(lua_State* state);
    // Runs a step of the host's own on the kit's state in a protected call: its pushes, references,
    // tables and lookups raise at the state's memory cap (and a lookup may run a script's
    // metamethod) where nothing else would catch them. Non-zero sets the last error.
    int Protect(lua_CFunction step, void* data);

    static CKitHost* ForCoroutine(lua_State* state);

    CKitHost();
    ~CKitHost();
    void InstallGlobals();

    lua_State* m_state = nullptr;
    LuaSandbox::StateData* m_budgetData = nullptr;  // the state's and its coroutines'
    KitEnv m_env;
    KitRuntime m_runtime;
    XLLRT_ErrorHandler m_errorHandler = nullptr;
    std::map<std::string, XLLRTGlobalObject> m_objects;
    std::map<std::string, int> m_fileEnvs;  // path -> registry reference of its environment
    struct WideHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
    };
    struct GivenFile {
        int environment;
        std::map<std::string, std::unique_ptr<KitChunk>, std::less<>> chunks;  // by function name
    };
    std::unordered_map<std::u16string, GivenFile, WideHash, std::equal_to<>> m_givenFiles;
    // The chunk made last, found again without a lookup when a program repeats its call.
    std::u16string m_lastPath;
    std::string m_lastFunction;
    KitChunk* m_lastChunk = nullptr;
    int m_traceback = LUA_NOREF;  // registry reference of the message handler
    int m_protectedStep = LUA_NOREF;  // registry reference of Protect's step runner
    std::vector<std::string> m_searchPaths;  // file-system form
    std::map<std::string, std::string> m_packages;  // name -> folder
    std::string m_lastError;  // GBK, for XLLRT_GetLastError
    std::string m_lastErrorUtf8;
    std::string m_lastStack;  // UTF-8, set by the traceback handler
};
