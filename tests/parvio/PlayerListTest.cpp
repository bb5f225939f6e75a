// The table window's player list: columns, room and match updates, sort rules, the player menu and the kick.
#include "common/protocol/MatchRecords.h"
#include "foundation/stream/BinaryStream.h"
#include "parvio/MainDlg.h"
#include "platform/draw/DrawingHelpers.h"
#include "parvio/PlayerListWnd.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/TestCanvas.h"
#include "tools/testkit/WinTestApp.h"
#include "tools/hallsim/SimBody.h"
#include "platform/art/BmpFile.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// The area is fixed at 7, so two test players differ by their number alone. By default a player
// has status 2 at table 3, seat 0.
RoomPlayer Player(int32_t numberid, const char* nick, int32_t status = 2, int32_t table = 3, int32_t seat = 0)
{
    RoomPlayer p;
    p.numberid = numberid;
    p.areaid = 7;
    // Nicknames must stay below 20 bytes, because strncpy writes no terminator for a longer one.
    std::strncpy(p.base.nickname, nick, 20);
    p.game.status = status;
    p.game.tableid = table;
    p.game.seat = seat;
    p.game.matchid = 20022;
    return p;
}

// An entry as the server sends it in a ranking: rank, nickname, status, val1, the value the list
// shows after val1, and one more value.
RankEntry Rank(int32_t rank, const char* nick, int32_t status = 1, int32_t last = 0)
{
    // The entry is not filled in by hand but written as a message body and read back with
    // Deserialize18103, so the tests get the fields as the protocol code delivers them. The -5 and
    // -6 around the last value are markers: a list that showed a neighbouring field would show one
    // of them.
    std::vector<uint8_t> body = hallsim::BodyWriter()
                                    .Text("")
                                    .I32(0)
                                    .I32(0)
                                    .I32(7)
                                    .I32(0)
                                    .I16(1)
                                    .I32(rank)
                                    .Text(nick)
                                    .I32(status)
                                    .I32(-5)
                                    .I32(last)
                                    .I32(-6)
                                    .Data();
    RankList list;
    CBinaryStream stream;
    stream.Attach(body.data(), body.size());
    Deserialize18103(stream, list);
    // ASSERT_EQ works only in functions that return void, so a wrong count is reported here but
    // does not stop the helper.
    EXPECT_EQ(list.count, 1);
    return list.entries[0];
}

// Builds the argument of UpdatePlayers. The map orders players by key, so the order in which a
// test names them does not reach the list, and a second record with the same number and area would
// replace the first.
std::map<uint64_t, RoomPlayer> Players(std::initializer_list<RoomPlayer> list)
{
    std::map<uint64_t, RoomPlayer> map;
    for (const RoomPlayer& p : list)
        map[PlayerKey(p.numberid, p.areaid)] = p;
    return map;
}

// Status 16 has no room icon and gives -1, while the match icon falls back to 0 for each status
// here other than 1 and 2.
TEST(PlayerListRules, StatusIcons)
{
    const struct {
        int32_t status;
        int room;
        int match;
    } cases[] = {{1, 0, 10}, {2, 4, 11}, {4, 3, 0}, {8, 1, 0}, {131072, 1, 0}, {524288, 5, 0}, {16, -1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoomStatusIcon(c.status), c.room) << c.status;
        EXPECT_EQ(MatchStatusIcon(c.status), c.match) << c.status;
    }
}

// Entries are split at the apostrophe and their pieces at the comma: width, heading, type.
// "50,bad" has two pieces and "1,2,3,4" has four, so only the first and third entries remain and
// they move together without a gap.
TEST(PlayerListRules, ColumnEntriesOfOtherThanThreePiecesAreSkipped)
{
    const std::vector<PlayerColumn> columns = ParsePlayerColumns("80,昵称,1'50,bad'60,欢乐豆,3'1,2,3,4");
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].width, 80);
    EXPECT_EQ(columns[0].heading, "昵称");
    EXPECT_EQ(columns[0].type, 1);
    EXPECT_EQ(columns[1].heading, "欢乐豆");
    EXPECT_EQ(columns[1].type, 3);
    EXPECT_TRUE(ParsePlayerColumns("").empty());
}

