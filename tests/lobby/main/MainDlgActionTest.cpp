// The game list's choice of an entry: rooms, matches, service dialogs, links and the lottery.
#include "tools/testkit/MainDlgFixture.h"

#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/Parvio.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Feeds hand-built list entries to the dialog's action sink and checks what follows: recorded
// calls, message box text, posted messages and links reaching the local game server. The last
// argument of OnScriptAction picks the path: rooms and matches are chosen with true, actions and
// links with false. Each test owns its entries, while the dialog is handed raw pointers, so an
// entry has to outlive its use there. SetUp opens the dialog and replaces the global player with a
// default one, because some tests turn it into a member or seat it at a table.
class MainDlgActionTest : public MainDlgTest {
protected:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        ASSERT_TRUE(Open());
        g_localPlayer.SetSelf(RoomPlayer());
    }
    // A room of the list whose relay is the game role of the hall.
    std::unique_ptr<MatchItem> Room(int32_t matchid, const char* name)
    {
        auto room = MakeEntry(3, matchid, name);
        room->maxplayers = 10;
        // Reads the port at the time of the call, so tests that expect a connection start the game
        // first.
        const std::string post = "127.0.0.1:" + std::to_string(game.Port());
        std::strcpy(room->info.postserver, post.c_str());
        std::strcpy(room->info.targetserver, "10.5.5.5:7300");
        return room;
    }
    const std::string& BoxText() { return dlg->GetMessageDlg()->GetText(); }
};

TEST_F(MainDlgActionTest, RoomEntryOpensItsPageAndConnectsThroughItsRelay)
{
    ASSERT_TRUE(game.Start());
    auto room = Room(31, "room");
    dlg->GetActionSink()->OnScriptAction(nullptr, room.get(), true);
    EXPECT_TRUE(dlg->Called("CreateRoomPage room"));
    // Choosing the entry splits postserver at the colon into these two fields.
    EXPECT_STREQ(room->info.serverAddress, "127.0.0.1");
    EXPECT_EQ(room->info.serverPort, game.Port());
    ASSERT_NE(dlg->GetGameClient(), nullptr);
    EXPECT_EQ(dlg->GetGameClient()->GetMatchId(), 31);
    EXPECT_STREQ(dlg->GetGameClient()->GetRelayTarget().address, "10.5.5.5");
    // The link is made asynchronously, so messages are pumped until the server counts it.
    EXPECT_TRUE(PumpUntil([&] { return game.LinkCount() == 1; }, kHallWaitMs));
}

TEST_F(MainDlgActionTest, FullRoomTipsAndPageRefusalStopBeforeAnyConnection)
{
    ASSERT_TRUE(game.Start());
    auto full = Room(32, "full");
    // Equal to maxplayers, so 10 of 10 already counts as full.
    full->liveStatus.online = 10;
    dlg->GetActionSink()->OnScriptAction(nullptr, full.get(), true);
    EXPECT_EQ(BoxText(), "您想进入的房间已经满员，请您选择其它房间进行游戏，如果成为会员可以畅通无阻。");
    EXPECT_FALSE(dlg->Called("CreateRoomPage full"));

    // A member enters a full room.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) {
        // Identity 2 is enough to pass the full check, even with 0 days left.
        self.base.identity = 2;
        self.base.memberleftdays = 0;
    });
    dlg->createResult = 1;  // the page exists already: no connection
    dlg->GetActionSink()->OnScriptAction(nullptr, full.get(), true);
    EXPECT_TRUE(dlg->Called("CreateRoomPage full"));
    EXPECT_EQ(dlg->GetGameClient(), nullptr);

    // Tips hold the entry back: the box shows them under its own user value and the entry stays
    // pending, with no page created yet.
    auto tips = Room(33, "tips");
    std::strcpy(tips->info.tips, "入场费100");
    dlg->GetActionSink()->OnScriptAction(nullptr, tips.get(), true);
    EXPECT_EQ(BoxText(), "入场费100");
    EXPECT_EQ(dlg->GetMessageDlg()->GetUserValue(), CMainDlg::kTipsBoxValue);
    EXPECT_EQ(dlg->GetPendingEntry(), tips.get());
    EXPECT_FALSE(dlg->Called("CreateRoomPage tips"));
    // Leaves time for a late connection to show up; the zero count covers all the choices above.
    PumpFor(200);
    EXPECT_EQ(game.LinkCount(), 0);
}

