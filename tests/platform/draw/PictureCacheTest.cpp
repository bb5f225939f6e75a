// The cache of decoded pictures behind the skin's loaders: shared pixels, files changed on disk,
// its bound.
#include "platform/draw/DrawingHelpers.h"
#include "platform/draw/PictureCache.h"
#include "platform/art/BmpFile.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"

#include <QBuffer>

namespace {

class PictureCacheTest : public WinTest {
protected:
    std::string WritePng(const std::string& name, int width, QRgb colour)
    {
        QImage image(width, 2, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return folder.WriteFile(name, bytes.toStdString());
    }
    static const uchar* Pixels(const CImage& image) { return static_cast<HBITMAP>(image)->image.constBits(); }
    static QRgb First(const CImage& image) { return static_cast<HBITMAP>(image)->image.pixel(0, 0); }

    TempProgramFolder folder;
};

// A picture loaded twice is decoded once: both images share its pixels, and one drawn into
// (through a DC or by its pixels) leaves the other, and the next one loaded, as the file is.
TEST_F(PictureCacheTest, APictureLoadedAgainSharesItsPixelsUntilDrawnInto)
{
    const std::string path = WritePng("desk.png", 4, qRgba(10, 20, 30, 255));
    CImage first, second;
    ASSERT_TRUE(LoadImageFile(&first, path.c_str(), true));
    ASSERT_TRUE(LoadImageFile(&second, path.c_str(), true));
    EXPECT_EQ(Pixels(first), Pixels(second));
    EXPECT_TRUE(second.HasAlphaChannel());
    EXPECT_EQ(second.GetBPP(), 32);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(static_cast<HGDIOBJ>(static_cast<HBITMAP>(first)));
    dc.FillSolidRect(0, 0, 4, 2, RGB(200, 0, 0));
    dc.SelectObject(static_cast<HGDIOBJ>(nullptr));
    static_cast<uint8_t*>(second.GetPixelAddress(0, 0))[0] = 99;
    CImage third;
    ASSERT_TRUE(LoadImageFile(&third, path.c_str(), true));
    EXPECT_EQ(qRed(First(first)), 200);
    EXPECT_EQ(qBlue(First(second)), 99);
    EXPECT_EQ(First(third), qRgba(10, 20, 30, 255));

    // The bitmap loader shares its pictures too; each bitmap is its caller's to delete.
    folder.WriteFile("btn.bmp", MakeBmp(SolidBmp(5, 4, 0x112233)));
    HBITMAP one = LoadBitmapFile((folder.Path() + "btn.bmp").c_str());
    HBITMAP two = LoadBitmapFile((folder.Path() + "btn.bmp").c_str());
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
    EXPECT_EQ(one->image.constBits(), two->image.constBits());
    DeleteObject(one);
    EXPECT_EQ(GetBitmapSize(two), CSize(5, 4));
    DeleteObject(two);
}

// A file changed on disk (a skin or a game updated while the lobby runs) is read again; one that
// is gone loads nothing.
TEST_F(PictureCacheTest, AFileChangedOnDiskIsReadAgain)
{
    const std::string path = WritePng("chair.png", 4, qRgba(0, 0, 255, 255));
    CImage before;
    ASSERT_TRUE(LoadImageFile(&before, path.c_str(), false));
    WritePng("chair.png", 6, qRgba(0, 255, 0, 255));
    CImage after;
    ASSERT_TRUE(LoadImageFile(&after, path.c_str(), false));
    EXPECT_EQ(after.GetWidth(), 6);
    EXPECT_EQ(First(after), qRgba(0, 255, 0, 255));
    EXPECT_EQ(First(before), qRgba(0, 0, 255, 255));
    std::remove(path.c_str());
    CImage gone;
    EXPECT_FALSE(LoadImageFile(&gone, path.c_str(), false));
    EXPECT_TRUE(gone.IsNull());
}

// The cache keeps no more bytes than its bound, the pictures used longest ago leaving first, and
// never a picture larger than an eighth of it.
TEST_F(PictureCacheTest, TheCacheStaysWithinItsBound)
{
    const size_t bound = 4096;  // sixteen 8 x 8 pictures of 4 bytes a pixel
    CPictureCache cache(bound);
    int reads = 0;
    const auto get = [&](const std::string& path, int side) {
        CachedPicture picture;
        EXPECT_TRUE(cache.Get(
            path, CPictureCache::Form::kImage,
            [&](CachedPicture* made) {
                ++reads;
                made->image = QImage(side, side, QImage::Format_ARGB32);
                return true;
            },
            &picture));
        return picture.image.width();
    };
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i)
        paths.push_back(WritePng("p" + std::to_string(i) + ".png", 1, 0));
    for (const std::string& path : paths)
        get(path, 8);  // 256 bytes each: 16 fit in the bound of 4096
    EXPECT_EQ(reads, 20);
    EXPECT_EQ(cache.Count(), 16u);
    EXPECT_LE(cache.Bytes(), bound);
    get(paths.back(), 8);  // the newest is held
    EXPECT_EQ(reads, 20);
    get(paths.front(), 8);  // the oldest has gone
    EXPECT_EQ(reads, 21);
    const std::string big = WritePng("big.png", 1, 0);
    get(big, 12);  // 576 bytes, over an eighth of the bound: made each time, never kept
    get(big, 12);
    EXPECT_EQ(reads, 23);
    EXPECT_LE(cache.Bytes(), bound);
    CachedPicture none;
    EXPECT_FALSE(cache.Get(
        paths[5], CPictureCache::Form::kBitmap, [](CachedPicture*) { return false; }, &none));
}

}  // namespace
