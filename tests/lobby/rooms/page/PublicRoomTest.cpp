// The room window offscreen, fed with its game server's events: its layout and title band, its
// tables and players, the lost link, its loading window, and its chat: the lines by kind, its own
// notices, links, the chat bar's send path with its lock and its sensitive-word check.
#include "lobby/rooms/page/DlgPublicRoom.h"
#include "tests/support/faults/WriteFault.h"

#include "tests/common/protocol/FakeIndirConnect.h"
#include "tests/controls/SkinFixture.h"
#include "tests/support/TestCanvas.h"
#include "tools/hallsim/SimBody.h"

#include "common/protocol/ChatRecord.h"
#include "common/protocol/LobbyLinkRecords.h"
#include "controls/ButtonBar.h"
#include "controls/MessageDlg.h"
#include "controls/PlayerListCtrlEx.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/Parvio.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/rooms/dialogs/DlgRoomOption.h"
#include "lobby/rooms/page/DlgChildExplorer.h"
#include "lobby/rooms/page/DlgRoomPage.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/browser/WebAddress.h"

#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include "lobby/core/LobbyMessages.h"

namespace publicroomtest {

// Larger than the 42 used for a second room in the page test, which relies on the order of the
// two.
constexpr int32_t kMatch = 88;
constexpr int32_t kGame = 7;
constexpr int32_t kArea = 5;
constexpr int32_t kSelf = 700;
// The layout test derives its expected places from this size.
constexpr int kRoomWidth = 900, kRoomHeight = 600;

// The area is filled in because the room finds a player by number and area together. The account
// comes from the number, such as player701. The nickname is copied without a length check and must
// fit its field.
RoomPlayer Player(int32_t numberid, const char* nickname = "")
{
    RoomPlayer player;
    player.numberid = numberid;
    player.areaid = kArea;
    player.game.status = 1;
    std::strcpy(player.base.nickname, nickname);
    std::snprintf(player.base.account, sizeof player.base.account, "player%d", numberid);
    return player;
}

ChatRecord Line(int32_t channel, const char* text, const char* nickname = "", int32_t colour = 0)
{
    ChatRecord record;
    // Clears the record so that the fields not set below are zero; both texts must fit their
    // fields.
    std::memset(&record, 0, sizeof record);
    record.matchid = kMatch;
    record.channel = channel;
    std::strcpy(record.context, text);
    std::strcpy(record.nickname, nickname);
    record.value = colour;
    return record;
}

// The sensitive-word module as the lobby binds it: one word.
const char* FindBadWord(const char* text)
{
    // Answers with the word it found, or null when there is none.
    return std::strstr(text, "坏话") ? "坏话" : nullptr;
}

// The room as the tests hold it: the tables it draws again are counted.
class RecordingRoom : public CDlgPublicRoom {
public:
    void RedrawTable(int32_t tableid) override
    {
        // Notes the table and then lets the room do its usual work, so counting changes nothing in
        // the behaviour.
        redrawn.push_back(tableid);
        CDlgPublicRoom::RedrawTable(tableid);
    }
    std::vector<int32_t> redrawn;
};

// The tests call the room's event handlers directly in place of a server. What the room sends goes
// through the server object into the fake connection, where SentLines reads it, and what it asks
// of the main window arrives at the recording parent.
class PublicRoomTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        // The folder name is the shortname given to the entry below.
        m_folder.WriteFile("game/Sample/table.ini", "room = { playernum = 2 }\n");
        g_localPlayer.SetSelf(Player(kSelf, "me"));
        entry = std::make_shared<MatchItem>();
        entry->info.matchid = kMatch;
        entry->info.gameid = kGame;
        entry->info.type = 4;
        std::strcpy(entry->info.name, "新手房");
        std::strcpy(entry->info.shortname, "Sample");
        // The room shows this text as its first chat line, so the chat view is not empty when a
        // test begins.
        entry->defaulttext = "欢迎来到新手房";
        // From here on whatever the server object sends ends up in the fake connection and not on
        // a network.
        server.SetConnection(&connect);
        server.OnConnect(true);
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, kRoomWidth, kRoomHeight), WS_VISIBLE));
        room = std::make_unique<RecordingRoom>();
        // The room gets a plain pointer, so the entry has to live as long as the room does.
        room->SetEntry(entry.get());
        ASSERT_TRUE(room->Create(CDlgPublicRoom::IDD, &parent));
        room->SetGameServer(&server);
        room->MoveWindow(0, 0, kRoomWidth, kRoomHeight);
        room->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The room goes first, while its parent, its server and its entry still exist.
        room.reset();
        parent.DestroyWindow();
        SetSensitiveWordCheck(nullptr);
        // Both hooks are process-wide, and an opener set by a test refers to that test's local
        // variables, so it must not outlive the test.
        SetWebAddressOpener({});
        g_localPlayer.SetSelf(RoomPlayer());
        SkinTest::TearDown();
    }

    // Sends a full table list with ids counted from 1, so the table with id n lies at index n - 1.
    // Only the first table has its flag set.
    void Tables(int count)
    {
        std::vector<TableEntry> tables(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            tables[static_cast<size_t>(i)].tableid = i + 1;
            tables[static_cast<size_t>(i)].flag = i == 0;
        }
        room->OnTableList(tables.data(), count);
    }
    std::string ChatText() { return room->GetChatView().GetTextRange(0, -1); }
    static size_t Occurrences(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        // Moves on by one byte after each hit, so overlapping hits would count as well.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
    // The colour of the character at a position of the chat view.
    COLORREF ColourAt(LONG position)
    {
        CRoomChatView& view = room->GetChatView();
        // Reads the colour through a selection of one character, which leaves the view's selection
        // changed.
        view.SetSel(position, position + 1);
        CHARFORMAT2 format{};
        // The structure's size has to be set before the call, as the rich edit message behind it
        // requires.
        format.cbSize = sizeof format;
        view.GetSelectionCharFormat(format);
        return format.crTextColor;
    }
    // The 18003 records sent on the game link since the last look.
    std::vector<ChatRecord> SentLines()
    {
        std::vector<ChatRecord> lines;
        for (const FakeIndirConnect::Sent& sent : connect.TakeSent()) {
            // Other messages are dropped here, and as TakeSent has already taken them they cannot
            // be looked at later.
            if (sent.id != 18003)
                continue;
            CBinaryStream stream;
            // The stream reads from the body in place, so the sent record must stay alive until it
            // is decoded.
            stream.Attach(sent.body.data(), sent.body.size());
            ChatRecord record;
            Deserialize18003(stream, record);
            lines.push_back(record);
        }
        return lines;
    }
    // Sets the text directly; no key strokes are involved.
    void Type(const char* text) { room->GetChatOption().GetInput().SetWindowText(text); }
    std::string Input()
    {
        std::string text;
        room->GetChatOption().GetInput().GetWindowText(text);
        return text;
    }

    // Members are destroyed in reverse order, so the room declared last goes before the parent,
    // the server, the connection and the entry it works with.
    std::shared_ptr<MatchItem> entry;
    FakeIndirConnect connect;
    CParvio server{kMatch};
    CRecorderWnd parent;
    std::unique_ptr<RecordingRoom> room;
};

