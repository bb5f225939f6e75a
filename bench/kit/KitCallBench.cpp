// A script function with five integers, called through the kit and through the main window's
// script caller as the lobby makes the call, each beside a bare lua_pcall of it.
#include <benchmark/benchmark.h>

#include "bench/Interleaved.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/FileUtil.h"
#include "lobby/script/ScriptCaller.h"
#include "platform/kit/UiKit.h"

extern "C" {
#include <lauxlib.h>
}

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One kit state with the script file of a package; the function is the one both calls run.
class BenchKit {
public:
    BenchKit()
    {
        m_folder = std::filesystem::temp_directory_path() / ("hall-kit-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder / "XAR/Lottery/layout/callback");
        const std::filesystem::path file = m_folder / "XAR/Lottery/layout/callback/callback.lua";
        std::ofstream(file) << "function OnFive(a, b, c, d, e) last = a + b + c + d + e end\n"
                               "function OnOther(a, b, c, d, e) other = a + b + c + d + e end\n";
        const std::string path = file.string();
        m_path.assign(path.begin(), path.end());
        XLFS_Init();
        XLUE_InitLoader(nullptr);
        m_env = XLLRT_GetEnv(nullptr);
        m_runtime = XLLRT_GetRuntime(m_env, nullptr);
        m_state = XLLRT_GetLuaState(m_runtime);
        // The bare call's function: the same one, taken from the file's environment once.
        XL_LRT_CHUNK_HANDLE chunk = nullptr;
        XLLRT_CreateChunkFromModule(u"", m_path, "OnFive", &chunk);
        XLLRT_PrepareChunk(m_runtime, chunk);
        m_function = luaL_ref(m_state, LUA_REGISTRYINDEX);
        XLLRT_ReleaseChunk(chunk);
        XLLRT_CreateChunkFromModule(u"", m_path, "OnOther", &chunk);
        XLLRT_PrepareChunk(m_runtime, chunk);
        m_other = luaL_ref(m_state, LUA_REGISTRYINDEX);
        XLLRT_ReleaseChunk(chunk);
        SetModulePath(m_folder.string() + "/");
        m_caller.Init();
    }
    ~BenchKit()
    {
        m_caller.Release();
        SetModulePath("");
        XLLRT_ReleaseRunTime(m_runtime);
        XLLRT_ReleaseEnv(m_env);
        XLUE_Uninit(nullptr);
        XLUE_UninitLuaHost(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;
    std::u16string m_path;
    XL_LRT_ENV_HANDLE m_env = nullptr;
    XL_LRT_RUNTIME_HANDLE m_runtime = nullptr;
    lua_State* m_state = nullptr;
    int m_function = LUA_NOREF;
    int m_other = LUA_NOREF;
    CScriptCaller m_caller;
};

BenchKit& Kit()
{
    static BenchKit kit;
    return kit;
}

void PushFive(lua_State* state, int64_t i)
{
    for (int k = 0; k < 5; ++k)
        lua_pushinteger(state, static_cast<lua_Integer>(i + k));
}

// The anchor: the function pushed from a registry reference and called with lua_pcall.
void BareCall(BenchKit& kit, int64_t i)
{
    lua_State* L = kit.m_state;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, kit.m_function);
    PushFive(L, i);
    benchmark::DoNotOptimize(lua_pcall(L, 5, 0, 0));
    lua_settop(L, top);
}

// The lobby's whole call through the kit: chunk from the file path and function name, prepare,
// five integers, the protected call with its traceback handler, the stack set back, release.
bool KitCall(BenchKit& kit, int64_t i)
{
    lua_State* L = kit.m_state;
    XL_LRT_CHUNK_HANDLE chunk = nullptr;
    if (XLLRT_CreateChunkFromModule(u"", kit.m_path, "OnFive", &chunk) != 0 || !chunk)
        return false;
    const int top = lua_gettop(L);
    if (XLLRT_PrepareChunk(kit.m_runtime, chunk) == 0) {
        PushFive(L, i);
        benchmark::DoNotOptimize(XLLRT_LuaCall(L, 5, 0, kit.m_path.c_str()));
    }
    lua_settop(L, top);
    XLLRT_ReleaseChunk(chunk);
    return true;
}

// Ours: the kit's whole call. Anchor: the bare call of the same function. A sample is a batch's
// time per call.
void BM_KitCallVersusBarePcall(benchmark::State& state)
{
    BenchKit& kit = Kit();
    if (!KitCall(kit, 0)) {
        state.SkipWithError("no chunk");
        return;
    }
    constexpr int kBatch = 2000;
    int64_t i = 0;
    bench::RunInterleavedSamples(
        state,
        [&](bench::Samples& s) {
            s.push_back(bench::Seconds([&] {
                            for (int k = 0; k < kBatch; ++k)
                                KitCall(kit, ++i);
                        }) /
                        kBatch);
        },
        [&](bench::Samples& s) {
            s.push_back(bench::Seconds([&] {
                            for (int k = 0; k < kBatch; ++k)
                                BareCall(kit, ++i);
                        }) /
                        kBatch);
        },
        "ns");
}
BENCHMARK(BM_KitCallVersusBarePcall)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// The main window's calls through CScriptCaller::CallFunction with five integers, alternating
// between two functions of the file as a program's calls of different functions come in turn; the
// anchor pushes the same two functions from registry references and calls them with lua_pcall.
// asMainWindow: the script's path is asked for on each call, as the main window asks for it;
// otherwise the call gets a path the caller holds.
void ScriptCallerVersusBarePcall(benchmark::State& state, bool asMainWindow)
{
    BenchKit& kit = Kit();
    constexpr int kBatch = 2000;
    int i = 0;
    const std::string held = GetModuleFolder(nullptr) + "XAR/Lottery/layout/callback/callback.lua";
    bench::RunInterleavedSamples(
        state,
        [&](bench::Samples& s) {
            s.push_back(bench::Seconds([&] {
                            for (int k = 0; k < kBatch; ++k, ++i) {
                                const char* script = asMainWindow ? LotteryCallbackScript().c_str() : held.c_str();
                                kit.m_caller.CallFunction("", script, i % 2 ? "OnOther" : "OnFive", i, i + 1, i + 2,
                                                          i + 3, i + 4);
                            }
                        }) /
                        kBatch);
        },
        [&](bench::Samples& s) {
            s.push_back(bench::Seconds([&] {
                            lua_State* L = kit.m_state;
                            for (int k = 0; k < kBatch; ++k, ++i) {
                                const int top = lua_gettop(L);
                                lua_rawgeti(L, LUA_REGISTRYINDEX, i % 2 ? kit.m_other : kit.m_function);
                                PushFive(L, i);
                                benchmark::DoNotOptimize(lua_pcall(L, 5, 0, 0));
                                lua_settop(L, top);
                            }
                        }) /
                        kBatch);
        },
        "ns");
}
void BM_ScriptCallerVersusBarePcall(benchmark::State& state)
{
    ScriptCallerVersusBarePcall(state, false);
}
void BM_ScriptCallerAsTheMainWindowCallsVersusBarePcall(benchmark::State& state)
{
    ScriptCallerVersusBarePcall(state, true);
}
BENCHMARK(BM_ScriptCallerVersusBarePcall)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptCallerAsTheMainWindowCallsVersusBarePcall)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