TEST(PlayerListRules, SortOrder)
{
    // The local player gets seat 5, behind the seats of the others, so that only the rule for the
    // local player can put him first when sorting by seat.
    const RoomPlayer me = Player(1, "me", 2, 3, 5);
    RoomPlayer seat1 = Player(2, "b", 2, 3, 1);
    RoomPlayer seat1too = Player(3, "c", 2, 3, 1);
    // Seat 0 would put the watcher ahead of seat 1 if the seat alone decided.
    RoomPlayer watcher = Player(4, "d", 524288, 3, 0);
    RoomPlayer ascii = Player(5, "zed");
    RoomPlayer gbk = Player(6, "阿");
    RoomPlayer seat4 = Player(9, "x", 2, 3, 4);
    // Beans and game counts run in opposite directions for these two players, so the cases for
    // columns 2 and 3 can pass only if each reads its own field.
    seat1.value.coin3 = 100;
    seat1too.value.coin3 = 50;
    seat1.game.gameexperience = 3;
    seat1too.game.gameexperience = 9;
    // One case a line, with its comment.
    // clang-format off
    const struct {
        const RoomPlayer* a;
        const RoomPlayer* b;
        // This number is not the type from the column text: beans are compared under 2 here, while
        // their column type is 3.
        int column;
        bool ascending;
        // -1 when a comes before b, 1 when it comes after, 0 when the rules leave the two equal.
        int sign;
    } cases[] = {
        {&seat1, &seat1too, 0, true, 0},     // equal seats and statuses
        {&seat1, &seat1, 1, true, 0},        // the same player
        {&seat1, nullptr, 1, true, 0},       // a row without record
        {&me, &seat1, 0, true, -1},          // the local player first ...
        {&me, &seat1, 0, false, -1},         // ... whatever the direction
        {&seat1, &me, 1, false, 1},
        {&watcher, &seat1, 0, true, 1},      // a watcher after the seated, whatever his seat
        {&watcher, &seat1, 0, false, 1},
        {&seat1, &seat4, 0, true, -1},
        {&seat1, &seat4, 0, false, 1},
        {&ascii, &gbk, 1, true, -1},         // GBK bytes sort after ASCII ones
        {&gbk, &ascii, 1, false, -1},
        {&seat1, &seat1too, 2, true, 1},     // happy beans
        {&seat1, &seat1too, 3, true, -1},    // the second game count
        {&seat1, &seat1too, 4, true, 0},     // no rule
    };
    // clang-format on
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const int result = ComparePlayers(c.a, c.b, me, c.column, c.ascending);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1 first: a result of -7
        // becomes 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << "case " << i;
    }
}

// The ids and texts of a menu, "-" for the separator, "(g)" after a grayed item.
std::vector<std::string> Describe(const std::vector<PlayerMenuItem>& menu)
{
    // A separator yields just "-", so its id and text are not compared.
    std::vector<std::string> out;
    for (const PlayerMenuItem& item : menu)
        out.push_back(item.separator ? "-" : std::to_string(item.id) + " " + item.text + (item.grayed ? " (g)" : ""));
    return out;
}

