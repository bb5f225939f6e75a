// The skinned dialog base: skin files, corner regions, frame pixels, anchors, maximising and
// the close box.
#include "SkinFixture.h"

#include "controls/ButtonBarImpl.h"
#include "controls/MainFrameDialog.h"
#include "controls/ResourceFolder.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Screen.h"

#include <QTimer>

namespace {
// A dialog that starts as every skinned dialog does: skin, frame size, close box.
class CTestSkinDialog : public CSkinDialog, public IButtonClickSink {
public:
    explicit CTestSkinDialog(bool canMaximize = false, UINT templateId = 0) : CSkinDialog(templateId, nullptr)
    {
        m_maximized = false;
        m_canMaximize = canMaximize;
    }
    ~CTestSkinDialog() override { delete m_closeBar; }

    BOOL OnInitDialog() override
    {
        CSkinDialog::OnInitDialog();
        if (!LoadSkin(m_skin)) {
            OnCancel();
            return TRUE;
        }
        SetFrameSize(500, 400);
        m_closeBar = CreateButtonBarWithButton(
            this, this, 0, 0, 1000, LoadBitmapFile((ResourceFolder() + "sys-dcls.bmp").c_str(), 0), true, false, true);
        SetTitle("测试");
        return TRUE;
    }
    void OnButtonClick(int id) override
    {
        if (id == 1000)
            OnCancel();
    }
    void OnCancel() override
    {
        ++cancels;
        CSkinDialog::OnCancel();
    }
    HRGN Region() const
    {
        HRGN region = CreateRegionHandle(QRegion());
        GetWindowRgn(region);
        return region;
    }
    bool RegionHas(int x, int y) const
    {
        HRGN region = Region();
        const bool in = region->region.contains(QPoint(x, y));
        ::DeleteObject(region);
        return in;
    }

    long m_skin = 0;
    IButtonBar* m_closeBar = nullptr;
    int cancels = 0;
};

CRect WindowRect(const CWnd& wnd)
{
    CRect rect;
    wnd.GetWindowRect(&rect);
    return rect;
}
}  // namespace

TEST_F(SkinTest, SkinNumbersPickTheFileSuffix)
{
    // Skin 3 reads a13.bmp ... b33.bmp: made here from skin 1's pieces.
    for (const char* piece : {"a1", "a2", "a3", "b1", "b3", "c1", "c2", "c3"})
        std::filesystem::copy_file(Resource(std::string(piece) + "1.bmp"), Resource(std::string(piece) + "3.bmp"));
    struct Case {
        long skin;
        const char* removed;  // a piece taken away first, or null
        bool loads;
    };
    const Case cases[] = {{0, nullptr, true},    {1, nullptr, true},    {3, nullptr, true},
                          {3, "a13.bmp", false}, {1, "b31.bmp", false}, {0, "c2.bmp", false}};
    for (const Case& c : cases) {
        if (c.removed)
            Remove(c.removed);
        CTestSkinDialog dialog;
        dialog.m_skin = c.skin;
        ASSERT_TRUE(dialog.Create(0, nullptr));
        EXPECT_EQ(dialog.IsSkinLoaded(), c.loads) << "skin " << c.skin;
        EXPECT_EQ(dialog.cancels, c.loads ? 0 : 1);
        if (!c.loads) {
            // SetFrameSize without a skin changes nothing.
            const CRect before = WindowRect(dialog);
            dialog.SetFrameSize(321, 123);
            EXPECT_EQ(WindowRect(dialog), before);
        }
    }
}

