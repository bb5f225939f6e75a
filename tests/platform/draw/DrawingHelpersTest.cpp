// The skin's drawing helpers: loaders, blits, tiling, colour keys, regions, texts, avatar map.
#include "platform/draw/AvatarMap.h"
#include "platform/draw/DrawingHelpers.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/fixtures/TestCanvas.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"

#include <QBuffer>
#include <atomic>
#include <thread>

namespace {
// Pure magenta has the same red and blue, so it is 0xFF00FF both in the RGB order of the BMP
// pixels and in the BGR order of a COLORREF. A key with unequal red and blue would need two
// different spellings in these tests.
constexpr COLORREF kKey = RGB(255, 0, 255);

// The pictures go through real files, so each test covers decoding as well as drawing. GoogleTest
// builds a new fixture for every test, so a name like half.bmp is only shared within one test.
class ImageTest : public WinTest {
protected:
    // Writes a BMP into the program folder and loads it back.
    HBITMAP Load(const std::string& name, const BmpImage& image)
    {
        // The path is joined without a separator, so folder.Path() has to end in one. The caller
        // owns the returned bitmap and releases it with DeleteObject; a loop may use the same name
        // again once the picture before it is loaded.
        folder.WriteFile(name, MakeBmp(image));
        return LoadBitmapFile((folder.Path() + name).c_str());
    }
    std::string WritePng(const std::string& name, const QImage& image)
    {
        // The PNG is encoded in memory first, so that the folder helper does the writing and its
        // return value can serve the tests as the path to load.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return folder.WriteFile(name, bytes.toStdString());
    }
    TempProgramFolder folder;
};

// A 4 x 2 picture whose left half is the key colour, in the given depth.
BmpImage HalfKey(int bpp)
{
    // Only the size matters from this call: depth, palette and pixels are set again below for the
    // depth asked for.
    BmpImage image = SolidBmp(4, 2, 0x00FF00, bpp == 32 ? 32 : 24);
    image.bitsPerPixel = bpp;
    std::vector<uint32_t> row;
    switch (bpp) {
    case 8:
        // Pixels are palette indexes at this depth: 1 is the key and 0 is green, so the row 1, 1,
        // 0, 0 is the same picture as in the other depths.
        image.palette = {0x00FF00, 0xFF00FF};
        row = {1, 1, 0, 0};
        break;
    case 16:
        image.bitfields565 = true;
        // In 5-6-5 bits, 0xF81F is full red and blue without green (31, 0, 31), the key, and
        // 0x07E0 is full green (0, 63, 0).
        row = {0xF81F, 0xF81F, 0x07E0, 0x07E0};
        break;
    default:
        row = {0xFF00FF, 0xFF00FF, 0x00FF00, 0x00FF00};
        break;
    }
    // Both rows are equal, so the picture is the same whether the file stores its rows top down or
    // bottom up.
    image.pixels.clear();
    for (int y = 0; y < 2; ++y)
        image.pixels.insert(image.pixels.end(), row.begin(), row.end());
    return image;
}
}  // namespace

TEST_F(ImageTest, LoadBitmapFileWritesTheNumberInFrontOfTheName)
{
    // Only 3btn.bmp exists. Number 3 with btn.bmp finds it, while number 0 adds no prefix, so
    // btn.bmp is not found and 3btn.bmp is.
    folder.WriteFile("3btn.bmp", MakeBmp(SolidBmp(5, 4, 0x112233)));
    HBITMAP numbered = LoadBitmapFile("btn.bmp", 3);
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(GetBitmapSize(numbered), CSize(5, 4));
    DeleteObject(numbered);
    EXPECT_EQ(LoadBitmapFile("btn.bmp", 0), nullptr);
    HBITMAP plain = LoadBitmapFile("3btn.bmp", 0);
    EXPECT_NE(plain, nullptr);
    DeleteObject(plain);
    // A name of 260 characters leaves no room for the terminator within MAX_PATH.
    EXPECT_EQ(LoadBitmapFile(std::string(260, 'a').c_str(), 0), nullptr);
    EXPECT_EQ(GetBitmapSize(nullptr), CSize(0, 0));
}

