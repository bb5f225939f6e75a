// The room view's drawing, probed on solid-colour pictures: seats, desk, lock, labels and layout rules.
#include "RoomCtrlFixture.h"

#include "controls/XpButtonEx.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Font.h"
#include "tools/testkit/LogLines.h"
#include "tests/fixtures/TestCanvas.h"

#include <algorithm>
#include <filesystem>

namespace roomtest {
namespace {

// Checks what the room view draws by grabbing its widget into an image and comparing pixels with
// the solid colours the fixture gives each picture, so a colour names the layer that ended on top.
// A test writes its layout and pictures first, builds the view with Make or by hand, edits
// Tables() and Players() directly and then takes a Shot, which At and TextDrawn read in cell
// coordinates. The last tests leave the drawing for hit testing and for LoadImages, which fills
// the CAvatarMap that the whole process shares, so what one test loads there can still be present
// in the next.
class RoomCtrlDrawTest : public RoomCtrlTest {
protected:
    // The view as it shows now, with a point of a cell in cell coordinates.
    QImage Shot() { return view->GetWidget()->grab().toImage(); }
    // The table argument is the cell's place counted from 1, while GetCellRect counts from 0. It
    // is not the tableid, which a test may change. The cell has to lie inside the grabbed picture
    // for the pixel to mean anything.
    COLORREF At(const QImage& shot, int table, int x, int y)
    {
        const CRect cell = view->GetCellRect(table - 1);
        return RgbToColor(shot.pixel(cell.left + x, cell.top + y));
    }
    // The pixels of the rectangle of a cell as the cell background with the text drawn on it.
    bool TextDrawn(const QImage& shot, int table, const CRect& rect, const char* text, UINT format, COLORREF colour)
    {
        // The canvas has the size of a probe cell, so the same x and y serve both pictures. The
        // comparison is exact over the whole rectangle: anything else the view draws inside it, or
        // another background, makes the answer false.
        Canvas expected(200, 220, kCellColour);
        CFont font;
        // The size is in tenths of a point, so 90 is 9 points. The expected text is drawn at run
        // time instead of being kept as a picture, so the check doesn't depend on which glyphs the
        // machine has for the font.
        font.CreatePointFont(90, "宋体");
        DrawTextTransparent(&expected.dc, rect, format, text, colour, &font);
        const QImage* drawn = expected.dc.GetImage();
        const CRect cell = view->GetCellRect(table - 1);
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < std::min<int>(rect.right, 200); ++x)  // the cell cuts what passes it
                if (drawn->pixel(x, y) != shot.pixel(cell.left + x, cell.top + y))
                    return false;
        return true;
    }
};

TEST_F(RoomCtrlDrawTest, TheLayoutFileSetsTheCellsAndTheirColours)
{
    Make(3);
    // This 3 is playernum from the layout and has nothing to do with the three tables made above.
    EXPECT_EQ(view->GetPlayerNum(), 3);
    EXPECT_EQ(view->GetCellRect(0).Width(), 200);
    EXPECT_EQ(view->GetCellRect(0).Height(), 220);
    const QImage shot = Shot();
    // The point is right of the desk, which ends at x = 140, and of chair 1, which ends at x =
    // 150, so the bare cell shows. Its colour comes from the bkgcolor of desk, whereas the grid
    // between the cells takes the bkgcolor of room.
    EXPECT_EQ(At(shot, 1, 180, 150), kCellColour);
    EXPECT_EQ(RgbToColor(shot.pixel(1, 1)), RGB(1, 2, 3)) << "the grid's colour between the cells";
}

TEST_F(RoomCtrlDrawTest, ASizeWithOneNumberAndAColourOfTwoKeepTheDefaults)
{
    // The size gives a width without a height, and the colour has two of its three parts. Neither
    // is used in part: the width of 180 is dropped together with the missing height, and the cell
    // becomes 210 x 218.
    folder.WriteFile("game/Plain/table.ini",
                     "room = { playernum = 1, gridsize = { width = 180 }, desk = { bkgcolor = \"1,2\" } }\n");
    MatchItem plain;
    std::strcpy(plain.info.shortname, "Plain");
    plain.info.type = 4;
    view = std::make_unique<ProbeRoomCtrl>();
    view->SetMatchItem(&plain);
    // The view is built by hand because Make passes RGB(28, 85, 136), which is also the desk's
    // default background. With a different creation colour the two checks below can tell the grid
    // from the cell.
    ASSERT_NE(view->Create(&parent, CRect(0, 0, 640, 480), RGB(9, 9, 9), 0, 0, 0, nullptr, 1.0), nullptr);
    view->Tables().push_back(RoomTable{1, 0, "", 0, 0, "", 1});
    view->SetItemCount(1);
    EXPECT_EQ(view->GetCellRect(0).Width(), 210);
    EXPECT_EQ(view->GetCellRect(0).Height(), 218);
    const QImage shot = Shot();
    EXPECT_EQ(At(shot, 1, 100, 100), RGB(28, 85, 136)) << "the desk's default background";
    EXPECT_EQ(RgbToColor(shot.pixel(1, 1)), RGB(9, 9, 9)) << "the creation colour between the cells";
}

// A game's table.ini (it comes with game updates) whose counts or sizes pass what a table can be
// is a broken layout: the view opens at once with the defaults and the log names the key.
TEST_F(RoomCtrlDrawTest, ALayoutPastItsBoundsIsBrokenAndTheViewKeepsItsDefaults)
{
    LogLines lines;
    LogInit("layout", 1, LOG_DEBUG, &lines);
    const struct {
        const char* layout;
        // The text the log must hold: the full path of the key and the value as a whole number, so
        // 1e9 is expected as 1000000000.
        const char* key;
    } cases[] = {
        {"room = { playernum = 2147483647 }", "room.playernum = 2147483647"},
        {"room = { playernum = -3 }", "room.playernum = -3"},
        {"room = { playernum = 2, gridsize = { width = 46000, height = 46000 } }", "room.gridsize.width = 46000"},
        {"room = { playernum = 2, gridsize = { width = 200, height = -5 } }", "room.gridsize.height = -5"},
        {"room = { playernum = 2, chair = { width = 1e9, height = 10 } }", "room.chair.width = 1000000000"},
        {"room = { playernum = 2, player1 = { seatrect = { right = 9000000 } } }",
         "room.player1.seatrect.right = 9000000"},
        {"room = { playernum = 2, player0 = { chairindex = 100000 } }", "room.player0.chairindex = 100000"},
        {"room = { playernum = 1, desk = { left = -70000 } }", "room.desk.left = -70000"},
    };
    MatchItem broken;
    std::strcpy(broken.info.shortname, "Broken");
    broken.info.type = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        folder.WriteFile("game/Broken/table.ini", std::string(c.layout) + "\n");
        // Each case gets a new view, and the file has to be written before it, since the view
        // takes its layout while it is being set up.
        Make(1, &broken);
        // The layout is dropped as a whole, not key by key: the cases with a valid playernum of 2
        // and one bad size also end with no players and the default cell.
        EXPECT_EQ(view->GetPlayerNum(), 0);
        EXPECT_EQ(view->GetCellRect(0).Width(), 210);
        EXPECT_EQ(view->GetCellRect(0).Height(), 218);
        // The lines are not cleared between the cases. That works because each case names a
        // different key and value, so a line from an earlier case can't satisfy a later one.
        EXPECT_TRUE(lines.Contains(std::string("房间配置文件有误, ") + c.key + " 超出范围"));
    }
    // At the bounds the layout holds.
    folder.WriteFile("game/Broken/table.ini",
                     "room = { playernum = 16, gridsize = { width = 2048, height = 2048 }, "
                     "player15 = { hoverrect = { right = 2048 }, chairindex = 64 } }\n");
    // Players count from 0, so player15 is the last of 16. The values 16, 2048 and 64 are still
    // accepted.
    Make(1, &broken);
    EXPECT_EQ(view->GetPlayerNum(), 16);
    EXPECT_EQ(view->GetCellRect(0).Width(), 2048);
    // The log was given the address of the local lines, so it must be closed before they go out of
    // scope.
    LogClose();
}

