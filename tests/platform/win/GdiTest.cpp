// Drawing: raster operations, colour conversions, stretching, alpha, fills, lines, texts, objects.
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/Bitmap.h"
#include "platform/win/BmpFile.h"
#include "platform/win/Brush.h"
#include "platform/win/DC.h"
#include "platform/win/Font.h"
#include "platform/win/Pen.h"
#include "platform/win/Rgn.h"
#include "tests/fixtures/TestCanvas.h"
#include "platform/art/BmpFile.h"

#include <QFontInfo>
#include <functional>

// Each canvas starts in a single colour, so one pixel inside the copied area speaks for the whole
// copy.
TEST_F(WinTest, BitBltAppliesRasterOperations)
{
    struct Case {
        DWORD rop;
        COLORREF source, target, expected;
    };
    // By hand: SRCAND gives F0&3C=30, 0F&3C=0C, FF&00=00. SRCPAINT gives F0|0F=FF, 00|10=10,
    // 01|02=03. SRCCOPY and NOTSRCCOPY ignore the target, the latter inverting each source byte:
    // FF to 00, 00 to FF, 0F to F0.
    const Case cases[] = {
        {SRCCOPY, RGB(0x12, 0x34, 0x56), RGB(1, 2, 3), RGB(0x12, 0x34, 0x56)},
        {SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x00), RGB(0x30, 0x0C, 0x00)},
        {SRCPAINT, RGB(0xF0, 0x00, 0x01), RGB(0x0F, 0x10, 0x02), RGB(0xFF, 0x10, 0x03)},
        {NOTSRCCOPY, RGB(0xFF, 0x00, 0x0F), RGB(1, 2, 3), RGB(0x00, 0xFF, 0xF0)},
    };
    for (const Case& c : cases) {
        // The 4x4 copy at (1,1) covers columns and rows 1 to 4 of the 6x6 target and leaves a
        // border one pixel wide.
        Canvas source(4, 4, c.source), target(6, 6, c.target);
        ASSERT_TRUE(target.dc.BitBlt(1, 1, 4, 4, &source.dc, 0, 0, c.rop));
        EXPECT_EQ(target.dc.GetPixel(2, 2), c.expected) << std::hex << c.rop;
        // (0,0) and (5,5) are the border's corners; they catch a copy that starts too early or
        // runs too far.
        EXPECT_EQ(target.dc.GetPixel(0, 0), c.target);
        EXPECT_EQ(target.dc.GetPixel(5, 5), c.target);
    }
}

