// The main window's frame under a real window manager, moved and sized with real mouse input.
#include "SkinFixture.h"

#include "tests/fixtures/XTestDisplay.h"

namespace {

// The frame at the main window's size; counts the messages a test waits for.
class CCountingFrame : public CTestMainFrame {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCLBUTTONDOWN)
            ++presses;
        if (message == WM_SETCURSOR)
            ++cursorAsks;  // one for every move of the mouse over the window
        return CTestMainFrame::WindowProc(message, wParam, lParam);
    }
    CRect Place() const
    {
        CRect rect;
        GetWindowRect(&rect);
        return rect;
    }

    int presses = 0;
    int cursorAsks = 0;
};

class MainFrameXTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        if (!OnXDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(m_frame.Create(0, nullptr));
        m_frame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(WaitExposed(m_frame.GetWidget()));
        m_frame.GetWidget()->grab();  // the caption band is set when the frame is drawn
    }
    void TearDown() override
    {
        m_frame.DestroyWindow();
        SkinTest::TearDown();
    }
    // A point of the frame's caption band on the screen.
    QPoint Caption() const { return QPoint(m_frame.Place().left + 500, m_frame.Place().top + 12); }
    bool MoveMouse(QPoint to)
    {
        return XDoTool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
    }
    // A press at one screen point, once the frame has it a move to the other, and the release there.
    bool Drag(QPoint from, QPoint to)
    {
        const int presses = m_frame.presses;
        return MoveMouse(from) && XDoTool({"mousedown", "1"}) &&
            PumpUntil([&] { return m_frame.presses > presses; }, 10000) && MoveMouse(to) && XDoTool({"mouseup", "1"});
    }
    // Pumps until the frame has seen one more move of the mouse over it.
    bool WaitMouseSeen()
    {
        const int before = m_frame.cursorAsks;
        return PumpUntil([&] { return m_frame.cursorAsks > before; }, 10000);
    }

    CCountingFrame m_frame;
};

TEST_F(MainFrameXTest, TheCaptionDragsTheFrameUnlessItIsMaximised)
{
    const CRect before = m_frame.Place();
    ASSERT_TRUE(Drag(Caption(), Caption() + QPoint(60, 40)));
    ASSERT_TRUE(PumpUntil([&] { return m_frame.Place() != before; }, 10000));
    EXPECT_EQ(m_frame.Place(), CRect(before.left + 60, before.top + 40, before.right + 60, before.bottom + 40));

    m_frame.ToggleMaximized();
    const CRect maximised = m_frame.Place();
    ASSERT_TRUE(Drag(QPoint(500, 12), QPoint(600, 80)));
    ASSERT_TRUE(MoveMouse(QPoint(620, 90)));  // after the button went up
    ASSERT_TRUE(WaitMouseSeen());
    EXPECT_EQ(m_frame.Place(), maximised);
}

TEST_F(MainFrameXTest, TheEdgesSizeTheFrameDownToItsMinimum)
{
    const CRect before = m_frame.Place();
    // The bottom and right edges (the corners are cut round), each dragged far past the minimum.
    ASSERT_TRUE(Drag(QPoint(before.left + 500, before.bottom - 2), QPoint(before.left + 500, before.top + 100)));
    ASSERT_TRUE(PumpUntil([&] { return m_frame.Place().bottom != before.bottom; }, 10000));
    ASSERT_TRUE(Drag(QPoint(before.right - 2, before.top + 300), QPoint(before.left + 100, before.top + 300)));
    ASSERT_TRUE(PumpUntil([&] { return m_frame.Place().right != before.right; }, 10000));
    EXPECT_EQ(m_frame.Place(),
              CRect(before.left, before.top, before.left + CMainFrameDialog::kMinWidth,
                    before.top + CMainFrameDialog::kMinHeight));
}

}  // namespace