// The menu starts with the facts about the player, then a separator, then the actions. What
// follows the separator depends on where both players are and what they are doing, so the cases
// below mostly compare that tail.
TEST(PlayerListRules, MenuItems)
{
    RoomPlayer me = Player(1, "me", 2, 3, 0);
    me.base.identity = 2;
    // He sits at the local player's table 3, which brings the kick item instead of an invitation.
    RoomPlayer mate = Player(2, "mate", 4, 3, 1);
    mate.base.identity = 2;
    // With days of membership left the first line names him a member; the players without such
    // values further down get the text for ordinary rights.
    mate.base.memberleftdays = 5;
    mate.value.coin3 = 1200;
    mate.game.score = 30;
    // One win in 1 + 2 + 1 = 4 games gives the 25.00% expected in the fifth line.
    mate.game.wins = 1;
    mate.game.losses = 2;
    mate.game.draws = 1;
    // For match 20022 the fourth line shows this value first and gameexperience second; 11 and 22
    // differ so that a swap would be noticed.
    mate.game.gameduration = 11;
    mate.game.gameexperience = 22;
    const std::vector<std::string> head = {"1025 mate[数字ID：2]，会员",
                                           "1026 欢乐豆：1200",
                                           "1027 积分：30，赢：1，输：2，和：1",
                                           "1028 锅数：11，大端锅：22",
                                           "1029 网速：0，胜率：25.00%，断线率：0%",
                                           "-",
                                           "1126 密语 (g)"};
    std::vector<std::string> expected = head;
    expected.push_back("1125 请他离开");
    EXPECT_EQ(Describe(BuildPlayerMenu(mate, me, 20022)), expected);

    // A watching local player, or a playing mate, may not kick: the item shows grayed.
    RoomPlayer watching = me;
    // The copy changes nothing but the status, so the kick item must be the only line that
    // differs, which is why only the last expected entry is replaced.
    watching.game.status = 524288;
    expected.back() = "1125 请他离开 (g)";
    EXPECT_EQ(Describe(BuildPlayerMenu(mate, watching, 20022)), expected);

    struct Case {
        const char* what;
        RoomPlayer p;
        int32_t matchid;
        std::vector<std::string> tail;  // after the separator
    };
    // Table and seat -1 mean that the player is at no table.
    RoomPlayer fresh = Player(3, "new", 1, -1, -1);
    // Tables 8, 9 and 10 differ from each other and from the local player's table 3, so the table
    // number in a menu text shows whose record it was taken from.
    RoomPlayer waiting = Player(4, "w", 2, 8, 0);
    RoomPlayer looking = Player(5, "l", 524288, 9, 1);
    RoomPlayer playing = Player(6, "p", 8, 10, 1);
    // The same status as the player before, but without a table there is nothing to watch, so the
    // item that offers it is missing.
    RoomPlayer standingPlaying = Player(7, "sp", 8, -1, -1);
    // The local player's own menu has the whisper item with id 0 in place of 1126. Waiting and
    // watching players at other tables get an item for their table and an invitation; a playing
    // one gets only the item to watch.
    const Case cases[] = {
        {"own menu", me, 20022, {"0 密语 (g)"}},
        {"a player without table", fresh, 20022, {"1126 密语 (g)", "1038 邀请加入游戏"}},
        {"playing without a seat", standingPlaying, 20022, {"1126 密语 (g)"}},
        {"waiting elsewhere",
         waiting,
         20021,
         {"1126 密语 (g)", "1033 正在第8桌等待 （加入第8桌游戏）", "1034 邀请加入游戏"}},
        {"watching elsewhere", looking, 0, {"1126 密语 (g)", "1035 正在第9桌旁观 （旁观第9桌）", "1036 邀请加入游戏"}},
        {"playing elsewhere", playing, 0, {"1126 密语 (g)", "1037 正在第10桌游戏 （旁观第10桌）"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> all = Describe(BuildPlayerMenu(c.p, me, c.matchid));
        const auto separator = std::find(all.begin(), all.end(), "-");
        // Stops here when there is no separator, because separator + 1 would then lie beyond the
        // end of the vector.
        ASSERT_NE(separator, all.end()) << c.what;
        EXPECT_EQ(std::vector<std::string>(separator + 1, all.end()), c.tail) << c.what;
    }
    // Game counts by the table's match, the rate of a player without games, ordinary rights.
    const std::vector<std::string> waitingHead = Describe(BuildPlayerMenu(waiting, me, 20021));
    // Index 0 is the name line, 3 the game counts and 4 the rates.
    EXPECT_EQ(waitingHead[0], "1025 w[数字ID：4]，普通权限");
    EXPECT_EQ(waitingHead[3], "1028 盘数：0，双下：0");
    EXPECT_EQ(waitingHead[4], "1029 网速：0，胜率：100.00%，断线率：0%");
    // Match id 0 has no line of game counts, so the rates move up from index 4 to 3.
    EXPECT_EQ(Describe(BuildPlayerMenu(looking, me, 0))[3], "1029 网速：0，胜率：100.00%，断线率：0%");

    // Invitations need the local player seated and waiting.
    RoomPlayer standing = Player(1, "me", 1, -1, -1);
    const std::vector<std::string> noInvite = Describe(BuildPlayerMenu(waiting, standing, 0));
    EXPECT_EQ(std::count(noInvite.begin(), noInvite.end(), "1034 邀请加入游戏"), 0);
}

// A list in a plain parent, with the menu recorded instead of shown.
class RecordingList : public CPlayerListCtrl {
public:
    // One entry for each menu opened, oldest first; it stays empty while no right click has led to
    // a menu.
    std::vector<std::vector<PlayerMenuItem>> menus;

protected:
    // Nothing is chosen here, so a test that wants an item picked sends the WM_COMMAND itself.
    void TrackMenu(const std::vector<PlayerMenuItem>& items, int, int) override { menus.push_back(items); }
};

// Runs a real list control inside a recording parent. The table window is a separate recorder, so
// a message counted there went to the window given to Init and not to the list's parent.
class PlayerListTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // Neither Init nor UpdatePlayers is told who the local player is, so this global has to be
        // set before a test fills the list.
        g_my = Player(1, "me", 2, 3, 2);
        ASSERT_TRUE(m_parent.CreateTop(CRect(0, 0, 400, 300)));
        ASSERT_TRUE(m_table.CreateTop(CRect(0, 0, 10, 10)));
        ASSERT_TRUE(m_list.Create(CRect(0, 0, 300, 200), &m_parent, 4660));
    }
    void TearDown() override
    {
        // The child goes before its parent, whose destruction would otherwise take the list's
        // window with it.
        m_list.DestroyWindow();
        m_parent.DestroyWindow();
        m_table.DestroyWindow();
        // The global outlives the fixture, so it is cleared to keep this local player out of later
        // tests.
        g_my = RoomPlayer();
    }
    // Reads the texts from the top row down, so comparing the result checks the contents and the
    // sort order together. Column 0 is the icon column, and the configured ones start at 1.
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            texts.push_back(m_list.GetItemText(row, column));
        return texts;
    }
    int Icon(int row)
    {
        // Zeroed, so iSubItem is 0 and the image read is the one in the first column.
        LVITEM item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        m_list.GetItem(&item);
        return item.iImage;
    }
    // A client point inside the row's cell of the column.
    POINT CellPoint(int row, int column)
    {
        CRect cell;
        m_list.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        // The x position is added up from the column widths and only the top is taken from the
        // rectangle, since LVIR_BOUNDS for column 0 covers the whole row. With widths 20 and 80,
        // column 1 gives x = 20 + 3 = 23.
        int left = 0;
        for (int c = 0; c < column; ++c)
            left += m_list.GetColumnWidth(c);
        return POINT{left + 3, cell.top + 2};
    }

    CRecorderWnd m_parent;
    CRecorderWnd m_table;
    RecordingList m_list;
};

