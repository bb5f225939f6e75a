// The interface kit's calls: start and stop, script environments, global objects, packages, chunks.
#pragma once

// Our own script-driven interface kit on Lua 5.1 and Qt. One process-wide Lua state runs every
// UI package; environments and runtimes are counted handles onto it. Every call here is made on
// the UI thread (the thread of the QApplication), and scripts run there only.
// Wide texts are UTF-16; texts handed to scripts and read from them are UTF-8.
// platform/kit/README.md describes the package format and the widget calls scripts make.

extern "C" {
#include <lua.h>
}

#include <cstdint>
#include <functional>
#include <string_view>

struct KitEnv;
struct KitRuntime;
struct KitChunk;
using XL_LRT_ENV_HANDLE = KitEnv*;
using XL_LRT_RUNTIME_HANDLE = KitRuntime*;
using XL_LRT_CHUNK_HANDLE = KitChunk*;

// The graphics parameter block; the lobby sets first to 1 before initialising.
struct XLGraphicParam {
    int first = 0;
};

// One method of a global object: a null name ends a table.
struct XLLRTObjectMethod {
    const char* name;
    lua_CFunction func;
    int permission;
};

// A global object: getObject(userData) gives the pointer the methods' first argument stands for.
struct XLLRTGlobalObject {
    void* (*getObject)(void* userData);
    void* userData;
    const char* objName;
    const char* className;
    const XLLRTObjectMethod* methods;
    int permission;
};

// The script-error call-back: errors of scripts the kit runs on its own (package entry scripts,
// window events, timers). Texts may be null. Its result is ignored.
using XLLRT_ErrorHandler = int (*)(lua_State* state, const char16_t* extraInfo, const char16_t* error,
                                   const char16_t* stack);

// Start, in the order the programs call them. XL_PrepareGraphicParam gives 0 when nothing can be
// drawn (no application object); the others give 0.
int XLFS_Init();
int XL_PrepareGraphicParam(XLGraphicParam* param);
int XL_InitGraphicLib(const XLGraphicParam* param);
int XL_SetFreeTypeEnabled(int enabled);
// Creates the script state. Calling it again while it exists does nothing.
int XLUE_InitLoader(void* reserved);
int XLLRT_ErrorHandle(XLLRT_ErrorHandler handler);

// Stop: XLUE_Uninit closes the kit's windows and timers and drops every script function they
// hold; XLUE_UninitLuaHost closes the state (handles and chunks die with it). The rest give 0.
int XLUE_Uninit(void* reserved);
int XLUE_UninitLuaHost(void* reserved);
int XL_UnInitGraphicLib();
int XLUE_UninitHandleMap(void* reserved);
int XLFS_Uninit();

// The default environment for a null or empty name (null for any other name or before
// XLUE_InitLoader). Each Get takes a count that Release gives back; the result is what is left.
XL_LRT_ENV_HANDLE XLLRT_GetEnv(const char16_t* name);
long XLLRT_ReleaseEnv(XL_LRT_ENV_HANDLE env);
// Makes the object reachable by scripts as GetObject(objName); 0 on success, non-zero for a null
// environment, an incomplete record or a name already registered (the first stays).
int XLLRT_RegisterGlobalObj(XL_LRT_ENV_HANDLE env, const XLLRTGlobalObject* object);

// The environment's runtime (a null or empty name; null otherwise), counted like environments.
XL_LRT_RUNTIME_HANDLE XLLRT_GetRuntime(XL_LRT_ENV_HANDLE env, const char16_t* name);
lua_State* XLLRT_GetLuaState(XL_LRT_RUNTIME_HANDLE runtime);
long XLLRT_ReleaseRunTime(XL_LRT_RUNTIME_HANDLE runtime);

// A chunk stands for one function of one script file. The file runs once per path, in an
// environment of its own that reads through to the globals, and stays cached; the function is
// looked up there the first time it is asked for and kept. Gives 0 and a chunk,
// or non-zero and no chunk when the file does not exist or defines no such function. A file that
// does not compile or fails while it runs still gives a chunk, whose preparation fails.
// The chunk name is not used. The path comes with its length (pass the program's string itself):
// a program repeating its last call is recognised by one compare of that many units.
int XLLRT_CreateChunkFromModule(const char16_t* chunkName, std::u16string_view path, const char* function,
                                XL_LRT_CHUNK_HANDLE* chunk);