TEST_F(ImageTest, LoadImageFilePremultipliesWithTruncation)
{
    QImage png(3, 1, QImage::Format_ARGB32);
    png.setPixel(0, 0, qRgba(255, 255, 255, 128));
    png.setPixel(1, 0, qRgba(200, 100, 50, 0));
    png.setPixel(2, 0, qRgba(200, 100, 51, 255));
    std::string path = WritePng("face.png", png);
    CImage image;
    ASSERT_TRUE(LoadImageFile(&image, path.c_str(), true));
    EXPECT_EQ(image.GetBPP(), 32);
    auto* p = static_cast<uint8_t*>(image.GetPixelAddress(0, 0));  // B, G, R, A
    // White at alpha 128 gives 255 * 128 / 255 = 128; a shift by 8 in place of the division would
    // give 127. Alpha 0 clears the colour, and alpha 255 must leave 51 and 200 as they are.
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[2], 128);
    EXPECT_EQ(p[3], 128);
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[6], 0);
    EXPECT_EQ(p[8], 51);
    EXPECT_EQ(p[10], 200);
    CImage plain;
    ASSERT_TRUE(LoadImageFile(&plain, path.c_str(), false));
    EXPECT_EQ(static_cast<uint8_t*>(plain.GetPixelAddress(0, 0))[0], 255);
    CImage missing;
    EXPECT_FALSE(LoadImageFile(&missing, (folder.Path() + "none.png").c_str(), true));
    EXPECT_TRUE(missing.IsNull());
    EXPECT_FALSE(LoadImageFile(nullptr, path.c_str(), true));
}

TEST_F(ImageTest, BitmapToRegionKeepsNonKeyPixelsForEachDepth)
{
    for (int bpp : {8, 16, 24, 32}) {
        HBITMAP bitmap = Load("half.bmp", HalfKey(bpp));
        ASSERT_NE(bitmap, nullptr) << bpp;
        CRgn region;
        // The CRgn takes ownership of the region handle and deletes it at the end of each round;
        // the bitmap is still released by hand.
        region.Attach(BitmapToRegion(bitmap, kKey));
        CRect box;
        region.GetRgnBox(&box);
        // Right and bottom are exclusive: the green pixels are columns 2 and 3 in rows 0 and 1.
        EXPECT_EQ(box, CRect(2, 0, 4, 2)) << bpp;
        EXPECT_FALSE(region.PtInRegion(1, 1)) << bpp;
        EXPECT_TRUE(region.PtInRegion(2, 1)) << bpp;
        DeleteObject(bitmap);
    }
}

TEST_F(ImageTest, BitmapToRegionIsEmptyForAllKeyAndForOtherDepths)
{
    // Index 1 is white here and green in the 4-bit picture, neither of them the key, so the empty
    // region comes from the depth and not from the colour.
    BmpImage one = SolidBmp(4, 4, 1, 1);
    one.palette = {0x000000, 0xFFFFFF};
    BmpImage four = SolidBmp(4, 4, 1, 4);
    four.palette = {0x000000, 0x00FF00};
    for (const BmpImage& image : {SolidBmp(4, 4, 0xFF00FF, 24), one, four}) {
        HBITMAP bitmap = Load("b.bmp", image);
        ASSERT_NE(bitmap, nullptr);
        CRgn region;
        region.Attach(BitmapToRegion(bitmap, kKey));
        EXPECT_EQ(region.GetRegionKind(), NULLREGION) << image.bitsPerPixel;
        DeleteObject(bitmap);
    }
    // Without a bitmap there is no region handle at all, unlike the empty region above.
    EXPECT_EQ(BitmapToRegion(nullptr, kKey), nullptr);
}