// The icon column of width 20 comes on top of the configured ones and has no entry in ColumnTypes,
// so type i belongs to list column i + 1. The bad entry leaves no empty column behind: the width
// of 60 lands in column 2.
TEST_F(PlayerListTest, InitMakesTheIconColumnAndTheGoodColumns)
{
    m_list.Init("80,昵称,1'50,bad'60,欢乐豆,3", &m_table, 2, 20022);
    ASSERT_EQ(m_list.GetHeaderCtrl()->GetItemCount(), 3);
    EXPECT_EQ(m_list.GetColumnWidth(0), 20);
    EXPECT_EQ(m_list.GetColumnWidth(1), 80);
    EXPECT_EQ(m_list.GetColumnWidth(2), 60);
    EXPECT_EQ(m_list.ColumnTypes(), (std::vector<int>{1, 3}));
    EXPECT_EQ(m_list.PlayMode(), 2);
}

TEST_F(PlayerListTest, RoomUpdatesAddChangeRemoveAndSortWithTheLocalPlayerFirst)
{
    // Type 1 shows the nickname, 3 the beans, 5 gameexperience and 6 the name of the player whose
    // seat is being watched. In these tests mode 2 makes a room list and mode 0 a match list.
    m_list.Init("80,昵称,1'60,豆,3'60,局,5'60,看,6", &m_table, 2, 20022);
    RoomPlayer a = Player(2, "alice", 2, 3, 0);
    RoomPlayer b = Player(3, "bob", 8, 3, 1);
    RoomPlayer watcher = Player(4, "eve", 524288, 3, 1);
    RoomPlayer lone = Player(5, "lone", 524288, 3, 3);  // watches a seat nobody owns
    a.value.coin3 = 40;
    a.game.gameexperience = 6;
    m_list.UpdatePlayers(Players({a, b, watcher, lone, g_my}));
    // The local player leads although he has seat 2; then come the seated by seat, 0 and 1, and
    // last the watchers of seats 1 and 3.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"me", "alice", "bob", "eve", "lone"}));
    EXPECT_EQ(Column(2)[1], "40");
    EXPECT_EQ(Column(3)[1], "6");
    // eve watches seat 1, which is bob's, so she shows his name. The seated players and lone show
    // nothing.
    EXPECT_EQ(Column(4), (std::vector<std::string>{"", "", "", "bob", ""}));
    // Row 1 is alice with status 2, icon 4; row 2 is bob with status 8, icon 1.
    EXPECT_EQ(Icon(1), 4);
    EXPECT_EQ(Icon(2), 1);
    EXPECT_EQ(m_list.RecordCount(), 5u);

    // bob leaves, alice's beans change; the refused record (areaid 0) keeps no texts of its own.
    a.value.coin3 = 41;
    a.game.status = 4;
    RoomPlayer broken = Player(6, "broken");
    broken.areaid = 0;
    m_list.UpdatePlayers(Players({a, watcher, g_my, broken}));
    // The refused record still takes up a row, but an empty one. The rows of bob and lone are gone
    // because an update is the full set of players, not a list of changes.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"me", "alice", "", "eve"}));
    EXPECT_EQ(Column(2)[1], "41");
    // Her status went from 2 to 4, so an existing row gets its icon renewed as well as its texts.
    EXPECT_EQ(Icon(1), 3);
    EXPECT_EQ(Column(4)[3], "");  // the watched seat's owner left

    // An empty map is a valid update and clears the rows and the stored records alike.
    m_list.UpdatePlayers({});
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_EQ(m_list.RecordCount(), 0u);
}