TEST_F(SkinTest, CornerKeyPixelsAreCutFromTheWindow)
{
    WritePiece("c3.bmp", 12, 8, 0xFF00FF);  // all key: its whole rectangle goes
    WritePiece("c1.bmp", 12, 8, 0x336699);  // no key: the corner stays square
    CTestSkinDialog dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    ASSERT_TRUE(dialog.IsSkinLoaded());
    // The default a1 loses its rounded step: 4, 2, 1 and 1 pixels in its first rows.
    EXPECT_FALSE(dialog.RegionHas(0, 0));
    EXPECT_FALSE(dialog.RegionHas(3, 0));
    EXPECT_TRUE(dialog.RegionHas(4, 0));
    EXPECT_FALSE(dialog.RegionHas(1, 1));
    EXPECT_TRUE(dialog.RegionHas(2, 1));
    EXPECT_FALSE(dialog.RegionHas(0, 3));
    EXPECT_TRUE(dialog.RegionHas(1, 3));
    EXPECT_FALSE(dialog.RegionHas(499, 0));  // a3's mirror image
    EXPECT_TRUE(dialog.RegionHas(250, 0));
    EXPECT_TRUE(dialog.RegionHas(0, 399));  // c1 without key
    for (int x = 488; x < 500; ++x)
        for (int y = 392; y < 400; ++y)
            ASSERT_FALSE(dialog.RegionHas(x, y)) << x << "," << y;
    EXPECT_TRUE(dialog.RegionHas(487, 399));
    EXPECT_TRUE(dialog.RegionHas(499, 391));
}

TEST_F(SkinTest, CornersAreCutAlsoWhenTheWindowHadTheFrameSizeAlready)
{
    // The template makes the window 500 x 400 before the skin loads: setting the frame size then
    // moves nothing, so no WM_SIZE comes.
    constexpr UINT kTemplate = 7001;
    DialogTemplate frame;
    frame.width = 500;
    frame.height = 400;
    RegisterDialogTemplate(kTemplate, frame);
    CTestSkinDialog dialog(false, kTemplate);
    ASSERT_TRUE(dialog.Create(kTemplate, nullptr));
    ASSERT_TRUE(dialog.IsSkinLoaded());
    EXPECT_EQ(WindowRect(dialog).Size(), CSize(500, 400));
    for (const CPoint corner : {CPoint(0, 0), CPoint(499, 0), CPoint(0, 399), CPoint(499, 399)})
        EXPECT_FALSE(dialog.RegionHas(corner.x, corner.y)) << corner.x << "," << corner.y;
    EXPECT_TRUE(dialog.RegionHas(250, 200));
}

TEST_F(SkinTest, FramePiecesAreDrawnAtTheirPlacesAndFollowAResize)
{
    CTestSkinDialog dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    dialog.ShowWindow(SW_SHOW);
    struct Probe {
        const char* piece;
        int x, y;  // in a 500 x 400 window
        int px, py;  // the piece's pixel that shows there (edges tile: one colour along the way)
    };
    // The bottom pieces are probed 4 rows above the window's foot, whatever their height.
    HBITMAP bottom = LoadBitmapFile(Resource("c2.bmp").c_str(), 0);
    ASSERT_NE(bottom, nullptr);
    const int row = GetBitmapSize(bottom).cy - 4;
    ::DeleteObject(bottom);
    const Probe probes[] = {{"a1.bmp", 5, 20, 5, 20},     {"a2.bmp", 400, 3, 1, 3},    {"a3.bmp", 494, 20, 6, 20},
                            {"b1.bmp", 1, 200, 1, 5},     {"b3.bmp", 498, 200, 1, 5},  {"c1.bmp", 5, 396, 5, row},
                            {"c2.bmp", 250, 396, 1, row}, {"c3.bmp", 494, 396, 6, row}};
    QImage shot = Snapshot(dialog);
    for (const Probe& p : probes)
        EXPECT_EQ(PixelAt(shot, p.x, p.y), SkinPixel(p.piece, p.px, p.py)) << p.piece;
    // The content area shows no frame piece.
    EXPECT_NE(PixelAt(shot, 250, 200), SkinPixel("b1.bmp", 1, 5));

    // Only the width changes: the frame is drawn again at the new size.
    dialog.MoveWindow(0, 0, 600, 400);
    shot = Snapshot(dialog);
    EXPECT_EQ(PixelAt(shot, 598, 200), SkinPixel("b3.bmp", 1, 5));
    EXPECT_EQ(PixelAt(shot, 594, 396), SkinPixel("c3.bmp", 6, row));
    EXPECT_EQ(PixelAt(shot, 550, 3), SkinPixel("a2.bmp", 1, 3));

    // A cache dropped (by a new title) and drawn again at another size is still measured
    // against the size it was drawn for.
    dialog.SetTitle("again");
    dialog.MoveWindow(0, 0, 500, 400);
    Snapshot(dialog);
    dialog.MoveWindow(0, 0, 600, 400);
    shot = Snapshot(dialog);
    EXPECT_EQ(PixelAt(shot, 598, 200), SkinPixel("b3.bmp", 1, 5));
    EXPECT_EQ(PixelAt(shot, 594, 396), SkinPixel("c3.bmp", 6, row));
}

