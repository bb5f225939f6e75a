// The main window's test fixture: a program folder with a skin and settings, the test hall, a fake
// live-update controller and a main window whose window side records what the core asks of it.
#pragma once

#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "controls/MessageDlg.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/config/GlobalConfig.h"
#include "lobby/main/LocalListenPort.h"
#include "lobby/main/MainDlg.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/startup/LobbyUiKit.h"
#include "platform/kit/UiKit.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/LogLines.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/testkit/WinTestApp.h"
#include "tools/hallsim/HallRole.h"
#include "tools/skingen/DefaultSkin.h"

// Runs the real main window against simulated hall roles and records what its core asks of the
// window side and the updater. SetUp prepares the log, program folder, settings, updater factory
// and configuration before it starts the interface kit; the window exists only after a test calls
// Open. The window and the fake updater append text to their `calls` lists, which tests search by
// exact string. One set of random keys goes to both the deployment settings and the hall roles, so
// the two ends can talk. TearDown closes the window before the kit and the roles it depends on,
// then resets the process-wide settings.
constexpr int kHallWaitMs = kEventDeadlineMs;

// The live-update controller as the main window uses it; results chosen by the test.
class FakeLiveUpdate : public ILiveUpdate {
public:
    bool OpenPipe(int32_t) override { return false; }
    // Recorded even when openResult makes it fail, so a test can check what follows a refused
    // pipe.
    bool OpenPipeServer() override
    {
        calls.push_back("OpenPipeServer");
        return openResult;
    }
    void ClosePipe() override { calls.push_back("ClosePipe"); }
    bool IsGameInstalled(const std::string&) override { return true; }
    void SetPreferredServerType(int32_t) override {}
    void UpdateLobby(int32_t, const std::string&, const std::string&, const std::string&, const std::string&, int32_t,
                     int32_t) override
    {}
    void UpdateLobbyDefault(int32_t, const std::string&, int32_t, int32_t) override {}
    // The third argument is not recorded: name "a" and key "b" give "UpdateModule a b". The result
    // is moduleResult, so a test must set that before the window asks.
    int32_t UpdateModule(const std::string& name, const std::string& key, int32_t) override
    {
        calls.push_back("UpdateModule " + name + " " + key);
        return moduleResult;
    }
    int32_t GetPendingUpdateCount() override { return 0; }
    // The archive is not opened; a path to a file that does not exist succeeds too.
    bool LoadManifest(const std::string& zipPath) override
    {
        calls.push_back("LoadManifest " + zipPath);
        return true;
    }
    // Reports success without writing to either output string, so the caller keeps what it put
    // there.
    bool GetInstalledVersion(const std::string&, std::string*, std::string*) override { return true; }
    void CloseUpdater(int32_t value) override { calls.push_back("CloseUpdater " + std::to_string(value)); }
    // Only the first and last arguments are kept: insertAfter 0 with flags 3 gives
    // "SetUpdaterWindowPos 0 3", whatever the position and size.
    void SetUpdaterWindowPos(int32_t insertAfter, int32_t, int32_t, int32_t, int32_t, int32_t flags) override
    {
        calls.push_back("SetUpdaterWindowPos " + std::to_string(insertAfter) + " " + std::to_string(flags));
    }
    // Keeps the pointer so a test can raise updater events through it. The sink is not owned, and
    // setting null is recorded the same way.
    void SetSink(ILiveUpdateSink* newSink) override
    {
        sink = newSink;
        calls.push_back("SetSink");
    }
    void AddUpdateServer(const std::string&, int32_t, int32_t) override {}
    bool IsLobbyPackageReady() override { return false; }
    bool IsUpdaterRunning() override { return false; }
    // Must not delete the object: the fixture's unique_ptr owns it, and tests still read `calls`
    // afterwards.
    void Release() override { calls.push_back("Release"); }
    void SetIgnoreKeyCase(int32_t) override {}
    void SendLobbyValue(int32_t) override {}
    void SendLobbySignal() override {}

    // Compares whole strings: "UpdateModule" alone does not find "UpdateModule a b".
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    bool openResult = true;
    int32_t moduleResult = LIVEUPDATE_UP_TO_DATE;
    ILiveUpdateSink* sink = nullptr;
    std::vector<std::string> calls;
};

