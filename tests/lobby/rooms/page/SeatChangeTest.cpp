// A room's seat changes: the game client it starts (a stub that reports how), the ready message
// again, the auto stand-up countdown and the game's child program through the process manager.
#include "lobby/rooms/page/DlgPublicRoom.h"

#include "tests/common/protocol/FakeIndirConnect.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tools/hallsim/SimBody.h"

#include "controls/MessageDlg.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/rooms/MatchItem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace seatchange {

// Drives a real CDlgPublicRoom holding two players and three tables, and checks what its seat
// changes set off. Seat moves a listed player from the place the room has for them. The effects
// are read back in three ways: from started.txt, which the stub client appends to when it runs,
// from the messages caught on the two fake links, connect for the game server and shellConnect for
// the client, and from the room's own state. The room keeps the entry by pointer, so a test can
// change the shell mode or short name after Open and the next seat change uses it.
constexpr int32_t kMatch = 88;
constexpr int32_t kArea = 5;
constexpr int32_t kSelf = 700;
constexpr int32_t kOther = 701;
constexpr int32_t kPort = 10007;
constexpr int32_t kLookingOn = 0x80000;

// One start of the stub game client: its arguments, descriptors and working folder.
struct Start {
    // Arguments leave out the program name; descriptors are their numbers as text, in the order
    // the stub listed them.
    std::vector<std::string> args, fds;
    std::string cwd;
};

// A header line picks the section and the lines after it go to the newest start. The lines "args",
// "88'10007", "fds", "0", "cwd", "/tmp/game", "end" give one Start with one argument and one
// descriptor. Lines before the first "args" are dropped, and a missing file gives an empty list.
std::vector<Start> ReadStarts(const std::string& path)
{
    std::ifstream in(path);
    std::vector<Start> starts;
    std::string line, section;
    while (std::getline(in, line)) {
        if (line == "args") {
            starts.emplace_back();
            section = line;
        } else if (line == "fds" || line == "cwd" || line == "end") {
            section = line;
        } else if (!starts.empty() && section == "args") {
            starts.back().args.push_back(line);
        } else if (!starts.empty() && section == "fds") {
            starts.back().fds.push_back(line);
        } else if (!starts.empty() && section == "cwd") {
            starts.back().cwd = line;
        }
    }
    return starts;
}

// The area is always kArea because the room looks players up by number and area together, as Seat
// does.
RoomPlayer Player(int32_t numberid)
{
    RoomPlayer player;
    player.numberid = numberid;
    player.areaid = kArea;
    player.game.status = 1;
    return player;
}

class SeatChangeTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // The folder under game/ has to match the entry's short name set below.
        folder.WriteFile("game/Sample/table.ini", "room = { playernum = 2 }\n");
        // The stub writes started.txt beside its own program file, so placing it here decides
        // where WaitStarts looks.
        std::filesystem::copy_file(STUB_GAME_CLIENT, folder.Path() + "game/Parvio");
        SetModulePath(folder.Path());
        g_localPlayer.SetSelf(Player(kSelf));
        entry = std::make_shared<MatchItem>();
        entry->info.matchid = kMatch;
        entry->info.type = 4;
        std::strcpy(entry->info.name, "room");
        std::strcpy(entry->info.shortname, "Sample");
        // The fields are joined by ' and go into the client's command line unchanged, between the
        // port and the short name.
        std::strcpy(entry->info.shellmode, "2'1'1'0'1'1'3'3");
        server.SetConnection(&connect);
        server.OnConnect(true);
        shell.SetConnection(&shellConnect);
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 900, 600)));
        Open();
    }
    void TearDown() override
    {
        // The room goes first, while the parent window it was created in still exists.
        room.reset();
        parent.DestroyWindow();
        // The tick, the module path, the local player and the environment belong to the whole
        // process, so they are put back for the next test.
        CDlgPublicRoom::SetStandUpTickMs(1000);
        SetModulePath("");
        g_localPlayer.SetSelf(RoomPlayer());
        unsetenv("PROCESS_CHILD_MODE");
    }
    void Open()
    {
        room = std::make_unique<CDlgPublicRoom>();
        room->SetEntry(entry.get());
        // The port is the second field of the client's command line.
        room->m_localPort = kPort;
        ASSERT_TRUE(room->Create(CDlgPublicRoom::IDD, &parent));
        room->SetGameServer(&server);
        TableEntry tables[3] = {};
        for (int i = 0; i < 3; ++i)
            tables[i].tableid = i + 1;
        room->OnTableList(tables, 3);
        room->OnPlayerList({Player(kSelf), Player(kOther)});
    }
    // The player must be one that OnPlayerList gave the room, as the pointer found is used
    // directly. Table -1 with seat -1 stands the player up.
    void Seat(int32_t numberid, int32_t tableid, int32_t seat)
    {
        const RoomPlayer* player = room->FindPlayer(numberid, kArea);
        room->ChangeSeat(numberid, kArea, player->game.tableid, player->game.seat, 0, tableid, seat, 0, -1, -1, 0);
    }
    // The starts the stub reported, once count of them are whole.
    std::vector<Start> WaitStarts(size_t count)
    {
        // The stub writes "end" last, so counting those lines keeps a half-written block from
        // being parsed. If the wait runs out, the shorter list is returned and the caller's size
        // check fails.
        PumpUntil([&] {
            const std::string text = folder.ReadFile("game/started.txt");
            size_t ends = 0;
            for (size_t at = text.find("\nend\n"); at != std::string::npos; at = text.find("\nend\n", at + 1))
                ++ends;
            return ends >= count;
        });
        return ReadStarts(folder.Path() + "game/started.txt");
    }
    // Ids of the messages sent on the fake link since the last look.
    static std::vector<int> Ids(FakeIndirConnect& link, std::vector<FakeIndirConnect::Sent>* keep = nullptr)
    {
        std::vector<int> ids;
        for (auto& sent : link.TakeSent()) {
            ids.push_back(sent.id);
            // Appends without clearing, so a test can poll with the same vector and collect
            // messages over several looks.
            if (keep)
                keep->push_back(sent);
        }
        return ids;
    }

    TempProgramFolder folder;
    std::shared_ptr<MatchItem> entry;
    FakeIndirConnect connect;
    FakeIndirConnect shellConnect;
    CParvio server{kMatch};
    CShellClient shell;
    CRecorderWnd parent;
    // Declared last so that it is destroyed before the entry, server and parent, which it was
    // given as plain pointers.
    std::unique_ptr<CDlgPublicRoom> room;
};

// Seat changes of players the room does not track leave no row waiting for a refresh, so a flood
// of them leaves the room's state flat.
TEST_F(SeatChangeTest, SeatChangesOfUnknownPlayersLeaveNothingBehind)
{
    for (int32_t numberid = 100000; numberid < 120000; ++numberid)
        room->ChangeSeat(numberid, kArea, -1, -1, 0, 2, 0, 0, -1, -1, 0);
    EXPECT_EQ(room->GetRowsBehind(), 0u);
    // Shows that the counter does move for a listed player, so the 0 above means something.
    Seat(kOther, 2, 1);
    EXPECT_EQ(room->GetRowsBehind(), 1u) << "a tracked player's row still waits";
}

TEST_F(SeatChangeTest, TheGameClientGetsTheCommandLineAsOneArgumentAndNoDescriptorOfTheLobby)
{
    const int inheritable = open("/dev/null", O_RDONLY);  // not close-on-exec: the helper must close it
    // Descriptors 0 to 2 are expected in the client, so only a number from 3 up would show there
    // as a leak.
    ASSERT_GE(inheritable, 3);
    // Expected is match id, port, shell mode and short name joined by '. Eight mode fields give 2
    // + 8 + 1 = 11 and ten give 13. In the last case the name is empty but its separator stays,
    // hence the closing '.
    const struct {
        const char* shellmode;
        const char* shortname;
        const char* expected;
    } cases[] = {
        {"2'1'1'0'1'1'3'3", "Sample", "88'10007'2'1'1'0'1'1'3'3'Sample"},  // 11 fields
        {"2'1'1'0'1'1'3'3'8'120", "Sample", "88'10007'2'1'1'0'1'1'3'3'8'120'Sample"},  // 13 fields
        {"2'1'1'0'1'1'3'3", "../x", "88'10007'2'1'1'0'1'1'3'3'"},  // a name that leaves the folder is none
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].expected);
        std::strcpy(entry->info.shellmode, cases[i].shellmode);
        std::strcpy(entry->info.shortname, cases[i].shortname);
        // While the room holds a client process a seat change starts no other, so each round drops
        // the last one first.
        room->ClearGameProcess();
        Seat(kSelf, -1, -1);
        Seat(kSelf, 1, 0);
        // The stub appends, so round i waits for i + 1 blocks and its own is starts[i].
        const std::vector<Start> starts = WaitStarts(i + 1);
        ASSERT_EQ(starts.size(), i + 1);
        EXPECT_EQ(starts[i].args, std::vector<std::string>{cases[i].expected});
        EXPECT_EQ(starts[i].fds, (std::vector<std::string>{"0", "1", "2"}));
        // The stub reports getcwd, which has symbolic links resolved, so the expected path is
        // resolved too.
        EXPECT_EQ(starts[i].cwd + "/", std::filesystem::canonical(folder.Path() + "game").string() + "/");
    }
    close(inheritable);
    EXPECT_TRUE(room->HasGameProcess());
}

