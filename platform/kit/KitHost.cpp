// The kit's process-wide script host: the one Lua state, its files, objects, packages and errors.
#include "KitHost.h"

#include "KitSandbox.h"
#include "KitScriptApi.h"

#include "foundation/config/FileBytes.h"
#include "foundation/config/LuaSandbox.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"

extern "C" {
#include <lauxlib.h>
}

#include <cstdio>

#include <sys/stat.h>

namespace {

// Registry keys of the kit's own tables.
const char* const kInstancesKey = "uikit.instances";  // object name -> its script object

}  // namespace

int CKitHost::Traceback(lua_State* state)
{
    if (!lua_isstring(state, 1)) {
        lua_pushfstring(state, "(error object is a %s value)", luaL_typename(state, 1));
        lua_replace(state, 1);
    }
    std::string text = "stack traceback:";
    lua_Debug info;
    constexpr int kMaxLevels = 22;
    for (int level = 1; lua_getstack(state, level, &info); ++level) {
        if (level > kMaxLevels) {
            text += "\n\t...";
            break;
        }
        lua_getinfo(state, "Snl", &info);
        text += "\n\t";
        text += info.short_src;
        text += ":";
        if (info.currentline > 0)
            text += std::to_string(info.currentline) + ":";
        if (*info.namewhat)
            text += std::string(" in function '") + (info.name ? info.name : "?") + "'";
        else if (*info.what == 'm')
            text += " in main chunk";
        else if (*info.what == 'C')
            text += " ?";
        else
            text += std::string(" in function <") + info.short_src + ":" + std::to_string(info.linedefined) + ">";
    }
    if (CKitHost* host = CKitHost::ForState(state))
        host->SetLastStack(text);
    return 1;
}