// Pushes the chunk's function on the runtime's stack: 0;
// non-zero (nothing pushed) with the last error set when its file failed. Release every chunk
// before XLUE_UninitLuaHost.
int XLLRT_PrepareChunk(XL_LRT_RUNTIME_HANDLE runtime, XL_LRT_CHUNK_HANDLE chunk);
long XLLRT_ReleaseChunk(XL_LRT_CHUNK_HANDLE chunk);

// Prepares the chunk, pushes the arguments push() makes (it returns their count) and calls the
// function, all inside one protected call: a refused allocation while the arguments are made is an
// error of the call, never a panic of the state. 0 when it ran; non-zero with the last error set.
// The stack is left as it was found.
int KitCallChunk(XL_LRT_RUNTIME_HANDLE runtime, XL_LRT_CHUNK_HANDLE chunk, const std::function<int(lua_State*)>& push);
// KitCallChunk with count integers as the arguments, for programs that call often: pushing
// integers takes no memory, so on a stack with room for them the call's own protected call is
// the only one. Errors, budget and stack as KitCallChunk.
int KitCallChunkWithIntegers(XL_LRT_RUNTIME_HANDLE runtime, XL_LRT_CHUNK_HANDLE chunk, const int* args, int count);
// Calls the function below the nargs arguments on the stack, as lua_pcall does, with a traceback. 0 leaves nresults
// results; non-zero leaves nothing and sets the last error. The context (a file path, or empty) names the call in the
// last error.
int XLLRT_LuaCall(lua_State* state, int nargs, int nresults, const char16_t* context);
// The last error of the state in the system code page (GBK), ready for a message box: the error
// text, then the stack traceback. Empty when none occurred. Valid until the next kit call.
const char* XLLRT_GetLastError(lua_State* state);

// Packages: a folder "<search path>/<name>/" holding the entry script "onload.lua".
int XLUE_AddXARSearchPath(const char16_t* path);
// Runs the package's entry script to its end (it may run modal windows meanwhile): 0 when it ran,
// and at once for a package loaded before; non-zero when no search path holds it, its name is not
// a plain folder name, or its entry script failed (the error also goes to the error handler).
int XLUE_LoadXAR(const char16_t* name);

// Our own settings, not calls of the programs' Parts.
// The folder of the skin pieces ("a1.bmp" ... "c3.bmp"); GBK, ending in "/". The default is
// the program folder's "resource/".
void KitSetSkinFolder(const char* folder);
// Instructions one script call from the kit may run (entry scripts, events, timers, program
// calls); past it the call fails with "instruction budget exhausted". Calls nested in a modal
// loop count on their own. 0 means no limit.
void KitSetCallBudget(int64_t instructions);
// Ends the loop of every window the scripts show modally, as if each ended itself with 0: a
// program that must end does not wait for its scripts' windows to be closed.
void KitEndModalLoops();
// For tests: XL_PrepareGraphicParam fails while set.
void KitSetGraphicsUnavailable(bool unavailable);

// Boxes: a script's ui.MessageBox counts itself while it is open, and so does a program's box that
// shows a script's error (with the scope). Work that may show a box (a server's answer handed to a
// script) runs through KitRunOutsideBoxes, so that no box ever opens inside another's loop.
class CKitBoxScope {
public:
    CKitBoxScope();
    ~CKitBoxScope();
    CKitBoxScope(const CKitBoxScope&) = delete;
    CKitBoxScope& operator=(const CKitBoxScope&) = delete;
};
bool KitIsBoxOpen();
// Runs the work now when no box is open and none is held; otherwise holds it, in order, until the
// last box has closed and the code that showed it has returned (from the event loop), and again
// for as long as a later box is open. At most 256 pieces wait; more are dropped with a log line.
void KitRunOutsideBoxes(std::function<void()> work);
// Drops the held work (a program closing: what it holds refers to windows that go).
void KitDropHeldWork();