TEST_F(SeatChangeTest, ASecondSeatChangeBeforeTheLinkStartsNoSecondClientAndALinkedClientIsReadyAgain)
{
    Seat(kSelf, 1, 0);
    ASSERT_TRUE(room->HasGameProcess());
    const pid_t started = room->m_gameProcess;
    Seat(kSelf, 2, 1);
    EXPECT_EQ(room->m_gameProcess, started) << "the client announces itself when it connects";
    EXPECT_EQ(WaitStarts(1).size(), 1u);
    EXPECT_TRUE(Ids(connect).empty());

    // Linked: the game server hears 20001 again on the next seat change.
    server.SetShell(&shell);
    room->SetShell(&shell);
    std::vector<FakeIndirConnect::Sent> sent;
    Seat(kSelf, 3, 0);
    EXPECT_EQ(Ids(connect, &sent), std::vector<int>{20001});
    // The body is the match id and nothing more.
    hallsim::BodyReader in(sent[0].body);
    EXPECT_EQ(in.I32(), kMatch);
    EXPECT_TRUE(in.Done());

    // A link the room did not start is not told; another player's seat change starts nothing.
    room->ClearGameProcess();
    Seat(kSelf, 1, 1);
    Seat(kOther, 2, 0);
    EXPECT_TRUE(Ids(connect).empty());
    EXPECT_FALSE(room->HasGameProcess());
    EXPECT_EQ(WaitStarts(1).size(), 1u);
}

TEST_F(SeatChangeTest, TheStandUpCountdownStandsThePlayerUpOnceAndPausesAtALockedTable)
{
    // With 2 ms instead of the usual 1000 the countdown can finish within the wait below.
    CDlgPublicRoom::SetStandUpTickMs(2);
    server.SetShell(&shell);  // a client runs already: the seat change only tells the server
    room->SetShell(&shell);
    // A client is linked but the room started none itself, so this sends nothing and the link
    // stays empty until the countdown ends.
    Seat(kSelf, 2, 1);
    room->GetRoomCtrl().FindTable(2)->locked = 1;  // the seat change set the table's lock
    // A locked table does not count: many ticks go by and nothing is sent.
    for (int tick = 0; tick < 400; ++tick)
        room->SendMessage(WM_TIMER, CDlgPublicRoom::kStandUpTimer, 0);
    EXPECT_EQ(Ids(connect), std::vector<int>{});
    room->GetRoomCtrl().FindTable(2)->locked = 0;

    std::vector<FakeIndirConnect::Sent> sent;
    // Pumping lets the room's own timer run the countdown down, now that the table is unlocked.
    ASSERT_TRUE(PumpUntil([&] {
        Ids(connect, &sent);
        return !sent.empty();
    }));
    for (int tick = 0; tick < 50; ++tick)  // ticks after the end change nothing
        room->SendMessage(WM_TIMER, CDlgPublicRoom::kStandUpTimer, 0);
    Ids(connect, &sent);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].id, 18030);
    hallsim::BodyReader request(sent[0].body);
    // Match, player, area, then the table and seat being left.
    for (int32_t expected : {kMatch, kSelf, kArea, 2, 1})
        EXPECT_EQ(request.I32(), expected);
    // Read only to step over one byte; without it the next two numbers would be read out of place.
    // They are -1 and -1, no table and no seat.
    request.U8();
    EXPECT_EQ(request.I32(), -1);
    EXPECT_EQ(request.I32(), -1);

    std::vector<FakeIndirConnect::Sent> told;
    // The client is told as well, with the match, table 2, seat 1 and a closing 0.
    EXPECT_EQ(Ids(shellConnect, &told), std::vector<int>{20008});
    hallsim::BodyReader notice(told[0].body);
    for (int32_t expected : {kMatch, 2, 1, 0})
        EXPECT_EQ(notice.I32(), expected);
    EXPECT_EQ(room->GetMessageDlg()->GetText(), "对不起，由于本桌长时间未开始游戏，您已自动退出。");
}