// The factory is a plain function without a context argument, so the fixture hands it the current
// fake through this pointer. It owns nothing and is null between tests.
inline FakeLiveUpdate* g_fakeLiveUpdate = nullptr;
// Every call returns the same object, so all requests made through the factory end up in one list.
inline ILiveUpdate* MakeFakeLiveUpdate()
{
    return g_fakeLiveUpdate;
}

// What the main window asks of its game list, answered from a test's entries.
inline std::vector<MatchItem*> MatchEntriesAmong(const std::vector<MatchItem*>& entries)
{
    std::vector<MatchItem*> matches;
    // Order is kept: entries of types 3, 1 and 10 yield the second and the third.
    for (MatchItem* entry : entries)
        if (entry->info.type == 1 || entry->info.type == 2 || entry->info.type == 10)
            matches.push_back(entry);
    return matches;
}
// The first of several entries with the same matchid wins; null when there is none.
inline MatchItem* FirstEntryOfMatch(const std::vector<MatchItem*>& entries, int32_t matchid)
{
    for (MatchItem* entry : entries)
        if (entry->info.matchid == matchid)
            return entry;
    return nullptr;
}

// The main window with a window side that records the core's requests and has the rooms the
// test gives it.
class TestMainDlg : public CMainDlg {
public:
    using CMainDlg::ConnectGameServer;

    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    size_t CountOf(const std::string& call) const
    {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }
    // WindowProc adds only kOpenMatchPage to the list, so other messages count as 0 here.
    size_t Posted(UINT message) const { return static_cast<size_t>(std::count(posted.begin(), posted.end(), message)); }

    std::vector<std::string> calls;
    std::vector<UINT> posted;
    // Runs parallel to `posted`: the value at an index belongs to the message at the same index.
    std::vector<LPARAM> postedValues;
    // Not owned: the test keeps each entry alive for as long as the window may look at it.
    std::vector<MatchItem*> entries;
    std::map<int32_t, MatchItem*> rooms;  // matchid to the room's entry
    std::map<int32_t, CParvio*> roomClients;
    // The answer ShowInMatchDialog gives; false makes the dialog decline every entry.
    bool matchDialog = false;
    LRESULT createResult = 0;
    int64_t clockMs = -1;  // timer 514's clock when set

    // Zero is a valid test time; only a negative clockMs falls back to the real clock.
    int64_t MatchClockMs() override { return clockMs >= 0 ? clockMs : CMainDlg::MatchClockMs(); }

protected:
    // Records first and then passes the message on, so the core's own handling still runs.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == LobbyMessage::kOpenMatchPage) {
            posted.push_back(message);
            postedValues.push_back(lParam);
        }
        return CMainDlg::WindowProc(message, wParam, lParam);
    }
    // The overrides from here on do not call the base class: no real controls or pages are made,
    // only a record of the request.
    void CreateFrameControls() override { calls.push_back("CreateFrameControls"); }
    void CreatePages() override { calls.push_back("CreatePages"); }
    void LoadAdvertPage() override { calls.push_back("LoadAdvertPage"); }
    void StartOnlineClock() override { calls.push_back("StartOnlineClock"); }
    // The two cases get different texts, so an exact search for "NoviceCard" does not count a
    // recharge card.
    void ShowNoviceCard(bool recharge) override { calls.push_back(recharge ? "NoviceCard recharge" : "NoviceCard"); }
    void ShowServiceDialog(int32_t actionId, int32_t page) override
    {
        calls.push_back("Dialog " + std::to_string(actionId) + " page " + std::to_string(page));
    }
    std::vector<MatchItem*> GameListEntries() override { return entries; }
    std::vector<MatchItem*> GameListMatchEntries() override { return MatchEntriesAmong(entries); }
    // Searches the listed entries of every type, not the open rooms in `rooms`.
    MatchItem* FindItemDataByMatchId(int32_t matchid) override { return FirstEntryOfMatch(entries, matchid); }
    // Open rooms are kept apart from `entries`, so a match can be listed without having a room.
    bool HasRooms() override { return !rooms.empty(); }
    bool HasRoomOfGame(int32_t gameid) override
    {
        // Each entry is dereferenced, so a test must not put a null entry into `rooms`.
        return std::any_of(rooms.begin(), rooms.end(), [&](auto& room) { return room.second->info.gameid == gameid; });
    }
    MatchItem* FindRoomEntry(int32_t matchid) override
    {
        // Uses find because operator[] would insert an empty room for an unknown matchid, and
        // HasRooms would then turn true.
        auto it = rooms.find(matchid);
        return it == rooms.end() ? nullptr : it->second;
    }
    CParvio* FindRoomGameClient(int32_t matchid) override
    {
        auto it = roomClients.find(matchid);
        return it == roomClients.end() ? nullptr : it->second;
    }
    void SelectRoom(int32_t matchid, int32_t table) override
    {
        calls.push_back("SelectRoom " + std::to_string(matchid) + " " + std::to_string(table));
    }
    // Leaves a record only when the dialog takes the entry; a refusal shows up through what the
    // core does next.
    bool ShowInMatchDialog(MatchItem* entry) override
    {
        if (matchDialog)
            calls.push_back(std::string("MatchDialog ") + entry->info.name);
        return matchDialog;
    }
    void UpdateMatchDialog(MatchItem*) override {}
    // The lParam carries the entry's pointer, which must not be null. The test chooses the result
    // through createResult.
    LRESULT OnCreateRoomPage(WPARAM, LPARAM lParam) override
    {
        calls.push_back(std::string("CreateRoomPage ") + reinterpret_cast<MatchItem*>(lParam)->info.name);
        return createResult;
    }
    void CloseRoomTab(int32_t matchid) override { calls.push_back("CloseRoomTab " + std::to_string(matchid)); }
    void StartClientForMatch(MatchItem* entry) override
    {
        calls.push_back("StartClient " + std::to_string(entry->info.matchid));
    }
    void ShowHomeTab(const std::string& address) override { calls.push_back("ShowHomeTab " + address); }
    void NavigateRoomPage(const std::string& address) override { calls.push_back("Navigate " + address); }
    // Reports success without opening anything.
    bool OpenWebAddress(const std::string& address) override
    {
        calls.push_back("Open " + address);
        return true;
    }
};

