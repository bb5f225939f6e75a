// The seat rules: the state of a seat for the local player, the requests a click sends, quick sit.
#include "RoomCtrlFixture.h"

#include "lobby/core/LobbyCursors.h"
#include "tools/testkit/LogLines.h"
#include "tools/skingen/MainWindowSkin.h"

#include "platform/win/Cursor.h"

namespace roomtest {
namespace {

// Message 18030 as sent: the fields the tests look at.
struct SeatRequest {
    // The old table and seat are where the player is when asking, the others are the place asked
    // for.
    int32_t matchid, numberid, areaid, oldtableid, oldseat, tableid, seat;
    std::string password;
    // 1 asks to look on at the seat, 0 to sit down on it.
    uint8_t watch;
};

// The reader goes through the body in order, so the fields that no test looks at must be read too,
// or the later ones would shift. Done then shows that nothing follows the watch byte. A message
// can be read more than once, since each call starts a new reader.
SeatRequest Read18030(const FakeIndirConnect::Sent& sent)
{
    hallsim::BodyReader in(sent.body);
    SeatRequest r{};
    r.matchid = in.I32();
    r.numberid = in.I32();
    r.areaid = in.I32();
    r.oldtableid = in.I32();
    r.oldseat = in.I32();
    in.U8();
    r.tableid = in.I32();
    r.seat = in.I32();
    in.U8();
    r.password = in.Text();
    EXPECT_EQ(in.I32(), -1);
    EXPECT_EQ(in.I32(), -1);
    r.watch = in.U8();
    EXPECT_TRUE(in.Done());
    return r;
}

// These tests set the local player and the others, call the view's seat methods and look at what
// comes out: the state returned, the messages the fake connection recorded, the password prompts
// counted and the lines logged. The connection just records, so a request never changes who sits
// where.
class RoomCtrlSeatsTest : public RoomCtrlTest {
protected:
    void SetUp() override
    {
        // The log opens before the base sets up and closes after the base has destroyed the view,
        // so it is there for the view's whole life.
        LogInit("seats", 1, LOG_DEBUG, &lines);
        RoomCtrlTest::SetUp();
    }
    void TearDown() override
    {
        RoomCtrlTest::TearDown();
        LogClose();
    }
    // Tables 1 .. n with these many seats taken from seat 0 up (by players of other ids).
    void Fill(std::initializer_list<int> taken)
    {
        // The ids run on from 100 across the tables, because a repeated id would replace the
        // earlier player in the map. With {2, 0, 1}, players 100 and 101 take seats 0 and 1 of
        // table 1, and 102 takes seat 0 of table 3.
        int32_t table = 1, id = 100;
        for (int count : taken) {
            for (int seat = 0; seat < count; ++seat)
                Add(Player(id++, table, seat, kSeated));
            ++table;
        }
    }
    // The seat requests sent since the last look, as (table, seat) pairs.
    std::vector<std::pair<int32_t, int32_t>> Requests()
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        // Taking the messages empties the list, so those with another id are dropped here and
        // can't be looked at later.
        for (const auto& sent : connect.TakeSent())
            if (sent.id == 18030) {
                const SeatRequest r = Read18030(sent);
                out.emplace_back(r.tableid, r.seat);
            }
        return out;
    }