TEST_F(SeatChangeTest, AnOnlookerSitsWithoutCountdownAndATickWhileLookingOnStopsIt)
{
    server.SetShell(&shell);
    room->SetShell(&shell);
    // The status has to be set before the seat change, since SetUp made the player with status 1.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.game.status = kLookingOn; });
    Seat(kSelf, 1, 0);
    for (int tick = 0; tick < 200; ++tick)
        room->SendMessage(WM_TIMER, CDlgPublicRoom::kStandUpTimer, 0);
    EXPECT_TRUE(Ids(connect).empty());
    EXPECT_TRUE(Ids(shellConnect).empty());
}

TEST_F(SeatChangeTest, AGameWithAChildProgramStartsItThroughTheProcessManagerAndRelaysItsData)
{
    std::filesystem::create_directories(folder.Path() + "game/Vava");
    // A program at game/<short name>/<short name> is what makes this game one with a child
    // program.
    std::filesystem::copy_file(PROCESS_CHILD, folder.Path() + "game/Vava/Vava");
    // The child inherits the environment when it starts, so this comes before the seat change.
    setenv("PROCESS_CHILD_MODE", "game", 1);
    std::strcpy(entry->info.shortname, "Vava");
    Seat(kSelf, 3, 1);
    EXPECT_FALSE(room->HasGameProcess()) << "no game client for a child program";

    // Ready: the room gets its information and the server hears 20001; the child's answer is
    // relayed as the message its head names, with the information's last 20 bytes.
    std::vector<FakeIndirConnect::Sent> sent;
    ASSERT_TRUE(PumpUntil([&] {
        Ids(connect, &sent);
        return sent.size() >= 2;
    }));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 20001);
    EXPECT_EQ(sent[1].id, 18002);
    hallsim::BodyReader in(sent[1].body);
    // Five numbers of 4 bytes make the 20 bytes: table 3, seat 1, a 1, then the player's number
    // and area.
    for (int32_t expected : {3, 1, 1, kSelf, kArea})
        EXPECT_EQ(in.I32(), expected);
    EXPECT_TRUE(in.Done());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "game/started.txt"));
}

TEST_F(SeatChangeTest, ChildDataIsRelayedByItsHeadAndOnlyWhenItHasABody)
{
    // The head is 4 bytes and the message id is its last two, low byte first: 0x52 + 0x46 * 256 =
    // 18002. Three bytes are too short for a head and are refused, four are accepted but have no
    // body to send, and seven relay "abc".
    const uint8_t data[7] = {9, 9, 0x52, 0x46, 'a', 'b', 'c'};  // message 0x4652 = 18002
    EXPECT_FALSE(room->OnProcessData(1, 1, data, 3));
    EXPECT_TRUE(room->OnProcessData(1, 1, data, 4));
    EXPECT_TRUE(Ids(connect).empty());
    EXPECT_TRUE(room->OnProcessData(2, 7, data, 7)) << "other commands are taken and ignored";
    EXPECT_TRUE(Ids(connect).empty());
    std::vector<FakeIndirConnect::Sent> sent;
    EXPECT_TRUE(room->OnProcessData(1, 1, data, 7));
    EXPECT_EQ(Ids(connect, &sent), std::vector<int>{18002});
    EXPECT_EQ(sent[0].body, (std::vector<uint8_t>{'a', 'b', 'c'}));
}

}  // namespace seatchange