// A window's place in the room's client area.
CRect PlaceIn(const CWnd& room, const CWnd& child)
{
    CRect rect;
    child.GetWindowRect(&rect);
    room.ScreenToClient(&rect);
    return rect;
}

TEST_F(PublicRoomTest, TheWindowsTakeTheirPlacesUnderTheTitleBandAndInTheRightColumn)
{
    // The heights are read from the skin's own images, so a redrawn skin does not break the
    // numbers below.
    const int title = QImage(QString::fromStdString(Resource("room_a1.bmp"))).height();
    const QSize props = QImage(QString::fromStdString(Resource("Prop/bkgnd.png"))).size();
    const QSize bar = QImage(QString::fromStdString(Resource("ChatOption/bkgnd.png"))).size();
    ASSERT_GT(title, 0);
    ASSERT_GT(props.height(), 0);
    ASSERT_GT(bar.height(), 0);
    // The right column is 275 wide; the props bar and the chat bar keep their own sizes, the list
    // takes 46 % of the rest less one pixel and the chat view 54 %, each under a line.
    const int rest = kRoomHeight - props.height() - bar.height();
    // Both shares are cut to whole pixels. With a rest of 410 the list ends at 187 (188.6 less 1)
    // and the chat view is given 221 (221.4).
    const int listBottom = static_cast<int>(rest * 0.46 - 1.0);
    const int propsBottom = listBottom + 1 + props.height();
    const int chatBottom = propsBottom + 2 + static_cast<int>(rest * 0.54);
    // The table view ends at 900 - 275 = 625. That column holds the dividing line, which is why
    // the right-hand windows start at 626.
    EXPECT_EQ(room->GetTableRect(), CRect(0, title, kRoomWidth - 275, kRoomHeight));
    EXPECT_EQ(room->GetListRect(), CRect(626, 0, kRoomWidth, listBottom));
    EXPECT_EQ(room->GetPropsRect(), CRect(626, listBottom + 1, 626 + props.width(), propsBottom));
    EXPECT_EQ(room->GetChatRect(), CRect(626, propsBottom + 1, 626 + 274, chatBottom));
    EXPECT_EQ(room->GetOptionRect(), CRect(626, chatBottom + 1, 626 + bar.width(), chatBottom + 1 + bar.height()));
    // Up to here only the calculated rectangles were checked; these lines check that the windows
    // really stand in them.
    EXPECT_EQ(PlaceIn(*room, room->GetRoomCtrl()), room->GetTableRect());
    EXPECT_EQ(PlaceIn(*room, *room->GetPlayerList()), room->GetListRect());
    EXPECT_EQ(PlaceIn(*room, room->GetPropsBar()), room->GetPropsRect());
    EXPECT_EQ(PlaceIn(*room, room->GetChatView()), room->GetChatRect());
    EXPECT_EQ(PlaceIn(*room, room->GetChatOption()), room->GetOptionRect());
    // The signal sits at the top right of the table column, the buttons in the title band.
    const CRect signal = PlaceIn(*room, room->GetSignal());
    EXPECT_EQ(signal.right, kRoomWidth - 275);
    EXPECT_EQ(signal.top, 4);
    const CRect quit = PlaceIn(*room, *room->GetDlgItem(1000));
    // The quit button ends 30 pixels before the right column, at 595.
    EXPECT_EQ(quit.right, kRoomWidth - 305);
    EXPECT_LE(quit.bottom, title);

    // The title band: its tile, the arrow, the room's name; the column's line to the right of it.
    const QImage shot = Snapshot(*room);
    const QImage tile(QString::fromStdString(Resource("room_a1.bmp")));
    // The tile is repeated across the band, so any free spot must match the tile's first column at
    // the same height.
    EXPECT_EQ(shot.pixel(95, title / 2), tile.pixel(0, title / 2));  // between the name and the buttons
    EXPECT_EQ(PixelAt(shot, kRoomWidth - 275, title + 100), RGB(136, 201, 254));
    EXPECT_EQ(PixelAt(shot, 700, listBottom), RGB(136, 201, 254));
    // The arrow counts wherever a pixel differs from the tile, the name only where a pixel is
    // dark.
    int arrowPixels = 0, textPixels = 0;
    for (int y = 0; y < title; ++y) {
        for (int x = 4; x < 12; ++x)
            arrowPixels += shot.pixel(x, y) != tile.pixel(0, y);
        for (int x = 15; x < 80; ++x)
            textPixels += qGray(shot.pixel(x, y)) < 100;
    }
    EXPECT_GT(arrowPixels, 10);
    EXPECT_GT(textPixels, 10) << "the room's name";
}