    LogLines lines;
};

// Over a seat the view shows the main window's cursor of the seat's state, and the arrow off the
// seats.
TEST_F(RoomCtrlSeatsTest, TheCursorOverASeatFollowsItsState)
{
    ASSERT_TRUE(WriteMainWindowSkin(folder.Path()));
    LoadLobbyCursors(folder.Path());
    // The handles exist once the cursors are loaded from the skin written above. They must not be
    // null, because null is what the loop below uses for no cursor set.
    const HCURSOR sit = GetLobbyCursor(LobbyCursor::Sit), remove = GetLobbyCursor(LobbyCursor::Remove);
    ASSERT_NE(sit, nullptr);
    ASSERT_NE(remove, nullptr);
    Make(4);
    SetSelf(3, 0, kSeated, 2);  // a member at table 3
    Add(Player(11, 1, 0, kPlaying));
    Add(Player(13, 3, 1, kSeated));
    const struct {
        const char* name;
        int32_t table;
        int x, y;  // in the table's cell: seat 0 around (20, 20), seat 1 around (130, 160)
        HCURSOR shown;
    } cases[] = {
        {"a free seat", 2, 20, 20, sit},
        {"a player at the member's table", 3, 130, 160, remove},
        {"a seat in a running game", 1, 20, 20, GetLobbyCursor(LobbyCursor::Hand)},
        {"the own seat", 3, 20, 20, GetLobbyCursor(LobbyCursor::Arrow)},
        {"off the seats", 2, 100, 60, GetLobbyCursor(LobbyCursor::Arrow)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CRect cell = view->GetCellRect(c.table - 1);
        // SetCursor returns the cursor it replaces. Clearing it before the move and again after it
        // reads back what the view set, and a view that set none would give null.
        SetCursor(nullptr);
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + c.x, cell.top + c.y));
        EXPECT_EQ(SetCursor(nullptr), c.shown);
    }
}

TEST_F(RoomCtrlSeatsTest, SeatStatesFollowTheRules)
{
    Make(4);
    // Table 1 has a running game with one player away, table 2 a seated player and an onlooker,
    // table 3 two players who are not in a game, and table 4 is empty.
    Add(Player(11, 1, 0, kPlaying));
    Add(Player(12, 1, 1, kAway));
    Add(Player(13, 3, 1, kSeated));
    Add(Player(14, 3, 2, kReady));
    Add(Player(15, 2, 0, kSeated));
    Add(Player(16, 2, 1, kLookingOn));
    const struct {
        const char* name;
        int32_t selfTable, selfSeat, selfStatus, identity;
        int32_t table, seat;
        int state;
    } cases[] = {
        {"no seat", -1, -1, kStanding, 0, 1, -1, kSeatNothing},
        {"a free seat", -1, -1, kStanding, 0, 4, 0, kSeatFree},
        {"an onlooker holds no seat", -1, -1, kStanding, 0, 2, 1, kSeatFree},
        {"a game runs there", -1, -1, kStanding, 0, 1, 0, kSeatInGame},
        {"a player away under auto-play", -1, -1, kStanding, 0, 1, 1, kSeatInGame},
        {"the local player plays itself", 4, 0, kPlaying, 0, 1, 0, kSeatNothing},
        {"the local player watches that seat", 1, 0, kLookingOn, 0, 1, 0, kSeatNothing},
        {"a member at the same table", 3, 0, kSeated, 2, 3, 1, kSeatRemovable},
        {"a member, the other ready", 3, 0, kSeated, 2, 3, 2, kSeatRemovable},
        {"the same seen by a non-member", 3, 0, kSeated, 0, 3, 1, kSeatNothing},
        {"a member at another table", 2, 2, kSeated, 2, 3, 1, kSeatNothing},
        {"the member's own seat", 3, 0, kSeated, 2, 3, 0, kSeatOwn},
        {"a non-member's own seat", 3, 0, kSeated, 0, 3, 0, kSeatOwn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetSelf puts the local player into the view's map just when it has a table. Without the
        // erase, a case with table -1 would still find the local player at the seat of the case
        // before.
        view->Players().erase(Key(kSelf));
        SetSelf(c.selfTable, c.selfSeat, c.selfStatus, c.identity);
        if (c.selfStatus == kLookingOn)
            view->Players()[Key(kSelf)].game.status = kLookingOn;
        EXPECT_EQ(view->GetSeatState(c.table, c.seat), c.state);
    }
    // A membership that ran out is none.
    view->Players().erase(Key(kSelf));
    SetSelf(3, 0, kSeated, 2);
    // SetSelf gives an identity of 2 thirty days, so the days are taken away afterwards. The copy
    // in the view's map keeps its thirty, which shows that the membership is read from
    // g_localPlayer.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.base.memberleftdays = -1; });
    EXPECT_EQ(view->GetSeatState(3, 1), kSeatNothing);
}

TEST_F(RoomCtrlSeatsTest, SittingDownSendsTheSeatRequestWithTheLocalSeat)
{
    Make(3);
    SetSelf(2, 1, kSeated);
    EXPECT_TRUE(view->SeatAction(kSeatFree, 3, 0));
    // The messages are kept in a variable because a second TakeSent would come back empty.
    const auto sent = connect.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].id, 18030);
    const SeatRequest r = Read18030(sent[0]);
    EXPECT_EQ(r.matchid, kMatch);
    EXPECT_EQ(r.numberid, kSelf);
    EXPECT_EQ(r.areaid, kArea);
    EXPECT_EQ(r.oldtableid, 2);
    EXPECT_EQ(r.oldseat, 1);
    EXPECT_EQ(r.tableid, 3);
    EXPECT_EQ(r.seat, 0);
    EXPECT_EQ(r.password, "");
    EXPECT_EQ(r.watch, 0);
    EXPECT_EQ(view->prompts, 0) << "no password for a table without one";
}

