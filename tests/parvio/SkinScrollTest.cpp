// Tests of the skin scroll bars: bar geometry, attaching and detaching the frame, press repeat and thumb drag.
#include "parvio/SkinScrollFrame.h"
#include "platform/draw/DrawingHelpers.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"

namespace {

SCROLLINFO Info(int nMin, int nMax, UINT nPage, int nPos)
{
    return SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, nMin, nMax, nPage, nPos, -1};
}

TEST(SkinBarGeometryTest, PartsFollowLengthTileAndState)
{
    const struct {
        int length, tile;
        SCROLLINFO info;
        int track, arrow, thumb, range, start;
    } cases[] = {
        // 144-pixel bitmap: 16-pixel tiles; a 100-pixel bar.
        {100, 16, Info(0, 99, 10, 0), 68, 16, 6, 90, 16},
        {100, 16, Info(0, 99, 10, 90), 68, 16, 6, 90, 78},
        {100, 16, Info(0, 99, 50, 0), 68, 16, 34, 50, 16},
        // Shorter than two tiles: no track, arrows half the bar each, no thumb.
        {20, 16, Info(0, 99, 10, 0), 0, 10, 0, 90, 10},
        // Everything fits (R = 0): no thumb drawn.
        {100, 16, Info(0, 9, 10, 0), 68, 16, 0, 0, 50},
        // An empty range (nMax below nMin) has no thumb rather than a division by zero.
        {100, 16, Info(0, -1, 0, 0), 68, 16, 0, 0, 50},
    };
    for (const auto& c : cases) {
        const SkinBarGeometry g = ComputeSkinBarGeometry(c.length, c.tile, c.info);
        EXPECT_EQ(g.track, c.track) << c.length << " " << c.info.nPage << " " << c.info.nPos;
        EXPECT_EQ(g.arrow, c.arrow) << c.length;
        EXPECT_EQ(g.thumb, c.thumb) << c.length << " " << c.info.nPage;
        EXPECT_EQ(g.range, c.range) << c.length;
        EXPECT_EQ(g.start, c.start) << c.length << " " << c.info.nPos;
    }
}

TEST(SkinBarGeometryTest, HitTestOrdersTheParts)
{
    const SCROLLINFO info = Info(0, 99, 10, 45);  // thumb at 16 + 45 * 62 / 90 = 47, 6 long
    const struct {
        int p, part;
    } cases[] = {{-1, kPartNone},     {0, kPartLineUp},    {15, kPartLineUp},   {16, kPartPageUp},
                 {46, kPartPageUp},   {47, kPartThumb},    {52, kPartThumb},    {53, kPartPageDown},
                 {83, kPartPageDown}, {84, kPartLineDown}, {99, kPartLineDown}, {100, kPartNone}};
    for (const auto& c : cases)
        EXPECT_EQ(SkinBarHitTest(100, 16, info, c.p), c.part) << c.p;
    // With R = 0 the hit test still has a thumb, in the middle.
    EXPECT_EQ(SkinBarHitTest(100, 16, Info(0, 9, 10, 0), 50), kPartThumb);
}

// A window with a standard vertical bar that scrolls by one per line and takes thumb positions.
class ScrollTarget : public CRecorderWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_VSCROLL) {
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(SB_VERT, &info);
            int pos = info.nPos;
            switch (LOWORD(wParam)) {
            case SB_LINEUP:
                --pos;
                break;
            case SB_LINEDOWN:
                ++pos;
                break;
            case SB_PAGEUP:
                pos -= static_cast<int>(info.nPage);
                break;
            case SB_PAGEDOWN:
                pos += static_cast<int>(info.nPage);
                break;
            case SB_THUMBPOSITION:
                pos = HIWORD(wParam);
                break;
            default:
                break;
            }
            SetScrollPos(SB_VERT, pos);
        }
        return CRecorderWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Entry& e : Only({WM_VSCROLL}))
            codes.push_back(LOWORD(e.wParam));
        return codes;
    }
};

class SkinScrollTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // 144 x 48: tiles of 16, three rows.
        WriteBmp24(m_folder.WriteFile("scroll.bmp", ""), 144, 48, std::vector<uint32_t>(144 * 48, 0x00808080));
        m_bitmap = LoadBitmapFile((m_folder.Path() + "scroll.bmp").c_str());
        ASSERT_TRUE(m_bitmap);
        ASSERT_TRUE(m_parent.CreateTop(CRect(0, 0, 300, 300), WS_VISIBLE));
        ASSERT_TRUE(m_target.CreateChild(&m_parent, 77, CRect(10, 20, 110, 120), WS_VISIBLE | WS_VSCROLL));
        SCROLLINFO info = Info(0, 99, 10, 0);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        m_target.SetScrollInfo(SB_VERT, &info);
    }
    void TearDown() override
    {
        UnskinScrollWindow(&m_target);
        m_target.DestroyWindow();
        m_parent.DestroyWindow();
        DeleteObject(m_bitmap);
    }
    CSkinScrollFrame* Skin()
    {
        CSkinScrollFrame* frame = SkinScrollWindow(&m_target, m_bitmap);
        PumpFor(20);  // the posted layout
        return frame;
    }
    static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

    TempProgramFolder m_folder;
    HBITMAP m_bitmap = nullptr;
    CRecorderWnd m_parent;
    ScrollTarget m_target;
};

TEST_F(SkinScrollTest, FrameTakesTheWindowsPlaceAndGivesItBack)
{
    CSkinScrollFrame* frame = Skin();
    ASSERT_NE(frame, nullptr);
    std::string text;
    frame->GetWindowText(text);
    EXPECT_EQ(text, "SkinScrollBarFrame");
    EXPECT_EQ(frame->GetDlgCtrlID(), 77);
    EXPECT_EQ(m_target.GetParent(), &frame->Limit());
    CRect place;
    frame->GetWindowRect(&place);
    m_parent.ScreenToClient(&place);
    EXPECT_EQ(place, CRect(10, 20, 110, 120));

    // Only the vertical bar, 16 wide along the right edge, no corner; the limit cuts the
    // window's own bar away.
    EXPECT_TRUE(frame->VertBar().IsWindowVisible());
    EXPECT_FALSE(frame->HorzBar().IsWindowVisible());
    EXPECT_EQ(frame->CornerMode(), 0);
    CRect bar;
    frame->VertBar().GetWindowRect(&bar);
    frame->ScreenToClient(&bar);
    EXPECT_EQ(bar, CRect(84, 0, 100, 100));
    CRect limit;
    frame->Limit().GetClientRect(&limit);
    EXPECT_EQ(limit.Width(), 84);
    EXPECT_EQ(frame->VertBar().Info().nMax, 99);
    EXPECT_EQ(frame->VertBar().Info().nPage, 10u);

    EXPECT_TRUE(UnskinScrollWindow(&m_target));
    EXPECT_EQ(m_target.GetParent(), &m_parent);
    CRect back;
    m_target.GetWindowRect(&back);
    m_parent.ScreenToClient(&back);
    EXPECT_EQ(back, CRect(10, 20, 110, 120));
    EXPECT_EQ(CSkinScrollFrame::FromTarget(m_target.m_hWnd), nullptr);
    // A window that is not skinned: nothing to do.
    EXPECT_TRUE(UnskinScrollWindow(&m_target));
}