namespace {

// GetObject(name): the global object registered under the name, or nil.
int GetObjectFunction(lua_State* state)
{
    CKitHost* host = CKitHost::ForState(state);
    const char* name = lua_tostring(state, 1);
    if (!host || !name)
        return 0;
    lua_getfield(state, LUA_REGISTRYINDEX, kInstancesKey);
    lua_getfield(state, -1, name);
    return 1;
}

// Protected steps of the host (lua_cpcall): the argument is their data.

// A new file environment (its reads fall through to the globals) in the registry.
int NewEnvironment(lua_State* state)
{
    lua_newtable(state);
    lua_newtable(state);
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    lua_setfield(state, -2, "__index");
    lua_setmetatable(state, -2);
    *static_cast<int*>(lua_touserdata(state, 1)) = luaL_ref(state, LUA_REGISTRYINDEX);
    return 0;
}

// The function of a name in a file's environment, referenced; LUA_NOREF when it is none. The
// lookup runs the environment's metamethods, which a script may have set.
struct FunctionLookup {
    int environment;
    const char* name;
    int function;
};
int LookUpFunction(lua_State* state)
{
    auto* lookup = static_cast<FunctionLookup*>(lua_touserdata(state, 1));
    lua_rawgeti(state, LUA_REGISTRYINDEX, lookup->environment);
    lua_getfield(state, -1, lookup->name);
    lookup->function = lua_isfunction(state, -1) ? luaL_ref(state, LUA_REGISTRYINDEX) : LUA_NOREF;
    return 0;
}

// Protect's step and its data, handed to RunProtectedStep as a light userdata.
struct ProtectedStep {
    lua_CFunction step;
    void* data;
};

// Runs the step with its data in place of the step's own, as lua_cpcall would run it.
int RunProtectedStep(lua_State* state)
{
    const auto* protectedStep = static_cast<const ProtectedStep*>(lua_touserdata(state, 1));
    lua_pushlightuserdata(state, protectedStep->data);
    lua_replace(state, 1);
    return protectedStep->step(state);
}

int DropReference(lua_State* state)
{
    luaL_unref(state, LUA_REGISTRYINDEX, *static_cast<int*>(lua_touserdata(state, 1)));
    return 0;
}

// A host method charged for what it is given before it runs: a step for each value and one for
// each byte of text, which the host reads, converts and copies (a script handing a program's
// object megabytes in a loop would otherwise run far past what its instructions show).
int ChargedMethod(lua_State* state)
{
    const int count = lua_gettop(state);
    int64_t steps = count;
    for (int i = 1; i <= count; ++i) {
        if (lua_type(state, i) != LUA_TSTRING)
            continue;
        size_t length = 0;
        lua_tolstring(state, i, &length);
        steps += static_cast<int64_t>(length);
    }
    LuaSandbox::ChargeBudget(state, steps);
    return lua_tocfunction(state, lua_upvalueindex(1))(state);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

CKitHost* CKitHost::ForCoroutine(lua_State* state)
{
    if (!s_host || !state)
        return nullptr;
    // Coroutines share the main state's registry and globals.
    return lua_topointer(state, LUA_GLOBALSINDEX) == lua_topointer(s_host->m_state, LUA_GLOBALSINDEX) ? s_host
                                                                                                      : nullptr;
}

void CKitHost::Create()
{
    if (!s_host)
        s_host = new CKitHost();
}

void CKitHost::Destroy()
{
    delete s_host;
    s_host = nullptr;
}

CKitHost::CKitHost() : m_state(NewSandboxState()), m_budgetData(LuaSandbox::DataOf(m_state))
{
    InstallGlobals();
}

CKitHost::~CKitHost()
{
    CloseScriptWindows();
    lua_close(m_state);
}

void CKitHost::InstallGlobals()
{
    lua_newtable(m_state);
    lua_setfield(m_state, LUA_REGISTRYINDEX, kInstancesKey);
    lua_pushcfunction(m_state, GetObjectFunction);
    lua_setfield(m_state, LUA_GLOBALSINDEX, "GetObject");
    InstallScriptApi(m_state);
    lua_pushcfunction(m_state, Traceback);
    m_traceback = luaL_ref(m_state, LUA_REGISTRYINDEX);
    lua_pushcfunction(m_state, RunProtectedStep);
    m_protectedStep = luaL_ref(m_state, LUA_REGISTRYINDEX);
    // The handler also stays at the bottom of the state's stack, where calls from the outermost
    // level use it in place (programs keep the stack above it balanced).
    lua_pushcfunction(m_state, Traceback);
}

int CKitHost::RegisterObject(const XLLRTGlobalObject& object)
{
    if (!object.objName || !*object.objName || !object.className || !object.methods)
        return 1;
    if (m_objects.count(object.objName))
        return 2;
    m_objects[object.objName] = object;
    // One script object per name: a userdata holding the object's pointer, whose class table
    // holds the methods. The class table cannot be read or replaced from scripts.
    void* pointer = object.getObject ? object.getObject(object.userData) : nullptr;
    lua_getfield(m_state, LUA_REGISTRYINDEX, kInstancesKey);
    *static_cast<void**>(lua_newuserdata(m_state, sizeof(void*))) = pointer;
    luaL_newmetatable(m_state, object.className);
    lua_newtable(m_state);
    for (const XLLRTObjectMethod* method = object.methods; method->name; ++method) {
        lua_pushcfunction(m_state, method->func);
        lua_pushcclosure(m_state, ChargedMethod, 1);
        lua_setfield(m_state, -2, method->name);
    }
    lua_setfield(m_state, -2, "__index");
    lua_pushboolean(m_state, 0);
    lua_setfield(m_state, -2, "__metatable");
    lua_setmetatable(m_state, -2);
    lua_setfield(m_state, -2, object.objName);
    lua_pop(m_state, 1);
    return 0;
}

CKitHost::FileResult CKitHost::RunFile(const std::string& path, int* environment, std::string* error)
{
    auto cached = m_fileEnvs.find(path);
    if (cached != m_fileEnvs.end()) {
        *environment = cached->second;
        return FileResult::Ran;
    }
    if (!IsRegularFile(path))
        return FileResult::Missing;
    std::string source;
    if (!ReadFileBytes(path, &source)) {
        *error = "cannot read " + path;
        return FileResult::Failed;
    }
    const int top = lua_gettop(m_state);
    if (!LoadSandboxedChunk(m_state, source, "@" + path, error))
        return FileResult::Failed;
    // The file's own environment: what it defines stays in it; globals read through.
    int made = LUA_NOREF;
    if (Protect(NewEnvironment, &made) != 0) {
        *error = m_lastErrorUtf8;
        lua_settop(m_state, top);
        return FileResult::Failed;
    }
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, made);
    lua_setfenv(m_state, -2);
    if (Call(m_state, 0, 0) != 0) {
        *error = m_lastErrorUtf8;
        Unref(made);
        lua_settop(m_state, top);
        return FileResult::Failed;
    }
    *environment = made;
    m_fileEnvs[path] = made;
    lua_settop(m_state, top);
    return FileResult::Ran;
}

int CKitHost::CreateChunk(std::u16string_view path, const char* function, KitChunk** chunk)
{
    auto file = m_givenFiles.find(path);
    if (file == m_givenFiles.end()) {
        std::string gbk;
        WideToAnsi(path.data(), path.size(), &gbk);
        int environment = LUA_NOREF;
        std::string error;
        FileResult result = RunFile(ExistingPath(gbk), &environment, &error);
        if (result == FileResult::Missing)
            return 2;
        if (result == FileResult::Failed) {
            *chunk = new KitChunk();
            (*chunk)->failure = error;
            (*chunk)->owned = true;
            return 0;
        }
        file = m_givenFiles.emplace(std::u16string(path), GivenFile{environment, {}}).first;
    }
    auto existing = file->second.chunks.find(function);
    if (existing == file->second.chunks.end()) {
        // The function is looked up in the file's environment the first time it is asked for,
        // as a call: a metamethod of the environment is script code.
        FunctionLookup lookup{file->second.environment, function, LUA_NOREF};
        int result;
        {
            CKitWindow::CScriptScope running;
            LuaSandbox::CBudgetScope budget(m_state, m_budgetData, s_callBudget);
            result = Protect(LookUpFunction, &lookup);
        }
        if (result != 0) {
            *chunk = new KitChunk();
            (*chunk)->failure = m_lastErrorUtf8;
            (*chunk)->owned = true;
            return 0;
        }
        if (lookup.function == LUA_NOREF)
            return 3;
        auto made = std::make_unique<KitChunk>();
        made->environment = file->second.environment;
        made->function = lookup.function;
        existing = file->second.chunks.emplace(function, std::move(made)).first;
    }
    m_lastPath.assign(path);
    m_lastFunction = function;
    m_lastChunk = existing->second.get();
    *chunk = m_lastChunk;
    return 0;
}

int CKitHost::CallPushingHandler(lua_State* state, int nargs, int nresults)
{
    const int base = lua_gettop(state) - nargs;
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_traceback);
    lua_insert(state, base);
    const int result = lua_pcall(state, nargs, nresults, base);
    lua_remove(state, base);
    return result;
}