TEST_F(RoomCtrlSeatsTest, ALockedTableAsksForThePasswordAndSendsItsFirst21Bytes)
{
    Make(2);
    view->Tables()[1].locked = 1;
    view->password = "abcdefghij一二三四五六七八";  // 26 bytes: the cut falls inside a character
    EXPECT_TRUE(view->SeatAction(kSeatFree, 2, 1));
    auto sent = connect.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // In the two-byte encoding behind the 26 bytes, 21 bytes are the 10 letters, five whole
    // characters and the first half of the sixth. The cut counts bytes and does not step back to a
    // whole character.
    EXPECT_EQ(Read18030(sent[0]).password, std::string("abcdefghij一二三四五六七八").substr(0, 21));

    view->password.reset();  // Cancel
    EXPECT_FALSE(view->SeatAction(kSeatFree, 2, 1));
    // Looking on at a locked table asks for the password as well, so the prompts come to three:
    // one answered and two cancelled.
    EXPECT_FALSE(view->SeatAction(kSeatInGame, 2, 1));
    EXPECT_TRUE(connect.TakeSent().empty());
    EXPECT_EQ(view->prompts, 3);
}

TEST_F(RoomCtrlSeatsTest, LookingOnSendsTheFlagWithoutTheStatusChecks)
{
    Make(2);
    SetSelf(1, 0, kPlaying);
    // The local player is in a game at table 1, which would refuse a request to sit down. Looking
    // on is sent all the same.
    EXPECT_TRUE(view->SeatAction(kSeatInGame, 2, 1));
    const auto sent = connect.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Read18030(sent[0]).watch, 1);
    EXPECT_EQ(Read18030(sent[0]).tableid, 2);
}

TEST_F(RoomCtrlSeatsTest, APlayingOrAwayPlayerCannotChangeSeatAndOnlyTheLogSaysSo)
{
    Make(2);
    SetSelf(1, 0, kPlaying);
    EXPECT_FALSE(view->SeatAction(kSeatFree, 2, 0));
    view->Players().erase(Key(kSelf));
    SetSelf(1, 0, kAway);
    EXPECT_FALSE(view->SeatAction(kSeatFree, 2, 0));
    EXPECT_TRUE(connect.TakeSent().empty());
    // Each of the two statuses has its own message, and the caller learns of the refusal just from
    // the false result.
    EXPECT_TRUE(lines.Contains("游戏中不能更换座位"));
    EXPECT_TRUE(lines.Contains("玩家处于托管退出状态,不能入座"));
}