TEST_F(SkinScrollTest, HoldingAnArrowRepeatsAfterHalfASecondThenEveryTenthWhileThePointerIsOnIt)
{
    CSkinScrollFrame* frame = Skin();
    CSkinScrollBar& bar = frame->VertBar();
    m_target.log.clear();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(8, 90));  // the down arrow
    EXPECT_EQ(m_target.Codes(), std::vector<int>{SB_LINEDOWN});
    EXPECT_EQ(bar.Info().nPos, 1);
    bar.SendMessage(WM_TIMER, 200, 0);  // the first repeat, 500 ms on
    bar.SendMessage(WM_TIMER, 100, 0);  // then every 100 ms
    EXPECT_EQ(m_target.Codes().size(), 3u);
    // Off the arrow the repeat pauses; back on it, it goes on.
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(8, 50));
    bar.SendMessage(WM_TIMER, 100, 0);
    EXPECT_EQ(m_target.Codes().size(), 3u);
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(8, 90));
    bar.SendMessage(WM_TIMER, 100, 0);
    EXPECT_EQ(m_target.Codes().size(), 4u);
    bar.SendMessage(WM_LBUTTONUP, 0, At(8, 90));
    EXPECT_EQ(bar.Info().nPos, 4);

    // The up arrow stops at the first position.
    m_target.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1), 0);
    EXPECT_EQ(bar.Info().nPos, 1);
    m_target.log.clear();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(8, 2));
    bar.SendMessage(WM_TIMER, 200, 0);
    bar.SendMessage(WM_TIMER, 100, 0);
    bar.SendMessage(WM_LBUTTONUP, 0, At(8, 2));
    EXPECT_EQ(m_target.Codes(), std::vector<int>{SB_LINEUP});
}

// No timer polls the target: its bars follow each message it handles, and a change made outside its
// messages once it is told.
TEST_F(SkinScrollTest, BarsFollowTheTargetsScrollStateAfterEachOfItsMessages)
{
    CSkinScrollFrame* frame = Skin();
    CSkinScrollBar& bar = frame->VertBar();
    m_target.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
    EXPECT_EQ(bar.Info().nPos, 7);
    SCROLLINFO info = Info(0, 199, 20, 9);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    m_target.SetScrollInfo(SB_VERT, &info);
    EXPECT_EQ(bar.Info().nMax, 99) << "not told yet";
    FollowTargetScroll(m_target.m_hWnd);
    EXPECT_EQ(bar.Info().nMax, 199);
    EXPECT_EQ(bar.Info().nPage, 20u);
    EXPECT_EQ(bar.Info().nPos, 9);
    // A window that is not skinned is left alone.
    FollowTargetScroll(m_parent.m_hWnd);
}

TEST_F(SkinScrollTest, DraggingTheThumbStepsPerPositionThenSetsItOnRelease)
{
    CSkinScrollFrame* frame = Skin();
    CSkinScrollBar& bar = frame->VertBar();
    m_target.log.clear();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(8, 18));  // the thumb at 16-21
    EXPECT_TRUE(bar.Dragging());
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(8, 18 + 31));  // 90 * 31 / 62 = 45
    EXPECT_EQ(bar.Info().nTrackPos, 45);
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(8, 18 + 31));  // no change: nothing sent
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(8, 18 + 20));  // back up to 29
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(8, 18 + 500));  // clamped to R = 90
    EXPECT_EQ(bar.Info().nTrackPos, 90);
    bar.SendMessage(WM_LBUTTONUP, 0, At(8, 18 + 500));
    EXPECT_EQ(m_target.Codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEUP, SB_LINEDOWN, SB_THUMBPOSITION}));
    EXPECT_EQ(HIWORD(m_target.Only({WM_VSCROLL}).back().wParam), 90);
    EXPECT_FALSE(bar.Dragging());
    EXPECT_EQ(bar.Info().nTrackPos, -1);
    EXPECT_EQ(bar.Info().nPos, 90);
}

TEST_F(SkinScrollTest, BothBarsShowTheCornerAndDestroyingTheWindowUnskinsIt)
{
    m_target.ModifyStyle(0, WS_HSCROLL);
    SCROLLINFO info = Info(0, 199, 50, 0);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    m_target.SetScrollInfo(SB_HORZ, &info);
    CSkinScrollFrame* frame = Skin();
    EXPECT_TRUE(frame->VertBar().IsWindowVisible());
    EXPECT_TRUE(frame->HorzBar().IsWindowVisible());
    EXPECT_EQ(frame->CornerMode(), 2);
    CRect bar;
    frame->HorzBar().GetWindowRect(&bar);
    frame->ScreenToClient(&bar);
    EXPECT_EQ(bar, CRect(0, 84, 84, 100));

    const HWND frameHandle = frame->m_hWnd;
    m_target.DestroyWindow();
    EXPECT_EQ(CWnd::FromHandlePermanent(frameHandle), nullptr);
}

}  // namespace