TEST_F(PublicRoomTest, TheTablesAndPlayersShowAndTheLostLinkEmptiesTheRoomOnce)
{
    // The loading window shows until the first table list; a list of no tables still shows the view.
    EXPECT_TRUE(room->GetLoadingWindow().IsWindowVisible());
    EXPECT_EQ(room->GetLoadingWindow().GetPicture().GetFrameCount(), 8);
    Tables(0);
    EXPECT_FALSE(room->GetLoadingWindow().IsWindowVisible());
    EXPECT_EQ(room->GetRoomCtrl().GetItemCount(), 0);
    EXPECT_TRUE(room->GetRoomCtrl().IsWindowVisible());
    // A second list replaces the empty one without the loading window coming back into play.
    Tables(3);
    EXPECT_EQ(room->GetRoomCtrl().GetItemCount(), 3);

    // One player is not sorted, two are.
    EXPECT_EQ(room->OnPlayerList({Player(701, "b")}), 1);
    EXPECT_EQ(room->GetPlayerList()->GetSortColumn(), 0);
    EXPECT_EQ(room->OnPlayerList({Player(kSelf, "me")}), 2);
    EXPECT_EQ(room->GetPlayerList()->GetSortColumn(), 1);
    EXPECT_EQ(room->ListRows().front().numberid, kSelf) << "the signed-in player comes first";

    room->OnGameServerClose();
    // The notice comes through the message loop, so it is waited for and not read at once.
    PumpUntil([&] { return Occurrences(ChatText(), "您与服务器断开连接") > 0; });
    // Leaves time for a second notice to turn up; without it the check for exactly one would prove
    // little.
    PumpFor(50);
    EXPECT_TRUE(room->PlayerMap().empty());
    EXPECT_EQ(room->GetListRowCount(), 0);
    // The first table was locked by its flag in the list, and the lost link clears that.
    EXPECT_EQ(room->Tables()[0].locked, 0);
    EXPECT_EQ(Occurrences(ChatText(), "您与服务器断开连接，请检查您的网络或稍后重新尝试"), 1u);
    EXPECT_EQ(room->GetSignal().GetWindowTextLength(), 0);

    // Linked again, the server lists the same tables: the room holds them once.
    Tables(3);
    EXPECT_EQ(room->Tables().size(), 3u);
    EXPECT_EQ(room->GetRoomCtrl().GetItemCount(), 3);
}

// The signed-in player's own new base information (a rename, a membership) takes its row and its
// record, and its table is drawn again, which shows the nickname by the seat; a player the room
// does not hold changes nothing.
TEST_F(PublicRoomTest, TheOwnNewBaseInformationRenamesTheRowAndRedrawsTheTable)
{
    Tables(3);
    RoomPlayer self = Player(kSelf, "me");
    self.game.tableid = 2;
    self.game.seat = 1;
    room->OnPlayerList({self});
    // Forgets what the player list itself had redrawn, so that only the calls below count.
    room->redrawn.clear();
    PlayerBaseInfo info = self.base;
    std::strcpy(info.nickname, "renamed");
    // A number one higher is not in the room, so no table may be drawn again.
    room->OnPlayerBaseInfo(kArea, kSelf + 1, info);
    EXPECT_TRUE(room->redrawn.empty());
    room->OnPlayerBaseInfo(kArea, kSelf, info);
    EXPECT_STREQ(room->FindPlayer(kSelf, kArea)->base.nickname, "renamed");
    EXPECT_STREQ(room->ListRows().front().base.nickname, "renamed");
    // Exactly one redraw, of table 2, where the player sits.
    EXPECT_EQ(room->redrawn, std::vector<int32_t>{2});
}

// The remap is a list indexed by the old seat that holds the new one, applied to the players of
// one table.
TEST_F(PublicRoomTest, ASeatRemapMovesOnlyThatTablesPlayersAndGiftsGoByItemId)
{
    Tables(3);
    std::vector<RoomPlayer> players;
    const int32_t places[][3] = {{701, 1, 0}, {702, 1, 1}, {703, 2, 0}, {704, 1, 7}};  // numberid, table, seat
    for (const auto& place : places) {
        RoomPlayer player = Player(place[0]);
        player.game.tableid = place[1];
        player.game.seat = place[2];
        players.push_back(player);
    }
    room->OnPlayerList(players);
    // Two seats change places: 701 goes from 0 to seats[0] = 1 and 702 from 1 to seats[1] = 0.
    const int32_t seats[SeatChangeInGame::kCapacity] = {1, 0};
    // Only two entries count, so seat 7 of player 704 lies past the list and is left alone.
    room->OnChangeSeatInGame(1, 2, seats);
    EXPECT_EQ(room->FindPlayer(701, kArea)->game.seat, 1);
    EXPECT_EQ(room->FindPlayer(702, kArea)->game.seat, 0);
    EXPECT_EQ(room->FindPlayer(703, kArea)->game.seat, 0) << "another table";
    EXPECT_EQ(room->FindPlayer(704, kArea)->game.seat, 7) << "a seat past the list keeps its place";

    auto gifts = std::make_unique<EntryList>();
    gifts->count = 2;
    gifts->items[0] = {3, "flower", 1, 2, 10, {}};
    gifts->items[1] = {4, "card", 3, 3, 20, {}};
    room->OnEntryList(gifts.get());
    // A later list adds to the gifts and does not replace them all: item 3 becomes the rose, item
    // 4 stays.
    gifts->count = 1;
    gifts->items[0] = {3, "rose", 1, 2, 15, {}};
    room->OnEntryList(gifts.get());
    // With a count of 0 the item below must not be read, although it is filled in.
    gifts->count = 0;
    gifts->items[0] = {9, "none", 1, 2, 15, {}};
    room->OnEntryList(gifts.get());
    ASSERT_EQ(room->Gifts().size(), 2u);
    EXPECT_STREQ(room->Gifts().at(3).name, "rose");
    EXPECT_EQ(room->Gifts().at(3).price, 15);
    EXPECT_STREQ(room->Gifts().at(4).name, "card");
}

