// The flat, skinned column header of the player lists, with per-item records and a drop marker.
#include "FlatHeaderCtrl.h"

#include "controls/NoEraseBkgnd.h"
#include "controls/ResourceFolder.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Cursor.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Pen.h"
#include "platform/win/SysColors.h"
#include "platform/win/ToolTipCtrl.h"

#include <algorithm>
#include <cstring>

namespace {
// A bit of HeaderItemEx::style: the column keeps its width. GetItemEx then reports the current
// width as both limits, and the mouse handlers ignore the column's divider.
constexpr int32_t kNotSizable = 0x10;
constexpr int kHeaderHeight = 24;
constexpr int kPolygonFill = 1;  // ALTERNATE
}  // namespace

// Sets up an off-screen bitmap just as large as the target's clip box. The window origin is
// shifted so that callers keep drawing in header coordinates: with a clip box from x = 100 to 160
// the bitmap is 60 wide and x = 100 lands in its first column.
CHeaderMemDC::CHeaderMemDC(CDC* target) : m_target(target)
{
    target->GetClipBox(&m_box);
    if (m_box.IsRectEmpty())
        return;
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, m_box.Width(), m_box.Height());
    m_oldBitmap = SelectObject(&m_bitmap);
    SetWindowOrg(m_box.left, m_box.top);
}

CHeaderMemDC::~CHeaderMemDC()
{
    // The constructor created nothing for an empty box, so there is nothing to copy or to restore.
    if (m_box.IsRectEmpty())
        return;
    // The copy must come before the old bitmap is selected back. The source position is the box's
    // corner too, since the shifted origin applies to this DC.
    m_target->BitBlt(m_box.left, m_box.top, m_box.Width(), m_box.Height(), this, m_box.left, m_box.top, SRCCOPY);
    SelectObject(m_oldBitmap);
}

CFlatHeaderDropWnd::CFlatHeaderDropWnd(COLORREF color) : m_color(color) {}

// Builds the drop marker, two arrows pointing at each other from above and below the header. The
// window is 20 pixels taller than the header, 10 on each side: a header of 24 gives 44, with the
// arrow tips at y = 9 and y = 34.
BOOL CFlatHeaderDropWnd::Create(int height)
{
    m_height = height;
    const int h = height + 20;
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "MFCFHDropWnd", "", WS_POPUP | WS_DISABLED, RECT{0, 0, 12, h},
                  nullptr, 0))
        return FALSE;
    const POINT down[] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
    const POINT up[] = {{4, h}, {4, h - 4}, {0, h - 4}, {6, h - 10}, {12, h - 4}, {8, h - 4}, {8, h}};
    CRgn top, bottom;
    top.CreatePolygonRgn(down, 7, kPolygonFill);
    bottom.CreatePolygonRgn(up, 7, kPolygonFill);
    // CombineRgn needs an existing region as its destination, so an empty one is made first.
    m_region.CreateRectRgn(0, 0, 0, 0);
    m_region.CombineRgn(&top, &bottom, RGN_OR);
    // The window takes over the handle it is given, so it gets one made for it, apart from the
    // region kept in m_region.
    SetWindowRgn(CreateRegionHandle(m_region.Region()), FALSE);
    return TRUE;
}

LRESULT CFlatHeaderDropWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Erase and paint both fill the whole client area; the region set in Create cuts the arrows
    // out of it.
    if (message == WM_ERASEBKGND) {
        CRect client;
        GetClientRect(&client);
        reinterpret_cast<CDC*>(wParam)->FillSolidRect(&client, m_color);
        return TRUE;
    }
    if (message == WM_PAINT) {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, m_color);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CFlatHeaderCtrl::CFlatHeaderCtrl()
{
    ReadSysColors();
    // The header makes its own font from the stock font's description, so that WM_SETFONT can
    // delete and replace it without touching a shared object.
    LOGFONT logFont{};
    CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)))->GetLogFont(&logFont);
    m_font.CreateFontIndirect(&logFont);
    m_skin = LoadBitmapFile((ResourceFolder() + "room_b1.bmp").c_str(), 0);
}

