// Tests of the advert panel: its painting of texts and image digits, its keys and its web page.
#include "parvio/AdvertWnd.h"

#include "platform/draw/DrawingHelpers.h"
#include "platform/browser/BrowserViewNull.h"
#include "tools/testkit/LogLines.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/fixtures/TestCanvas.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"

namespace {

// Bitmap pixels hold red in bits 16 to 23, a COLORREF holds it in the low byte. Both constants
// therefore have to name the same dark blue: 0x00000080 here and RGB(0, 0, 0x80) below. Change one
// and the other must follow.
constexpr uint32_t kBackgroundPixel = 0x00000080;
constexpr COLORREF kAdvertBackground = RGB(0, 0, 0x80);

// The colour of digit d's glyph in the test strip.
COLORREF GlyphColour(int d)
{
    // Red runs from 10 for digit 0 to 190 for digit 9 in steps of 20, so a single painted pixel
    // tells which digit was drawn, and none of the ten equals the background or magenta.
    return RGB(20 * d + 10, 200, 40);
}

// Each test gets its own bitmaps on disk, a parent window and a panel made from back.bmp, so items
// added in one test cannot show up in another.
class AdvertWndTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        LogInit("advert", 1, LOG_DEBUG, &m_lines);
        WriteBmp24(m_folder.Path() + "back.bmp", 230, 260, std::vector<uint32_t>(230 * 260, kBackgroundPixel));
        // Ten glyphs 10 x 20; the last column of each is magenta, so it must stay transparent.
        std::vector<uint32_t> strip(100 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x) {
                const COLORREF c = GlyphColour(x / 10);
                // The channels are taken apart and put together again because the two layouts are
                // mirrored: digit 1 is RGB(30, 200, 40), which becomes 0x001EC828 in the strip.
                strip[static_cast<size_t>(y * 100 + x)] = x % 10 == 9
                    ? 0x00FF00FF
                    : (GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
            }
        WriteBmp24(m_folder.Path() + "number.bmp", 100, 20, strip);
        ASSERT_TRUE(m_parent.CreateTop(CRect(0, 0, 400, 400)));
        // A failed ASSERT here makes the test body be skipped, but TearDown still runs.
        ASSERT_TRUE(m_panel.Create(&m_parent, 1000, LoadBitmapFile((m_folder.Path() + "back.bmp").c_str())));
    }
    void TearDown() override
    {
        // The child goes before its parent. The log is closed last, while m_lines, to which it
        // writes, still exists.
        m_panel.DestroyWindow();
        m_parent.DestroyWindow();
        LogClose();
    }
    // The panel painted onto a canvas of its size.
    std::unique_ptr<Canvas> Paint()
    {
        // The canvas starts in a colour found in neither bitmap, so a pixel the panel leaves
        // unpainted differs from the panel's background.
        auto canvas = std::make_unique<Canvas>(230, 260, RGB(1, 2, 3));
        // WPARAM carries the address of the canvas's dc object here, not a device handle.
        // SendMessage returns after the painting, so the canvas is complete when it is handed
        // back.
        m_panel.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas->dc));
        return canvas;
    }

    LogLines m_lines;
    TempProgramFolder m_folder;
    CRecorderWnd m_parent;
    CAdvertWnd m_panel;
};

TEST_F(AdvertWndTest, ThePanelTakesItsBackgroundsSize)
{
    CRect rect;
    m_panel.GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 230);
    EXPECT_EQ(rect.Height(), 260);
    EXPECT_EQ(Paint()->dc.GetPixel(0, 0), kAdvertBackground);
}

TEST_F(AdvertWndTest, DigitsArePlacedByTheirAlignmentWithMagentaLeftOut)
{
    // The rectangle spans x 40 to 105 and each glyph is 10 wide. Alignment 1 centres, 2 sets the
    // number against the right edge, other values start at the left; -1 draws nothing at all.
    const struct {
        int value;
        int align;
        std::vector<std::pair<int, int>> glyphs;  // (x, digit)
    } cases[] = {
        {7, 1, {{67, 7}}},  // 40 + (105 - 10 - 40) / 2
        {120, 2, {{75, 1}, {85, 2}, {95, 0}}},  // right - 3 x 10
        {34, 0, {{40, 3}, {50, 4}}},
        {34, 5, {{40, 3}, {50, 4}}},  // other alignments are left
        {-1, 1, {}},
    };
    for (const auto& c : cases) {
        // Every case has a panel of its own, so glyphs of an earlier case are not counted in a
        // later one.
        CAdvertWnd panel;
        ASSERT_TRUE(panel.Create(&m_parent, 1001, LoadBitmapFile((m_folder.Path() + "back.bmp").c_str())));
        panel.AddImageNumber(CRect(40, 182, 105, 212), c.align, m_folder.Path() + "number.bmp", c.value, true);
        Canvas canvas(230, 260, RGB(1, 2, 3));
        panel.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas.dc));
        int expectedGlyphPixels = 0;
        for (const auto& [x, digit] : c.glyphs) {
            // The three samples are the glyph's top left pixel, its last opaque column on its last
            // row (182 + 19 = 201), and its magenta column, where the background has to show
            // through.
            EXPECT_EQ(canvas.dc.GetPixel(x, 182), GlyphColour(digit)) << c.value << " at " << x;
            EXPECT_EQ(canvas.dc.GetPixel(x + 8, 201), GlyphColour(digit)) << c.value << " at " << x;
            EXPECT_EQ(canvas.dc.GetPixel(x + 9, 190), kAdvertBackground) << c.value << " at " << x;
            // Nine of ten columns are opaque, which makes 180 pixels a glyph; for 120 the total is
            // 540.
            expectedGlyphPixels += 9 * 20;
        }
        int nonBackground = 0;
        // The band is wider and higher than the number's rectangle, so a glyph drawn outside it,
        // or one too many, upsets the count.
        for (int y = 170; y < 230; ++y)
            for (int x = 0; x < 230; ++x)
                nonBackground += canvas.dc.GetPixel(x, y) != kAdvertBackground;
        EXPECT_EQ(nonBackground, expectedGlyphPixels) << c.value;
        panel.DestroyWindow();
    }
}