// The players of a table in seat order, and its onlooker count, as the table view draws them.
std::vector<int32_t> AtTable(CDlgPublicRoom& room, int32_t tableid, int32_t* lookersOn = nullptr)
{
    std::vector<RoomPlayer*> players;
    // Table ids count from 1, as Tables hands them out, so an id that is not in the list must not
    // be passed.
    RoomTable& table = room.GetRoomCtrl().Tables()[static_cast<size_t>(tableid - 1)];
    // Fills in the players and also brings the table's onlooker count up to date, so the count is
    // read only after this call.
    room.GetRoomCtrl().PlayersAtTable(players, table);
    if (lookersOn)
        *lookersOn = table.lookerOnCount;
    std::vector<int32_t> ids;
    for (const RoomPlayer* player : players)
        ids.push_back(player->numberid);
    return ids;
}

// Records changed through the map as the main window changes them, and seat changes the list is
// not told of: a move brings every such row up to date, not only the mover's, and the tables find
// their players wherever they went.
TEST_F(PublicRoomTest, AMoveRefreshesEveryRowBehindItsRecordAndTablesFindTheirPlayers)
{
    Tables(3);
    std::vector<RoomPlayer> players{Player(701, "a"), Player(702, "b"), Player(703, "c"), Player(704, "d")};
    players[0].game.tableid = 1;
    players[0].game.seat = 0;
    room->OnPlayerList(players);
    // The map's key has the number in the low 32 bits and the area above it: number 701 in area 5
    // is 0x5000002BD. The cast through uint32_t keeps a negative number from spreading into the
    // area's half.
    const auto key = [](int32_t numberid) { return uint64_t(uint32_t(numberid)) | (uint64_t(kArea) << 32); };
    EXPECT_EQ(AtTable(*room, 1), (std::vector<int32_t>{701}));
    EXPECT_TRUE(AtTable(*room, 2).empty());
    EXPECT_TRUE(AtTable(*room, 3).empty());

    // Puts 702 at table 2, as the later look at that table shows.
    room->ChangeSeat(702, kArea, -1, -1, 0, 2, 1, 0, -1, -1, 0);
    // A game record as the main window takes it: the row first, then the map, with more.
    RoomPlayer row = room->PlayerMap().at(key(703));
    row.game.tableid = 3;
    row.game.seat = 0;
    row.game.score = 77;
    room->AddOrUpdatePlayer(row);
    room->PlayerMap().at(key(703)).game = row.game;
    // The row was handed over with the old nickname, so row and record now differ until the next
    // refresh.
    std::strcpy(room->PlayerMap().at(key(703)).base.nickname, "c2");
    // Only 704 moves, yet the rows of 702 and 703 must be right afterwards too.
    room->MovePlayer(kArea, 704, 1, 1, -1, 0);

    const std::vector<RoomPlayer> rows = room->ListRows();
    ASSERT_EQ(rows.size(), 4u);
    // Compares whole records byte by byte, so a single stale field in a row is found.
    for (const RoomPlayer& listed : rows)
        EXPECT_EQ(std::memcmp(&listed, &room->PlayerMap().at(key(listed.numberid)), sizeof listed), 0)
            << listed.numberid;
    int32_t lookersOn = 0;
    EXPECT_EQ(AtTable(*room, 1, &lookersOn), (std::vector<int32_t>{701, 704}));
    // 704 is the onlooker here; it is listed among the table's players and counted as well.
    EXPECT_EQ(lookersOn, 1);
    EXPECT_EQ(AtTable(*room, 2), (std::vector<int32_t>{702}));
    EXPECT_EQ(AtTable(*room, 3), (std::vector<int32_t>{703}));

    // A whole record replaced, as the main window does it before refreshing every row.
    RoomPlayer moved = room->PlayerMap().at(key(701));
    moved.game.tableid = 3;
    moved.game.seat = 1;
    // Writes to the map behind the room's back; UpdatePlayers then has to find the new table
    // without being told who moved.
    room->PlayerMap().at(key(701)) = moved;
    room->UpdatePlayers();
    EXPECT_EQ(AtTable(*room, 1, &lookersOn), (std::vector<int32_t>{704}));
    EXPECT_EQ(AtTable(*room, 3), (std::vector<int32_t>{703, 701}));

    // The record leaves the map before the room is told, and the row must still go, leaving three.
    room->PlayerMap().erase(key(703));
    room->RemovePlayer(703, kArea);
    EXPECT_EQ(AtTable(*room, 3), (std::vector<int32_t>{701}));
    EXPECT_EQ(room->GetListRowCount(), 3);
}

// The menu offers gifts 0 to 100 only: a server's endless list of other ids keeps the map (which
// every right click copies) at what the menu can show.
TEST_F(PublicRoomTest, TheGiftMapKeepsOnlyWhatTheMenuCanOffer)
{
    auto gifts = std::make_unique<EntryList>();
    for (int32_t batch = 0; batch < 50; ++batch) {
        // The batches run on without a gap from id -1000, so ids below the menu's range, inside it
        // and far above it all arrive.
        gifts->count = EntryList::kCapacity;
        for (int32_t i = 0; i < EntryList::kCapacity; ++i)
            gifts->items[i] = {batch * EntryList::kCapacity + i - 1000, "gift", 2, 3, 1, {}};
        room->OnEntryList(gifts.get());
    }
    // Both ends count: ids 0 to 100 are 101 gifts.
    EXPECT_EQ(room->Gifts().size(), static_cast<size_t>(PlayerMenu::kLastGiftId + 1));
    EXPECT_EQ(room->Gifts().begin()->first, 0);
    EXPECT_EQ(room->Gifts().rbegin()->first, PlayerMenu::kLastGiftId);
}