// The frame is drawn into the window's buffer and kept there: drawn again only when it changes (a
// new title, a new size); paints in between, an erasing one too, show it as it was drawn.
TEST_F(SkinTest, TheFrameIsDrawnAgainOnlyWhenItChanges)
{
    constexpr COLORREF kMark = RGB(1, 2, 3);
    struct CCountingDialog : CTestSkinDialog {
        void DrawContent(COffscreenDC* dc) override
        {
            ++draws;
            dc->FillSolidRect(100, 100, 10, 10, kMark);
        }
        int draws = 0;
    } dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    dialog.ShowWindow(SW_SHOW);
    const auto drawn = [&](int width) {
        const QImage shot = Snapshot(dialog);
        return PixelAt(shot, 105, 105) == kMark && PixelAt(shot, 5, 20) == SkinPixel("a1.bmp", 5, 20) &&
            PixelAt(shot, width - 2, 200) == SkinPixel("b3.bmp", 1, 5);
    };
    EXPECT_TRUE(drawn(500));
    EXPECT_EQ(dialog.draws, 1);
    dialog.Invalidate(TRUE);
    EXPECT_TRUE(drawn(500));
    const CRect mark(100, 100, 110, 110);
    dialog.InvalidateRect(&mark, FALSE);
    EXPECT_TRUE(drawn(500));
    EXPECT_EQ(dialog.draws, 1);

    dialog.SetTitle("again");
    EXPECT_TRUE(drawn(500));
    EXPECT_EQ(dialog.draws, 2);
    dialog.MoveWindow(0, 0, 600, 400);
    EXPECT_TRUE(drawn(600));
    EXPECT_EQ(dialog.draws, 3);
}

TEST_F(SkinTest, CaptionBandDragsTheWindow)
{
    CTestSkinDialog dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    dialog.ShowWindow(SW_SHOW);
    Snapshot(dialog);  // the band is set when the frame is drawn
    EXPECT_EQ(dialog.GetCaptionBand(), CRect(12, 0, 488, 30));
    EXPECT_EQ(HitTest(dialog, 100, 10), HTCAPTION);
    EXPECT_EQ(HitTest(dialog, 100, 40), HTCLIENT);
    EXPECT_EQ(HitTest(dialog, 5, 10), HTCLIENT);
}

TEST(SkinAnchorTest, AnchorsPlaceTheRectangleInTheReferenceArea)
{
    struct Case {
        int anchor;
        RECT given;
        CPoint expected;
    };
    // A 500 x 300 reference; the rectangle is 30 x 20.
    const Case cases[] = {
        {0, {10, 5, 40, 25}, {10, 5}},
        {1, {10, 5, 40, 25}, {235, 5}},
        {2, {10, 5, 40, 25}, {460, 5}},
        {3, {10, 5, 40, 25}, {10, 5 + 140}},
        {4, {10, 5, 40, 25}, {245, 145}},
        {5, {10, 5, 40, 25}, {460, 145}},
        {6, {10, 5, 40, 25}, {10, 275}},
        {7, {10, 5, 40, 25}, {235, 275}},
        {8, {10, 5, 40, 25}, {460, 275}},
        {9, {10, 5, 40, 25}, {10, 5}},
        // Halves truncate toward zero, also when the rectangle is wider than the area.
        {1, {0, 0, 505, 10}, {-2, 0}},
    };
    for (const Case& c : cases) {
        CRect rect = CSkinDialog::AnchorRect(c.given, c.anchor, 500, 300);
        EXPECT_EQ(rect.TopLeft(), c.expected) << "anchor " << c.anchor;
        EXPECT_EQ(rect.Width(), c.given.right - c.given.left);
        EXPECT_EQ(rect.Height(), c.given.bottom - c.given.top);
    }
}

