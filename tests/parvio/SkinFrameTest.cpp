// Tests of the skinned frame: its size from the pieces, its shape, the caption double-click.
#include "parvio/FullScreenDlg.h"
#include "parvio/SkinFrameDlg.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"
#include "platform/win/Screen.h"

#include <functional>

namespace {

// Magenta marks the corner pixels that are cut out of the window's shape; the other colour only
// has to differ from it.
constexpr uint32_t kMagenta = 0x00FF00FF;
constexpr uint32_t kWood = 0x00886644;

// A piece of one colour, with the pixels for which keyed(x, y) holds in magenta.
void WritePiece(const TempProgramFolder& folder, const std::string& name, int width, int height,
                const std::function<bool(int, int)>& keyed = nullptr)
{
    // Every pixel starts opaque, so a piece written without a predicate has no magenta at all.
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), kWood);
    // An empty std::function tests as false; calling it would throw, so the loops run only with a
    // predicate.
    if (keyed)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (keyed(x, y))
                    pixels[static_cast<size_t>(y * width + x)] = kMagenta;
    // Pixels are stored row by row: in a piece 10 wide, (2, 1) is element 12.
    folder.WriteFile("skin/.keep", "");
    WriteBmp24(folder.Path() + "skin/" + name + ".bmp", width, height, pixels);
}

// Corners 10 x 30 on top and 10 x 10 below, 5-pixel sides, top edge 30, bottom edge 10, 600 x 400
// middle; the top-left corner has a 3 x 3 magenta notch, the bottom-right one a 2 x 2 notch.
void WriteSkin(const TempProgramFolder& folder, bool notches = true)
{
    // The lambda is wrapped in std::function because the conditional operator finds no common type
    // for a bare lambda and nullptr.
    WritePiece(folder, "a1", 10, 30,
               notches ? std::function<bool(int, int)>([](int x, int y) { return x < 3 && y < 3; }) : nullptr);
    WritePiece(folder, "a2", 10, 30);
    WritePiece(folder, "a3", 10, 30);
    WritePiece(folder, "b1", 5, 10);
    WritePiece(folder, "b3", 5, 10);
    WritePiece(folder, "c1", 10, 10);
    WritePiece(folder, "c2", 10, 10);
    // In a 10 x 10 piece, x and y from 8 up are the last two columns and rows, the outer corner of
    // the window.
    WritePiece(folder, "c3", 10, 10,
               notches ? std::function<bool(int, int)>([](int x, int y) { return x >= 8 && y >= 8; }) : nullptr);
    WritePiece(folder, "bg_m", 600, 400);
}

// The frame with its full-screen host, as the table window makes them.
class CTestFrame : public CSkinFrameDlg {
public:
    CTestFrame() : CSkinFrameDlg(102) {}
    ~CTestFrame() override
    {
        // The test frame owns both hosts. Tests that don't call MakeHosts get here too and rely on
        // the pointers being null, which delete accepts.
        delete m_fullScreenHost;
        delete m_hideFullScreen;
    }
    void MakeHosts()
    {
        // The template has to be registered before the two Create calls below name it.
        RegisterFullScreenTemplate();
        m_hideFullScreen = new CDlgHideFullScreen;
        m_hideFullScreen->Create(kFullScreenTemplate, nullptr);
        m_fullScreenHost = new CDlgFullScreen;
        m_fullScreenHost->Create(kFullScreenTemplate, nullptr);
    }
    CDlgFullScreen* Host() const { return m_fullScreenHost; }
    int fullScreenNotices = 0;
    // Counts the full-screen notices, then hands every message on to the base class, so that
    // watching doesn't change what the frame does.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_FRAME_FULLSCREEN)
            ++fullScreenNotices;
        return CSkinFrameDlg::WindowProc(message, wParam, lParam);
    }
};