CFlatHeaderCtrl::~CFlatHeaderCtrl()
{
    // The marker is a popup without a parent, so it would not disappear together with the header.
    DestroyDropWnd();
    if (m_skin)
        ::DeleteObject(m_skin);
}

void CFlatHeaderCtrl::ReadSysColors()
{
    m_colorHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    m_colorShadow = GetSysColor(COLOR_BTNSHADOW);
    m_colorFace = GetSysColor(COLOR_BTNFACE);
    m_colorText = GetSysColor(COLOR_BTNTEXT);
}

void CFlatHeaderCtrl::DestroyDropWnd()
{
    // The member is cleared before the window goes, so a call arriving during the destruction
    // finds no marker to destroy again.
    if (CFlatHeaderDropWnd* drop = std::exchange(m_dropWnd, nullptr))
        drop->DestroyWindow();  // deletes itself
}

// Copies the item's record, or returns false and leaves the output alone when there is none.
bool CFlatHeaderCtrl::GetItemEx(int index, HeaderItemEx* out) const
{
    if (!out || index < 0 || index >= static_cast<int>(m_itemsEx.size()))
        return false;
    *out = m_itemsEx[static_cast<size_t>(index)];
    // Only the copy gets the limits; the stored record keeps its own, so the answer follows the
    // width of the moment.
    if (out->style & kNotSizable) {
        HDITEM item{HDI_WIDTH, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
        GetItem(index, &item);
        out->minWidth = out->maxWidth = item.cxy;
    }
    return true;
}

bool CFlatHeaderCtrl::SetItemEx(int index, const HeaderItemEx& ex)
{
    if (index < 0 || index >= static_cast<int>(m_itemsEx.size()))
        return false;
    m_itemsEx[static_cast<size_t>(index)] = ex;
    return true;
}

// Keeps m_itemsEx in step with the control's items, one record per index, and remembers the item
// under the mouse in the m_hot members, which several of the mouse messages rely on.
LRESULT CFlatHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case HDM_INSERTITEMA:
    case HDM_INSERTITEMW:
        return OnInsertItem(wParam, lParam, message);
    case HDM_DELETEITEM: {
        const auto index = static_cast<size_t>(wParam);
        // The records behind the deleted one move down by one index, just as the items do.
        if (index < m_itemsEx.size())
            m_itemsEx.erase(m_itemsEx.begin() + static_cast<std::ptrdiff_t>(index));
        return Default();
    }
    case HDM_SETIMAGELIST: {
        auto list = reinterpret_cast<HIMAGELIST>(lParam);
        // The size falls back to 0 for a missing or empty list, which DrawItem takes as no picture
        // to draw.
        m_imageWidth = m_imageHeight = 0;
        if (list && ImageList_GetImageCount(list) > 0)
            ImageList_GetIconSize(list, &m_imageWidth, &m_imageHeight);
        return Default();
    }
    case HDM_LAYOUT: {
        // The default layout runs first and fills in the position; its height is then replaced by
        // 24, and the remaining rectangle starts right below, where the list's rows go.
        LRESULT result = Default();
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (layout && layout->pwpos && layout->prc) {
            layout->pwpos->cy = kHeaderHeight;
            layout->prc->top = kHeaderHeight;
        }
        return result;
    }
    case HDM_SETHOTDIVIDER:
        return OnSetHotDivider(wParam, lParam);
    case WM_NCHITTEST:
        // Windows hit-tests before it asks for a cursor or delivers a click, so the result stored
        // here is what WM_SETCURSOR and the double click look at.
        OnNcHitTest(lParam);
        return Default();
    case WM_SETCURSOR:
        // The default would show the resize cursor, which a fixed column must not promise.
        if (m_hotIndex >= 0 && HotOnDivider() && !m_hotSizable) {
            ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        return Default();
    case WM_LBUTTONDBLCLK:
        // A double click on a divider normally asks for a fitting width, so it stops here for a
        // fixed column.
        if (m_hotIndex >= 0 && HotOnDivider() && !m_hotSizable)
            return 0;
        return Default();
    case WM_LBUTTONDOWN:
        return OnLButtonDown(wParam, lParam);
    case WM_LBUTTONUP:
        return OnLButtonUp(wParam, lParam);
    case WM_CANCELMODE:
        return Default();
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return NoEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_SYSCOLORCHANGE: {
        LRESULT result = Default();
        ReadSysColors();
        return result;
    }
    case WM_SETFONT: {
        LRESULT result = Default();
        // Only the description of the caller's font is copied, so the header does not depend on
        // how long that font lives. A null font keeps the present one.
        if (auto font = reinterpret_cast<HFONT>(wParam)) {
            LOGFONT logFont{};
            CFont::FromHandle(font)->GetLogFont(&logFont);
            m_font.DeleteObject();
            m_font.CreateFontIndirect(&logFont);
        }
        return result;
    }
    case WM_GETFONT:
        // This is the header's own copy, not the handle that came with WM_SETFONT.
        return reinterpret_cast<LRESULT>(m_font.GetSafeHandle());
    case WM_NOTIFY: {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        if (info && info->hdr.code == TTN_NEEDTEXTA) {
            // Tools are the items, numbered from 1.
            const size_t index = info->hdr.idFrom - 1;
            // The text starts out empty and stays so for an unknown tool. An id of 0 wraps round
            // to a huge index and fails the size test below. Long tips are cut to fit the buffer
            // with its closing zero.
            info->szText[0] = '\0';
            info->lpszText = info->szText;
            if (index < m_itemsEx.size()) {
                const std::string& tip = m_itemsEx[index].tooltip;
                const size_t n = std::min(tip.size(), sizeof(info->szText) - 1);
                std::memcpy(info->szText, tip.data(), n);
                info->szText[n] = '\0';
            }
            return 0;
        }
        return CHeaderCtrl::WindowProc(message, wParam, lParam);
    }
    default:
        return CHeaderCtrl::WindowProc(message, wParam, lParam);
    }
}