void CKitHost::KeepCallError(lua_State* state)
{
    // Read without converting in place: a number made a string here would take the state's
    // memory outside any protected call.
    std::string text = "unknown error";
    if (lua_type(state, -1) == LUA_TSTRING) {
        size_t length = 0;
        const char* message = lua_tolstring(state, -1, &length);
        text.assign(message, length);
    } else if (lua_type(state, -1) == LUA_TNUMBER) {
        char number[LUAI_MAXNUMBER2STR];
        std::snprintf(number, sizeof number, LUA_NUMBER_FMT, lua_tonumber(state, -1));
        text = number;
    }
    lua_pop(state, 1);
    SetLastError(m_lastStack.empty() ? text : text + "\n" + m_lastStack);
}

int CKitHost::Protect(lua_CFunction step, void* data)
{
    m_lastStack.clear();
    // lua_cpcall would make a closure of the step at every call (script calls are hot): the
    // runner kept in the registry is called instead, with what lua_cpcall would push, which
    // takes no memory.
    ProtectedStep protectedStep{step, data};
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_protectedStep);
    lua_pushlightuserdata(m_state, &protectedStep);
    const int result = lua_pcall(m_state, 1, 0, 0);
    if (result == LUA_ERRMEM)
        lua_gc(m_state, LUA_GCCOLLECT, 0);
    if (result != 0)
        KeepCallError(m_state);
    return result;
}

void CKitHost::Unref(int reference)
{
    if (lua_cpcall(m_state, DropReference, &reference) != 0)
        lua_pop(m_state, 1);
}

void CKitHost::SetLastError(const std::string& utf8Error)
{
    m_lastErrorUtf8 = utf8Error;
    m_lastError = Utf8ToAnsi(utf8Error);
}

