// The server events' fixture: the main window with rooms that record what the events ask of them,
// a window side with a game list, dialogs that record their messages, and the signed-in player.
#pragma once

#include "MainDlgFixture.h"

#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/Parvio.h"
#include "lobby/rooms/PublicRoom.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/win/Messaging.h"
#include "tools/hallsim/FakeGameClient.h"
#include "tools/hallsim/SimBody.h"

// Sanitizer builds on a loaded machine run several times slower: their waits are longer.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kEventWaitMs = 60000;
#else
// Ordinary builds share the limit of the main window's fixture. It bounds a wait that fails; a
// condition met earlier ends the wait.
constexpr int kEventWaitMs = kHallWaitMs;
#endif

// A player as the game server writes it in its player pages (at the table, in seat 1).
inline void WritePlayer(hallsim::BodyWriter& out, int32_t numberid, int32_t areaid, int32_t extra, const char* digest,
                        int32_t tableid)
{
    // The fields have no names on the wire: the reader takes them by position, so the order and
    // the width of every write below matter.
    out.Text(digest).I32(numberid).I32(areaid).I32(extra);
    // All values here are zero or empty, but none can be dropped: one byte less would shift every
    // later field.
    out.U8(0).U8(0).Text("").I32(0).U8(0).I32(0).U8(0).I32(0).U8(0).I32(0).U8(0).I32(0).U8(0).I32(0).U8(0).U8(0);
    // Both names derive from the number, so player 1234 is "acct1234" and "nick1234" and a test
    // can tell players apart.
    out.Text("acct" + std::to_string(numberid)).Text("nick" + std::to_string(numberid)).I8(1);
    for (int i = 0; i < 8; ++i)
        out.I32(0);
    for (int i = 0; i < 10; ++i)
        out.I32(0);
    // Of these 17 numbers, index 6 is the table and index 7 the seat: tableid 5 gives six zeros,
    // then 5, 1 and nine more zeros.
    for (int i = 0; i < 17; ++i)
        out.I32(i == 6 ? tableid : i == 7 ? 1 : 0);
}

