// Image lists: rows of equal-sized images, optionally masked, drawn by index.
#include "ImageList.h"

#include "Bitmap.h"
#include "DC.h"
#include "SysColors.h"

#include <memory>

namespace {
// Keeps an image list as a vector of premultiplied pictures of one size behind a handle, and draws
// them by index. Bitmaps come in through AddStrip, which cuts them into images and makes masked
// pixels transparent at once, so drawing needs no mask later. ImageList_Draw and DrawIconEx both
// end in BlendOnto, which alpha-blends a picture onto the DC. CImageList owns one handle and
// passes its calls on to the handle functions; these check for a null handle, so an object without
// a list just gets a failure value.
QImage Premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Cuts the strip into images of the list's size; keep(x, y) says which pixels stay.
template <class Keep> int AddStrip(HIMAGELIST list, const QImage& strip, Keep keep)
{
    // ImageList_Add and ImageList_AddMasked leave the check for a null list to this line.
    if (!list || strip.isNull() || list->cx <= 0 || list->cy <= 0)
        return -1;
    const int first = static_cast<int>(list->images.size());
    // A strip narrower than one image still gives one, and a rest at the right end is dropped: 50
    // pixels with cx 16 give 3 images and leave 2 columns out.
    const int count = std::max(1, strip.width() / list->cx);
    for (int i = 0; i < count; ++i) {
        QImage image(list->cx, list->cy, QImage::Format_ARGB32_Premultiplied);
        // Pixels that keep refuses, and those beyond the strip's edge, stay transparent from this
        // fill.
        image.fill(Qt::transparent);
        for (int y = 0; y < list->cy && y < strip.height(); ++y)
            for (int x = 0; x < list->cx && i * list->cx + x < strip.width(); ++x) {
                const int sx = i * list->cx + x;
                // The strip's own alpha is overwritten with full opacity, so a pixel is either
                // wholly there or not at all.
                if (keep(sx, y))
                    image.setPixel(x, y, qPremultiply(strip.pixel(sx, y) | 0xFF000000u));
            }
        list->images.push_back(std::move(image));
    }
    return first;
}

// Blends a premultiplied picture onto the DC at (x, y), through a memory DC over it.
void BlendOnto(CDC* dc, int x, int y, const QImage& picture)
{
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.Attach(CreateBitmapFromImage(picture, 32));
    CBitmap* old = memory.SelectObject(&bitmap);
    dc->AlphaBlend(x, y, picture.width(), picture.height(), &memory, 0, 0, picture.width(), picture.height(),
                   BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    // bitmap is declared after memory and so ends before it; it has to be out of the DC by then.
    memory.SelectObject(old);
}

// The image blended with a colour: every visible pixel moves share/255 of the way to it.
QImage Blended(const QImage& image, COLORREF color, int share)
{
    // The copy shares its pixels with the list's image until scanLine separates them, so the list
    // itself is not coloured.
    QImage out = image;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int a = qAlpha(line[x]);
            // Transparent pixels stay 0; otherwise the colour would show around the image.
            if (!a)
                continue;
            // The channels are premultiplied, so the target is scaled by the alpha first, which
            // keeps the result within it. With a = 255, c = 100, target 200 and share 128 the
            // channel becomes 100 + 100 * 128 / 255 = 150.
            auto mix = [&](int c, int target) { return c + (target * a / 255 - c) * share / 255; };
            line[x] = qRgba(mix(qRed(line[x]), GetRValue(color)), mix(qGreen(line[x]), GetGValue(color)),
                            mix(qBlue(line[x]), GetBValue(color)), a);
        }
    }
    return out;
}
}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* list = new IMAGELIST__;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    list->grow = std::max(1, grow);
    // initial only reserves room, the list starts empty. A negative count must become 0 here, or
    // the cast would turn it into a huge one.
    list->images.reserve(static_cast<size_t>(std::max(0, initial)));
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    if (!list)
        return FALSE;
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    if (!list)
        return FALSE;
    if (cx)
        *cx = list->cx;
    if (cy)
        *cy = list->cy;
    return TRUE;
}

// The mask counts only in a list made with ILC_MASK; otherwise the strip goes in whole.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    if (!image)
        return -1;
    const QImage& strip = image->image;
    if (mask && (list && (list->flags & ILC_MASK)))
        return AddStrip(list, strip, [&](int x, int y) {
            // A pixel beyond the mask bitmap's edge is kept; inside it, only pure white leaves the
            // pixel out.
            return x >= mask->image.width() || y >= mask->image.height() ||
                (mask->image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        });
    return AddStrip(list, strip, [](int, int) { return true; });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask)
{
    if (!image)
        return -1;
    // COLORREF and QRgb order their bytes differently, so the key is converted before the
    // comparison. The top byte is cut on both sides, so alpha plays no part in the match.
    const QRgb key = ColorToRgb(mask) & 0xFFFFFF;
    const QImage& strip = image->image;
    if (!list || !(list->flags & ILC_MASK))
        return AddStrip(list, strip, [](int, int) { return true; });
    return AddStrip(list, strip, [&](int x, int y) { return (strip.pixel(x, y) & 0xFFFFFF) != key; });
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon)
{
    if (!list || !icon || icon->image.isNull())
        return -1;
    // The icon is stretched to the list's size, without keeping its proportions, so that it fits
    // the equal-sized images.
    list->images.push_back(Premultiplied(icon->image.scaled(list->cx, list->cy)));
    return static_cast<int>(list->images.size()) - 1;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    if (!list)
        return FALSE;
    if (index == -1) {
        list->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(list->images.size()))
        return FALSE;
    // The images after this one move down by one, so indices kept elsewhere must follow.
    list->images.erase(list->images.begin() + index);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    if (!list)
        return CLR_NONE;
    // Stores the new colour and returns the one before it.
    return std::exchange(list->background, color);
}

