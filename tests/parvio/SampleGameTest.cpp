// The sample game played through the table window and the test hall's sample game server.
#include "SampleTableFixture.h"
#include "tools/hallsim/SimBody.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <chrono>
#include <filesystem>
#include <map>

namespace {

// The centre of a cell of the board window, as the board lays itself out.
QPoint CellCentre(CWnd* board, int cell)
{
    CRect client;
    board->GetClientRect(&client);
    const int status = 40;
    const int side = std::max(30, std::min(client.Width(), client.Height() - status) - 40);
    const int size = side / 3;
    const int left = (client.Width() - size * 3) / 2;
    const int top = status + (client.Height() - status - size * 3) / 2;
    return QPoint(left + (cell % 3) * size + size / 2, top + (cell / 3) * size + size / 2);
}

class SampleGameTest : public SampleTableTest {
protected:
    void OpponentMoves(int cell)
    {
        const std::vector<uint8_t> body =
            hallsim::BodyWriter().I32(31).I32(2).U8('M').U8(static_cast<uint8_t>(cell)).Data();
        m_opponent->Send(18002, body);
    }
    // Clicks a cell of the board with the mouse, as a player does.
    void Click(CWnd* board, int cell)
    {
        const QPoint at = CellCentre(board, cell);
        SendMouse(board->GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        SendMouse(board->GetWidget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    }
    // The count of 18002 frames the opponent has received.
    bool WaitBoards(int count)
    {
        return PumpUntil([&] { return m_opponent->CountOf(18002) >= count; }, kWaitMs);
    }
    // Clicks the cell until the move reaches the opponent as a new board: a click before the
    // opponent's last move has reached this table is not this player's turn yet, and is ignored.
    bool Move(CWnd* board, int cell, int boards)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        do {
            Click(board, cell);
            if (PumpUntil([&] { return m_opponent->CountOf(18002) >= boards; }, 200))
                return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
};

TEST_F(SampleGameTest, ARoundAgainstAnotherSeatIsWonByClicksAndItsTableIsPictured)
{
    m_dialog = std::make_unique<CMainDlg>("31'" + std::to_string(m_hall->Port()) + "'2'1'1'0'1'1'3'3'8'Sample");
    m_dialog->Create(102);
    ASSERT_TRUE(m_dialog->GameWnd());
    ASSERT_TRUE(PumpUntil([&] { return m_role->SeatLink(31, 0) != nullptr; }, kWaitMs));
    m_opponent = std::make_unique<hallsim::FakeGameClient>(m_keys);
    ASSERT_TRUE(m_opponent->Connect(m_hall->Port(), kWaitMs));
    ASSERT_TRUE(m_opponent->Announce(31));
    CWnd* board = m_dialog->GetDlgItem(1);
    ASSERT_TRUE(board);
    ASSERT_TRUE(WaitBoards(1));  // the seats
    int boards = 1;
    for (int cell : {0, 1, 2}) {
        ASSERT_TRUE(Move(board, cell, ++boards)) << cell;
        if (cell != 2) {
            OpponentMoves(cell + 3);
            ASSERT_TRUE(WaitBoards(++boards)) << cell;
        }
    }
    EXPECT_EQ(m_role->WaitResult(31, kWaitMs), 0);
    PumpFor(300);
    QDir().mkpath(SHOTS_DIR);
    const QImage shot = m_dialog->GetWidget()->grab().toImage();
    EXPECT_TRUE(shot.save(SHOTS_DIR "/sample_table.png"));
    EXPECT_EQ(shot.width(), 640);
}

// Closing the table asks by the player's status: the warning that leaving loses the round only
// while a round runs (8), not while the player waits at the table (2, 4).
TEST_F(SampleGameTest, TheLeaveQuestionWarnsOfLosingOnlyDuringARound)
{
    m_dialog = std::make_unique<CMainDlg>("31'" + std::to_string(m_hall->Port()) + "'2'1'1'0'1'1'3'3'8'Sample");
    m_dialog->Create(102);
    const std::map<int32_t, std::string> tips = m_dialog->ExitTips();
    const struct {
        int32_t status;
        bool warns;
    } cases[] = {{2, false}, {4, false}, {8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const auto tip = tips.find(c.status);
        ASSERT_NE(tip, tips.end());
        EXPECT_NE(tip->second.find("您确定要离开本桌吗？"), std::string::npos);
        EXPECT_EQ(tip->second.find("判负") != std::string::npos, c.warns);
    }
}

}  // namespace