// A window that answers every message with `answer` and records it.
class RecordingWindow : public CWnd {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Creates a real window at once, so its handle can receive messages as soon as the object
    // exists.
    explicit RecordingWindow(bool visible = true)
    {
        Create(nullptr, "dialog", WS_POPUP | (visible ? WS_VISIBLE : 0), CRect(0, 0, 10, 10), nullptr, 0);
    }
    // Messages below WM_USER are never recorded, so they count as 0.
    size_t CountOf(UINT message) const
    {
        return static_cast<size_t>(
            std::count_if(messages.begin(), messages.end(), [&](const Message& m) { return m.message == message; }));
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // System messages go on to CWnd, which needs them to create and destroy the window. Those
        // from WM_USER up stop here.
        if (message >= WM_USER) {
            // Recorded before the callback runs, so the callback already finds its own message in
            // the list.
            messages.push_back({message, wParam, lParam});
            // A callback replaces the fixed answer entirely; `answer` is used only while none is
            // set.
            if (onMessage)
                return onMessage(message, wParam, lParam);
            return answer;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<Message> messages;
    LRESULT answer = 1;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;
};

// A room window that keeps a player map and list, and records every call made on it.
class FakeRoom : public IPublicRoom {
public:
    // The entry is not owned and must outlive the room.
    explicit FakeRoom(MatchItem* entry) : m_entry(entry) {}

    // Adds a player to the map and the list.
    void AddPlayer(const RoomPlayer& player)
    {
        // The map replaces a player with the same key while the list grows: adding one twice
        // leaves one map entry and two rows.
        players[PlayerKey(player.numberid, player.areaid)] = player;
        rows.push_back(player);
    }
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    // The handle belongs to a real hidden window, so messages sent to the room are recorded in
    // `window`.
    HWND GetRoomWindow() override { return window.GetSafeHwnd(); }
    MatchItem* GetEntry() override { return m_entry; }
    CParvio* GetGameServer() override { return gameServer; }
    // Recorded, unlike a test's direct write to the gameServer field.
    void SetGameServer(CParvio* client) override
    {
        calls.push_back("SetGameServer");
        gameServer = client;
    }
    CShellClient* GetShell() override { return shell; }
    void SetShell(CShellClient* newShell) override { shell = newShell; }
    bool HasGameProcess() override { return gameProcess; }
    void ClearGameProcess() override { gameProcess = false; }
    bool GetExitFlag() override { return exitFlag; }
    void SetExitFlag(bool exiting) override { exitFlag = exiting; }
    // These three texts are fixed. The setters further down only record what they get, so reading
    // after a set still gives the text from here.
    const char* GetPlayerListColumns() override { return "columns"; }
    const char* GetRoomParam() override { return "params"; }
    const char* GetPlayerListSpec() override { return "titles"; }
    void SendPlayerInfo() override { calls.push_back("SendPlayerInfo"); }
    // The entries themselves are not read; only their count is recorded and returned.
    int OnTableList(const TableEntry*, int count) override
    {
        calls.push_back("OnTableList " + std::to_string(count));
        return count;
    }
    // Keeps a copy of each list in the order of arrival, without adding its players to `players`
    // or `rows`.
    int OnPlayerList(const std::vector<RoomPlayer>& list) override
    {
        playerLists.push_back(list);
        return static_cast<int>(list.size());
    }
    // A listed player takes the seat, as the room's view does.
    int ChangeSeat(int32_t numberid, int32_t areaid, int32_t, int32_t, uint8_t, int32_t tableid, int32_t seat, uint8_t,
                   int32_t, int32_t, int) override
    {
        // Number, table and seat: player 1234 taking seat 1 at table 5 gives "ChangeSeat 1234 5
        // 1".
        calls.push_back("ChangeSeat " + std::to_string(numberid) + " " + std::to_string(tableid) + " " +
                        std::to_string(seat));
        // Only the map follows the move; the copy in `rows` keeps its old seat. An unknown player
        // is recorded but not added.
        if (auto it = players.find(PlayerKey(numberid, areaid)); it != players.end()) {
            it->second.game.tableid = tableid;
            it->second.game.seat = seat;
        }
        return 0;
    }
    // The area comes before the number here, the reverse of OnPlayerStatus, and the text keeps
    // that order. The stored player does not move.
    void MovePlayer(int32_t areaid, int32_t numberid, int32_t tableid, int32_t seat, int32_t, int32_t) override
    {
        calls.push_back("MovePlayer " + std::to_string(areaid) + " " + std::to_string(numberid) + " " +
                        std::to_string(tableid) + " " + std::to_string(seat));
    }
    int OnPlayerStatus(int32_t numberid, int32_t areaid, int32_t, int32_t status) override
    {
        calls.push_back("OnPlayerStatus " + std::to_string(numberid) + " " + std::to_string(areaid) + " " +
                        std::to_string(status));
        return 0;
    }
    void OnPlayerBaseInfo(int32_t, int32_t numberid, PlayerBaseInfo) override
    {
        calls.push_back("OnPlayerBaseInfo " + std::to_string(numberid));
    }
    void SetPlayerListColumns(const char* text) override { calls.push_back(std::string("Columns ") + text); }
    void SetRoomParam(const char* text) override { calls.push_back(std::string("Param ") + text); }
    void SetPlayerListSpec(const char* text) override { calls.push_back(std::string("Spec ") + text); }
    void OnEntryList(const EntryList*) override { calls.push_back("OnEntryList"); }
    void RestartAutoStandUp(int32_t tableid, int32_t mode) override
    {
        calls.push_back("RestartAutoStandUp " + std::to_string(tableid) + " " + std::to_string(mode));
    }
    // The array is not read, so its contents do not show in the record.
    void OnChangeSeatInGame(int32_t tableid, int32_t count, const int32_t*) override
    {
        calls.push_back("OnChangeSeatInGame " + std::to_string(tableid) + " " + std::to_string(count));
    }
    void OnGameServerClose() override { calls.push_back("OnGameServerClose"); }
    int ShowCharmRanking(const CharmRanking*) override
    {
        calls.push_back("ShowCharmRanking");
        return 1;
    }
    // The mode goes to `calls` and the text to `spoken`, in the same order. The record must not be
    // null.
    bool OnSpeaker(ChatRecord* record, int mode) override
    {
        calls.push_back("OnSpeaker " + std::to_string(mode));
        spoken.push_back(record->context);
        return true;
    }
    // Hands out the live map, so changes the events make through it are visible to the test.
    std::map<uint64_t, RoomPlayer>& PlayerMap() override { return players; }
    // Points into the map. It stays valid while other players come and go, until this player is
    // erased.
    RoomPlayer* FindPlayer(int32_t numberid, int32_t areaid) override
    {
        auto it = players.find(PlayerKey(numberid, areaid));
        return it == players.end() ? nullptr : &it->second;
    }
    void RedrawTable(int32_t tableid) override { calls.push_back("RedrawTable " + std::to_string(tableid)); }
    // One state answers for every table and seat.
    int GetSeatState(int32_t, int32_t) override { return seatState; }
    void KickAtSeat(int32_t tableid, int32_t seat) override
    {
        calls.push_back("KickAtSeat " + std::to_string(tableid) + " " + std::to_string(seat));
    }
    // Returns a copy, so RemovePlayer during a walk over it does no harm.
    std::vector<RoomPlayer> ListRows() override { return rows; }
    int GetListRowCount() override { return static_cast<int>(rows.size()); }
    // Drops every matching row but leaves the map alone: FindPlayer still finds the player until
    // the map entry is erased.
    void RemovePlayer(int32_t numberid, int32_t areaid) override
    {
        calls.push_back("RemovePlayer " + std::to_string(numberid));
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const RoomPlayer& p) { return p.numberid == numberid && p.areaid == areaid; }),
                   rows.end());
    }
    // Neither the map nor the rows change; the player passed in is found in `updated`.
    void AddOrUpdatePlayer(const RoomPlayer& player) override
    {
        calls.push_back("AddOrUpdatePlayer " + std::to_string(player.numberid));
        updated.push_back(player);
    }
    void UpdatePlayerValues(int32_t numberid, int32_t, const PlayerValue&) override
    {
        calls.push_back("UpdatePlayerValues " + std::to_string(numberid));
    }
    void UpdatePlayers() override { calls.push_back("UpdatePlayers"); }
    void SortDefault() override { calls.push_back("SortDefault"); }
    bool SendData(uint16_t mainId, uint16_t subId, const void* data, uint16_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied because the caller's buffer is only known to last for the call.
        // Size counts bytes.
        childData.push_back({mainId, subId, std::vector<uint8_t>(bytes, bytes + size)});
        return true;
    }
    CMessageDlg* GetMessageDlg() override { return box; }
    // A dialog the test did not register is reported as a null handle, as if it were not open.
    HWND GetDialogWindow(Dialog which) override
    {
        auto it = dialogs.find(which);
        return it == dialogs.end() ? nullptr : it->second;
    }
    void OnBlessResult(int code) override { calls.push_back("Bless " + std::to_string(code)); }
    void OnFlowerResult(int code) override { calls.push_back("Flower " + std::to_string(code)); }
    void OnPlayerInfoResult(int code) override { calls.push_back("PlayerInfo " + std::to_string(code)); }
    // The text is appended to a string, so it must not be null; an empty one leaves "Signature "
    // with its trailing space.
    void SetPlayerInfoSignature(int32_t, int32_t, const char* text) override
    {
        calls.push_back(std::string("Signature ") + text);
    }
    void AppendGmOutput(const char* text) override { calls.push_back(std::string("GmOutput ") + text); }
    void ShowGmIdentity(const IdentityInfo&) override { calls.push_back("GmIdentity"); }

    struct ChildData {
        uint16_t mainId;
        uint16_t subId;
        std::vector<uint8_t> bytes;
    };

    // Hidden, since it serves only to collect messages.
    RecordingWindow window{false};
    // The client belongs to the main window's side; the room just borrows the pointer.
    CParvio* gameServer = nullptr;
    CShellClient* shell = nullptr;
    bool gameProcess = false;
    bool exitFlag = false;
    int seatState = 0;
    CMessageDlg* box = nullptr;
    std::map<uint64_t, RoomPlayer> players;
    std::vector<RoomPlayer> rows;
    std::vector<RoomPlayer> updated;
    std::vector<std::vector<RoomPlayer>> playerLists;
    std::vector<ChildData> childData;
    std::vector<std::string> spoken;
    std::map<Dialog, HWND> dialogs;
    std::vector<std::string> calls;