TEST_F(PlayerListTest, HeadingClicksSortByTheColumnAndFlipTheDirection)
{
    m_list.Init("80,昵称,1'60,豆,3", &m_table, 2, 0);
    m_list.UpdatePlayers(Players({Player(2, "b"), Player(3, "c"), Player(4, "a"), g_my}));
    m_list.OnColumnClick(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"me", "a", "b", "c"}));
    // The click sorts first and flips the direction afterwards, so Ascending() tells how the next
    // sort will run, not how the rows stand now.
    EXPECT_FALSE(m_list.Ascending());
    m_list.OnColumnClick(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"me", "c", "b", "a"}));
    EXPECT_TRUE(m_list.Ascending());
    // An update sorts by column 0 again, keeping the direction.
    m_list.UpdatePlayers(Players({Player(2, "b", 2, 3, 1), Player(3, "c", 2, 3, 0), Player(4, "a", 2, 3, 3), g_my}));
    EXPECT_EQ(m_list.SortColumn(), 0);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"me", "c", "b", "a"}));
}

TEST_F(PlayerListTest, MatchListKeepsItsOrderShrinksAndIgnoresHeadingClicks)
{
    m_list.Init("80,昵称,1'40,名次,2'40,分,4'40,豆,3", &m_table, 0, 0);
    std::vector<RankEntry> ranking;
    // Ranks run down from 10 to 1, so a list that sorted by rank would turn the order round. The
    // statuses repeat 0, 1, 2 for the three icons checked below, and the values 100 to 109 tell
    // the rows apart.
    for (int i = 0; i < 10; ++i)
        ranking.push_back(Rank(10 - i, ("p" + std::to_string(i)).c_str(), i % 3, 100 + i));
    m_list.SetPlayerMatchList(ranking.data(), 10);
    ASSERT_EQ(m_list.GetItemCount(), 10);
    EXPECT_EQ(Column(1)[0], "p0");
    EXPECT_EQ(Column(2)[0], "10");
    EXPECT_EQ(Column(3)[9], "109");
    EXPECT_EQ(Column(4)[0], "");  // beans are not written in a match
    EXPECT_EQ(Icon(0), 0);
    EXPECT_EQ(Icon(1), 10);
    EXPECT_EQ(Icon(2), 11);

    // Seven entries: the last three rows go; a refused entry (rank 0) leaves its row's texts.
    ranking.resize(7);
    ranking[1] = Rank(0, "nobody");
    m_list.SetPlayerMatchList(ranking.data(), 7);
    ASSERT_EQ(m_list.GetItemCount(), 7);
    // Row 1 keeps the name from the first ranking: the refused entry neither overwrites nor
    // removes it, and "nobody" does not appear.
    EXPECT_EQ(Column(1)[1], "p1");
    EXPECT_EQ(Column(1)[6], "p6");

    // In a match list the click changes neither the order nor the direction flag.
    m_list.OnColumnClick(1);
    EXPECT_EQ(Column(1)[0], "p0");
    EXPECT_TRUE(m_list.Ascending());
    // Room updates do not reach a match list.
    m_list.UpdatePlayers(Players({Player(2, "b")}));
    EXPECT_EQ(m_list.GetItemCount(), 7);
}

