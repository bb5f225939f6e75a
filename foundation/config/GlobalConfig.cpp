// The lobby's process-wide configuration: "baseconfig.dat" and "stringtable.dat" of the program folder.
#include "GlobalConfig.h"

#include "LuaConfig.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/base/MessageBoxHook.h"

#include <memory>
#include <mutex>

namespace {

// The built-in address of "/baseconfig.dat" on the hall's web server (the development hall's).
const char kDefaultSyncAddress[] = "http://127.0.0.1/baseconfig.dat";
const char kDefaultVersion[] = "1.0.0.1";

// The initialisers let the getters answer before the first Load. stringTable is never null: it
// starts as an empty reader and Load only swaps in another one, so the getters use it unchecked.
struct GlobalState {
    std::mutex lock;
    std::string syncAddress = kDefaultSyncAddress;
    std::string updateVersion = kDefaultVersion;
    std::string lobbyVersion = kDefaultVersion;
    std::string stringTableAddress;
    std::string stringTableVersion;
    std::unique_ptr<CLuaConfig> stringTable = std::make_unique<CLuaConfig>();
};

// A function-local static is built on the first call, and C++ makes that safe when several threads
// arrive at once.
GlobalState& State()
{
    static GlobalState state;
    return state;
}

// The caller holds state.lock. GetString empties its output first, so after a file that ran, a key
// that is absent or not a text leaves an empty string here.
void ReadVersions(CLuaConfig& reader, GlobalState& state)
{
    reader.GetString("config.syncaddress", &state.syncAddress);
    reader.GetString("config.lobbyversion", &state.lobbyVersion);
    reader.GetString("config.updateversion", &state.updateVersion);
    reader.GetString("config.stringtableaddress", &state.stringTableAddress);
    reader.GetString("config.stringtableversion", &state.stringTableVersion);
}

// The copy is made before the guard is released, so a caller never holds a reference into text
// that Load may be rewriting.
std::string ReadText(std::string GlobalState::*member)
{
    GlobalState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.*member;
}

}  // namespace

bool CGlobalConfig::Init()
{
    Load();
    return true;
}

bool CGlobalConfig::Load()
{
    // The file names are appended directly, so the folder text must end with its own separator.
    const std::string folder = GetModulePath();
    const std::string basePath = folder + "baseconfig.dat";
    const std::string tablePath = folder + "stringtable.dat";

    // The table runs in a fresh reader before the lock is taken. Getters keep answering from the
    // old one meanwhile, and no global of an earlier load survives.
    auto table = std::make_unique<CLuaConfig>();
    bool loaded = table->LoadFile(tablePath);
    {
        GlobalState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        CLuaConfig base;
        // If this file cannot be run, the five texts keep their previous values.
        if (base.LoadFile(basePath))
            ReadVersions(base, state);
        // The new reader is installed even when its file failed, holding whatever was assigned
        // before the failure.
        state.stringTable = std::move(table);
    }
    if (!loaded)
        ShowMessageBoxA("stringtable.dat文件损坏，请重新安装大厅", nullptr);
    return loaded;
}

int32_t CGlobalConfig::GetInt(const std::string& key, int32_t defValue)
{
    // Lookups work on the script state's stack, so even a read needs the lock.
    GlobalState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    int32_t value = defValue;
    return state.stringTable->GetInt(key, &value) ? value : defValue;
}

std::string CGlobalConfig::GetString(const std::string& key)
{
    GlobalState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::string value;
    state.stringTable->GetString(key, &value);
    return value;
}

std::string CGlobalConfig::GetLink(const std::string& siteKey, const std::string& pathKey)
{
    // Each call takes the lock itself. Holding it here as well would deadlock, because std::mutex
    // is not recursive.
    return GetString(siteKey) + GetString(pathKey);
}

std::string CGlobalConfig::GetSyncAddress()
{
    return ReadText(&GlobalState::syncAddress);
}

std::string CGlobalConfig::GetLobbyVersion()
{
    return ReadText(&GlobalState::lobbyVersion);
}

std::string CGlobalConfig::GetUpdateVersion()
{
    return ReadText(&GlobalState::updateVersion);
}

std::string CGlobalConfig::GetStringTableAddress()
{
    return ReadText(&GlobalState::stringTableAddress);
}

std::string CGlobalConfig::GetStringTableVersion()
{
    return ReadText(&GlobalState::stringTableVersion);
}