TEST_F(RoomCtrlDrawTest, EmptyChairsTheDeskAndTheSeatsOrderAroundIt)
{
    // With no players each seat shows its chair. The points lie in the seat rectangles of seats 0,
    // 1 and 2, and the last one in the desk.
    Make(1);
    QImage shot = Shot();
    EXPECT_EQ(At(shot, 1, 10, 10), ChairColour(3));
    EXPECT_EQ(At(shot, 1, 130, 160), ChairColour(1)) << "an empty seat over the desk shows its whole chair";
    EXPECT_EQ(At(shot, 1, 10, 190), ChairColour(3));
    EXPECT_EQ(At(shot, 1, 100, 110), kDeskColour);

    // Seat 0 beside the desk, seated: chair, then its player; the desk covers both.
    Add(Player(1, 1, 0, kSeated));
    // Seat 1 over the desk, playing: the player covers the desk, the front of chair 1 covers the player.
    Add(Player(2, 1, 1, kPlaying));
    // Seat 2 over the desk, ready: chair 3 has no front piece, so chair 3 covers the player.
    Add(Player(3, 1, 2, kReady));
    // The first Shot has already drawn the table, and Add writes straight into the map of players
    // without telling the view. The redraw brings them in; tests that add players before their
    // first Shot don't need it.
    view->RedrawTable(1);
    shot = Shot();
    EXPECT_EQ(At(shot, 1, 10, 10), ChairColour(3));
    // An avatar frame is 76 x 146, so the player of seat 0 at (20, 20) covers x 20 to 95 and y 20
    // to 165. This point is also inside the chair, which ends at 40, and shows that the player is
    // drawn over it.
    EXPECT_EQ(At(shot, 1, 30, 30), AvatarColour(3, false));
    EXPECT_EQ(At(shot, 1, 30, 100), AvatarColour(3, false));
    // The point is inside both the desk (x 60 to 139) and the avatar of seat 0 (x up to 95), so
    // the desk's colour proves that it is drawn after a player whose sheltertable is false.
    EXPECT_EQ(At(shot, 1, 80, 100), kInGameDeskColour) << "one player in a game: the in-game desk";
    EXPECT_EQ(At(shot, 1, 125, 100), AvatarColour(1, true));
    // At this same point the empty seat showed frame 1. Once the seat is taken, frame 7, the front
    // of chair 1, lies over the player.
    EXPECT_EQ(At(shot, 1, 130, 160), ChairColour(7));
    // The avatar of seat 2 starts at x = -60, so only its columns up to x = 15 fall into the cell.
    // Here, above the chair that starts at y = 180, the player shows; 30 pixels lower the chair
    // hides it.
    EXPECT_EQ(At(shot, 1, 10, 160), AvatarColour(3, false));
    EXPECT_EQ(At(shot, 1, 10, 190), ChairColour(3));
    EXPECT_EQ(At(shot, 1, 63, 183), kHandColour) << "the raised hand of the ready player";
    EXPECT_EQ(At(shot, 1, 153, 23), kCellColour) << "no hand for a seated player";
}