void CKitHost::ReportError(const std::string& context, const std::string& error, const std::string& stack)
{
    if (!m_errorHandler)
        return;
    std::u16string wideContext, wideError, wideStack;
    Utf8ToWide(context.data(), context.size(), &wideContext);
    Utf8ToWide(error.data(), error.size(), &wideError);
    Utf8ToWide(stack.data(), stack.size(), &wideStack);
    m_errorHandler(m_state, wideContext.empty() ? nullptr : wideContext.c_str(), wideError.c_str(),
                   wideStack.empty() ? nullptr : wideStack.c_str());
}

void CKitHost::RunCallback(int reference, const std::function<int(lua_State*)>& push, const std::string& context,
                           bool* returnedFalse)
{
    // The error handler may run a modal loop (a message box) under the event's C++ frames too.
    CKitWindow::CScriptScope running;
    // The arguments are pushed inside the protected step: at the memory cap the event fails as
    // its function would.
    CallbackRun run{this, reference, &push, false, 0};
    if (Protect(&CKitHost::RunCallbackStep, &run) != 0 || run.result != 0) {
        const std::string error = m_lastErrorUtf8;
        const std::string stack = m_lastStack;
        ReportError(context, error, stack);
    } else if (returnedFalse) {
        *returnedFalse = run.returnedFalse;
    }
}

int CKitHost::RunCallbackStep(lua_State* state)
{
    auto* run = static_cast<CallbackRun*>(lua_touserdata(state, 1));
    lua_rawgeti(state, LUA_REGISTRYINDEX, run->reference);
    const int nargs = *run->push ? (*run->push)(state) : 0;
    run->result = run->host->Call(state, nargs, 1);
    run->returnedFalse = run->result == 0 && lua_isboolean(state, -1) && !lua_toboolean(state, -1);
    return 0;
}

int CKitHost::CallChunk(KitChunk* chunk, const std::function<int(lua_State*)>& push)
{
    ChunkRun run{this, chunk, &push, 0};
    if (Protect(&CKitHost::CallChunkStep, &run) != 0)
        return 1;
    return run.result;
}

int CKitHost::CallChunkWithIntegers(KitChunk* chunk, const int* args, int count)
{
    if (chunk->environment == LUA_NOREF) {
        SetLastError(chunk->failure);
        return 2;
    }
    // The function, the arguments and the handler a nested call pushes below them.
    if (lua_gettop(m_state) + count + 2 > LUA_MINSTACK)
        return CallChunk(chunk, [args, count](lua_State* state) {
            for (int i = 0; i < count; ++i)
                lua_pushinteger(state, args[i]);
            return count;
        });
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, chunk->function);
    for (int i = 0; i < count; ++i)
        lua_pushinteger(m_state, args[i]);
    return Call(m_state, count, 0);
}

int CKitHost::CallChunkStep(lua_State* state)
{
    auto* run = static_cast<ChunkRun*>(lua_touserdata(state, 1));
    if (run->host->PrepareChunk(run->chunk) != 0) {
        run->result = 2;
        return 0;
    }
    const int nargs = *run->push ? (*run->push)(state) : 0;
    run->result = run->host->Call(state, nargs, 0);
    return 0;
}

int CKitHost::LoadPackage(const std::string& name)
{
    // A package is a folder of its own directly under a search path.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return 1;
    if (m_packages.count(name))
        return 0;
    for (const std::string& searchPath : m_searchPaths) {
        const std::string entry = FindPathNoCase(searchPath + "/" + name + "/onload.lua");
        if (!IsRegularFile(entry))
            continue;
        m_packages[name] = entry.substr(0, entry.rfind('/'));
        std::string error;
        int environment = LUA_NOREF;
        if (RunFile(entry, &environment, &error) == FileResult::Ran)
            return 0;
        m_packages.erase(name);
        // The stack traceback is part of the error text already.
        ReportError(entry, error, std::string());
        return 2;
    }
    return 1;
}

std::string CKitHost::PackageFolderOf(const std::string& filePath) const
{
    for (const auto& [name, folder] : m_packages)
        if (filePath.size() > folder.size() && filePath.compare(0, folder.size(), folder) == 0 &&
            filePath[folder.size()] == '/')
            return folder;
    return std::string();
}