COLORREF ImageList_GetBkColor(HIMAGELIST list)
{
    return list ? list->background : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, CDC* dc, int x, int y, UINT style)
{
    if (!list || !dc || index < 0 || index >= static_cast<int>(list->images.size()))
        return FALSE;
    const QImage& image = list->images[static_cast<size_t>(index)];
    // The mask is drawn and the call ends: neither background nor blend styles are looked at.
    if (style & ILD_MASK) {
        QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                mask.setPixel(px, py, qAlpha(image.pixel(px, py)) ? 0xFF000000u : 0xFFFFFFFFu);
        BlendOnto(dc, x, y, mask);
        return TRUE;
    }
    // The background must come first, as the image is blended over it.
    if (!(style & ILD_TRANSPARENT) && list->background != CLR_NONE)
        dc->FillSolidRect(x, y, list->cx, list->cy, list->background);
    // ILD_BLEND50 is tested first and wins if both bits are set; 128 and 64 of 255 are about a
    // half and a quarter.
    if (style & ILD_BLEND50)
        BlendOnto(dc, x, y, Blended(image, GetSysColor(COLOR_HIGHLIGHT), 128));
    else if (style & ILD_BLEND25)
        BlendOnto(dc, x, y, Blended(image, GetSysColor(COLOR_HIGHLIGHT), 64));
    else
        BlendOnto(dc, x, y, image);
    return TRUE;
}

// The icon gets a picture of its own and stays valid after the list is destroyed. The flags are
// not looked at.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT)
{
    if (!list || index < 0 || index >= static_cast<int>(list->images.size()))
        return nullptr;
    return CreateIconFromImage(list->images[static_cast<size_t>(index)]);
}

HICON CreateIconFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    auto* icon = new HICON__;
    icon->image = Premultiplied(image);
    return icon;
}

BOOL DestroyIcon(HICON icon)
{
    if (!icon)
        return FALSE;
    delete icon;
    return TRUE;
}

BOOL DrawIconEx(CDC* dc, int x, int y, HICON icon, int cx, int cy)
{
    if (!dc || !icon)
        return FALSE;
    // Scales only when both sizes are given and differ from the icon's: cx = 32 with cy = 0 draws
    // it at its own size.
    if (cx > 0 && cy > 0 && (cx != icon->image.width() || cy != icon->image.height()))
        BlendOnto(dc, x, y, icon->image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        BlendOnto(dc, x, y, icon->image);
    return TRUE;
}

CImageList::~CImageList()
{
    DeleteImageList();
}

// Refused while a list is held, so that one is not lost; call DeleteImageList or Detach first.
BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    if (m_hImageList)
        return FALSE;
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList ? TRUE : FALSE;
}

BOOL CImageList::DeleteImageList()
{
    // The member is cleared before the list is deleted, so no dead handle stays behind.
    return ImageList_Destroy(std::exchange(m_hImageList, nullptr));
}

// The object owns the list from here on and destroys it in the end, unless Detach gives it away.
BOOL CImageList::Attach(HIMAGELIST list)
{
    if (m_hImageList || !list)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    return std::exchange(m_hImageList, nullptr);
}

int CImageList::Add(CBitmap* image, CBitmap* mask)
{
    // A null image becomes a null handle, which ImageList_Add refuses; a null mask just means no
    // mask.
    return ImageList_Add(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr,
                         mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF mask)
{
    return ImageList_AddMasked(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr, mask);
}

int CImageList::Add(HICON icon)
{
    return ImageList_AddIcon(m_hImageList, icon);
}

BOOL CImageList::Remove(int index)
{
    return ImageList_Remove(m_hImageList, index);
}

int CImageList::GetImageCount() const
{
    return ImageList_GetImageCount(m_hImageList);
}

COLORREF CImageList::SetBkColor(COLORREF color)
{
    return ImageList_SetBkColor(m_hImageList, color);
}

COLORREF CImageList::GetBkColor() const
{
    return ImageList_GetBkColor(m_hImageList);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT at, UINT style)
{
    return ImageList_Draw(m_hImageList, index, dc, at.x, at.y, style);
}

HICON CImageList::ExtractIcon(int index)
{
    // Gives a new icon, which the caller ends with DestroyIcon.
    return ImageList_GetIcon(m_hImageList, index, 0);
}