TEST_F(RoomCtrlDrawTest, AnOnlookerHidesNothingAndDrawsNothingAndIsCounted)
{
    Make(2);
    // Two onlookers may share one seat, because the map is keyed by player and area, not by place.
    Add(Player(1, 2, 0, kLookingOn));
    Add(Player(2, 2, 0, kLookingOn));
    view->Tables()[1].lookerOnCount = 7;  // what an earlier move counted: the drawing counts again
    const QImage shot = Shot();
    EXPECT_EQ(At(shot, 2, 10, 10), kCellColour) << "neither an avatar nor the empty chair";
    EXPECT_EQ(At(shot, 2, 30, 100), kCellColour);
    EXPECT_EQ(view->Tables()[1].lookerOnCount, 2);
    // The rectangle runs to x = 280 but the cell ends at 200, so TextDrawn compares just the
    // columns 180 to 199.
    EXPECT_TRUE(
        TextDrawn(shot, 2, CRect(180, 205, 280, 220), "(2)", DT_LEFT | DT_VCENTER | DT_SINGLELINE, RGB(214, 234, 236)));
    EXPECT_EQ(At(shot, 1, 10, 10), ChairColour(3)) << "table 1 has no onlooker";
}

// Any number the server sends (the largest too) without a picture of its own gets the fallback.
TEST_F(RoomCtrlDrawTest, AnAvatarNumberWithoutAPictureGetsTheFallback)
{
    // The two ends are tried because the number is combined with kRoomAvatarBase to find a
    // picture: the largest one leaves no room for adding a positive base in 32 bits, and -1 falls
    // just below the base.
    for (const int32_t number : {INT32_MAX, -1}) {
        SCOPED_TRACE(number);
        Make(1);
        Add(Player(1, 1, 0, kSeated, number));
        EXPECT_EQ(At(Shot(), 1, 30, 100), FallbackAvatarColour(3, false));
    }
}