// Table options the disk does not take are kept for the visit, and the player is told where the
// change was made (the room's box) that the next visit starts from the old ones.
TEST_F(PublicRoomTest, TableOptionsThatCannotBeSavedAreToldInTheRoom)
{
    room->OnRoomButton(CDlgPublicRoom::kRoomOptionButton);
    ASSERT_NE(room->GetRoomOption(), nullptr);
    // Works on a copy; the room learns of the change only through the box and the message below.
    TableOption changed = room->GetPlayerOptions();
    changed.limitMinCoin = 1;
    changed.minCoin = changed.minCoin + 100;
    room->GetRoomOption()->SetOptions(changed);
    {
        // Writes to files with this name part fail until the block ends, so the save after it
        // works again.
        ScopedWriteFault full("My_game_");
        room->SendMessage(LobbyMessage::kRoomOptionChanged);
        // Shows that the save really met the fault; otherwise the checks below could pass for
        // another reason.
        EXPECT_GE(full.Refused(), 1);
    }
    EXPECT_EQ(room->GetPlayerOptions().minCoin, changed.minCoin) << "kept for this visit";
    EXPECT_EQ(room->GetMessageDlg()->GetText(), "房间设置未能保存（磁盘空间已满），下次进入房间时将恢复原来的设置。");
    EXPECT_TRUE(room->GetMessageDlg()->IsWindowVisible());

    // A new value again, so the second message has a real change to save.
    changed.minCoin += 100;
    room->GetRoomOption()->SetOptions(changed);
    // Hides the first notice, so a visible box afterwards could only come from the second save.
    room->GetMessageDlg()->ShowWindow(SW_HIDE);
    room->SendMessage(LobbyMessage::kRoomOptionChanged);
    EXPECT_FALSE(room->GetMessageDlg()->IsWindowVisible()) << "a save that works says nothing";
}

TEST_F(PublicRoomTest, EscapeDoesNotCloseTheRoom)
{
    MSG escape{room->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, {}};
    // The key is reported as handled, so it is not passed on as a normal message.
    EXPECT_TRUE(room->PreTranslateMessage(&escape));
    // The cancel command, which closes a dialog by default, is sent on its own as well, since it
    // can arrive without the key.
    room->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(room->GetSafeHwnd() && room->IsWindowVisible());
}

