// The flat, skinned column header of the player lists, with per-item records and a drop marker.
#pragma once

// Subclasses a list's own header (or any header window). Paints the whole header itself, off
// screen: the tiled skin "room_b1.bmp", the items' images, bitmaps and texts, and two-colour
// separators; keeps the header 24 pixels high; keeps one HeaderItemEx per item that follows
// inserts and deletes; shows a drop marker window at a hot divider (HDM_SETHOTDIVIDER).
// UI thread only.

#include "platform/win/Bitmap.h"
#include "platform/win/DC.h"
#include "platform/win/Font.h"
#include "platform/win/HeaderCtrl.h"
#include "platform/win/Rgn.h"

#include <cstdint>
#include <string>
#include <vector>

struct HeaderItemEx {
    int32_t style = 0;  // bit 4: the item cannot be sized
    int32_t minWidth = 0;  // 0 or less: no bound
    int32_t maxWidth = 0;
    std::string tooltip;  // GBK; empty: no tip
};

// A memory DC over the target's clip box, its window origin at the box's top-left; the box is
// copied back to the target when it ends.
class CHeaderMemDC : public CDC {
public:
    explicit CHeaderMemDC(CDC* target);
    ~CHeaderMemDC() override;

    bool IsEmpty() const { return m_box.IsRectEmpty(); }

private:
    CDC* m_target;
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CRect m_box;
};

// The arrow-shaped marker of a hot divider: a disabled topmost tool window, 12 x (h + 20).
class CFlatHeaderDropWnd : public CWnd {
public:
    explicit CFlatHeaderDropWnd(COLORREF color);
    BOOL Create(int height);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PostNcDestroy() override { delete this; }

private:
    COLORREF m_color;
    CRgn m_region;
    int m_height = 0;
};

class CFlatHeaderCtrl : public CHeaderCtrl {
public:
    CFlatHeaderCtrl();
    ~CFlatHeaderCtrl() override;

    // False for an index beyond the records; an item that cannot be sized reports its current
    // width as both bounds.
    bool GetItemEx(int index, HeaderItemEx* out) const;
    // Replaces the record of the item; false for an index beyond the records.
    bool SetItemEx(int index, const HeaderItemEx& ex);
    // Lays one item out in the rectangle: image, bitmap and text (bitmap after the text with
    // HDF_BITMAP_ON_RIGHT), aligned as its format says.
    virtual int DrawItem(CDC* dc, RECT rect, HDITEM* item, bool sortColumn, bool ascending);
    using CHeaderCtrl::DrawItem;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The drop marker, when one shows.
    CWnd* GetDropWnd() const { return m_dropWnd; }

private:
    int OnInsertItem(WPARAM wParam, LPARAM lParam, UINT message);
    int OnSetHotDivider(WPARAM wParam, LPARAM lParam);
    void OnNcHitTest(LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void ReadSysColors();
    void DestroyDropWnd();
    bool HotOnDivider() const { return (m_hotFlags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0; }

    bool m_doubleBuffer = true;
    int m_spacing = 6;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_hotIndex = -1;
    int m_hotOrder = -1;
    UINT m_hotFlags = 0;
    POINT m_hotPoint{};
    bool m_hotSizable = true;
    HDITEM m_hotItem{};
    char m_hotText[80] = {};
    HeaderItemEx m_hotItemEx;
    bool m_pressed = false;
    bool m_tracking = false;
    bool m_confined = false;
    int m_hotDivider = -1;
    CFlatHeaderDropWnd* m_dropWnd = nullptr;
    COLORREF m_dropColor = 0x0000FF;
    std::vector<HeaderItemEx> m_itemsEx;
    HBITMAP m_skin = nullptr;
    COLORREF m_colorHighlight = 0;
    COLORREF m_colorShadow = 0;
    COLORREF m_colorFace = 0;
    COLORREF m_colorText = 0;
    CFont m_font;
};