TEST_F(SkinTest, PlaceControlUsesClientOrContentArea)
{
    WritePiece("a1.bmp", 12, 80, 0x123456);  // a1 80 pixels high, b1 3 pixels wide
    CTestSkinDialog dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    CRecorderWnd child;
    ASSERT_TRUE(child.CreateChild(&dialog, 5, CRect(0, 0, 1, 1)));
    auto place = [&](int l, int t, int r, int b, int anchor, bool content) {
        dialog.PlaceControl(ControlPlacement{&child, l, t, r, b, anchor, content});
        CRect rect;
        child.GetWindowRect(&rect);
        dialog.ScreenToClient(&rect);
        return rect;
    };
    EXPECT_EQ(place(10, 5, 40, 25, 2, false), CRect(460, 5, 490, 25));
    EXPECT_EQ(place(2, 100, 364, 600, 0, true), CRect(5, 180, 367, 680));
    // A null or dead window is ignored: nothing is made or moved.
    const CRect before = place(2, 100, 364, 600, 0, true);
    dialog.PlaceControl(ControlPlacement{nullptr, 0, 0, 1, 1, 0, false});
    CRecorderWnd dead;
    dialog.PlaceControl(ControlPlacement{&dead, 0, 0, 1, 1, 0, false});
    EXPECT_EQ(dead.m_hWnd, nullptr);
    EXPECT_TRUE(dead.log.empty());
    CRect after;
    child.GetWindowRect(&after);
    dialog.ScreenToClient(&after);
    EXPECT_EQ(after, before);
}

TEST_F(SkinTest, ToggleMaximizedUsesTheWorkAreaAndComesBackCentred)
{
    const RECT work{0, 0, 1000, 700};
    SetWorkAreaOverride(&work);
    CTestSkinDialog dialog(true);
    ASSERT_TRUE(dialog.Create(0, nullptr));
    EXPECT_EQ(WindowRect(dialog), CRect(250, 150, 750, 550));
    EXPECT_TRUE(dialog.ToggleMaximized());
    EXPECT_EQ(WindowRect(dialog), CRect(0, 0, 1000, 700));
    EXPECT_TRUE(dialog.IsMaximized());
    // A double click on the caption band does the same.
    dialog.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(WindowRect(dialog), CRect(250, 150, 750, 550));
    EXPECT_FALSE(dialog.IsMaximized());

    CTestSkinDialog fixed(false);
    ASSERT_TRUE(fixed.Create(0, nullptr));
    const CRect before = WindowRect(fixed);
    EXPECT_FALSE(fixed.ToggleMaximized());
    fixed.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(WindowRect(fixed), before);
    EXPECT_FALSE(fixed.IsMaximized());
    SetWorkAreaOverride(nullptr);
}

TEST_F(SkinTest, CloseBoxClickCancelsTheDialog)
{
    CTestSkinDialog dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    dialog.ShowWindow(SW_SHOW);
    CBarButton* close = static_cast<CButtonBar*>(dialog.m_closeBar)->Find(1000);
    ASSERT_NE(close, nullptr);
    CRect rect;
    close->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(480, 0, 500, 20));  // sys-dcls.bmp: 4 cells of 20 x 20, top right
    SendMouse(close->GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(3, 3));
    SendMouse(close->GetWidget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(3, 3));
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_FALSE(dialog.IsWindowVisible());
}

// A skinned modal dialog whose owner is destroyed under it ends its loop, as every dialog does
// (the skin's own answer to its destruction kept the loop running with no window left).
TEST_F(SkinTest, DestroyingTheOwnerEndsASkinnedModalDialog)
{
    auto owner = std::make_unique<CRecorderWnd>();
    ASSERT_TRUE(owner->CreateTop(CRect(0, 0, 300, 300), WS_VISIBLE));
    struct Owned : CSkinDialog {
        explicit Owned(CWnd* parent) : CSkinDialog(0, parent) {}
        BOOL OnInitDialog() override
        {
            CSkinDialog::OnInitDialog();
            LoadSkin(0);
            SetFrameSize(200, 100);
            return TRUE;
        }
    } dialog(owner.get());
    QObject limitScope;  // the limit goes with the test
    QTimer::singleShot(10, [&] { owner->DestroyWindow(); });
    QTimer::singleShot(5000, &limitScope, [&] { dialog.EndDialog(-7); });  // a limit, not needed when it works
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_FALSE(IsModalLoopRunning());
}