// A game-list entry.
inline std::unique_ptr<MatchItem> MakeEntry(int32_t type, int32_t matchid, const char* name)
{
    auto entry = std::make_unique<MatchItem>();
    entry->info.type = type;
    // The item, the match and the live status share one number, so a lookup by any of them leads
    // to the same entry.
    entry->info.itemid = matchid;
    entry->info.matchid = matchid;
    entry->liveStatus.matchid = matchid;
    // strncpy adds no terminator to a name that fills the field, so the last byte is left out of
    // the copy and has to be zero already.
    std::strncpy(entry->info.name, name, sizeof entry->info.name - 1);
    return entry;
}

// A loopback port that is free now and whose next port is free too.
inline int FreePortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        int first = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Port 0 lets the kernel choose a free port; getsockname then tells which one it was.
        bind(first, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(first, reinterpret_cast<sockaddr*>(&address), &length);
        const int port = ntohs(address.sin_port);
        // The first socket is still open here, so both ports are shown to be free at the same
        // time.
        int second = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in next = address;
        next.sin_port = htons(static_cast<uint16_t>(port + 1));
        // Without the range check, 65535 + 1 would be cast to port 0, which binds to an arbitrary
        // free port and would pass as a neighbour.
        const bool free = port < 65535 && bind(second, reinterpret_cast<sockaddr*>(&next), sizeof next) == 0;
        // Both sockets are closed before the port is returned, so the code under test can bind the
        // ports itself.
        close(second);
        close(first);
        if (free)
            return port;
    }
    return 0;
}

// Two calls give different keys, so the fixture calls it once and shares the result.
inline hallsim::SimKeys RandomKeys()
{
    hallsim::SimKeys keys;
    RAND_bytes(keys.key, sizeof keys.key);
    RAND_bytes(keys.iv, sizeof keys.iv);
    return keys;
}

class MainDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        // From here on the log writes to `lines`, which must therefore outlive LogClose.
        LogInit("maindlgtest", 1, LOG_DEBUG, &lines);
        // A fatal failure in SetUp skips the test body but still runs TearDown, which is why
        // TearDown copes with a window that was never made.
        ASSERT_TRUE(WriteDefaultSkin(folder.Path() + "resource/"));
        folder.WriteFile("XAR/NewLobby/onload.lua", "");
        folder.WriteFile("XAR/Lottery/onload.lua", "");
        // CGlobalConfig::Load takes no path, so the module path is set before WriteConfig loads
        // the table.
        SetModulePath(folder.Path());
        DeploymentSettings settings{};
        // The sizes come from the settings' arrays; the key and iv must match those of the hall
        // roles.
        std::memcpy(settings.key, keys.key, sizeof settings.key);
        std::memcpy(settings.iv, keys.iv, sizeof settings.iv);
        settings.digestSuffix = "@suffix";
        SetDeploymentSettings(&settings);
        LocalListenPort = FreePortPair();
        fake = std::make_unique<FakeLiveUpdate>();
        // Set before the factory is installed, so the factory has an object to return from its
        // first use.
        g_fakeLiveUpdate = fake.get();
        CMainDlg::SetLiveUpdateFactory(MakeFakeLiveUpdate);
        // Starts without relay addresses. A test that wants them calls WriteConfig again, usually
        // with Local(role).
        WriteConfig("", "");
        StartKit();
    }
    // The interface kit as the lobby starts it.
    void StartKit() { ASSERT_TRUE(InitUiKit()); }
    void TearDown() override
    {
        // The dialog is null when the test never called Open, and has no handle when creation
        // failed. The window goes before its object is deleted.
        if (dlg && dlg->GetSafeHwnd())
            dlg->DestroyWindow();
        dlg.reset();
        UninitUiKit();
        // The roles stop after the window is gone, so it is never left running without its peers.
        match.Stop();
        coin.Stop();
        lobby.Stop();
        game.Stop();
        // Puts the real factory back before the fake dies with the fixture.
        CMainDlg::SetLiveUpdateFactory(&CreateLiveUpdate);
        g_fakeLiveUpdate = nullptr;
        SetDeploymentSettings(nullptr);
        SetModulePath("");
        // Closed last, while the sink it writes to still exists.
        LogClose();
    }

    // The string table with the relay addresses of the match and coin servers.
    void WriteConfig(const std::string& matchPost, const std::string& coinPost, const std::string& extra = "")
    {
        // The texts are inserted unescaped, so they must hold no quote. `extra` lands inside the
        // table after coinserver and has to start with its own comma, as in ", flag = 1".
        folder.WriteFile("stringtable.dat",
                         "config = { areaid = 7, match = { postserver = \"" + matchPost +
                             "\", targetserver = \"10.1.2.3:7100\" }, coinserver = { postserver = \"" + coinPost +
                             "\", targetserver = \"10.1.2.4:7200\" }" + extra + " }\n");
        ASSERT_TRUE(CGlobalConfig::Load());
    }
    static std::string Local(hallsim::HallRole& role) { return "127.0.0.1:" + std::to_string(role.Port()); }

    // Creates the main window (modeless, so the test keeps the UI thread).
    bool Open()
    {
        dlg = std::make_unique<TestMainDlg>();
        // The checks run left to right and stop at the first failure, so true means created, with
        // a handle, and initialised.
        return dlg->Create(CMainDlg::IDD, nullptr) && dlg->GetSafeHwnd() && dlg->IsInitialised();
    }

    // The ids a role got on its latest link, without the handshake and heartbeats.
    static std::vector<int> AppIds(hallsim::HallRole& role)
    {
        std::vector<int> ids;
        // A role without a link gives an empty list. Frames 3, 18004 and 4 give just 18004.
        if (hallsim::SimLink* link = role.Latest())
            for (const hallsim::Frame& frame : link->Frames())
                if (frame.id > 4)
                    ids.push_back(frame.id);
        return ids;
    }
    // Runs the UI thread until the role's latest link got count frames of the id.
    static bool PumpUntilFrames(hallsim::HallRole& role, int id, int count)
    {
        return PumpUntil(
            [&] {
                // The link is fetched anew on each pass, since a reconnect replaces it. Counts
                // cover the whole link, so waiting for a second frame takes count 2.
                hallsim::SimLink* link = role.Latest();
                return link && link->CountOf(id) >= count;
            },
            kHallWaitMs);
    }

    ScopedRuntimeFolder runtime;  // this test's own beacon and pipes
    LogLines lines;
    TempProgramFolder folder;
    // Must stay declared above the roles, whose initialisers read it; members are built in the
    // order of declaration.
    hallsim::SimKeys keys = RandomKeys();
    std::unique_ptr<FakeLiveUpdate> fake;
    std::unique_ptr<TestMainDlg> dlg;
    hallsim::HallRole match{hallsim::HallKind::Match, keys};
    hallsim::HallRole coin{hallsim::HallKind::Coin, keys};
    hallsim::HallRole lobby{hallsim::HallKind::Lobby, keys};
    hallsim::HallRole game{hallsim::HallKind::Game, keys};
};
