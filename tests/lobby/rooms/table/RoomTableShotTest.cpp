// The sample game's tables as the built program folder draws them, shot for a look (build/shots/rooms).
#include "RoomCtrlFixture.h"

#include <filesystem>

namespace roomtest {
namespace {

// A program of its own: the shared image table holds the built skin's pictures and no probe's.
class RoomTableShotTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        SetModulePath(HALL_PROGRAM_FOLDER);
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 680, 500), WS_VISIBLE));
    }
    void TearDown() override
    {
        view.reset();
        parent.DestroyWindow();
        SetModulePath("");
    }
    void Add(const RoomPlayer& player) { view->Players()[Key(player.numberid)] = player; }

    CRecorderWnd parent;
    std::unique_ptr<CRoomCtrlEx> view;
};

TEST_F(RoomTableShotTest, TheSampleGamesTablesWithPlayersInEveryState)
{
    CRoomCtrlEx::LoadImages();
    MatchItem sample;
    std::strcpy(sample.info.shortname, "Sample");
    sample.info.matchid = kMatch;
    sample.info.type = 4;
    view = std::make_unique<CRoomCtrlEx>();
    view->SetMatchItem(&sample);
    ASSERT_NE(view->Create(&parent, CRect(0, 0, 660, 480), RGB(28, 85, 136), 0, 0, 0, nullptr, 1.0), nullptr);
    ASSERT_EQ(view->GetPlayerNum(), 2) << "the sample game's table.ini";
    for (int32_t id = 1; id <= 6; ++id)
        view->Tables().push_back(RoomTable{id, 0, "", 0, static_cast<uint8_t>(id == 6), "", 2});
    view->SetItemCount(6);
    const auto add = [&](int32_t numberid, int32_t avatar, int32_t table, int32_t seat, int32_t status,
                         const char* nickname) {
        RoomPlayer player = Player(numberid, table, seat, status, avatar);
        std::strcpy(player.base.nickname, nickname);
        Add(player);
    };
    add(1, 3, 2, 0, kSeated, "棋手一");
    add(2, 3, 3, 0, kReady, "棋手一");
    add(3, 8, 3, 1, kSeated, "棋手二");
    add(4, 5, 4, 0, kPlaying, "小明");
    add(5, 8, 4, 1, kPlaying, "小红");
    add(6, 2, 4, 0, kLookingOn, "看客");
    add(7, 11, 5, 1, kReady, "路人甲");
    const QImage shot = view->GetWidget()->grab().toImage();
    std::filesystem::create_directories(SHOTS_DIR);
    ASSERT_TRUE(shot.save(QString::fromStdString(std::string(SHOTS_DIR) + "/sample-tables.png")));
    // The playing table shows its in-game desk: not the same pixels as the empty table's.
    const CRect empty = view->GetCellRect(0), playing = view->GetCellRect(3);
    int differing = 0;
    for (int y = 90; y < 150; ++y)
        for (int x = 70; x < 140; ++x)
            differing += shot.pixel(empty.left + x, empty.top + y) != shot.pixel(playing.left + x, playing.top + y);
    EXPECT_GT(differing, 100);
}

// A player found in the room (the find-player box) sits at a table far down the room: the room
// selects its cell, which scrolls into view with a frame that sets it apart from the others.
TEST_F(RoomTableShotTest, TheFoundPlayersTableIsFramedInView)
{
    CRoomCtrlEx::LoadImages();
    MatchItem sample;
    std::strcpy(sample.info.shortname, "Sample");
    sample.info.matchid = kMatch;
    sample.info.type = 4;
    view = std::make_unique<CRoomCtrlEx>();
    view->SetMatchItem(&sample);
    ASSERT_NE(view->Create(&parent, CRect(0, 0, 660, 480), RGB(28, 85, 136), 0, 0, 0, nullptr, 1.0), nullptr);
    for (int32_t id = 1; id <= 30; ++id)
        view->Tables().push_back(RoomTable{id, 0, "", 0, 0, "", 2});
    view->SetItemCount(30);
    RoomPlayer found = Player(1, 26, 1, kSeated, 8);
    std::strcpy(found.base.nickname, "棋手二");
    Add(found);
    const CRect client = [&] {
        CRect rect;
        view->GetClientRect(&rect);
        return rect;
    }();
    ASSERT_FALSE(CRect().IntersectRect(client, view->GetCellRect(25))) << "table 26 starts out of view";

    view->SetCurSel(25, TRUE);  // what the room does with the player's table
    const CRect cell = view->GetCellRect(25);
    CRect shown;
    EXPECT_TRUE(shown.IntersectRect(client, cell) && shown == cell) << "table 26 is in view";
    const QImage shot = view->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::filesystem::create_directories(SHOTS_DIR);
    ASSERT_TRUE(shot.save(QString::fromStdString(std::string(SHOTS_DIR) + "/found-player-table.png")));
    const QRgb frame = qRgb(255, 176, 32);
    const auto framed = [&](const CRect& at) {
        int count = 0;
        for (int x = at.left; x < at.right; ++x)
            for (int y : {at.top, at.top + 1, at.bottom - 2, at.bottom - 1})
                count += shot.pixel(x, y) == frame;
        return count;
    };
    EXPECT_EQ(framed(cell), 4 * cell.Width()) << "the found player's table has a frame of two pixels";
    for (int other = 0; other < 30; ++other) {
        const CRect at = view->GetCellRect(other);
        if (other != 25 && shown.IntersectRect(client, at) && shown == at) {
            EXPECT_EQ(framed(at), 0) << "table " << other + 1;
        }
    }
}

}  // namespace
}  // namespace roomtest