// A copy takes only what lies inside the source, reads a DC copying onto itself as it was before,
// and keeps the alpha of a target with one: the source's when it has alpha, the target's own
// otherwise; an opaque target stays opaque.
TEST_F(WinTest, BitBltCopiesTheSourcesPixelsAndAlpha)
{
    Canvas source(4, 4, RGB(200, 0, 0)), target(8, 8, RGB(9, 9, 9));
    // With a source origin of -2, target pixel (x,y) reads source (x-2,y-2). Only 2 to 5 map onto
    // the source's 0 to 3; the rest of the 8x8 area has no source pixel and must keep its 9,9,9
    // instead of turning black.
    ASSERT_TRUE(target.dc.BitBlt(0, 0, 8, 8, &source.dc, -2, -2, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(target.dc.GetPixel(x, y), inside ? RGB(200, 0, 0) : RGB(9, 9, 9)) << x << "," << y;
        }

    Canvas row(6, 1, RGB(0, 0, 0));
    // Every column gets its own red value, so a pixel tells which column it was copied from.
    for (int x = 0; x < 6; ++x)
        row.dc.SetPixel(x, 0, RGB(x + 1, 0, 0));
    ASSERT_TRUE(row.dc.BitBlt(1, 0, 5, 1, &row.dc, 0, 0, SRCCOPY));
    // Copying in place from left to right would read pixels already overwritten and spread the
    // first 1 over the whole row. Reading the old row gives 1,1,2,3,4,5: column 0 is not written
    // and the 6 falls off the end.
    const int shifted[] = {1, 1, 2, 3, 4, 5};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(row.dc.GetPixel(x, 0), RGB(shifted[x], 0, 0)) << x;

    // A 2x2 bitmap needs four pixels, all of them alike here, so looking at pixel (0,0) is enough
    // later on.
    const auto alphaBitmap = [](CBitmap& bitmap, QRgb pixel) {
        const std::vector<QRgb> bits(4, pixel);
        bitmap.CreateBitmap(2, 2, 1, 32, bits.data());
    };
    // Reads the image behind the handle, because the COLORREF that GetPixel returns has no room
    // for alpha.
    const auto pixelOf = [](CBitmap& bitmap) { return static_cast<HBITMAP>(bitmap.m_hObject)->image.pixel(0, 0); };
    CBitmap seeThrough, half;
    alphaBitmap(seeThrough, qRgba(1, 2, 3, 0x40));
    alphaBitmap(half, qRgba(10, 20, 30, 0x80));
    CDC targetDc, sourceDc;
    targetDc.CreateCompatibleDC(nullptr);
    sourceDc.CreateCompatibleDC(nullptr);
    CBitmap* oldTarget = targetDc.SelectObject(&seeThrough);
    CBitmap* oldSource = sourceDc.SelectObject(&half);
    // The canvas has no alpha to give, so the colour changes while the target's 0x40 stays. This
    // must come before the next copy, which replaces the 0x40 with the source's 0x80.
    ASSERT_TRUE(targetDc.BitBlt(0, 0, 2, 2, &source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(pixelOf(seeThrough), qRgba(200, 0, 0, 0x40));
    ASSERT_TRUE(targetDc.BitBlt(0, 0, 2, 2, &sourceDc, 0, 0, SRCCOPY));
    EXPECT_EQ(pixelOf(seeThrough), qRgba(10, 20, 30, 0x80));
    // The same half-transparent source, copied to an opaque canvas: the colours arrive unblended
    // and the alpha reads 0xFF.
    ASSERT_TRUE(target.dc.BitBlt(0, 0, 2, 2, &sourceDc, 0, 0, SRCCOPY));
    EXPECT_EQ(static_cast<HBITMAP>(target.bitmap.m_hObject)->image.pixel(0, 0), qRgba(10, 20, 30, 0xFF));
    targetDc.SelectObject(oldTarget);
    sourceDc.SelectObject(oldSource);
}

// Goes both ways: colour to monochrome compares with the source DC's background colour, monochrome
// to colour takes the target DC's two colours.
TEST_F(WinTest, MonochromeConversionsFollowTheDcColours)
{
    Canvas colour(2, 1, RGB(9, 9, 9));
    colour.dc.SetPixel(1, 0, RGB(255, 0, 255));
    Canvas mono(2, 1, RGB(0, 0, 0), 1);
    // Must be set before the copy. Source pixels of exactly this colour become white and all
    // others black, so pixel 1 turns white and pixel 0 black.
    colour.dc.SetBkColor(RGB(255, 0, 255));
    mono.dc.BitBlt(0, 0, 2, 1, &colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.dc.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(mono.dc.GetPixel(1, 0), RGB(255, 255, 255));
    // Filled with a colour that is neither of the two set below, so a pixel the copy missed would
    // show.
    Canvas back(2, 1, RGB(1, 1, 1));
    back.dc.SetBkColor(RGB(10, 20, 30));
    // Black monochrome pixels take the text colour and white ones the background colour, hence
    // 40,50,60 at pixel 0 and 10,20,30 at pixel 1.
    back.dc.SetTextColor(RGB(40, 50, 60));
    back.dc.BitBlt(0, 0, 2, 1, &mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(back.dc.GetPixel(0, 0), RGB(40, 50, 60));
    EXPECT_EQ(back.dc.GetPixel(1, 0), RGB(10, 20, 30));
}

TEST_F(WinTest, StretchBltScalesAndOriginsShiftDrawing)
{
    Canvas source(2, 2, RGB(200, 0, 0));
    source.dc.SetPixel(1, 1, RGB(0, 0, 200));
    Canvas target(8, 8, RGB(0, 0, 0));
    // Logical (0,0) now lies on device (2,2), so the 4x4 result covers device pixels 2 to 5. Each
    // source pixel grows to a 2x2 block, which puts the blue one of (1,1) on 4 to 5.
    target.dc.SetViewportOrg(2, 2);
    ASSERT_TRUE(target.dc.StretchBlt(0, 0, 4, 4, &source.dc, 0, 0, 2, 2, SRCCOPY));
    // GetPixel takes logical coordinates too; without this reset the checks below would read two
    // pixels further right and down.
    target.dc.SetViewportOrg(0, 0);
    EXPECT_EQ(target.dc.GetPixel(2, 2), RGB(200, 0, 0));
    EXPECT_EQ(target.dc.GetPixel(5, 5), RGB(0, 0, 200));
    EXPECT_EQ(target.dc.GetPixel(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(target.dc.GetPixel(6, 6), RGB(0, 0, 0));
}

TEST_F(WinTest, AlphaBlendUsesPremultipliedSourceAndConstantAlpha)
{
    CDC sourceDc;
    sourceDc.CreateCompatibleDC(nullptr);
    // Format_ARGB32 stores the value as given. A premultiplied format would have setPixel multiply
    // the 100 by the alpha once more.
    QImage pixels(1, 1, QImage::Format_ARGB32);
    pixels.setPixel(0, 0, qRgba(100, 0, 0, 128));  // premultiplied: 100 of at most 128
    CBitmap bitmap;
    bitmap.Attach(CreateBitmapFromImage(pixels, 32));
    CBitmap* old = sourceDc.SelectObject(&bitmap);
    Canvas target(1, 1, RGB(0, 0, 200));
    ASSERT_TRUE(
        target.dc.AlphaBlend(0, 0, 1, 1, &sourceDc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    // d = s + d * (255 - 128) / 255
    EXPECT_EQ(target.dc.GetPixel(0, 0), RGB(100, 0, 200 * 127 / 255));
    Canvas constant(1, 1, RGB(0, 0, 200));
    // Without AC_SRC_ALPHA the pixel's own 128 plays no part and only the constant 51, a fifth of
    // 255, weighs: red 100 / 5 = 20, blue 200 * 4 / 5 = 160.
    ASSERT_TRUE(constant.dc.AlphaBlend(0, 0, 1, 1, &sourceDc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 51, 0}));
    EXPECT_EQ(constant.dc.GetPixel(0, 0), RGB(100 * 51 / 255, 0, 200 * 204 / 255));
    // Puts the DC's first bitmap back, so that the next SelectObject returns that one into old
    // again and not the bitmap of this step.
    sourceDc.SelectObject(old);

    // A strip read from its second pixel on: a pixel wholly covering replaces the target's, a clear
    // one leaves it, a half one mixes; the target's pixels around stay.
    QImage strip(4, 1, QImage::Format_ARGB32);
    // The first pixel lies outside the part that is read; its 1,1,1 would appear in the row if the
    // source offset were ignored.
    const QRgb stripPixels[] = {qRgba(1, 1, 1, 255), qRgba(10, 20, 30, 255), 0, qRgba(100, 0, 0, 128)};
    for (int x = 0; x < 4; ++x)
        strip.setPixel(x, 0, stripPixels[x]);
    CBitmap stripBitmap;
    stripBitmap.Attach(CreateBitmapFromImage(strip, 32));
    old = sourceDc.SelectObject(&stripBitmap);
    Canvas row(5, 1, RGB(0, 0, 200));
    // Strip columns 1 to 3 go to row columns 1 to 3; row columns 0 and 4 are the neighbours that
    // must stay blue.
    ASSERT_TRUE(row.dc.AlphaBlend(1, 0, 3, 1, &sourceDc, 1, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    const COLORREF blended[] = {RGB(0, 0, 200), RGB(10, 20, 30), RGB(0, 0, 200), RGB(100, 0, 200 * 127 / 255),
                                RGB(0, 0, 200)};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(row.dc.GetPixel(x, 0), blended[x]) << x;
    sourceDc.SelectObject(old);
}

TEST_F(WinTest, LinesLeaveOutTheirLastPixelAndRectanglesFrameInside)
{
    Canvas canvas(10, 10, RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = canvas.dc.SelectObject(&pen);
    canvas.dc.MoveTo(1, 1);
    // The end point is left out: the line covers x 1 to 4, and (5,1) keeps the white of the
    // canvas.
    canvas.dc.LineTo(5, 1);
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(4, 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(5, 1), RGB(255, 255, 255));
    CBrush brush(RGB(0, 255, 0));
    CBrush* oldBrush = canvas.dc.SelectObject(&brush);
    // Right and bottom are exclusive, so the frame runs over x 2 to 5 and y 3 to 7. The pen draws
    // (2,3) and (5,7), the brush fills from (3,4) on, and (6,8) is outside.
    canvas.dc.Rectangle(2, 3, 6, 8);
    EXPECT_EQ(canvas.dc.GetPixel(2, 3), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(5, 7), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetPixel(3, 4), RGB(0, 255, 0));
    EXPECT_EQ(canvas.dc.GetPixel(6, 8), RGB(255, 255, 255));
    CRect frame(0, 0, 10, 10);
    // FrameRect draws its border with the brush it is given, not with the selected pen, so the
    // corner turns green although the pen is black.
    canvas.dc.FrameRect(&frame, &brush);
    EXPECT_EQ(canvas.dc.GetPixel(9, 9), RGB(0, 255, 0));
    // SelectObject returns what was selected before, which shows that the DC still held these very
    // objects. It also frees them: brush and pen were declared after the canvas and are destroyed
    // before it.
    EXPECT_EQ(canvas.dc.SelectObject(oldBrush), &brush);
    EXPECT_EQ(canvas.dc.SelectObject(oldPen), &pen);
}

TEST_F(WinTest, SelectedObjectsCannotBeDeletedAndSaveDcRestoresThem)
{
    Canvas canvas(4, 4, 0);
    CBrush brush(RGB(1, 2, 3));
    canvas.dc.SelectObject(&brush);
    EXPECT_FALSE(DeleteObject(brush.GetSafeHandle()));
    // The saved state holds the brush, the default black text and the OPAQUE mode; the three lines
    // that follow change each of them.
    int saved = canvas.dc.SaveDC();
    canvas.dc.SetTextColor(RGB(9, 9, 9));
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.SelectObject(static_cast<CBrush*>(nullptr));
    EXPECT_TRUE(canvas.dc.RestoreDC(saved));
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetBkMode(), OPAQUE);
    // The restored brush comes back as the previous object, and the same call deselects it. Only
    // then can the DeleteObject below succeed, since a selected object is refused as above.
    EXPECT_EQ(canvas.dc.SelectObject(static_cast<CBrush*>(nullptr)), &brush);
    EXPECT_TRUE(brush.DeleteObject());
}

TEST_F(WinTest, DrawTextHandlesPrefixesAndMeasures)
{
    Canvas canvas(200, 40, RGB(255, 255, 255));
    CFont font;
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    canvas.dc.SelectObject(&font);
    // DT_CALCRECT writes the text's size into the rectangle instead of drawing, so every call
    // starts from a fresh one.
    auto measure = [&](const char* text, UINT flags) {
        CRect r(0, 0, 200, 40);
        canvas.dc.DrawText(text, -1, &r, flags | DT_CALCRECT | DT_SINGLELINE);
        return r.Width();
    };
    // A doubled ampersand stands for one drawn "&", so both texts are three characters wide. A
    // single one only marks the next letter and adds no width, unless DT_NOPREFIX makes it an
    // ordinary character.
    EXPECT_EQ(measure("a&&b", 0), measure("a&b", DT_NOPREFIX));
    EXPECT_EQ(measure("&ab", 0), measure("ab", 0));
    EXPECT_GT(measure("&ab", DT_NOPREFIX), measure("ab", 0));
    EXPECT_GT(measure("中文", 0), 0);
    // The Chinese faces the skins name are drawn with the installed CJK font.
    LOGFONT logFont;
    ASSERT_GT(font.GetLogFont(&logFont), 0);
    // The log font keeps the face name that was asked for, even though another family does the
    // drawing.
    EXPECT_EQ(std::string(logFont.lfFaceName), std::string("宋体"));
    EXPECT_EQ(QFontInfo(canvas.dc.CurrentFont()).family(), QString("WenQuanYi Micro Hei"));
    // A negative height asks for the character height in pixels, so -12 becomes a pixel size of
    // 12.
    EXPECT_EQ(canvas.dc.CurrentFont().pixelSize(), 12);
    CSize extent = canvas.dc.GetTextExtent("中文");
    EXPECT_GT(extent.cx, 12);
    EXPECT_GE(extent.cy, 12);
    // Null deselects the font, which is destroyed before the canvas because it was declared after
    // it.
    canvas.dc.SelectObject(static_cast<CFont*>(nullptr));
}

// Drawing returns the height its measure gives, whatever fills the background (a transparent
// text is laid out once, by the drawing itself).
TEST_F(WinTest, DrawTextReturnsTheMeasuredHeightInBothBackgroundModes)
{
    Canvas canvas(200, 120, RGB(255, 255, 255));
    CFont font;
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    canvas.dc.SelectObject(&font);
    // The cases cover the ways a height comes about: one line, forced single lines with centring
    // or an ellipsis, explicit line breaks and wrapping.
    const struct {
        const char* text;
        UINT flags;
    } cases[] = {{"在线时间:0分1秒", 0},
                 {"a&b", DT_SINGLELINE | DT_VCENTER | DT_CENTER},
                 {"one\ntwo\nthree", 0},
                 {"words that wrap in a narrow box of text", DT_WORDBREAK},
                 {"a long line cut short at the right edge of its box", DT_SINGLELINE | DT_END_ELLIPSIS}};
    for (const auto& c : cases) {
        CRect measured(0, 0, 90, 120);
        // The measuring call changes its rectangle, so the drawing calls below get a new box with
        // the same width of 90; another width could wrap the text into another number of lines.
        const int height = canvas.dc.DrawText(c.text, -1, &measured, c.flags | DT_CALCRECT);
        EXPECT_EQ(height, measured.Height()) << c.text;
        for (const int mode : {TRANSPARENT, OPAQUE}) {
            canvas.dc.SetBkMode(mode);
            CRect box(0, 0, 90, 120);
            EXPECT_EQ(canvas.dc.DrawText(c.text, -1, &box, c.flags), height) << c.text << " " << mode;
        }
    }
    canvas.dc.SelectObject(static_cast<CFont*>(nullptr));
}

TEST_F(WinTest, RegionsCombineAndMove)
{
    CRgn a, b, result;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so the result is first created empty.
    result.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(result.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    CRect box;
    result.GetRgnBox(&box);
    // The squares cover 0 to 9 and 5 to 14 on both axes and share 5 to 9, which is the box
    // 5,5,10,10 with its exclusive right and bottom.
    EXPECT_EQ(box, CRect(5, 5, 10, 10));
    // XOR leaves two corner shapes, which no single rectangle can describe, and drops the shared
    // part with (7,7).
    EXPECT_EQ(result.CombineRgn(&a, &b, RGN_XOR), COMPLEXREGION);
    EXPECT_FALSE(result.PtInRegion(7, 7));
    EXPECT_EQ(result.CombineRgn(&a, &a, RGN_DIFF), NULLREGION);
    a.OffsetRgn(100, 0);
    EXPECT_TRUE(a.PtInRegion(100, 0));
    EXPECT_FALSE(a.PtInRegion(0, 0));
}

TEST_F(WinTest, BmpFilesKeepTheirDepthAndColours)
{
    struct Case {
        BmpImage image;
        QRgb expected;
    };
    // For 8 and 4 bits the pixel value 1 is a palette index. Entry 0 is black, so a wrong index
    // would not give the expected colour.
    BmpImage eight = SolidBmp(3, 2, 1, 8);
    eight.palette = {0x000000, 0x123456};
    BmpImage four = SolidBmp(3, 2, 1, 4);
    four.palette = {0x000000, 0xABCDEF};
    BmpImage sixteen = SolidBmp(3, 2, 0x7C00, 16);  // 5-5-5 red
    BmpImage s565 = SolidBmp(3, 2, 0x07E0, 16);  // 5-6-5 green
    // Without this flag 0x07E0 would be read as 5-5-5: bits 5 to 9 fill green, but bit 10 falls
    // into red.
    s565.bitfields565 = true;
    const Case cases[] = {
        {SolidBmp(3, 2, 0x102030, 24), 0x102030},
        {SolidBmp(3, 2, 0x80102030, 32), 0x102030},
        {eight, 0x123456},
        {four, 0xABCDEF},
        {sixteen, 0xFF0000},
        {s565, 0x00FF00},
    };
    for (const Case& c : cases) {
        HBITMAP bitmap = ReadBmpBytes(MakeBmp(c.image));
        ASSERT_NE(bitmap, nullptr) << c.image.bitsPerPixel;
        EXPECT_EQ(bitmap->bitsPerPixel, c.image.bitsPerPixel);
        EXPECT_EQ(bitmap->image.width(), 3);
        EXPECT_EQ(bitmap->image.height(), 2);
        // (2,1) is the last pixel of the last row, so both the row stride and the position within
        // a row must be right. The mask drops the top byte, which is 0x80 in the 32-bit case.
        EXPECT_EQ(bitmap->image.pixel(2, 1) & 0xFFFFFF, c.expected) << c.image.bitsPerPixel;
        // The handle belongs to no CBitmap here, so the test deletes it itself.
        DeleteObject(bitmap);
    }
    std::string damaged = MakeBmp(SolidBmp(3, 2, 0, 24));
    // A row of three 24-bit pixels takes 9 bytes and is padded to 12. Cutting 5 bytes removes the
    // 3 of padding and 2 of real pixel data.
    EXPECT_EQ(ReadBmpBytes(damaged.substr(0, damaged.size() - 5)), nullptr);
    EXPECT_EQ(ReadBmpBytes("not a bitmap"), nullptr);
}

TEST_F(WinTest, ClipRegionsClipADrawnImage)
{
    // A picture blended and copied over the whole canvas reaches only the clip region's pixels.
    Canvas picture(40, 20, RGB(200, 0, 0));
    // Full constant alpha without source alpha makes the blend equal to a plain copy, so all three
    // ways of drawing share the same expected colours.
    const BLENDFUNCTION opaque{AC_SRC_OVER, 0, 255, 0};
    struct Case {
        const char* name;
        std::function<void(CDC&)> clip;
        std::vector<std::pair<int, int>> inside, outside;
    };
    const Case cases[] = {
        {"region",
         [](CDC& dc) {
             CRgn left;
             // The region object ends with this lambda while the clip must still work in the
             // drawing that follows.
             left.CreateRectRgn(0, 0, 20, 20);
             EXPECT_EQ(dc.SelectClipRgn(&left), SIMPLEREGION);
         },
         {{0, 0}, {19, 19}},
         {{20, 0}, {39, 19}}},
        {"intersect then exclude",
         [](CDC& dc) {
             dc.IntersectClipRect(10, 0, 30, 20);
             // The hole covers x 15 to 19 and y 5 to 9. The points (14,7) and (20,7) lie just
             // beside it, (15,5) and (19,9) are its corners.
             EXPECT_EQ(dc.ExcludeClipRect(15, 5, 20, 10), COMPLEXREGION);
         },
         {{10, 0}, {29, 19}, {14, 7}, {20, 7}},
         {{9, 0}, {30, 0}, {15, 5}, {19, 9}}},
        {"logical rectangles move with the window origin",
         [](CDC& dc) {
             dc.SetWindowOrg(5, 0);
             dc.IntersectClipRect(5, 0, 10, 20);  // device 0..5
             // Drawing and reading happen at origin 0 again; the clip must stay at device 0 to 5
             // where it was set and not move back with the origin.
             dc.SetWindowOrg(0, 0);
         },
         {{0, 0}, {4, 19}},
         {{5, 0}, {39, 19}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int kind = 0; kind < 3; ++kind) {
            // Every kind starts on a fresh white canvas, or red left by the one before would hide
            // a missing draw.
            Canvas canvas(40, 20, RGB(255, 255, 255));
            c.clip(canvas.dc);
            if (kind == 0)
                canvas.dc.BitBlt(0, 0, 40, 20, &picture.dc, 0, 0, SRCCOPY);
            else if (kind == 1)
                canvas.dc.AlphaBlend(0, 0, 40, 20, &picture.dc, 0, 0, 40, 20, opaque);
            else
                canvas.dc.FillSolidRect(0, 0, 40, 20, RGB(200, 0, 0));
            for (auto [x, y] : c.inside)
                EXPECT_EQ(canvas.dc.GetPixel(x, y), RGB(200, 0, 0)) << kind << " at " << x << "," << y;
            for (auto [x, y] : c.outside)
                EXPECT_EQ(canvas.dc.GetPixel(x, y), RGB(255, 255, 255)) << kind << " at " << x << "," << y;
        }
    }
    // Text and shapes are clipped too; SaveDC keeps the clip and null removes it.
    Canvas canvas(40, 20, RGB(255, 255, 255));
    const int saved = canvas.dc.SaveDC();
    // An empty rectangle leaves an empty clip, which lets nothing through; it is not the same as
    // having no clip.
    canvas.dc.IntersectClipRect(0, 0, 0, 0);
    CRect box;
    EXPECT_EQ(canvas.dc.GetClipBox(&box), NULLREGION);
    CRect all(0, 0, 40, 20);
    canvas.dc.SetTextColor(RGB(0, 0, 0));
    canvas.dc.DrawText("WWWWWW", &all, DT_SINGLELINE);
    canvas.dc.Ellipse(0, 0, 40, 20);
    // Looks at every pixel, since where the glyphs and the ellipse would fall is not worth
    // predicting.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(canvas.dc.GetPixel(x, y), RGB(255, 255, 255)) << x << "," << y;
    canvas.dc.RestoreDC(saved);
    EXPECT_EQ(canvas.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 40, 20));
    canvas.dc.IntersectClipRect(0, 0, 10, 10);
    // Null lifts the 10x10 clip, so the fill at (30,15) outside it shows.
    EXPECT_EQ(canvas.dc.SelectClipRgn(nullptr), SIMPLEREGION);
    canvas.dc.FillSolidRect(30, 15, 2, 2, RGB(1, 2, 3));
    EXPECT_EQ(canvas.dc.GetPixel(31, 16), RGB(1, 2, 3));
    EXPECT_EQ(canvas.dc.GetDeviceCaps(LOGPIXELSY), 96);
    // Nine points at 96 dots per inch: 9 * 96 / 72 = 12 pixels.
    EXPECT_EQ(MulDiv(9, canvas.dc.GetDeviceCaps(LOGPIXELSY), 72), 12);
}