TEST_F(PlayerListTest, RightClicksOpenTheMenuOnlyOnAPlayerCellInRoomPlay)
{
    m_list.Init("80,昵称,1", &m_table, 2, 20022);
    m_list.UpdatePlayers(Players({Player(2, "mate", 2, 3, 1), g_my}));
    // Column 0 gives x = 3, inside the icon column, where a right click on a player's row opens
    // nothing.
    m_list.OnRightClick(CellPoint(1, 0));
    m_list.OnRightClick(POINT{100, 190});  // below the rows
    EXPECT_TRUE(m_list.menus.empty());
    // Row 1 is the mate, since the local player holds row 0.
    m_list.OnRightClick(CellPoint(1, 1));
    ASSERT_EQ(m_list.menus.size(), 1u);
    EXPECT_EQ(m_list.menus[0][0].text, "mate[数字ID：2]，普通权限");
    // The right click also stores the player it hit, and the kick command below works on that
    // stored choice.
    ASSERT_TRUE(m_list.ChosenPlayer());
    EXPECT_EQ(m_list.ChosenPlayer()->numberid, 2);

    // The kick posts the chosen player's match id, table and seat to the table window.
    m_list.SendMessage(WM_COMMAND, kMenuKick, 0);
    // The message is posted, so it arrives only once the message queue is pumped.
    ASSERT_TRUE(PumpUntil([&] { return m_table.Count(WM_TABLE_KICK) == 1; }));
    // wParam carries a pointer to three 32-bit numbers. It is the list's own block and not a copy,
    // so the list has to live until the table window has read it.
    const auto* block = reinterpret_cast<const int32_t*>(m_table.Only({WM_TABLE_KICK})[0].wParam);
    EXPECT_EQ(block, m_list.KickBlock());
    EXPECT_EQ(block[0], 20022);
    EXPECT_EQ(block[1], 3);
    EXPECT_EQ(block[2], 1);

    // Once the chosen player's row is gone the kick does nothing.
    m_list.UpdatePlayers(Players({g_my}));
    EXPECT_EQ(m_list.ChosenPlayer(), nullptr);
    m_list.SendMessage(WM_COMMAND, kMenuKick, 0);
    // A message posted by mistake would need time to arrive, so the queue is pumped before
    // counting. The count of 1 is the first kick.
    PumpFor(50);
    EXPECT_EQ(m_table.Count(WM_TABLE_KICK), 1u);
}

TEST_F(PlayerListTest, MatchRightClicksOpenNoMenu)
{
    m_list.Init("80,昵称,1", &m_table, 0, 0);
    const RankEntry entry = Rank(1, "p");
    m_list.SetPlayerMatchList(&entry, 1);
    // The same kind of cell opens the menu in a room list, so only the match mode can be what
    // prevents it here.
    m_list.OnRightClick(CellPoint(0, 1));
    EXPECT_TRUE(m_list.menus.empty());
}

TEST_F(PlayerListTest, UpdatesFromAnotherThreadRunOnTheUiThread)
{
    m_list.Init("80,昵称,1", &m_table, 2, 0);
    const auto players = Players({Player(2, "far"), g_my});
    // A plain bool is enough because it is read only after join, which makes the worker's write
    // visible to this thread.
    bool done = false;
    std::thread worker([&] {
        m_list.UpdatePlayers(players);
        done = true;
    });
    // Pumping has to come before join: work handed to the UI thread runs only while that thread
    // handles messages, and join would block it.
    PumpUntil([&] { return m_list.GetItemCount() == 2; });
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"me", "far"}));
}