TEST_F(ImageTest, TileBitmapCutsTheLastCopy)
{
    // A 10 x 2 strip with a different colour in every column.
    BmpImage strip = SolidBmp(10, 2, 0, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            strip.pixels[y * 10 + x] = static_cast<uint32_t>(0x100000 * (x + 1));
    HBITMAP bitmap = Load("strip.bmp", strip);
    ASSERT_NE(bitmap, nullptr);
    Canvas canvas(30, 4, RGB(1, 1, 1));
    // The end coordinate is exclusive. Copies start at 0, 10 and 20, and the last is cut to its
    // first 5 columns, so column 23 shows strip column 3.
    TileBitmap(&canvas.dc, 0, 0, 25, 0, bitmap, false);
    for (int x = 0; x < 25; ++x)
        EXPECT_EQ(canvas.dc.GetPixel(x, 1), RgbToColor(0x100000u * (x % 10 + 1))) << x;
    for (int x = 25; x < 30; ++x)
        EXPECT_EQ(canvas.dc.GetPixel(x, 1), RGB(1, 1, 1)) << x;
    EXPECT_EQ(canvas.dc.GetPixel(3, 2), RGB(1, 1, 1));  // each copy keeps the bitmap's height
    Canvas untouched(30, 4, RGB(1, 1, 1));
    // Start and end are equal, so nothing is drawn.
    TileBitmap(&untouched.dc, 5, 0, 5, 0, bitmap, false);
    EXPECT_EQ(untouched.dc.GetPixel(5, 0), RGB(1, 1, 1));
    Canvas vertical(2, 30, RGB(1, 1, 1));
    BmpImage tall = SolidBmp(2, 10, 0x0000FF, 24);
    HBITMAP column = Load("column.bmp", tall);
    // Copies start at rows 3, 13 and 23; the last keeps 5 of its 10 rows and ends at row 27.
    TileBitmap(&vertical.dc, 0, 3, 0, 28, column, true);
    EXPECT_EQ(vertical.dc.GetPixel(0, 2), RGB(1, 1, 1));
    EXPECT_EQ(vertical.dc.GetPixel(0, 27), RGB(0, 0, 255));
    EXPECT_EQ(vertical.dc.GetPixel(0, 28), RGB(1, 1, 1));
    DeleteObject(bitmap);
    DeleteObject(column);
}

TEST_F(ImageTest, DrawTransparentBitmapLeavesKeyPixels)
{
    HBITMAP bitmap = Load("half.bmp", HalfKey(24));
    ASSERT_NE(bitmap, nullptr);
    Canvas canvas(8, 4, RGB(10, 20, 30));
    // Source columns 0 and 1 are key and land on 2 and 3; the green columns 2 and 3 land on 4 and
    // 5. Column 6 is outside the 4 pixel width.
    DrawTransparentBitmap(&canvas.dc, bitmap, 2, 1, 4, 2, 0, 0, kKey);
    EXPECT_EQ(canvas.dc.GetPixel(2, 1), RGB(10, 20, 30));  // key: the background stays
    EXPECT_EQ(canvas.dc.GetPixel(3, 2), RGB(10, 20, 30));
    EXPECT_EQ(canvas.dc.GetPixel(4, 1), RGB(0, 255, 0));
    EXPECT_EQ(canvas.dc.GetPixel(5, 2), RGB(0, 255, 0));
    EXPECT_EQ(canvas.dc.GetPixel(6, 1), RGB(10, 20, 30));
    // From a source offset: only the green half.
    Canvas part(4, 4, RGB(10, 20, 30));
    DrawTransparentBitmap(&part.dc, bitmap, 0, 0, 2, 2, 2, 0, kKey);
    EXPECT_EQ(part.dc.GetPixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(part.dc.GetPixel(2, 0), RGB(10, 20, 30));
    DeleteObject(bitmap);
}

TEST_F(ImageTest, DrawBitmapCopiesTheWholeBitmapFromTheSourcePoint)
{
    HBITMAP bitmap = Load("half.bmp", HalfKey(24));
    Canvas canvas(8, 4, RGB(0, 0, 0));
    // The source starts at column 2, so canvas columns 1 and 2 take the green source columns 2 and
    // 3, and canvas column 3 would need source column 4, which does not exist.
    DrawBitmap(&canvas.dc, 1, 1, bitmap, 2, 0, SRCCOPY);
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(canvas.dc.GetPixel(2, 2), RGB(0, 255, 0));
    EXPECT_EQ(canvas.dc.GetPixel(3, 1), RGB(0, 0, 0));  // past the bitmap's right edge
    DeleteObject(bitmap);
}

TEST_F(ImageTest, FrameRegionIsOnePixelWide)
{
    CRgn region;
    // A single pixel has no interior to take out and stays whole; the empty rectangle below gives
    // an empty region. The same CRgn is passed each time, so every call has to replace the shape
    // it held.
    CreateRgnByFrameRect(&region, RECT{5, 7, 6, 8});
    CRect box;
    region.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(5, 7, 6, 8));
    EXPECT_EQ(region.GetRegionKind(), SIMPLEREGION);
    CreateRgnByFrameRect(&region, RECT{5, 7, 5, 7});
    EXPECT_EQ(region.GetRegionKind(), NULLREGION);
    CreateRgnByFrameRect(&region, RECT{10, 10, 14, 13});
    int inside = 0;
    for (int y = 10; y < 13; ++y)
        for (int x = 10; x < 14; ++x)
            inside += region.PtInRegion(x, y) ? 1 : 0;
    // The 4 x 3 rectangle has 12 pixels, and its interior of 2 x 1 is left out: 12 - 2 = 10.
    EXPECT_EQ(inside, 10);
    EXPECT_FALSE(region.PtInRegion(11, 11));
    CreateRgnByFrameRect(nullptr, RECT{0, 0, 1, 1});
}

TEST_F(ImageTest, TextHelpersRestoreTheDc)
{
    Canvas canvas(100, 30, RGB(255, 255, 255));
    CFont font;
    font.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 48, "宋体");
    canvas.dc.SetTextColor(RGB(1, 2, 3));
    DrawTextTransparent(&canvas.dc, RECT{0, 0, 100, 30}, DT_SINGLELINE, "大厅", RGB(200, 0, 0), &font);
    EXPECT_EQ(canvas.dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(canvas.dc.SelectObject(static_cast<CFont*>(nullptr)), nullptr);
    DrawOutlinedText(&canvas.dc, RECT{0, 0, 100, 30}, "标题", &font, DT_LEFT, RGB(255, 255, 255), RGB(1, 137, 255));
    // Unlike the transparent text above, the outlined text leaves its face colour set: the colour
    // is now white, not the (1, 2, 3) chosen before. A caller drawing more text afterwards has to
    // set its own.
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(255, 255, 255));
    EXPECT_EQ(canvas.dc.SelectObject(static_cast<CFont*>(nullptr)), nullptr);
    // Something was drawn in the outline colour.
    bool outlined = false;
    // Canvas and text face are both white, so this colour can only come from the outline. The
    // search stops at the first hit.
    for (int y = 0; y < 30 && !outlined; ++y)
        for (int x = 0; x < 100 && !outlined; ++x)
            outlined = canvas.dc.GetPixel(x, y) == RGB(1, 137, 255);
    EXPECT_TRUE(outlined);
}