int CFlatHeaderCtrl::OnInsertItem(WPARAM wParam, LPARAM, UINT)
{
    // An index past the end appends, as the control itself does: with 3 items, 10 becomes 3.
    const size_t at = std::min(static_cast<size_t>(wParam), m_itemsEx.size());
    // The record goes in before the item, so that messages sent during the insertion already find
    // one for it. If the control refuses the item, the record is taken out again at the same
    // place.
    m_itemsEx.insert(m_itemsEx.begin() + static_cast<std::ptrdiff_t>(at), HeaderItemEx{});
    const LRESULT result = Default();
    if (result < 0)
        m_itemsEx.erase(m_itemsEx.begin() + static_cast<std::ptrdiff_t>(at));
    return static_cast<int>(result);
}

void CFlatHeaderCtrl::OnNcHitTest(LPARAM lParam)
{
    // The coordinates are read as signed values, since a screen to the left of or above the main
    // one gives negative ones.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(&point);
    HDHITTESTINFO info{point, 0, -1};
    m_hotIndex = HitTest(&info);
    m_hotFlags = info.flags;
    m_hotPoint = point;
    // These values hold when no item is hit or an item has no record: no order, and free to be
    // sized.
    m_hotOrder = -1;
    m_hotSizable = true;
    if (m_hotIndex >= 0) {
        HDITEM item{HDI_ORDER, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
        if (GetItem(m_hotIndex, &item))
            m_hotOrder = item.iOrder;
        if (m_hotIndex < static_cast<int>(m_itemsEx.size()))
            m_hotSizable = !(m_itemsEx[static_cast<size_t>(m_hotIndex)].style & kNotSizable);
    }
}

// Hit-tests the press afresh and sorts it into three cases: on a column it is redrawn as pressed,
// on the divider of a fixed column the click ends here, and on another divider the cursor is
// confined to the allowed widths. The default then starts the actual click or drag.
LRESULT CFlatHeaderCtrl::OnLButtonDown(WPARAM, LPARAM lParam)
{
    m_hotPoint = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    HDHITTESTINFO info{m_hotPoint, 0, -1};
    m_hotIndex = HitTest(&info);
    m_hotFlags = info.flags;
    if (m_hotIndex >= 0) {
        // The text goes into a member buffer because m_hotItem keeps pointing at it after this
        // method has returned.
        m_hotItem = HDITEM{HDI_WIDTH | HDI_FORMAT | HDI_TEXT | HDI_IMAGE | HDI_BITMAP | HDI_ORDER | HDI_LPARAM,
                           0,
                           m_hotText,
                           nullptr,
                           static_cast<int>(sizeof(m_hotText)),
                           0,
                           0,
                           0,
                           0};
        GetItem(m_hotIndex, &m_hotItem);
        GetItemEx(m_hotIndex, &m_hotItemEx);
        m_hotSizable = !(m_itemsEx.size() > static_cast<size_t>(m_hotIndex) &&
                         (m_itemsEx[static_cast<size_t>(m_hotIndex)].style & kNotSizable));
        if (m_hotFlags & HHT_ONHEADER) {
            CRect rect;
            GetItemRect(m_hotIndex, &rect);
            InvalidateRect(&rect);
            m_pressed = true;
        } else if (HotOnDivider()) {
            if (!m_hotSizable)
                return 0;  // the click is swallowed
            m_pressed = true;
            const HeaderItemEx& ex = m_hotItemEx;
            // A limit of 0 leaves that side open; with both at 0 the cursor is not confined at
            // all.
            if (ex.minWidth > 0 || ex.maxWidth > 0) {
                CRect item;
                GetItemRect(m_hotIndex, &item);
                CRect window;
                GetWindowRect(&window);
                POINT left{item.left, 0};
                ClientToScreen(&left);
                // ClipCursor takes screen coordinates, and its right edge is exclusive, hence the
                // + 1. With the column's left edge at 300 and limits of 40 and 120, the cursor can
                // move from 340 to 420.
                RECT clip{ex.minWidth > 0 ? left.x + ex.minWidth : INT32_MIN / 2, window.top,
                          ex.maxWidth > 0 ? left.x + ex.maxWidth + 1 : INT32_MAX / 2, window.bottom};
                ClipCursor(&clip);
                m_confined = true;
            }
            m_tracking = true;
        }
    }
    return Default();
}

LRESULT CFlatHeaderCtrl::OnLButtonUp(WPARAM, LPARAM)
{
    m_pressed = false;
    if (m_hotIndex >= 0) {
        // The cursor is freed only if this header confined it, and only once.
        if (std::exchange(m_confined, false))
            ClipCursor(nullptr);
        if (m_hotFlags & HHT_ONHEADER) {
            CRect rect;
            GetItemRect(m_hotIndex, &rect);
            InvalidateRect(&rect);
        }
    }
    // The default ends the drag while m_tracking is still set; the flag falls only afterwards.
    const LRESULT result = Default();
    m_tracking = false;
    return result;
}

// Finds the divider where a dragged column would drop and shows the marker there. A nonzero wParam
// means that lParam is a screen point, otherwise lParam is the divider itself; a negative result
// removes the marker.
int CFlatHeaderCtrl::OnSetHotDivider(WPARAM wParam, LPARAM lParam)
{
    const int count = GetItemCount();
    int divider = -1;
    if (wParam) {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(&point);
        HDHITTESTINFO info{point, 0, -1};
        const int index = HitTest(&info);
        if (index >= 0) {
            HDITEM item{HDI_ORDER, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
            GetItem(index, &item);
            CRect rect;
            GetItemRect(index, &rect);
            // The left half of a column means the divider before it, the right half the one after
            // it. For a column from 100 to 180, x = 139 gives its own order and x = 140 the next.
            divider = item.iOrder + (point.x >= rect.left + rect.Width() / 2 ? 1 : 0);
        }
    } else {
        divider = static_cast<int>(lParam);
    }
    m_hotDivider = divider;
    if (divider < 0 || divider > count + 1) {
        DestroyDropWnd();
        return divider;
    }
    CRect client;
    GetClientRect(&client);
    if (!m_dropWnd) {
        m_dropWnd = new CFlatHeaderDropWnd(m_dropColor);
        if (!m_dropWnd->Create(client.Height())) {
            // No window came into being that could delete the object later, so it is deleted here.
            delete m_dropWnd;
            m_dropWnd = nullptr;
            return divider;
        }
    }
    int x = 0;
    // Dividers are counted in display order, so the order is turned into an index first. Past the
    // last column the marker goes to its right edge, and in an empty header to x = 0.
    if (divider < count) {
        CRect rect;
        GetItemRect(OrderToIndex(divider), &rect);
        x = rect.left - 1;
    } else if (count > 0) {
        CRect rect;
        GetItemRect(OrderToIndex(count - 1), &rect);
        x = rect.right;
    }
    // Half the marker's width of 12 is taken off to centre it on the divider. For a client height
    // of 24, y is 12 - 22 = -10, which puts the arrow tips just outside the header's edges.
    POINT at{x - 6, client.Height() / 2 - (client.Height() + 20) / 2};
    ClientToScreen(&at);
    // The marker must not take the activation from the window in which the drag is going on.
    m_dropWnd->SetWindowPos(HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return divider;
}

void CFlatHeaderCtrl::OnPaint()
{
    CPaintDC paint(this);
    // Declared after the paint DC, so it is destroyed first and copies its bitmap while the paint
    // DC is still open.
    CHeaderMemDC dc(&paint);
    if (dc.IsEmpty())
        return;
    CRect client;
    GetClientRect(&client);
    CRect box;
    dc.GetClipBox(&box);
    if (m_skin)
        TileBitmap(&dc, 0, 0, client.right, client.bottom, m_skin, false);
    else
        dc.FillSolidRect(&client, m_colorFace);  // a program without the skin file
    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    const int count = GetItemCount();
    CPen line(PS_SOLID, 1, 0xFDB254);
    CPen light(PS_SOLID, 1, m_colorHighlight);
    // The loop goes by display order, since columns can be dragged out of index order and only the
    // rightmost one goes without a separator.
    for (int order = 0; order < count; ++order) {
        const int index = OrderToIndex(order);
        CRect rect;
        GetItemRect(index, &rect);
        CRect meet;
        // Columns outside the area to be repainted are skipped.
        if (!meet.IntersectRect(rect, box))
            continue;
        char text[80] = {};
        HDITEM item{HDI_WIDTH | HDI_FORMAT | HDI_TEXT | HDI_IMAGE | HDI_BITMAP | HDI_LPARAM,
                    0,
                    text,
                    nullptr,
                    static_cast<int>(sizeof(text)),
                    0,
                    0,
                    0,
                    0};
        GetItem(index, &item);
        // An owner-drawn item gets the off-screen DC and its full rectangle, without the spacing
        // taken off for the others.
        if (item.fmt & HDF_OWNERDRAW) {
            DRAWITEMSTRUCT draw{ODT_HEADER,
                                static_cast<UINT>(GetDlgCtrlID()),
                                static_cast<UINT>(index),
                                ODA_DRAWENTIRE,
                                0,
                                m_hWnd,
                                &dc,
                                rect,
                                static_cast<uintptr_t>(item.lParam)};
            CHeaderCtrl::DrawItem(&draw);
        } else {
            RECT inner{rect.left + m_spacing, rect.top, rect.right - m_spacing, rect.bottom};
            DrawItem(&dc, inner, &item, false, false);
        }
        if (order < count - 1) {
            // The first pen handed back is the one to restore at the end; the second selection
            // only returns the line pen, so its result is ignored.
            CPen* oldPen = dc.SelectObject(&line);
            dc.MoveTo(rect.right - 1, rect.top + 4);
            dc.LineTo(rect.right - 1, rect.bottom - 4);
            dc.SelectObject(&light);
            dc.MoveTo(rect.right, rect.top + 2);
            dc.LineTo(rect.right, rect.bottom - 2);
            dc.SelectObject(oldPen);
        }
    }
    dc.SelectObject(oldFont);
}

// Lays out picture, bitmap and text in one row and draws them from left to right, with x as the
// running position. Returns 0 when there is nothing to draw on or the wanted picture cannot be
// drawn, otherwise 1.
int CFlatHeaderCtrl::DrawItem(CDC* dc, RECT rect, HDITEM* item, bool, bool)
{
    if (!dc || !item)
        return 0;
    const bool wantsImage = (item->mask & HDI_IMAGE) && (item->fmt & HDF_IMAGE);
    const bool hasBitmap = (item->fmt & HDF_BITMAP) && item->hbm;
    const bool hasText = (item->mask & HDI_TEXT) && (item->fmt & HDF_STRING) && item->pszText && *item->pszText;
    const CSize bitmapSize = hasBitmap ? GetBitmapSize(item->hbm) : CSize(0, 0);
    const CSize textSize = hasText ? dc->GetTextExtent(item->pszText, static_cast<int>(std::strlen(item->pszText)))
                                   : CSize(0, 0);
    int total = 0;
    int parts = 0;
    if (wantsImage) {
        total += m_imageWidth;
        ++parts;
    }
    if (hasBitmap) {
        total += bitmapSize.cx;
        ++parts;
    }
    if (hasText) {
        total += textSize.cx;
        ++parts;
    }
    // Spacing goes only between the parts: a 16 wide picture and a 40 wide text with a spacing of
    // 5 make 61.
    total += std::max(0, parts - 1) * m_spacing;
    const int width = rect.right - rect.left;
    int x = rect.left;
    // Content wider than the column starts at the left edge whatever the alignment, so its
    // beginning stays visible.
    const int align = item->fmt & HDF_JUSTIFYMASK;
    if (align == HDF_RIGHT)
        x = std::max(static_cast<int>(rect.left), static_cast<int>(rect.right) - total);
    else if (align == HDF_CENTER)
        x = rect.left + std::max(0, (width - total) / 2);

    if (wantsImage) {
        HIMAGELIST list = GetImageList();
        // A missing list, a bad index or too little room ends the drawing here, before the bitmap
        // and the text.
        if (!list || item->iImage < 0 || item->iImage >= ImageList_GetImageCount(list) || m_imageWidth <= 0 ||
            m_imageWidth > rect.right - x)
            return 0;
        ImageList_Draw(list, item->iImage, dc, x, rect.top + (rect.bottom - rect.top - m_imageHeight) / 2,
                       ILD_TRANSPARENT);
        x += m_imageWidth + m_spacing;
    }
    // Called either before or after the text, depending on HDF_BITMAP_ON_RIGHT. A bitmap wider
    // than the space left is omitted and does not move x.
    auto drawBitmap = [&] {
        if (!hasBitmap || bitmapSize.cx > rect.right - x)
            return;
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* old = memory.SelectObject(CBitmap::FromHandle(item->hbm));
        dc->BitBlt(x, rect.top + (rect.bottom - rect.top - bitmapSize.cy) / 2, bitmapSize.cx, bitmapSize.cy, &memory, 0,
                   0, SRCCOPY);
        memory.SelectObject(old);
        x += bitmapSize.cx + m_spacing;
    };
    if (!(item->fmt & HDF_BITMAP_ON_RIGHT))
        drawBitmap();
    if (hasText && x < rect.right) {
        const UINT textAlign = align == HDF_RIGHT ? DT_RIGHT : align == HDF_CENTER ? DT_CENTER : DT_LEFT;
        // With the bitmap on the right the text's space ends where the text does, so that the
        // bitmap can follow it. From x = 10, a 40 wide text ends at 50, and with a spacing of 5
        // the bitmap starts at 55. Otherwise the text has the rest of the column.
        const int textRight = (item->fmt & HDF_BITMAP_ON_RIGHT) && hasBitmap
            ? std::min(static_cast<int>(rect.right), x + static_cast<int>(textSize.cx))
            : static_cast<int>(rect.right);
        RECT space{x, rect.top, textRight, rect.bottom};
        dc->DrawText(item->pszText, -1, &space, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | textAlign);
        x = textRight + m_spacing;
    }
    if (item->fmt & HDF_BITMAP_ON_RIGHT)
        drawBitmap();
    return 1;
}