private:
    MatchItem* m_entry;
};

// The main window with rooms, a game list tree, dialogs and commands that record their calls.
class EventsMainDlg : public TestMainDlg {
public:
    // Apart from the inherited `rooms`, which HasRooms and FindRoomEntry still use: a room added
    // here does not make those find one. The pointers are borrowed from the fixture.
    std::map<int32_t, FakeRoom*> publicRooms;
    std::map<MainDialog, HWND> mainDialogs;
    // Answers for both the page and its window, so the two cannot disagree.
    bool roomPage = true;
    // False also takes the status map away, as GetMatchStatusMap then returns null.
    bool gameListTree = true;
    std::map<int32_t, MatchStatus> statusMap;
    MatchItem* matchDialogEntry = nullptr;
    // The three `arrived` lists grow together: one index gives a message with its wParam and
    // lParam.
    std::vector<UINT> arrived;
    std::set<int32_t> lookedUp;  // every matchid whose room was looked for
    std::vector<WPARAM> arrivedWParams;
    std::vector<LPARAM> arrivedLParams;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == LobbyMessage::kLeaveRoom || message == LobbyMessage::kCreateRoomPage ||
            message == LobbyMessage::kCloseRoom) {
            arrived.push_back(message);
            arrivedWParams.push_back(wParam);
            arrivedLParams.push_back(lParam);
        }
        // Goes through TestMainDlg so that kOpenMatchPage is still recorded in `posted`.
        return TestMainDlg::WindowProc(message, wParam, lParam);
    }
    IPublicRoom* FindPublicRoom(int32_t matchid) override
    {
        // Noted before the search, so a matchid without a room counts too; GameBarrier depends on
        // that.
        lookedUp.insert(matchid);
        auto it = publicRooms.find(matchid);
        return it == publicRooms.end() ? nullptr : it->second;
    }
    std::vector<IPublicRoom*> PublicRooms() override
    {
        std::vector<IPublicRoom*> list;
        // The map is sorted, so rooms come in ascending order of matchid, not in the order they
        // were added.
        for (auto& room : publicRooms)
            list.push_back(room.second);
        return list;
    }
    bool HasRoomPage() override { return roomPage; }
    bool HasRoomPageWindow() override { return roomPage; }
    bool HasGameListTree() override { return gameListTree; }
    void SetHallOnlineCount(int32_t count) override { calls.push_back("HallOnline " + std::to_string(count)); }
    void UpdateGameListItem(MatchItem* entry) override
    {
        calls.push_back("UpdateItem " + std::to_string(entry->info.itemid) + " " + std::to_string(entry->info.matchid));
    }
    void RefreshMatchItems(int32_t itemid, int32_t matchid) override
    {
        calls.push_back("RefreshMatchItems " + std::to_string(itemid) + " " + std::to_string(matchid));
    }
    void UpdateMatch(const MatchStatus& status) override
    {
        calls.push_back("UpdateMatch " + std::to_string(status.matchid));
    }
    void PruneMatchNodes(int32_t itemid, int32_t matchid) override
    {
        calls.push_back("Prune " + std::to_string(itemid) + " " + std::to_string(matchid));
    }
    // The flag is written as a digit: item 3, match 42, first only gives "DeleteMatchItem 3 42 1".
    void DeleteMatchItem(int32_t itemid, int32_t matchid, bool firstOnly) override
    {
        calls.push_back("DeleteMatchItem " + std::to_string(itemid) + " " + std::to_string(matchid) + " " +
                        std::to_string(firstOnly ? 1 : 0));
    }
    // The live map rather than a copy, so a test can fill it beforehand and see what the events
    // changed.
    std::map<int32_t, MatchStatus>* GetMatchStatusMap() override { return gameListTree ? &statusMap : nullptr; }
    MatchItem* GetMatchDialogEntry() override { return matchDialogEntry; }
    HWND FindDialogWindow(MainDialog which) override
    {
        auto it = mainDialogs.find(which);
        return it == mainDialogs.end() ? nullptr : it->second;
    }
    void SendStandUpNotice(int32_t matchid, int32_t code) override
    {
        calls.push_back("StandUp " + std::to_string(matchid) + " " + std::to_string(code));
    }
    // Nothing is stored; the section must not be null because it is joined into the text.
    void SaveUserLogo(const char* section, int32_t logo) override
    {
        calls.push_back(std::string("SaveUserLogo ") + section + " " + std::to_string(logo));
    }
    void InitTooltips() override { calls.push_back("InitTooltips"); }
    void RedrawRoomCount() override { calls.push_back("RedrawRoomCount"); }
    // Records the request and leaves the window open, so the test can go on examining it.
    void CloseFromLogin() override { calls.push_back("CloseFromLogin"); }
};