TEST_F(RoomCtrlDrawTest, APlayerWithoutAStripGetsTheFallbackAndAMemberItsNameColour)
{
    Make(1);
    RoomPlayer member = Player(1, 1, 0, kSeated, kNoStripAvatar);
    // An identity of 2 with days left makes the player a member. The second player keeps the
    // defaults of both fields and gets the ordinary colour.
    member.base.identity = 2;
    member.base.memberleftdays = 3;
    Add(member);
    Add(Player(2, 1, 2, kSeated));
    const QImage shot = Shot();
    EXPECT_EQ(At(shot, 1, 30, 100), FallbackAvatarColour(3, false));
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    // The name rectangles start at x = 100, past the avatar of seat 0, which ends at 20 + 76 = 96,
    // so nothing but the text lies in them.
    EXPECT_TRUE(TextDrawn(shot, 1, CRect(100, 0, 200, 16), "p1", format, kVipNameColour));
    EXPECT_TRUE(TextDrawn(shot, 1, CRect(100, 40, 200, 56), "p2", format, kNameColour));
}

TEST_F(RoomCtrlDrawTest, LabelsLockAndRecountWithTheTableName)
{
    Make(2);
    // The number in the label comes from tableid, not from the cell's place. The cell stays the
    // first one, so At and TextDrawn still take 1 for it.
    view->Tables()[0].tableid = 12;
    std::strcpy(view->Tables()[0].tableName, "东风");
    view->Tables()[0].locked = 1;
    view->Tables()[1].tableid = 13;
    const QImage shot = Shot();
    const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    EXPECT_TRUE(TextDrawn(shot, 1, CRect(0, 205, 200, 220), "- 12.东风 -", centred, RGB(214, 234, 236)));
    EXPECT_TRUE(TextDrawn(shot, 2, CRect(0, 205, 200, 220), "- 13 - ", centred, RGB(214, 234, 236)));
    EXPECT_FALSE(TextDrawn(shot, 2, CRect(0, 205, 200, 220), "- 13 -", centred, RGB(214, 234, 236)))
        << "the trailing blank moves the centred text";
    // The lock picture is 10 x 10 at (170, 2), so (175, 7) is inside it.
    EXPECT_EQ(At(shot, 1, 175, 7), kLockColour);
    EXPECT_EQ(At(shot, 2, 175, 7), kCellColour);
}

TEST_F(RoomCtrlDrawTest, AJoinGameRoomShowsItsPictureAndButtonAndSendsTheJoinRequest)
{
    folder.WriteFile("game/Join/table.ini",
                     "room = { bkgimage = \"bk.png\", buttonjoingame = { image = \"join.png\" } }\n");
    Solid(100, 50, RGB(40, 200, 40)).save(QString::fromStdString(folder.Path() + "game/Join/bk.png"), "PNG");
    Solid(160, 30, RGB(200, 40, 40)).save(QString::fromStdString(folder.Path() + "game/Join/join.png"), "PNG");
    MatchItem join;
    std::strcpy(join.info.shortname, "Join");
    // Type 5 opens the room as a picture with a join button; the fixture's own item has type 4 and
    // shows tables.
    join.info.type = 5;
    join.info.matchid = kMatch;
    Make(1, &join);
    const QImage shot = Shot();
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(RgbToColor(shot.pixel(client.Width() / 2, client.Height() / 2)), RGB(40, 200, 40));
    auto* button = static_cast<CXpButtonEx*>(view->GetDlgItem(CRoomCtrlEx::kJoinButtonId));
    ASSERT_NE(button, nullptr);
    CRect place;
    button->GetWindowRect(&place);
    // GetWindowRect answers in screen coordinates, so the place has to be converted before it can
    // be compared with the client area.
    view->ScreenToClient(&place);
    EXPECT_EQ(place.Width(), 40) << "a quarter of the picture";
    EXPECT_EQ(place.left, (client.Width() - 40) / 2);
    // The background picture is 50 high and centred, so the first term is its top edge. The
    // button's offset of 123 counts from there, not from the top of the view.
    EXPECT_EQ(place.top, (client.Height() - 50) / 2 + 123);
    EXPECT_TRUE(button->IsWindowVisible());

    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));  // the table area does nothing
    EXPECT_TRUE(connect.TakeSent().empty());
    SendMouse(button->GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    SendMouse(button->GetWidget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(5, 5));
    std::vector<FakeIndirConnect::Sent> sent;
    // The click may need the message loop before its request goes out. TakeSent hands over what
    // was sent and empties the list, so the messages are gathered here across the rounds.
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& message : connect.TakeSent())
            sent.push_back(message);
        return !sent.empty();
    }));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 18095);
    hallsim::BodyReader in(sent[0].body);
    EXPECT_EQ(in.I32(), kMatch);
    EXPECT_EQ(in.I32(), kArea);
    EXPECT_EQ(in.I32(), kSelf);
    EXPECT_TRUE(in.Done());
}

