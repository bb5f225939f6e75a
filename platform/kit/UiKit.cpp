// The interface kit's calls: start and stop, script environments, global objects, packages, chunks.
#include "UiKit.h"

#include "KitHost.h"
#include "KitScriptApi.h"
#include "KitSkin.h"

#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"

#include <QGuiApplication>
#include <cstring>

namespace {

// Forwards the programs' calls to one CKitHost after checking the handles and texts they pass.
// XLUE_InitLoader creates the host and XLUE_UninitLuaHost destroys it; without it, the calls that
// need it answer with an error value, null or an empty text. Environment and runtime handles are
// the addresses of the host's own Env and Runtime, so a handle is checked by comparing addresses.
// Several start and stop calls do nothing and give 0.
bool g_graphicsUnavailable = false;

// Turns UTF-16 into a GBK path and passes it through ExistingPath. Null counts as an empty text.
std::string WideToNative(const char16_t* wide)
{
    std::u16string text = wide ? std::u16string(wide) : std::u16string();
    std::string gbk;
    WideToAnsi(text.data(), text.size(), &gbk);
    return ExistingPath(gbk);
}

bool IsDefaultName(const char16_t* name)
{
    return !name || !*name;
}

}  // namespace

int XLFS_Init()
{
    return 0;
}

int XL_PrepareGraphicParam(XLGraphicParam* param)
{
    // Here 1 is success and 0 failure, the reverse of the start calls around it. The cast also
    // fails for a missing application object or a QCoreApplication without a GUI; param is then
    // left untouched.
    if (!param || g_graphicsUnavailable || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    *param = XLGraphicParam();
    return 1;
}

int XL_InitGraphicLib(const XLGraphicParam*)
{
    return 0;
}

int XL_SetFreeTypeEnabled(int)
{
    return 0;
}

int XLUE_InitLoader(void*)
{
    CKitHost::Create();
    return 0;
}

int XLLRT_ErrorHandle(XLLRT_ErrorHandler handler)
{
    if (CKitHost* host = CKitHost::Instance())
        host->SetErrorHandler(handler);
    else
        return 1;
    return 0;
}

int XLUE_Uninit(void*)
{
    // This call belongs before XLUE_UninitLuaHost, because the windows release Lua functions and
    // that needs the state. Held work goes first, as it may refer to the windows closed next.
    KitDropHeldWork();
    CloseScriptWindows();
    return 0;
}

int XLUE_UninitLuaHost(void*)
{
    CKitHost::Destroy();
    return 0;
}

int XL_UnInitGraphicLib()
{
    return 0;
}

int XLUE_UninitHandleMap(void*)
{
    return 0;
}

int XLFS_Uninit()
{
    return 0;
}

XL_LRT_ENV_HANDLE XLLRT_GetEnv(const char16_t* name)
{
    CKitHost* host = CKitHost::Instance();
    if (!host || !IsDefaultName(name))
        return nullptr;
    ++host->Env().refs;
    return &host->Env();
}

long XLLRT_ReleaseEnv(XL_LRT_ENV_HANDLE env)
{
    // A release too many gives 0 and leaves the count at zero. Reaching zero frees nothing here:
    // the environment belongs to the host.
    if (!env || env->refs <= 0)
        return 0;
    return --env->refs;
}

int XLLRT_RegisterGlobalObj(XL_LRT_ENV_HANDLE env, const XLLRTGlobalObject* object)
{
    CKitHost* host = CKitHost::Instance();
    if (!host || !env || env != &host->Env() || !object)
        return 1;
    return host->RegisterObject(*object);
}

XL_LRT_RUNTIME_HANDLE XLLRT_GetRuntime(XL_LRT_ENV_HANDLE env, const char16_t* name)
{
    CKitHost* host = CKitHost::Instance();
    if (!host || env != &host->Env() || !IsDefaultName(name))
        return nullptr;
    ++host->Runtime().refs;
    return &host->Runtime();
}

lua_State* XLLRT_GetLuaState(XL_LRT_RUNTIME_HANDLE runtime)
{
    CKitHost* host = CKitHost::Instance();
    return host && runtime == &host->Runtime() ? host->State() : nullptr;
}

long XLLRT_ReleaseRunTime(XL_LRT_RUNTIME_HANDLE runtime)
{
    if (!runtime || runtime->refs <= 0)
        return 0;
    return --runtime->refs;
}

int XLLRT_CreateChunkFromModule(const char16_t*, std::u16string_view path, const char* function,
                                XL_LRT_CHUNK_HANDLE* chunk)
{
    if (!chunk)
        return 1;
    *chunk = nullptr;
    CKitHost* host = CKitHost::Instance();
    if (!host || path.empty() || !function)
        return 1;
    // A repeat of the last path and function is answered with the host's last chunk, without going
    // through CreateChunk. The handle was cleared above, so the early failures leave it null.
    if ((*chunk = host->LastChunk(path, function)))
        return 0;
    return host->CreateChunk(path, function, chunk);
}

int XLLRT_PrepareChunk(XL_LRT_RUNTIME_HANDLE runtime, XL_LRT_CHUNK_HANDLE chunk)
{
    CKitHost* host = CKitHost::Instance();
    if (!host || runtime != &host->Runtime() || !chunk)
        return 1;
    return host->PrepareChunk(chunk);
}

long XLLRT_ReleaseChunk(XL_LRT_CHUNK_HANDLE chunk)
{
    // Only a chunk marked owned is deleted; releasing any other has no effect.
    if (chunk && chunk->owned)
        delete chunk;
    return 0;
}

int KitCallChunk(XL_LRT_RUNTIME_HANDLE runtime, XL_LRT_CHUNK_HANDLE chunk, const std::function<int(lua_State*)>& push)
{
    CKitHost* host = CKitHost::Instance();
    if (!host || runtime != &host->Runtime() || !chunk)
        return 1;
    return host->CallChunk(chunk, push);
}

int KitCallChunkWithIntegers(XL_LRT_RUNTIME_HANDLE runtime, XL_LRT_CHUNK_HANDLE chunk, const int* args, int count)
{
    CKitHost* host = CKitHost::Instance();
    // Null args are accepted with count 0, so a function without arguments can be called this way.
    if (!host || runtime != &host->Runtime() || !chunk || count < 0 || (count > 0 && !args))
        return 1;
    return host->CallChunkWithIntegers(chunk, args, count);
}

int XLLRT_LuaCall(lua_State* state, int nargs, int nresults, const char16_t*)
{
    CKitHost* host = CKitHost::ForState(state);
    if (!host || nargs < 0)
        return 1;
    return host->Call(state, nargs, nresults);
}

const char* XLLRT_GetLastError(lua_State* state)
{
    CKitHost* host = CKitHost::ForState(state);
    return host ? host->LastError().c_str() : "";
}

int XLUE_AddXARSearchPath(const char16_t* path)
{
    CKitHost* host = CKitHost::Instance();
    if (!host || !path || !*path)
        return 1;
    host->AddSearchPath(WideToNative(path));
    return 0;
}

int XLUE_LoadXAR(const char16_t* name)
{
    CKitHost* host = CKitHost::Instance();
    if (!host || !name)
        return 1;
    // Package names go on as UTF-8, while search paths are turned into GBK.
    std::string utf8;
    const std::u16string wide(name);
    WideToUtf8(wide.data(), wide.size(), &utf8);
    return host->LoadPackage(utf8);
}

void KitSetSkinFolder(const char* folder)
{
    // Null becomes an empty folder, which KitSkinFolder reads as the default.
    SetKitSkinFolder(folder ? folder : "");
}

void KitEndModalLoops()
{
    EndScriptModalLoops();
}

void KitSetGraphicsUnavailable(bool unavailable)
{
    g_graphicsUnavailable = unavailable;
}

void KitSetCallBudget(int64_t instructions)
{
    // The budget is set through the class, not an instance, so it can be set before
    // XLUE_InitLoader has made a host.
    CKitHost::SetCallBudget(instructions);
}