class ServerEventsTest : public MainDlgTest {
protected:
    void SetUp() override
    {
        // The base comes first: it sets up the log, settings and kit that the rest of the test
        // relies on.
        MainDlgTest::SetUp();
        RoomPlayer self;
        // The same area as areaid in WriteConfig's table; ExpectEnterRequest checks for it.
        self.areaid = 7;
        self.numberid = 1234;
        std::strcpy(self.base.account, "player");
        std::strcpy(self.base.nickname, "me");
        // 32 characters, to which strcpy adds the terminator. ExpectEnterRequest expects the same
        // text, so the two change together.
        std::strcpy(self.pwddigest, "0123456789abcdef0123456789abcdef");
        g_localPlayer.SetSelf(self);
        SetPublicAddressText(kPublicAddress);
    }
    void TearDown() override
    {
        // The window holds bare pointers to rooms and entries, so it has to go before them.
        if (events && events->GetSafeHwnd())
            events->DestroyWindow();
        events.reset();
        // Each room owns a window, so the rooms are released before the base closes the interface
        // kit.
        rooms.clear();
        MainDlgTest::TearDown();
        // The player and the address are process-wide and would otherwise carry over into the next
        // test.
        g_localPlayer.SetSelf(RoomPlayer());
        SetPublicAddressText("");
    }
    // The lobby's public address, as the start-up's lookup found it.
    static constexpr const char* kPublicAddress = "203.0.113.7";

