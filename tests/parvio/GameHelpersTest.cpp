// Tests of the game client's text, font, random and drawing helpers.
#include "parvio/GameHelpers.h"
#include "platform/sound/Random.h"
#include "platform/win/Bitmap.h"
#include "platform/win/DC.h"
#include "platform/win/Font.h"
#include "tools/fixtures/WinTestApp.h"

#include <gtest/gtest.h>

namespace {

// Calls the helpers directly and compares their results with fixed values: pieces of a split
// string, the LOGFONT behind a font spec, the range of random numbers and pixels after a masked
// stretch. The drawing test alone runs on the window fixture and works in memory bitmaps, so
// nothing has to be on screen.
TEST(GameHelpersTest, SplitByCharKeepsEmptyPieces)
{
    const struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"50006'9997'2", {"50006", "9997", "2"}},
        {"a''b", {"a", "", "b"}},
        {"a'", {"a", ""}},
        {"abc", {"abc"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // The stale entry proves that the output is replaced, not appended to, even for an empty
        // text, which gives no pieces at all.
        std::vector<std::string> pieces = {"stale"};
        EXPECT_EQ(SplitByChar(c.text, '\'', &pieces), static_cast<int>(c.pieces.size())) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(GameHelpersTest, FontSpecGivesFaceHeightWeightAndStyles)
{
    // The third field picks the weight, 0 giving 100 and 1 giving 700. The fourth turns on
    // underline and may be left out.
    HFONT font = CreateFontFromSpec("宋体,13,0,1");
    ASSERT_NE(font, nullptr);
    LOGFONT log{};
    CFont::FromHandle(font)->GetLogFont(&log);
    EXPECT_STREQ(log.lfFaceName, "宋体");
    EXPECT_EQ(log.lfHeight, 13);
    EXPECT_EQ(log.lfWeight, 100);
    EXPECT_EQ(log.lfUnderline, 1);
    EXPECT_EQ(log.lfItalic, 0);
    EXPECT_EQ(log.lfCharSet, 134);
    // The caller owns the font and has to delete it.
    DeleteObject(font);
    HFONT bold = CreateFontFromSpec("宋体,13,1");
    ASSERT_NE(bold, nullptr);
    CFont::FromHandle(bold)->GetLogFont(&log);
    EXPECT_EQ(log.lfWeight, 700);
    DeleteObject(bold);
    // Face and height alone are not enough: without the weight field there is no font.
    EXPECT_EQ(CreateFontFromSpec("宋体,13"), nullptr);
}

TEST(GameHelpersTest, RandomStaysInRange)
{
    CRandom random;
    for (int i = 0; i < 100; ++i) {
        // The limit is exclusive, so a limit of 1 leaves 0 as the one possible value.
        EXPECT_EQ(random.Next(1), 0);
        const int value = random.Next(7);
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 7);
    }
}

class DrawHelpersTest : public WinTest {};

TEST_F(DrawHelpersTest, TransparentStretchLeavesTheKeyColourOut)
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    // Declared before the contexts that select them, so they are destroyed after them; GDI does
    // not delete a bitmap that is still selected into a DC.
    CBitmap sourceBitmap, targetBitmap;
    sourceBitmap.CreateCompatibleBitmap(&screen, 4, 4);
    targetBitmap.CreateCompatibleBitmap(&screen, 8, 8);
    CDC source, target;
    source.CreateCompatibleDC(&screen);
    target.CreateCompatibleDC(&screen);
    source.SelectObject(&sourceBitmap);
    target.SelectObject(&targetBitmap);
    source.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 255));
    source.FillSolidRect(1, 1, 2, 2, RGB(10, 200, 30));
    target.FillSolidRect(0, 0, 8, 8, RGB(0, 0, 200));
    // Same size: a plain copy; the corner pixel's magenta is the key.
    DrawTransparentStretch(&target, 0, 0, 4, 4, &source, 0, 0, 4, 4, 0);
    EXPECT_EQ(target.GetPixel(0, 0), RGB(0, 0, 200));
    EXPECT_EQ(target.GetPixel(1, 1), RGB(10, 200, 30));
    // Doubled: the opaque middle covers (2..5, 2..5).
    target.FillSolidRect(0, 0, 8, 8, RGB(0, 0, 200));
    DrawTransparentStretch(&target, 0, 0, 8, 8, &source, 0, 0, 4, 4, RGB(255, 0, 255));
    EXPECT_EQ(target.GetPixel(1, 1), RGB(0, 0, 200));
    // Target (3, 4) comes from source (1, 2), inside the opaque middle, while (1, 1) and (7, 7)
    // come from the key-coloured corners (0, 0) and (3, 3).
    EXPECT_EQ(target.GetPixel(3, 4), RGB(10, 200, 30));
    EXPECT_EQ(target.GetPixel(7, 7), RGB(0, 0, 200));
}

}  // namespace