TEST_F(PublicRoomTest, ChatLinesShowByKindWithTheirHeadsAndColours)
{
    struct Case {
        int32_t channel;
        const char* nickname;
        std::string head;
        COLORREF body;
    };
    // Lines of channels 8, 16 and 64 start with the speaker's name. They and 0x10000 take the
    // colour 0x123456 from the record, while the other channels have a fixed one.
    const Case cases[] = {
        {1, "甲", "", 0xFF},          {8, "甲", "甲：", 0x123456},   {16, "乙", "乙：", 0x123456},
        {64, "丙", "丙：", 0x123456}, {0x10000, "甲", "", 0x123456}, {0x100000, "甲", "", 0x1717FA},
        {0, "甲", "", 0xFF},          {0x4000, "甲", "", 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // The view already holds the room's notice and the earlier cases, so each case looks only
        // at what comes after this point.
        const LONG start = room->GetChatView().GetTextLength();
        const ChatRecord record = Line(c.channel, "你好", c.nickname, 0x123456);
        EXPECT_EQ(room->SendMessage(LobbyMessage::kChatLine, reinterpret_cast<WPARAM>(&record)), 0);
        // A kind that has an icon spends one character position on it, which shifts everything
        // after it.
        const LONG icon = CChatRichEdit::KindIcon(c.channel) >= 0 ? 1 : 0;
        // Positions in the view count characters and not bytes: a name of one character and its
        // colon are 4 bytes but 2 positions.
        const LONG head = static_cast<LONG>(c.head.size() / 2);  // two-byte characters
        EXPECT_EQ(room->GetChatView().GetTextRange(start + icon, -1), c.head + "你好\r");
        if (head > 0) {
            // The name is black, whatever colour the text after it has.
            EXPECT_EQ(ColourAt(start + icon), 0u);
        }
        EXPECT_EQ(ColourAt(start + icon + head), c.body);
    }
}

TEST_F(PublicRoomTest, BlockedChatDropsLinesButNotTheRoomsOwnNotices)
{
    room->GetChatOption().GetButton(CChatOption::kBlockButton).SendMessage(BM_CLICK);
    // The click takes effect through the message loop, so the test waits for the state to change.
    ASSERT_TRUE(PumpUntil([&] { return room->IsChatBlocked(); }));
    EXPECT_FALSE(room->GetChatOption().GetButton(CChatOption::kBlockButton).IsWindowVisible());
    EXPECT_TRUE(room->GetChatOption().GetButton(CChatOption::kUnblockButton).IsWindowVisible());
    const ChatRecord speaker = Line(16, "大喇叭的话", "甲");
    // The answer 1 means that the line was dropped; the same line gets 0 once chat is unblocked.
    EXPECT_EQ(room->SendMessage(LobbyMessage::kChatLine, reinterpret_cast<WPARAM>(&speaker)), 1);
    EXPECT_EQ(ChatText().find("大喇叭的话"), std::string::npos);
    // The room writes this notice itself and not through the chat message, so the block does not
    // hold it back.
    room->OnSpeaker(nullptr, 1);
    EXPECT_NE(ChatText().find("您输入的太快，请稍候再尝试"), std::string::npos);

    room->GetChatOption().GetButton(CChatOption::kUnblockButton).SendMessage(BM_CLICK);
    ASSERT_TRUE(PumpUntil([&] { return !room->IsChatBlocked(); }));
    EXPECT_TRUE(room->GetChatOption().GetButton(CChatOption::kBlockButton).IsWindowVisible());
    EXPECT_EQ(room->SendMessage(LobbyMessage::kChatLine, reinterpret_cast<WPARAM>(&speaker)), 0);
    EXPECT_NE(ChatText().find("大喇叭的话"), std::string::npos);
}

TEST_F(PublicRoomTest, TheRoomNoticeAndTheRankingLinesAreTheRoomsOwn)
{
    // Position 0 is the notice's icon, so the text starts at 1.
    EXPECT_EQ(ChatText().find("欢迎来到新手房"), 1u) << "after its icon";
    CharmRanking ranking{};
    ranking.entries[1] = {5, 1001, 0, 0, 321, "小明"};
    // Index 10 lies past the entries the room reads, so this name must not show up.
    ranking.entries[10] = {7, 1002, 0, 0, 1, "not read"};
    std::memset(ranking.entries[2].nickname, 'x', sizeof ranking.entries[2].nickname);  // no terminator
    ranking.entries[2].rank = 6;
    // Of all entries only 1 and 2 give a line; the zeroed ones are passed over.
    room->ShowCharmRanking(&ranking);
    const std::string text = ChatText();
    EXPECT_EQ(Occurrences(text, "在魅力大冲关中"), 2u);
    EXPECT_NE(text.find("小明【1001】 在魅力大冲关中排名第 5 名，魅力值为 321"), std::string::npos);
    // The name fills its field to the last byte, and the line must stop after those 32 letters and
    // not run on into the next field.
    EXPECT_NE(text.find(std::string(32, 'x') + "【0】 在魅力大冲关中排名第 6 名"), std::string::npos);
    EXPECT_EQ(text.find("not read"), std::string::npos);
}

TEST_F(PublicRoomTest, AClickedLinkOpensOnlyForAWebAddress)
{
    std::vector<std::string> opened;
    // The opener refers to a local variable; TearDown removes it before another test can reach it.
    SetWebAddressOpener([&](const std::string& address) { opened.push_back(address); });
    // Only the two web schemes pass, in capitals too. File and script addresses, a plain path and
    // the empty text open nothing.
    for (const char* link : {"http://127.0.0.1/a", "https://example.com/", "file:///etc/passwd", "/usr/bin/xterm",
                             "javascript:alert(1)", "HTTPS://EXAMPLE.COM/x", ""})
        room->OnLinkClick(0, 0, 0, link);
    EXPECT_EQ(opened,
              (std::vector<std::string>{"http://127.0.0.1/a", "https://example.com/", "HTTPS://EXAMPLE.COM/x"}));

    // The links of a player's line reach the same place.
    opened.clear();
    // A link is written as its text, an @ and its address between the marks. Both become links in
    // the view, and only the click decides whether the address may be opened.
    const ChatRecord record = Line(64, "看<$这里@http://127.0.0.1/a@$>和<$那里@file:///etc/passwd@$>", "甲");
    room->SendMessage(LobbyMessage::kChatLine, reinterpret_cast<WPARAM>(&record));
    ASSERT_EQ(room->GetChatView().GetLinks().size(), 2u);
    for (const ChatLink& link : room->GetChatView().GetLinks())
        room->OnLinkClick(link.cpMin, link.cpMax, link.data, link.text);
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1/a"});
}

TEST_F(PublicRoomTest, TheChatBarSendsTheLineAndRefusesAResendWithinItsLock)
{
    // The name is 1 + 10 * 2 = 21 bytes. The limit of 20 would split the last character, so it is
    // left out whole and 19 bytes are sent.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { std::strcpy(self.base.nickname, "a一二三四五六七八九十"); });
    // The input's text colour travels with the line as its value field.
    room->GetChatOption().GetInput().SetTextColor(RGB(1, 2, 3));
    Type("第一句");
    room->GetChatOption().Send();
    std::vector<ChatRecord> sent = SentLines();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].matchid, kMatch);
    EXPECT_EQ(sent[0].channel, 64);
    EXPECT_EQ(sent[0].numberid, kSelf);
    EXPECT_EQ(sent[0].areaid, kArea);
    EXPECT_STREQ(sent[0].context, "第一句");
    EXPECT_STREQ(sent[0].nickname, "a一二三四五六七八九") << "20 bytes, cut between characters";
    EXPECT_EQ(sent[0].rfield, 0);
    EXPECT_STREQ(sent[0].rfieldstr, "");
    EXPECT_EQ(sent[0].value, static_cast<int32_t>(RGB(1, 2, 3)));
    // A line that was sent empties the input, while one refused by the lock stays there for
    // another try.
    EXPECT_EQ(Input(), "");
    EXPECT_TRUE(room->GetChatOption().IsSendLocked());

    // Within the lock: the room says so, nothing goes out, the text stays; an empty input does nothing.
    Type("第二句");
    room->GetChatOption().Send();
    EXPECT_TRUE(SentLines().empty());
    EXPECT_EQ(Input(), "第二句");
    EXPECT_EQ(Occurrences(ChatText(), "您输入的太快，请稍候再尝试"), 1u);
    room->GetChatOption().Send();
    EXPECT_EQ(Occurrences(ChatText(), "您输入的太快，请稍候再尝试"), 2u) << "each time";
    // An empty input is passed over before the lock is looked at, so it adds no third notice.
    Type("");
    room->GetChatOption().Send();
    EXPECT_EQ(Occurrences(ChatText(), "您输入的太快，请稍候再尝试"), 2u);

    // The lock's timer ends it; Enter in the input sends.
    room->GetChatOption().SendMessage(WM_TIMER, CChatOption::kSendLockTimer);
    EXPECT_FALSE(room->GetChatOption().IsSendLocked());
    const std::string full(140, 'x');
    Type(full.c_str());
    // The key has to reach the inner edit field if the control has one; otherwise the control's
    // own widget takes it.
    auto* edit = room->GetChatOption().GetInput().GetWidget()->findChild<QLineEdit*>();
    PressKey(edit ? static_cast<QWidget*>(edit) : room->GetChatOption().GetInput().GetWidget(), Qt::Key_Return);
    sent = SentLines();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::string(sent[0].context), full) << "140 bytes go whole";
    EXPECT_EQ(room->GetChatOption().GetInput().SendMessage(EM_GETLIMITTEXT), 140);
}