    // The role's first enter request (18004) names the matchid, the signed-in player of SetUp,
    // the area and the public address.
    static void ExpectEnterRequest(hallsim::HallRole& role, int32_t matchid)
    {
        hallsim::Frame frame;
        // A missing request ends only this helper; the calling test goes on unless it checks for a
        // fatal failure.
        ASSERT_TRUE(role.WaitFor(18004, kEventWaitMs, &frame));
        hallsim::BodyReader in(frame.body);
        // The reads follow the body's field order, so one that is left out would misread all that
        // come after.
        EXPECT_EQ(in.I32(), matchid);
        EXPECT_EQ(in.I32(), 1234);
        EXPECT_EQ(in.I32(), 7);  // config.areaid
        EXPECT_EQ(in.Text(), "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(in.Text(), kPublicAddress);
        EXPECT_EQ(in.Text(), "");
        EXPECT_EQ(in.I32(), -1);
        // Requires the body to end here, so extra fields at the end fail the check as well.
        EXPECT_TRUE(in.Done());
    }

    // Runs the UI thread until the role's latest link got count frames of the id.
    static bool EventFrames(hallsim::HallRole& role, int id, int count)
    {
        // Works like PumpUntilFrames but with kEventWaitMs, which is longer in sanitizer builds.
        return PumpUntil(
            [&] {
                hallsim::SimLink* link = role.Latest();
                return link && link->CountOf(id) >= count;
            },
            kEventWaitMs);
    }
    bool OpenEvents()
    {
        // A window of its own, not the inherited `dlg`, which stays null unless a test also calls
        // Open. AddRoom and ConnectGame need this one to exist.
        events = std::make_unique<EventsMainDlg>();
        return events->Create(CMainDlg::IDD, nullptr) && events->GetSafeHwnd() && events->IsInitialised();
    }
    // A room of the matchid with its game-list entry, in the main window's rooms.
    FakeRoom& AddRoom(int32_t matchid, int32_t type = 3)
    {
        entries.push_back(MakeEntry(type, matchid, ("room" + std::to_string(matchid)).c_str()));
        // The pointer stays valid as `entries` grows: the vector moves its unique_ptrs, not the
        // objects they hold.
        events->entries.push_back(entries.back().get());
        rooms.push_back(std::make_unique<FakeRoom>(entries.back().get()));
        // A second room with the same matchid takes over this lookup, while the first stays alive
        // in `rooms` until TearDown.
        events->publicRooms[matchid] = rooms.back().get();
        return *rooms.back();
    }
    // A direct link to the game role for the matchid; it becomes the room's client when there is one.
    CParvio* ConnectGame(int32_t matchid)
    {
        // This entry is for the link alone and is not added to the window's game list.
        entries.push_back(MakeEntry(3, matchid, "link"));
        // Taken before connecting, so an older link cannot pass for the new one.
        const int linksBefore = game.LinkCount();
        if (!events->ConnectGameServer("127.0.0.1", game.Port(), kLinkDirect, entries.back().get()))
            return nullptr;
        CParvio* client = events->GetGameClient();
        // Connected once the hall holds one link more and the enter-room request of its connect went
        // out on it (an earlier link's request counts for nothing).
        if (!PumpUntil(
                [&] { return game.LinkCount() > linksBefore && game.Latest() && game.Latest()->CountOf(18004) > 0; },
                kEventWaitMs))
            return nullptr;
        // Sets the field directly, so the room has no "SetGameServer" in its calls from this.
        if (auto it = events->publicRooms.find(matchid); it != events->publicRooms.end())
            it->second->gameServer = client;
        return client;
    }
    // After what was pushed on the latest game link, a table restart for a room that does not
    // exist: the dispatcher delivers in order, so once its room was looked for all was handled.
    bool GameBarrier()
    {
        // Every barrier gets a new number, 600001 first, because lookedUp is never emptied and a
        // reused one would pass at once. Rooms in tests must keep clear of these numbers.
        const int32_t marker = 600000 + ++barriers;
        const std::vector<uint8_t> restart = hallsim::BodyWriter().I32(marker).I32(0).I32(9).Data();
        // False when the push fails or the wait runs out.
        return game.Push(18050, restart) && PumpUntil([&] { return events->lookedUp.count(marker) > 0; }, kEventWaitMs);
    }
    // A game server's result pushed on the latest game link, then waited for on the UI thread. The
    // latest game-server client first sends a request of the pid (the hall leaves it unanswered),
    // so that the result answers something: the client takes no answer nobody asked for.
    bool PushResult(int32_t pid, int32_t reason, int32_t ext1 = 0, int32_t ext2 = 0, int32_t ext3 = 0, int32_t ext4 = 0,
                    int32_t ext5 = 0, const std::string& extstr = "")
    {
        CParvio* client = events->GetGameClient();
        const std::vector<uint8_t> request = hallsim::BodyWriter().I32(0).I32(0).I32(1).Text("").Data();
        // The order carries the meaning: request, then the result that answers it, then the
        // barrier. True therefore means the result was already handled, and any failing step skips
        // the rest.
        return client && client->SendRaw(pid, request.data(), static_cast<int>(request.size()), 0, 0, 0, 0) &&
            game.Push(6, hallsim::ResultBody(pid, reason, ext1, ext2, ext3, ext4, ext5, extstr)) && GameBarrier();
    }
    // Connects a game client to the lobby's local port while the UI thread serves the dispatcher.
    static bool ConnectGameClient(hallsim::FakeGameClient& gameClient)
    {
        // Connect waits for an answer that needs the UI thread, so it runs on another thread while
        // this one pumps.
        auto connected = std::async(std::launch::async,
                                    [&] { return gameClient.Connect(LocalListenPort, kEventWaitMs); });
        // A wait of zero only polls. The extra second lets Connect reach its own limit first, so
        // its result is normally ready when pumping ends.
        PumpUntil([&] { return connected.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                  kEventWaitMs + 1000);
        // Blocks until the thread has finished, so gameClient is no longer in use by it on return.
        return connected.get();
    }
    static RoomPlayer Player(int32_t numberid, int32_t areaid, int32_t tableid, const char* nickname = "p")
    {
        RoomPlayer player;
        player.numberid = numberid;
        player.areaid = areaid;
        player.game.tableid = tableid;
        // Cuts a long nickname one byte short of the field, leaving the last byte for the
        // terminator.
        std::strncpy(player.base.nickname, nickname, sizeof player.base.nickname - 1);
        return player;
    }
    const CMessageDlg* Box() const { return events->GetMessageDlg(); }
    // A box counting down from 15 seconds (a slow run may have seen a tick already).
    static bool CountsDownFrom15(const CMessageDlg& box)
    {
        // Accepts 11 to 15: a few lost ticks pass, while a countdown started from 10 does not.
        return box.IsCountDownRunning() && box.GetCountDown() > 10 && box.GetCountDown() <= 15;
    }

    // Declared above the entries and rooms, it would be destroyed after them; TearDown resets it
    // explicitly to get the opposite order.
    std::unique_ptr<EventsMainDlg> events;
    std::vector<std::unique_ptr<MatchItem>> entries;
    std::vector<std::unique_ptr<FakeRoom>> rooms;
    // Counts up through a test and is never reset, which keeps GameBarrier's markers distinct.
    int32_t barriers = 0;
};
