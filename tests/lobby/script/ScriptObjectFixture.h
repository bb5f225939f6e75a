// The script objects on a real kit with recording fakes of the main window's interfaces and the update controller.
#pragma once

#include "lobby/liveupdate/LiveUpdate.h"
#include "lobby/core/LoginSink.h"
#include "common/script/LuaListener.h"
#include "lobby/script/objects/ScriptObjects.h"
#include "lobby/script/objects/AccountDialogs.h"

#include "foundation/config/GlobalConfig.h"
#include "tests/support/KitTestHost.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

// A new folder outside the program folder, ending in "/".
inline std::string OutsideFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "hall-outside-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

// The main window's login interface: every request as it arrived.
class RecordingLoginSink : public ILoginSink {
public:
    bool SendLoginRequest(const char* text, const LoginRequest* record) override
    {
        texts.push_back(text ? text : "");
        requests.push_back(*record);
        return false;
    }
    bool ConnectAuthServer(const char* address, int32_t flag) override
    {
        connects.push_back(std::string(address) + "|" + std::to_string(flag));
        return true;
    }
    std::vector<std::string> texts;
    std::vector<LoginRequest> requests;
    std::vector<std::string> connects;
};

// The update controller: the calls the login object makes, and the installed lobby version.
class RecordingLiveUpdate : public ILiveUpdate {
public:
    bool OpenPipe(int32_t) override { return false; }
    bool OpenPipeServer() override { return true; }
    void ClosePipe() override {}
    bool IsGameInstalled(const std::string&) override { return true; }
    void SetPreferredServerType(int32_t) override {}
    void UpdateLobby(int32_t mode, const std::string& version, const std::string& localPath, const std::string& netPath,
                     const std::string& tempPath, int32_t flags, int32_t stay) override
    {
        calls.push_back("UpdateLobby " + std::to_string(mode) + "|" + version + "|" + localPath + "|" + netPath + "|" +
                        tempPath + "|" + std::to_string(flags) + "|" + std::to_string(stay));
    }
    void UpdateLobbyDefault(int32_t, const std::string&, int32_t, int32_t) override {}
    int32_t UpdateModule(const std::string&, const std::string&, int32_t) override { return LIVEUPDATE_UP_TO_DATE; }
    int32_t GetPendingUpdateCount() override { return 0; }
    bool LoadManifest(const std::string&) override { return true; }
    bool GetInstalledVersion(const std::string& key, std::string* version, std::string* checksum) override
    {
        calls.push_back("GetInstalledVersion " + key);
        *version = installedVersion;
        *checksum = installedChecksum;
        return true;
    }
    void CloseUpdater(int32_t) override {}
    void SetUpdaterWindowPos(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void SetSink(ILiveUpdateSink*) override {}
    void AddUpdateServer(const std::string& address, int32_t type, int32_t extra) override
    {
        calls.push_back("AddUpdateServer " + address + "|" + std::to_string(type) + "|" + std::to_string(extra));
    }
    bool IsLobbyPackageReady() override { return false; }
    bool IsUpdaterRunning() override { return false; }
    void Release() override {}
    void SetIgnoreKeyCase(int32_t) override {}
    void SendLobbyValue(int32_t) override {}
    void SendLobbySignal() override {}

    std::string installedVersion;
    std::string installedChecksum;
    std::vector<std::string> calls;
};

// A script object test: the ten objects registered, the string table written and loaded.
class ScriptObjectTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(RegisterScriptObjects());
    }
    void TearDown() override
    {
        CLuaListener::GetInstance()->Clear();
        KitTest::TearDown();
    }
    // "stringtable.dat" with the Lua text given, loaded into the global configuration.
    void WriteStringTable(const std::string& lua)
    {
        m_folder.WriteFile("stringtable.dat", lua);
        ASSERT_TRUE(CGlobalConfig::Load());
    }
    bool Boolean(const char* name)
    {
        lua_getglobal(m_state, name);
        const bool value = lua_toboolean(m_state, -1);
        lua_pop(m_state, 1);
        return value;
    }
    bool IsNil(const char* name)
    {
        lua_getglobal(m_state, name);
        const bool nil = lua_isnil(m_state, -1);
        lua_pop(m_state, 1);
        return nil;
    }
    // Runs a snippet as the entry script of a fresh package; 0 when it ran.
    int Run(const std::string& text) { return RunPackage("P" + std::to_string(++m_packages), text); }
    int Run(const char8_t* text) { return Run(U8(text)); }

    int m_packages = 0;
};