TEST_F(RoomCtrlDrawTest, HitTestingUsesTheHoverRectanglesOfEveryCell)
{
    Make(4);
    const CRect second = view->GetCellRect(1);
    int tableid = 0, seat = 0;
    EXPECT_TRUE(view->HitTestSeat(second.left + 120, second.top + 150, tableid, seat));
    EXPECT_EQ(tableid, 2);
    EXPECT_EQ(seat, 1);
    // This point is on the desk. A miss overwrites both results with -1, so the table and seat of
    // the hit before don't survive it.
    EXPECT_FALSE(view->HitTestSeat(second.left + 100, second.top + 100, tableid, seat));
    EXPECT_EQ(tableid, -1);
    EXPECT_EQ(seat, -1);
}

TEST_F(RoomCtrlDrawTest, LoadImagesAddsTheRoomPicturesAndTheNumberedAvatars)
{
    const std::string room = folder.Path() + "resource/Room/";
    std::filesystem::create_directories(room + "Avatar");
    Solid(4, 4, RGB(1, 1, 1)).save(QString::fromStdString(room + "table.png"), "PNG");
    // Of these names just player77.png gives an avatar: the others have a negative number, a
    // number that is too large or a different prefix.
    for (const char* name : {"player77.png", "player-5.png", "player2000001.png", "chair77.png"})
        Solid(4, 4, RGB(1, 1, 1)).save(QString::fromStdString(room + "Avatar/" + name), "PNG");
    std::filesystem::create_directories(room + "Avatar/player78.png");  // a folder is no picture
    // The map is shared and already holds the fixture's pictures, so the test counts the growth:
    // table.png and player77.png make 2.
    const size_t before = CAvatarMap::Instance().Count();
    const int count = CRoomCtrlEx::LoadImages();
    // The result is the size of the whole map, not the number of pictures this call added.
    EXPECT_EQ(count, static_cast<int>(CAvatarMap::Instance().Count()));
    EXPECT_EQ(CAvatarMap::Instance().Count(), before + 2);
    EXPECT_NE(CAvatarMap::Instance().Find(CRoomCtrlEx::kTableImage), nullptr);
    EXPECT_EQ(CAvatarMap::Instance().Find(CRoomCtrlEx::kChairImage), nullptr) << "a picture that did not load";
    EXPECT_NE(CAvatarMap::Instance().Find(CRoomCtrlEx::kRoomAvatarBase + 77), nullptr);
    EXPECT_EQ(CAvatarMap::Instance().Find(CRoomCtrlEx::kRoomAvatarBase + 78), nullptr);
    EXPECT_EQ(CAvatarMap::Instance().Find(CRoomCtrlEx::kRoomAvatarBase - 5), nullptr);
}

// The preloader's stop ends the loading between two pictures: here after the first two.
TEST_F(RoomCtrlDrawTest, LoadImagesStopsBeforeThePictureWhereGoingNoLongerHolds)
{
    const std::string room = folder.Path() + "resource/Room/";
    std::filesystem::create_directories(room + "Avatar");
    for (const char* name : {"lock.png", "table.png", "Avatar/player77.png"})
        Solid(4, 4, RGB(1, 1, 1)).save(QString::fromStdString(room + name), "PNG");
    // SetUp has put a lock picture into the map, and an earlier test may have left the table's.
    // Without emptying it, the checks below would say nothing about this call. The next SetUp adds
    // its own pictures again where they are missing.
    CAvatarMap::Instance().FreeAll();
    int asked = 0;
    // The answers are yes, yes, no. A count of 3 therefore shows that the first no ended the
    // loading, avatars included.
    CRoomCtrlEx::LoadImages([&] { return ++asked <= 2; });
    EXPECT_EQ(asked, 3) << "nothing asked after the answer to stop";
    EXPECT_NE(CAvatarMap::Instance().Find(CRoomCtrlEx::kLockImage), nullptr);
    EXPECT_EQ(CAvatarMap::Instance().Find(CRoomCtrlEx::kTableImage), nullptr);
    EXPECT_EQ(CAvatarMap::Instance().Find(CRoomCtrlEx::kRoomAvatarBase + 77), nullptr);
}

}  // namespace
}  // namespace roomtest