// Open writes the skin, creates the frame and loads the skin into it, but sets no size; each test
// does that itself, as the shape and the caption checks depend on it.
class SkinFrameTest : public WinTest {
protected:
    void TearDown() override
    {
        // The window may be missing if an assertion in Open failed, or already gone.
        if (m_frame.m_hWnd)
            m_frame.DestroyWindow();
        // The work area override outlives the frame, so it is cleared here or the next test would
        // be laid out in this one's area.
        SetWorkAreaOverride(nullptr);
    }
    void Open(bool notches = true)
    {
        WriteSkin(m_folder, notches);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's
        // later checks may then fail as well.
        ASSERT_TRUE(m_frame.Create(102));
        ASSERT_TRUE(m_frame.LoadSkin(m_folder.Path() + "skin"));
    }
    CRect WindowRect()
    {
        CRect rect;
        m_frame.GetWindowRect(&rect);
        return rect;
    }
    // SendMessage returns after the window has handled the message, so the tests can check the
    // result at once without pumping events.
    void DoubleClick(int x, int y) { m_frame.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y)); }

    TempProgramFolder m_folder;
    CTestFrame m_frame;
};

TEST_F(SkinFrameTest, WithoutASizeTheWindowTakesTheMiddleAndTheEdgesHiddenAndCentred)
{
    Open();
    // The window is shown first so that the visibility check below proves that SetFrameSize(0, 0)
    // hides it.
    m_frame.ShowWindow(SW_SHOW);
    m_frame.SetFrameSize(0, 0);
    const CRect rect = WindowRect();
    // The middle plus the edges: 5 + 600 + 5 = 610 wide and 30 + 400 + 10 = 440 high.
    EXPECT_EQ(rect.Width(), 610);
    EXPECT_EQ(rect.Height(), 440);
    EXPECT_FALSE(m_frame.IsWindowVisible());
    const CRect work = GetWorkArea();
    EXPECT_EQ(rect.left, work.left + (work.Width() - 610) / 2);
    EXPECT_EQ(m_frame.LeftEdge(), 5);
    EXPECT_EQ(m_frame.TopEdge(), 30);
    EXPECT_EQ(m_frame.BottomEdge(), 10);
}

TEST_F(SkinFrameTest, TheMagentaPixelsOfTheCornersAreCutOutOfTheShape)
{
    Open();
    m_frame.SetFrameSize(100, 80);
    CRgn region;
    // GetWindowRgn copies into a region that must already exist, hence the empty one made here.
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(m_frame.GetWindowRgn(region), ERROR);
    EXPECT_FALSE(region.PtInRegion(0, 0));
    EXPECT_FALSE(region.PtInRegion(2, 2));
    // The first pixel to the right of the 3 x 3 notch, so the cut is no wider than the magenta.
    EXPECT_TRUE(region.PtInRegion(3, 0));
    EXPECT_TRUE(region.PtInRegion(50, 40));
    // In a 100 x 80 window the 2 x 2 notch covers x 98 to 99 and y 78 to 79; (97, 79) just beside
    // it stays.
    EXPECT_FALSE(region.PtInRegion(99, 79));
    EXPECT_FALSE(region.PtInRegion(98, 78));
    EXPECT_TRUE(region.PtInRegion(97, 79));
    EXPECT_TRUE(region.PtInRegion(99, 0));
    // A resize cuts the corners where they now are.
    m_frame.MoveWindow(0, 0, 200, 150, TRUE);
    m_frame.GetWindowRgn(region);
    EXPECT_FALSE(region.PtInRegion(199, 149));
    // The old notch position now lies well inside the 200 x 150 window and has to be solid again.
    EXPECT_TRUE(region.PtInRegion(99, 79));
}

TEST_F(SkinFrameTest, OpaqueCornersLeaveTheWholeRectangle)
{
    Open(false);
    m_frame.SetFrameSize(100, 80);
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    m_frame.GetWindowRgn(region);
    CRgn whole;
    // A rectangular region leaves out its right and bottom coordinates, so this one covers exactly
    // the pixels 0 to 99 by 0 to 79.
    whole.CreateRectRgn(0, 0, 100, 80);
    EXPECT_TRUE(region.EqualRgn(&whole));
}

