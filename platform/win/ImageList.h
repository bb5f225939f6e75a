// Image lists: rows of equal-sized images, optionally masked, drawn by index.
#pragma once

// Stands in for the common controls' image lists and the class library's image-list class.
// The images are kept as premultiplied 32-bit pictures; a masked list (ILC_MASK) leaves out
// the mask colour's pixels when it draws. A list is used on one thread at a time (made on a
// worker, then handed to the UI thread, is fine).

#include "GdiHandles.h"

#include <QImage>
#include <vector>

class CBitmap;
class CDC;

// The data behind an image-list handle.
struct IMAGELIST__ {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    int grow = 1;
    COLORREF background = 0xFFFFFFFF;  // CLR_NONE: drawn transparently
    std::vector<QImage> images;  // ARGB32 premultiplied; masked pixels are 0
};
using HIMAGELIST = IMAGELIST__*;

// An icon: a picture with transparency, owned by whoever made it (DestroyIcon).
struct HICON__ {
    QImage image;  // ARGB32 premultiplied
};
using HICON = HICON__*;

constexpr UINT ILC_MASK = 0x0001, ILC_COLOR = 0x0000, ILC_COLORDDB = 0x00FE, ILC_COLOR4 = 0x0004, ILC_COLOR8 = 0x0008,
               ILC_COLOR16 = 0x0010, ILC_COLOR24 = 0x0018, ILC_COLOR32 = 0x0020;
// ILD_NORMAL draws over the list's background colour, or transparently when it is CLR_NONE;
// ILD_TRANSPARENT always transparently; ILD_BLEND25/ILD_BLEND50 blend with the highlight
// colour; ILD_MASK draws the mask (black where the image is, white where it is not).
constexpr UINT ILD_NORMAL = 0x0000, ILD_TRANSPARENT = 0x0001, ILD_BLEND25 = 0x0002, ILD_FOCUS = 0x0002,
               ILD_BLEND50 = 0x0004, ILD_SELECTED = 0x0004, ILD_BLEND = 0x0004, ILD_MASK = 0x0010;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF, CLR_DEFAULT = 0xFF000000;

// The handle API. A bitmap wider than one image adds as many images as it holds.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// The index of the first image added, or -1. A mask bitmap: its white pixels are left out.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Pixels of the mask colour are left out (for lists with ILC_MASK).
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
// Removes one image, or every image for -1.
BOOL ImageList_Remove(HIMAGELIST list, int index);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
BOOL ImageList_Draw(HIMAGELIST list, int index, CDC* dc, int x, int y, UINT style);
// A new icon of one image; the caller destroys it.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);

// An icon from a picture (any format; taken with its alpha), and its end.
HICON CreateIconFromImage(const QImage& image);
BOOL DestroyIcon(HICON icon);
// Draws the icon at its size, or scaled to cx x cy when they are not 0.
BOOL DrawIconEx(CDC* dc, int x, int y, HICON icon, int cx, int cy);

class CImageList {
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }

    int Add(CBitmap* image, CBitmap* mask);
    int Add(CBitmap* image, COLORREF mask);
    int Add(HICON icon);
    BOOL Remove(int index);
    int GetImageCount() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    BOOL Draw(CDC* dc, int index, POINT at, UINT style);
    HICON ExtractIcon(int index);

    HIMAGELIST m_hImageList = nullptr;
};
