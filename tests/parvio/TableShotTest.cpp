// The picture of the table window: the sample game inside its skinned frame, under the build folder.
#include "SampleTableFixture.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <filesystem>

namespace {

class TableShotTest : public SampleTableTest {};

TEST_F(TableShotTest, TheSampleGameSitsInTheSkinnedFrameBesideThePanelColumn)
{
    m_dialog = std::make_unique<CMainDlg>("31'" + std::to_string(m_hall->Port()) + "'2'1'1'0'1'1'3'3'8'Sample");
    m_dialog->Create(102);
    ASSERT_TRUE(m_dialog->GameWnd());
    m_dialog->ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return m_role->SeatLink(31, 0) != nullptr; }, kWaitMs));
    m_opponent = std::make_unique<hallsim::FakeGameClient>(m_keys);
    ASSERT_TRUE(m_opponent->Connect(m_hall->Port(), kWaitMs));
    ASSERT_TRUE(m_opponent->Announce(31));
    ASSERT_TRUE(PumpUntil([&] { return m_opponent->CountOf(18002) >= 1; }, kWaitMs));
    PumpFor(300);

    // The frame's layout: the game left of the 180-pixel column, restore hidden.
    CWnd* board = m_dialog->GetDlgItem(1);
    ASSERT_TRUE(board);
    CRect game;
    board->GetWindowRect(&game);
    m_dialog->ScreenToClient(&game);
    EXPECT_EQ(game, CRect(6, 32, 640 - 6 - 180, 560 - 10));
    CRect column;
    m_dialog->GetDlgItem(1000)->GetWindowRect(&column);
    m_dialog->ScreenToClient(&column);
    EXPECT_EQ(column, CRect(454, 32, 634, 152));
    EXPECT_EQ(m_dialog->Title(), "井字棋");
    ASSERT_TRUE(m_dialog->SystemButtons());
    EXPECT_FALSE(m_dialog->SystemButtons()->Button(1008)->IsWindowVisible());
    EXPECT_FALSE(m_dialog->GetWidget()->window()->windowIcon().isNull());

    // The picture, with what the window's shape cuts off the corners left transparent.
    QImage shot = m_dialog->GetWidget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    CRgn shape;
    shape.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(m_dialog->GetWindowRgn(shape), ERROR);
    EXPECT_FALSE(shape.PtInRegion(0, 0));
    EXPECT_TRUE(shape.PtInRegion(320, 0));
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!shape.PtInRegion(x, y))
                shot.setPixel(x, y, 0);
    QDir().mkpath(SHOTS_DIR);
    EXPECT_TRUE(shot.save(SHOTS_DIR "/table_window.png"));
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 560);
}

}  // namespace