TEST_F(RoomCtrlSeatsTest, RemovingAPlayerSendsTheSeatActionAndOwnOrEmptyStatesSendNothing)
{
    Make(3);
    SetSelf(3, 0, kSeated, 2);
    Add(Player(13, 3, 1, kSeated));
    // This goes out because the local player is a member seated at the same table, which makes
    // seat 1 removable.
    view->KickAtSeat(3, 1);
    view->KickAtSeat(3, 0);  // the own seat is no removable one
    auto sent = connect.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 18031);
    hallsim::BodyReader in(sent[0].body);
    // The body is six 32-bit numbers, ending with the table and seat of the player to remove.
    for (int32_t expected : {kMatch, 2, kSelf, kArea, 3, 1})
        EXPECT_EQ(in.I32(), expected);
    EXPECT_TRUE(in.Done());

    // True doesn't mean that something was sent: it also comes back when the state calls for no
    // request or there is no server. False stands for a request that was refused or cancelled.
    EXPECT_TRUE(view->SeatAction(kSeatNothing, 3, 1));
    EXPECT_TRUE(view->SeatAction(kSeatOwn, 3, 0));
    view->SetServer(nullptr);
    EXPECT_TRUE(view->SeatAction(kSeatFree, 1, 0)) << "without a server nothing goes out";
    EXPECT_TRUE(connect.TakeSent().empty());
}

TEST_F(RoomCtrlSeatsTest, SittingAtAChosenTableTakesItsFirstFreeSeat)
{
    Make(3);
    // Seats 0 and 2 are taken, which leaves seat 1 as the first free one.
    Add(Player(20, 2, 0, kSeated));
    Add(Player(21, 2, 2, kSeated));
    view->SitAtTable(2);
    EXPECT_EQ(Requests(), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));
    // Numbers outside 1 .. the cell count only log; a busy table is left alone.
    view->SitAtTable(0);
    view->SitAtTable(4);
    // One line for 0 and one for 4, the first number past the three cells.
    EXPECT_EQ(lines.Count("选择桌子坐下桌号错误, tableid = "), 2);
    // One player in a game makes the table busy, although seat 2 is empty and the onlooker holds
    // no seat.
    Add(Player(22, 3, 0, kPlaying));
    Add(Player(23, 3, 1, kLookingOn));
    view->SitAtTable(3);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(RoomCtrlSeatsTest, QuickSitTriesTheFullestTableFirstAndNotTheLastOneAgain)
{
    // Tables of 3 seats with 2, 0 and 1 taken: 1, 3 and 2 free. The first has one free seat, so
    // no further table is looked at.
    Make(3);
    Fill({2, 0, 1});
    EXPECT_TRUE(view->QuickSit());
    EXPECT_EQ(Requests(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
    // The same again: table 1 was the last, and it is the only candidate.
    EXPECT_FALSE(view->QuickSit());
    // Nothing answered the first request, so table 1 still has its free seat. It is passed over
    // because QuickSit remembers the table it tried last.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(RoomCtrlSeatsTest, QuickSitPrefersFewerFreeSeatsAndStopsWhenItsRequestIsRefused)
{
    Make(2);
    Fill({0, 1});  // 3 and 2 free
    EXPECT_TRUE(view->QuickSit());
    // Table 2 with 2 free seats goes before table 1 with 3. Seats 1 and 2 are free there and
    // QuickSit takes 2, whereas SitAtTable would take 1.
    EXPECT_EQ(Requests(), (std::vector<std::pair<int32_t, int32_t>>{{2, 2}})) << "the highest free seat";

    view.reset();
    Make(3);
    Fill({2, 0, 1});
    // Table 1 has one free seat, so the search ends with it as the only candidate.
    view->Tables()[0].locked = 1;
    view->password.reset();  // the password of the only candidate is cancelled
    EXPECT_FALSE(view->QuickSit());
    EXPECT_TRUE(Requests().empty());
    // A single prompt shows that after the cancelled password no other table was tried.
    EXPECT_EQ(view->prompts, 1);
}

}  // namespace
}  // namespace roomtest