// Identities 8 and 16 may send the word as long as their days left are not below zero: 8 with 0 is
// sent, 8 with -1 is refused. Identity 4 is refused even with 10 days left.
TEST_F(PublicRoomTest, ASensitiveWordIsRefusedExceptFromARunningAdministrator)
{
    SetSensitiveWordCheck(&FindBadWord);
    struct Case {
        int32_t identity, memberleftdays;
        bool sent;
    };
    for (const Case& c :
         {Case{0, 0, false}, Case{4, 10, false}, Case{8, -1, false}, Case{8, 0, true}, Case{16, 3, true}}) {
        SCOPED_TRACE(std::to_string(c.identity) + "/" + std::to_string(c.memberleftdays));
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
            self.base.identity = c.identity;
            self.base.memberleftdays = c.memberleftdays;
        });
        // A case that was sent leaves the lock on, and without ending it the next case would be
        // refused for the wrong reason.
        room->GetChatOption().SendMessage(WM_TIMER, CChatOption::kSendLockTimer);
        Type("说坏话了");
        room->GetChatOption().Send();
        EXPECT_EQ(SentLines().size(), c.sent ? 1u : 0u);
        // The input is emptied in both outcomes, unlike with the lock.
        EXPECT_EQ(Input(), "");
        // A refused text starts no lock, so a corrected one can follow at once.
        EXPECT_EQ(room->GetChatOption().IsSendLocked(), c.sent);
        CMessageDlg* box = room->GetChatOption().GetMessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->IsWindowVisible() != FALSE, !c.sent);
        if (!c.sent) {
            EXPECT_EQ(box->GetText(), "消息含有敏感词汇，无法发送！");
        }
        // The box is used again by the next case, which must find it hidden.
        box->ShowWindow(SW_HIDE);
    }
    // Without the module every text goes out.
    SetSensitiveWordCheck(nullptr);
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.base.identity = 0; });
    room->GetChatOption().SendMessage(WM_TIMER, CChatOption::kSendLockTimer);
    Type("说坏话了");
    room->GetChatOption().Send();
    EXPECT_EQ(SentLines().size(), 1u);
}

TEST_F(PublicRoomTest, TheChatBarsOptionsClearTheViewAndAskForTheLoudspeakerAtTheTableViewsCorner)
{
    struct Request {
        int32_t values[4];
        int32_t point[2];
    };
    std::vector<Request> requests;
    // Stands in for the main window, which gets the loudspeaker request as two pointers: four
    // numbers in wParam and a screen point in lParam.
    parent.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != LobbyMessage::kShowSpeakerDialog)
            return std::nullopt;
        Request request;
        // Copies the numbers while the message is being handled, as the pointers need not be valid
        // after it returns.
        std::memcpy(request.values, reinterpret_cast<const int32_t*>(wParam), sizeof request.values);
        std::memcpy(request.point, reinterpret_cast<const int32_t*>(lParam), sizeof request.point);
        requests.push_back(request);
        return 0;
    };
    room->GetChatOption().GetButton(CChatOption::kBigSpeakerButton).SendMessage(BM_CLICK);
    room->GetChatOption().GetButton(CChatOption::kSmallSpeakerButton).SendMessage(BM_CLICK);
    ASSERT_EQ(requests.size(), 2u);
    CRect corner = room->GetTableRect();
    // The point is the lower right corner of the table view in screen coordinates.
    room->ClientToScreen(&corner);
    // The button's number, then 2 for the big loudspeaker and 1 for the small one, then the room's
    // game and match.
    EXPECT_EQ(std::vector<int32_t>(requests[0].values, requests[0].values + 4),
              (std::vector<int32_t>{1144, 2, kGame, kMatch}));
    EXPECT_EQ(std::vector<int32_t>(requests[1].values, requests[1].values + 4),
              (std::vector<int32_t>{1145, 1, kGame, kMatch}));
    EXPECT_EQ(requests[1].point[0], corner.right);
    EXPECT_EQ(requests[1].point[1], corner.bottom);

    // The view must hold something first, or the cleared text would prove nothing.
    ASSERT_FALSE(ChatText().empty());
    room->GetChatOption().GetButton(CChatOption::kClearButton).SendMessage(BM_CLICK);
    EXPECT_EQ(ChatText(), "");
}

// A press in the props bar reaches the main window with the room's game and match.
TEST_F(PublicRoomTest, APropsBarPressGoesToTheMainWindowWithTheRoomsGameAndMatch)
{
    std::vector<std::vector<int32_t>> requests;
    parent.handler = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_XPBUTTON_DOWN)
            return std::nullopt;
        const auto* values = reinterpret_cast<const int32_t*>(wParam);
        // Keeps a copy of the four numbers, since the pointer belongs to the sender.
        requests.emplace_back(values, values + 4);
        return 1;
    };
    CXpButtonEx* clean = room->GetPropsBar().Button(119);
    ASSERT_NE(clean, nullptr);
    SendMouse(clean->GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    // Press and release both fall on the button, which makes a full click; the request comes later
    // through the message loop.
    SendMouse(clean->GetWidget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(5, 5));
    ASSERT_TRUE(PumpUntil([&] { return !requests.empty(); }));
    EXPECT_EQ(requests[0], (std::vector<int32_t>{119, 0, kGame, kMatch}));
}