TEST_F(PlayerListTest, RowsDrawGreyCellsWithTheStatusIcon)
{
    TempProgramFolder folder;
    // Two icons 17 x 16: the first green, the second red with a magenta hole at its corner.
    std::vector<uint32_t> strip(34 * 16, 0x0000FF00);
    // Repaints columns 17 to 33, the second icon, and makes its top-left pixel magenta, the colour
    // left out when drawing.
    for (int y = 0; y < 16; ++y)
        for (int x = 17; x < 34; ++x)
            strip[static_cast<size_t>(y * 34 + x)] = (x == 17 && y == 0) ? 0x00FF00FF : 0x00FF0000;
    folder.WriteFile("skin/.keep", "");
    ASSERT_TRUE(WriteBmp24(folder.Path() + "skin/playerlist.bmp", 34, 16, strip));
    m_list.SetSkinFolder(folder.Path() + "skin/");
    m_list.Init("80,昵称,1", &m_table, 2, 0);
    m_list.UpdatePlayers(Players({Player(2, "x", 8, 3, 1)}));  // playing: icon 1

    // White occurs neither in the cells nor in the icons, so a white pixel afterwards was not
    // painted.
    Canvas canvas(300, 40, RGB(255, 255, 255));
    CRect row;
    m_list.GetItemRect(0, &row, LVIR_BOUNDS);
    // The draw request is built by hand and DrawItem called directly, so the row lands at the top
    // of the canvas whatever its place in the window.
    DRAWITEMSTRUCT draw{
        ODT_LISTVIEW,         4660, 0, ODA_DRAWENTIRE, 0, nullptr, &canvas.dc, CRect(0, 0, 300, row.Height()),
        m_list.GetItemData(0)};
    m_list.DrawItem(&draw);
    EXPECT_EQ(canvas.dc.GetPixel(2, 5), RGB(255, 0, 0));  // the icon at (1, 0)
    EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(125, 125, 125));  // its transparent corner
    EXPECT_EQ(canvas.dc.GetPixel(60, row.Height() - 1), RGB(125, 125, 125));
    // The columns end at 20 + 80 = 100, and the row's rectangle reaches on to 300 without being
    // filled there.
    EXPECT_EQ(canvas.dc.GetPixel(290, 1), RGB(255, 255, 255));  // beyond the columns
}

}  // namespace

namespace {

class PlayerPanelTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(m_parent.CreateTop(CRect(0, 0, 400, 300)));
        m_folder.WriteFile("skin/.keep", "");
        // The width of 6 matters: the list is expected to start at x = 6, right beside this
        // picture.
        ASSERT_TRUE(WriteBmp24(m_folder.Path() + "skin/bg.bmp", 6, 40, std::vector<uint32_t>(6 * 40, 0x00102030)));
        ASSERT_TRUE(
            WriteBmp24(m_folder.Path() + "skin/scroll.bmp", 144, 48, std::vector<uint32_t>(144 * 48, 0x00808080)));
    }
    void TearDown() override { m_parent.DestroyWindow(); }
    // The list's rectangle in the panel's client coordinates.
    CRect ListPlace(CPlayerListWnd& panel)
    {
        // With skin bars the list gets another parent, and the panel's child with id 4660 is then
        // the window that takes up the list's place, so that one is measured.
        CWnd* placed = panel.List().GetParent() == &panel ? static_cast<CWnd*>(&panel.List()) : panel.GetDlgItem(4660);
        CRect rect;
        placed->GetWindowRect(&rect);
        panel.ScreenToClient(&rect);
        return rect;
    }

    TempProgramFolder m_folder;
    CRecorderWnd m_parent;
};

TEST_F(PlayerPanelTest, TheListFillsThePanelRightOfTheBackgroundAlsoWithSkinBars)
{
    // Both passes expect the same rectangles, so the skin bars must not change the space the list
    // takes up in the panel.
    for (bool skinned : {false, true}) {
        SCOPED_TRACE(skinned);
        CPlayerListWnd panel;
        ASSERT_TRUE(panel.Create(&m_parent, 4660, LoadBitmapFile((m_folder.Path() + "skin/bg.bmp").c_str())));
        panel.SetSkinFolder(m_folder.Path() + "skin/");
        if (skinned)
            panel.SetScrollSkin("scroll.bmp");
        panel.MoveWindow(10, 10, 200, 150);
        EXPECT_EQ(ListPlace(panel), CRect(6, 0, 200, 150));
        // A second, smaller size shows that the list follows each resize and is not placed just
        // once: 180 wide leaves 6 to 180.
        panel.MoveWindow(10, 10, 180, 120);
        EXPECT_EQ(ListPlace(panel), CRect(6, 0, 180, 120));
        // Makes sure that the two passes really differ: the list has a parent other than the panel
        // exactly when the skin was set.
        EXPECT_EQ(panel.List().GetParent() != &panel, skinned);
    }
}

}  // namespace