TEST_F(SkinFrameTest, DoubleClickInTheCaptionSwitchesBetweenTheWorkAreaAndTheNormalSize)
{
    Open();
    // The file starts with no maxsize key, so the values found below were written by the
    // double-clicks.
    const std::string options = m_folder.WriteFile("G/moduleset.ini", "[windowsize]\nmaxtype=1\n");
    m_frame.SetOptionsFile(options);
    m_frame.SetMaxType(1);
    m_frame.SetFrameSize(300, 200);
    const RECT work{0, 0, 700, 500};
    SetWorkAreaOverride(&work);
    DoubleClick(50, 40);  // below the caption band: nothing
    EXPECT_EQ(WindowRect().Width(), 300);
    // y = 5 lies within the 30-pixel top edge, which is the caption band; the 40 used before does
    // not.
    DoubleClick(50, 5);
    EXPECT_EQ(WindowRect(), CRect(work));
    EXPECT_NE(m_folder.ReadFile("G/moduleset.ini").find("maxsize=1"), std::string::npos);
    DoubleClick(50, 5);
    // The second double-click brings back the 300 x 200 from before the first, not the 610 x 440
    // of the skin.
    EXPECT_EQ(WindowRect().Width(), 300);
    EXPECT_EQ(WindowRect().Height(), 200);
    EXPECT_NE(m_folder.ReadFile("G/moduleset.ini").find("maxsize=0"), std::string::npos);
    EXPECT_EQ(m_frame.fullScreenNotices, 0);
}

TEST_F(SkinFrameTest, WithMaxTypeZeroADoubleClickTogglesTheFullScreenHostAboveAPanel)
{
    // SetMaxType isn't called here: the frame's initial type is the zero in the test's name.
    Open();
    m_frame.MakeHosts();
    m_frame.SetFrameSize(300, 200);
    m_frame.ShowWindow(SW_SHOW);
    const RECT work{0, 0, GetScreenWidth(), GetScreenHeight() - 40};  // a 40-pixel panel at the bottom
    SetWorkAreaOverride(&work);
    // y = 100 is below the caption band, yet it switches: with this type the double-click isn't
    // limited to the caption as it is with type 1.
    DoubleClick(50, 100);
    ASSERT_TRUE(m_frame.IsFullScreen());
    EXPECT_EQ(m_frame.fullScreenNotices, 1);
    ASSERT_TRUE(m_frame.Host()->IsWindowVisible());
    CRect host;
    m_frame.Host()->GetWindowRect(&host);
    EXPECT_EQ(host, CRect(0, 0, GetScreenWidth(), GetScreenHeight() - 40));
    // The frame itself stays visible while the host is shown.
    EXPECT_TRUE(m_frame.IsWindowVisible());
    DoubleClick(50, 100);
    EXPECT_FALSE(m_frame.IsFullScreen());
    EXPECT_FALSE(m_frame.Host()->IsWindowVisible());
    // Leaving sends a notice as entering did, so one round trip makes two.
    EXPECT_EQ(m_frame.fullScreenNotices, 2);
}

TEST(FullScreenHostTest, TheHostLeavesOutTheTaskBar)
{
    const CRect screen(0, 0, 1024, 768);
    EXPECT_EQ(CSkinFrameDlg::FullScreenHostRect(screen, CRect(0, 0, 1024, 728)), CRect(0, 0, 1024, 728));
    // With a 40-pixel bar on top the host is still 768 - 40 = 728 high, but it starts at y = 0
    // rather than below the bar.
    EXPECT_EQ(CSkinFrameDlg::FullScreenHostRect(screen, CRect(0, 40, 1024, 768)), CRect(0, 0, 1024, 728));
    EXPECT_EQ(CSkinFrameDlg::FullScreenHostRect(screen, screen), screen);
    // A bar at the side is no task bar of this formula: the whole screen.
    EXPECT_EQ(CSkinFrameDlg::FullScreenHostRect(screen, CRect(60, 0, 1024, 768)), screen);
}

}  // namespace