TEST_F(AdvertWndTest, ZeroShowsDashesInWhiteAndHiddenItemsNothing)
{
    // Zero takes another path than the digits: white dashes are drawn instead of glyph 0. The two
    // items after it are added with visible set to false and lie outside the dashes' rectangle, so
    // any trace of them fails the position check.
    m_panel.AddImageNumber(CRect(40, 182, 105, 212), 1, m_folder.Path() + "number.bmp", 0, true);
    m_panel.AddText("hidden", CRect(0, 0, 100, 30), 0, RGB(255, 255, 255), "宋体,12,0", false);
    m_panel.AddImageNumber(CRect(0, 40, 100, 80), 0, m_folder.Path() + "number.bmp", 5, false);
    auto canvas = Paint();
    int white = 0;
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 230; ++x) {
            const COLORREF pixel = canvas->dc.GetPixel(x, y);
            if (pixel == kAdvertBackground)
                continue;
            // Only the dashes' rectangle (left + 4, top + 13, right, bottom) is drawn on.
            EXPECT_TRUE(x >= 44 && x < 105 && y >= 195 && y < 212) << x << "," << y;
            // Pure white is counted apart, because softened text edges may give other colours
            // within the rectangle.
            white += pixel == RGB(255, 255, 255);
        }
    EXPECT_GT(white, 0);
}

TEST_F(AdvertWndTest, KeysCountPerKindAndUnknownKeysChangeNothing)
{
    // Texts and numbers have separate counters starting at 0: after six texts the first number
    // still gets key 0.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_panel.AddText("t" + std::to_string(i), CRect(0, 0, 10, 10), 1, 0, "", true), i);
    EXPECT_EQ(m_panel.AddImageNumber(CRect(0, 0, 10, 10), 1, m_folder.Path() + "number.bmp", 0, true), 0);
    EXPECT_EQ(m_panel.AddImageNumber(CRect(0, 0, 10, 10), 1, m_folder.Path() + "number.bmp", 0, true), 1);
    // Key 9 exists in neither list. The sizes checked below show that setting an unknown key adds
    // no entry.
    m_panel.SetItemText(9, "x");
    m_panel.SetImageNumber(9, 4);
    m_panel.SetItemText(3, "3/10");
    m_panel.SetImageNumber(1, 4);
    ASSERT_EQ(m_panel.Texts().size(), 6u);
    ASSERT_EQ(m_panel.Numbers().size(), 2u);
    EXPECT_EQ(m_panel.Texts().at(3).text, "3/10");
    EXPECT_EQ(m_panel.Texts().at(5).text, "t5");
    EXPECT_EQ(m_panel.Numbers().at(1).value, 4);
    EXPECT_EQ(m_panel.Numbers().at(0).value, 0);
    // The alignment chooses the text format.
    const struct {
        int align;
        UINT format;
    } formats[] = {{1, DT_WORDBREAK | DT_CENTER},
                   {2, DT_WORDBREAK | DT_RIGHT},
                   {0, DT_WORDBREAK | DT_LEFT},
                   {7, DT_WORDBREAK | DT_LEFT}};
    for (const auto& f : formats) {
        // Keys go on from 6 here, so the entry is looked up by the key returned and not by the
        // loop's position.
        const int key = m_panel.AddText("a", CRect(0, 0, 10, 10), f.align, 0, "", true);
        EXPECT_EQ(m_panel.Texts().at(key).format, f.format) << f.align;
    }
}

TEST_F(AdvertWndTest, TheWebPageFillsItsRectangleAndOpensOnlyWebAddresses)
{
    // The list of visited addresses is static and outlives a test, so it is emptied before
    // anything is checked against it.
    CBrowserViewNull::ClearVisited();
    // No web rectangle has been set yet, so there is no page to open the address in; it is logged
    // and goes no further.
    m_panel.Navigate("http://ads.example/before");
    EXPECT_TRUE(CBrowserViewNull::Visited().empty());
    EXPECT_TRUE(m_lines.Contains("link = http://ads.example/before"));

    // The four numbers are left, top, right and bottom, not a size: the page comes out 210 - 10 =
    // 200 wide and 120 - 20 = 100 high.
    m_panel.SetWebRect(10, 20, 210, 120);
    ASSERT_NE(m_panel.Browser(), nullptr);
    CRect place;
    m_panel.Browser()->GetWindowRect(&place);
    m_panel.ScreenToClient(&place);
    EXPECT_EQ(place, CRect(10, 20, 210, 120));
    CRect page;
    m_panel.Browser()->Browser().GetClientRect(&page);
    EXPECT_EQ(page, CRect(0, 0, 200, 100));
    EXPECT_TRUE(m_panel.Browser()->Browser().GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(m_panel.Browser()->GetStyle() & WS_VISIBLE);

    m_panel.SetLink("https://ads.example/match");
    m_panel.SetLink("file:///etc/passwd");
    m_panel.SetLink("javascript:alert(1)");
    auto* view = dynamic_cast<CBrowserViewNull*>(m_panel.Browser()->Browser().GetBrowser());
    ASSERT_NE(view, nullptr);
    // The list holds the empty address first and then the https link. The file and javascript
    // links never reach the view, and the address given before the page existed is not opened
    // later.
    EXPECT_EQ(view->Addresses(), (std::vector<std::string>{"", "https://ads.example/match"}));
}

}  // namespace