TEST_F(MainDlgActionTest, WithARoomOpenAnotherRoomIsRefusedAndTheOpenOneIsSelected)
{
    auto open = Room(34, "open");
    auto other = Room(35, "other");
    open->info.gameid = 1;
    other->info.gameid = 2;
    // Being in this map is what makes room 34 count as open; no page is needed.
    dlg->rooms[34] = open.get();

    dlg->GetActionSink()->OnScriptAction(nullptr, other.get(), true);
    EXPECT_EQ(BoxText(), "为保证您欢乐豆的安全，不允许同时进入2个欢乐豆房间。");
    dlg->GetActionSink()->OnScriptAction(nullptr, open.get(), true);
    // The player sits at no table, hence -1.
    EXPECT_TRUE(dlg->Called("SelectRoom 34 -1"));

    // A player at a table of the same game goes to his table.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) {
        self.game.status = 2;
        self.game.matchid = 34;
        self.game.tableid = 5;
        self.game.seat = 1;
    });
    // With the same game id the choice of room 35 is not refused but leads to the player's own
    // room, 34. His table id 5 is passed on as 4.
    other->info.gameid = 1;
    dlg->GetActionSink()->OnScriptAction(nullptr, other.get(), true);
    EXPECT_TRUE(dlg->Called("SelectRoom 34 4"));
}

TEST_F(MainDlgActionTest, MatchEntriesOpenTheirPageOrAreRefusedWhileARoomIsOpen)
{
    auto match1 = MakeEntry(1, 41, "match");
    dlg->GetActionSink()->OnScriptAction(nullptr, match1.get(), true);
    // The page is opened through a posted message that carries the match id, so it has to be
    // pumped for.
    EXPECT_TRUE(PumpUntil([&] { return dlg->Posted(LobbyMessage::kOpenMatchPage) == 1; }));
    EXPECT_EQ(dlg->postedValues.back(), 41);

    dlg->matchDialog = true;
    dlg->GetActionSink()->OnScriptAction(nullptr, match1.get(), true);
    EXPECT_TRUE(dlg->Called("MatchDialog match"));

    // An update under way stops it.
    fake->moduleResult = LIVEUPDATE_QUEUED;
    // Drops the MatchDialog call recorded above, which would otherwise be found again.
    dlg->calls.clear();
    dlg->GetActionSink()->OnScriptAction(nullptr, match1.get(), true);
    EXPECT_FALSE(dlg->Called("MatchDialog match"));
    // Back to normal, so that the refusals below come from the open room and not from the update.
    fake->moduleResult = LIVEUPDATE_UP_TO_DATE;

    auto room = Room(42, "room");
    dlg->rooms[42] = room.get();
    auto kind10 = MakeEntry(10, 43, "kind10");
    for (MatchItem* entry : {match1.get(), kind10.get()}) {
        // Blanks the box, so the second entry can't pass on the text left by the first.
        dlg->GetMessageDlg()->ShowMessage("", 16, nullptr, 0, 0, 1);
        dlg->GetActionSink()->OnScriptAction(nullptr, entry, true);
        EXPECT_EQ(BoxText(), "为保证您欢乐豆的安全，请退出当前欢乐豆房间再报名。");
    }
}