namespace {
// A press at a client point, a move of the mouse by the offset with the button held, and the release.
void DragBy(CWnd& wnd, QPoint from, QPoint by)
{
    QWidget* widget = wnd.GetWidget();
    SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
    SendMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from + by);
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, from + by);
}
}  // namespace

TEST_F(SkinTest, MainFrameBackgroundFillsTheContentArea)
{
    CTestMainFrame dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    dialog.ShowWindow(SW_SHOW);
    const QImage shot = Snapshot(dialog);
    EXPECT_EQ(PixelAt(shot, 512, 384), 0xFDB355u);
    EXPECT_EQ(PixelAt(shot, 3, 30), 0xFDB355u);  // the content's top-left pixel
    EXPECT_EQ(PixelAt(shot, 3 + 1018 - 1, 30 + 708 - 1), 0xFDB355u);  // and its bottom-right one
    EXPECT_NE(PixelAt(shot, 3 + 1018, 30 + 708), 0xFDB355u);  // the frame's edge beside it
    // Content 1018 x 708 (caption band and status band 30 high each): the left pane ends 2
    // pixels above the content's bottom.
    EXPECT_EQ(dialog.m_leftPaneRect, CRect(2, 100, 364, 706));
}

TEST_F(SkinTest, MainFrameEdgesResizeItDownToItsMinimumAndItsCaptionMovesIt)
{
    const RECT work{0, 0, 1280, 1000};
    SetWorkAreaOverride(&work);
    CTestMainFrame dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    dialog.ShowWindow(SW_SHOW);
    Snapshot(dialog);  // the caption band is set when the frame is drawn
    EXPECT_EQ(WindowRect(dialog), CRect(128, 116, 1152, 884));
    const struct {
        int x, y;
        LRESULT hit;
    } hits[] = {{1, 300, HTLEFT},  {1022, 300, HTRIGHT},       {500, 1, HTTOP},      {500, 767, HTBOTTOM},
                {0, 0, HTTOPLEFT}, {1023, 767, HTBOTTOMRIGHT}, {500, 10, HTCAPTION}, {500, 300, HTCLIENT}};
    for (const auto& h : hits)
        EXPECT_EQ(HitTest(dialog, h.x, h.y), h.hit) << h.x << "," << h.y;

    DragBy(dialog, QPoint(500, 10), QPoint(-28, -16));
    EXPECT_EQ(WindowRect(dialog), CRect(100, 100, 1124, 868));
    DragBy(dialog, QPoint(1023, 767), QPoint(56, 32));
    EXPECT_EQ(WindowRect(dialog), CRect(100, 100, 1180, 900));
    // Smaller than the minimum it does not go, by an edge or by a move.
    DragBy(dialog, QPoint(1, 300), QPoint(600, 0));
    EXPECT_EQ(WindowRect(dialog), CRect(280, 100, 1180, 900));
    dialog.MoveWindow(0, 0, 400, 300);
    EXPECT_EQ(WindowRect(dialog).Size(), CSize(CMainFrameDialog::kMinWidth, CMainFrameDialog::kMinHeight));
    SetWorkAreaOverride(nullptr);
}

TEST_F(SkinTest, AMaximisedMainFrameIsNeitherMovedNorSizedByTheMouse)
{
    const RECT work{0, 0, 1280, 1000};
    SetWorkAreaOverride(&work);
    CTestMainFrame dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    ASSERT_TRUE(dialog.SetMaximized(true));
    dialog.ShowWindow(SW_SHOW);
    Snapshot(dialog);
    EXPECT_EQ(HitTest(dialog, 0, 300), HTCLIENT);  // no edge to size by
    DragBy(dialog, QPoint(500, 10), QPoint(120, 80));
    DragBy(dialog, QPoint(0, 300), QPoint(120, 0));
    EXPECT_EQ(WindowRect(dialog), CRect(0, 0, 1280, 1000));
    // A double click on the caption still restores it, and then the caption moves it.
    dialog.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_FALSE(dialog.IsMaximized());
    DragBy(dialog, QPoint(500, 10), QPoint(10, 10));
    EXPECT_EQ(WindowRect(dialog), CRect(138, 126, 1162, 894));
    SetWorkAreaOverride(nullptr);
}