TEST_F(PublicRoomTest, TheLoadingPicturePlaysItsFramesWithTheirDelays)
{
    CGifStatic& picture = room->GetLoadingWindow().GetPicture();
    EXPECT_FALSE(picture.IsRunning()) << "the room only ever hides it";
    picture.Start();
    // Starting a running picture again must do no harm: it still runs and is still at frame 0.
    picture.Start();
    EXPECT_TRUE(picture.IsRunning());
    EXPECT_EQ(picture.GetActiveFrame(), 0);
    // Waits for the second step, so the timer must have gone on after the first frame change.
    ASSERT_TRUE(PumpUntil([&] { return picture.GetActiveFrame() == 2; }));
    picture.Stop();
    EXPECT_FALSE(picture.IsRunning());

    // A missing picture: nothing to play. A still one shows its one frame again.
    int width = 0, height = 0;
    EXPECT_FALSE(picture.Load(Resource("EnterRoom/none.gif").c_str(), &width, &height));
    // After a failed Load a start must not set the timer going.
    picture.Start();
    EXPECT_FALSE(picture.IsRunning());
    const unsigned char still[] = {'G', 'I', 'F', '8',  '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0xFF, 0,
                                   0,   0,   0,   0xFF, 0x21, 0xF9, 4, 0, 0, 0,    0,    0, 0x2C, 0,    0,
                                   0,   0,   1,   0,    1,    0,    0, 2, 2, 0x44, 0x01, 0, 0x3B};
    // The length is passed along because the bytes contain zeros, at which a plain text would end.
    m_folder.WriteFile("still.gif", std::string(reinterpret_cast<const char*>(still), sizeof still));
    ASSERT_TRUE(picture.Load((m_folder.Path() + "still.gif").c_str(), &width, &height));
    EXPECT_EQ(width, 1);
    picture.Start();
    EXPECT_TRUE(picture.IsRunning());
    picture.SendMessage(WM_TIMER, CGifStatic::kFrameTimer);
    // The step after the only frame leads back to frame 0, and the picture counts as running.
    EXPECT_EQ(picture.GetActiveFrame(), 0);
    EXPECT_TRUE(picture.IsRunning());
}

// The room page: its rooms inside its frame, found by matchid or by game.
TEST_F(PublicRoomTest, ThePageHoldsItsRoomsInsideItsFrameAndFindsTheFirstOfAGame)
{
    CParvio first{kMatch}, second{42};
    CDlgRoomPage page;
    ASSERT_TRUE(page.Create(CDlgRoomPage::IDD, &parent));
    page.MoveWindow(0, 0, 800, 500);
    page.ShowWindow(SW_SHOW);
    // A copy of the first entry, so both rooms have the same game and differ only in their match.
    auto other = std::make_shared<MatchItem>(*entry);
    other->info.matchid = 42;
    CDlgPublicRoom* high = page.AddPublicRoom(&first, kMatch, entry.get());
    CDlgPublicRoom* low = page.AddPublicRoom(&second, 42, other.get());
    ASSERT_NE(high, nullptr);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(page.FindPublicRoom(kMatch), high);
    EXPECT_EQ(page.FindPublicRoom(43), nullptr);
    // The room with match 42 was added last and is still found before 88, so the order of adding
    // does not matter.
    EXPECT_EQ(page.FindPublicRoomByGameId(kGame), low) << "the smaller matchid";
    EXPECT_EQ(page.FindPublicRoomByGameId(kGame + 1), nullptr);
    EXPECT_TRUE(page.HasRooms());
    // The page keeps a frame of 2 pixels on each side: 800 by 500 leaves 2 to 798 and 2 to 498.
    EXPECT_EQ(PlaceIn(page, *low), CRect(2, 2, 798, 498));
    page.ResizeRooms(600, 400);
    EXPECT_EQ(PlaceIn(page, *high), CRect(2, 2, 598, 398));
    page.MoveWindow(0, 0, 600, 400);
    // The rooms and the home page cover the inside, so they are hidden to let the page's own
    // ground be seen.
    high->ShowWindow(SW_HIDE);
    low->ShowWindow(SW_HIDE);
    page.GetChildExplorer()->ShowWindow(SW_HIDE);
    const QImage shot = Snapshot(page);
    // The frame is two lines, one pixel each, in different colours, with the ground inside them.
    EXPECT_EQ(PixelAt(shot, 0, 100), RGB(136, 201, 254));
    EXPECT_EQ(PixelAt(shot, 1, 100), RGB(1, 108, 204));
    EXPECT_EQ(PixelAt(shot, 300, 200), RGB(85, 179, 253));
    page.DestroyWindow();
}

// The home page's browser covers the whole child: the child never erases its ground under it.
TEST_F(PublicRoomTest, TheHomePageChildLeavesItsGroundUnerased)
{
    CDlgRoomPage page;
    ASSERT_TRUE(page.Create(CDlgRoomPage::IDD, &parent));
    CDlgChildExplorer* home = page.GetChildExplorer();
    ASSERT_NE(home, nullptr);
    // A colour used by nothing else in the test, so painting by the child would show.
    Canvas canvas(40, 40, RGB(12, 34, 56));
    // TRUE tells the system that the ground is dealt with, so it does not erase it either.
    EXPECT_EQ(home->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas.dc)), TRUE);
    EXPECT_EQ(canvas.dc.GetPixel(20, 20), RGB(12, 34, 56));
    page.DestroyWindow();
}

}  // namespace publicroomtest