TEST_F(MainDlgActionTest, ActionEntriesOpenTheirDialogsAndLinks)
{
    struct Case {
        int32_t id;
        int32_t gameid;
        const char* call;
    } cases[] = {
        {169, 3, "Dialog 169 page 3"}, {142, 2, "Dialog 142 page 2"},     {110, 0, "Dialog 110 page 0"},
        {107, 0, "NoviceCard"},        {107, 112, "NoviceCard recharge"},
    };
    // The id picks the dialog and gameid its page, so 169 with 3 gives "Dialog 169 page 3"; for
    // 107, gameid 112 selects the recharge form instead. Comparing the whole list also catches
    // extra calls.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        auto action = MakeEntry(0, c.id, "action");
        action->info.gameid = c.gameid;
        dlg->calls.clear();
        dlg->GetActionSink()->OnScriptAction(nullptr, action.get(), false);
        EXPECT_EQ(dlg->calls, (std::vector<std::string>{c.call}));
    }
    // A room of the list reported as an action is an action too.
    auto other = MakeEntry(3, 999, "other");
    dlg->calls.clear();
    dlg->GetActionSink()->OnScriptAction(nullptr, other.get(), false);
    EXPECT_TRUE(dlg->calls.empty());

    auto web = MakeEntry(5, 500, "web");
    std::strcpy(web->info.intro, "http://intro.test/a");
    dlg->GetActionSink()->OnScriptAction(nullptr, web.get(), false);
    EXPECT_TRUE(dlg->Called("Open http://intro.test/a"));
    EXPECT_EQ(dlg->GetLastLink(), "http://intro.test/a");
    dlg->calls.clear();
    dlg->GetActionSink()->OnScriptAction(nullptr, web.get(), false);  // the same link: nothing
    EXPECT_TRUE(dlg->calls.empty());

    // The lottery's call-back script: its ShowMainWnd runs in the kit's state.
    folder.WriteFile("XAR/Lottery/layout/callback/callback.lua",
                     "function ShowMainWnd(...) _G.lotteryShown = select('#', ...) + 1 end\n");
    auto lottery = MakeEntry(0, 600, "lottery");
    std::strcpy(lottery->info.style, "bolt");
    std::strcpy(lottery->info.shortname, "lottery");
    dlg->GetActionSink()->OnScriptAction(nullptr, lottery.get(), false);
    lua_State* state = dlg->GetScriptCaller().State();
    ASSERT_NE(state, nullptr);
    // The stack belongs to the dialog's script state, so it is put back to this height after the
    // read.
    const int top = lua_gettop(state);
    lua_getglobal(state, "lotteryShown");
    // The script stores its argument count plus one: no arguments give 1, while a script that
    // never ran leaves nil, which reads as 0.
    EXPECT_EQ(lua_tointeger(state, -1), 1);  // called without arguments
    lua_settop(state, top);
}

TEST_F(MainDlgActionTest, LinkTimerNavigatesOnceAfterFiveTicksAndRestartsFromZero)
{
    auto first = MakeEntry(3, 700, "first");
    std::strcpy(first->info.intro, "http://intro.test/1");
    auto second = MakeEntry(4, 701, "second");
    std::strcpy(second->info.intro, "http://intro.test/2");
    dlg->GetActionSink()->OnScriptAction(nullptr, first.get(), false);
    EXPECT_EQ(dlg->GetPageTickCount(), 0);
    // Lets part of the countdown pass, so the 0 after the second choice shows a restart.
    PumpFor(250);
    dlg->GetActionSink()->OnScriptAction(nullptr, second.get(), false);
    EXPECT_EQ(dlg->GetPageTickCount(), 0);
    // The count falls to -1 once the timer has finished.
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetPageTickCount() == -1; }));
    // Time for a repeated navigation to appear, which would raise the count of 1 below.
    PumpFor(300);
    EXPECT_EQ(dlg->CountOf("ShowHomeTab http://intro.test/2"), 1u);
    EXPECT_EQ(dlg->calls.back(), "ShowHomeTab http://intro.test/2");
    EXPECT_FALSE(dlg->Called("ShowHomeTab http://intro.test/1"));
}

}  // namespace