TEST_F(ImageTest, AvatarMapIsFilledByAWorkerWhileLookedUp)
{
    QImage png(4, 4, QImage::Format_ARGB32);
    png.fill(qRgba(1, 2, 3, 255));
    std::string path = WritePng("avatar.png", png);
    std::atomic<bool> done{false};
    std::thread preloader([&] {
        // The map is reached through one shared instance and nothing here removes the entries, so
        // they outlast this test. Other tests in the same process should keep off these numbers,
        // and off 7020, which is expected to be absent.
        for (int32_t n = 7000; n < 7020; ++n) {
            auto image = std::make_unique<CImage>();
            if (LoadImageFile(image.get(), path.c_str(), true))
                CAvatarMap::Instance().Add(n, std::move(image));
        }
        done = true;
    });
    // A lookup may give null until the worker has added the picture. No ASSERT belongs between
    // starting the thread and joining it: its early return would destroy a joinable thread, which
    // ends the process.
    while (!done) {
        if (CImage* image = GetAvatarImage(7000)) {
            EXPECT_EQ(image->GetWidth(), 4);
        }
    }
    preloader.join();
    ASSERT_NE(GetAvatarImage(7019), nullptr);
    EXPECT_EQ(GetAvatarImage(7020), nullptr);
    // A number already in the map is refused.
    EXPECT_FALSE(CAvatarMap::Instance().Add(7000, std::make_unique<CImage>()));
}
