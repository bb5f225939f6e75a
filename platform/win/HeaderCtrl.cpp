// The header control ("SysHeader32"): a row of column items above a list, with dividers to drag.
#include "HeaderCtrl.h"

#include "ClientDC.h"
#include "Cursor.h"
#include "DC.h"
#include "Font.h"
#include "GbkText.h"
#include "PaintDC.h"
#include "SysColors.h"
#include "SystemWindow.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
// The zone is half-open: an edge at x = 50 takes x from 46 to 53.
constexpr int kDividerZone = 4;  // pixels either side of an item's right edge that hit its divider
// Space kept free at the left and right of an item's content, and between its image and its text.
constexpr int kTextMargin = 6;

// One column as the header stores it. An insert that leaves out a mask bit keeps the default given
// here, so an item with only a text is left-aligned and shows that text.
struct HeaderItem {
    int width = 0;
    std::string text;  // GBK
    HBITMAP bitmap = nullptr;
    int format = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    // Below zero means no image: DrawPlain draws an image from index 0 up, and only with HDF_IMAGE
    // set.
    int image = -1;
};

// The window procedure of every header: owns the items; ends with its window.
class CHeaderWindow : public CSystemWindow {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int Insert(int index, const HDITEMA& item, const std::string& text);
    BOOL Delete(int index);
    BOOL Get(int index, HDITEMA* item) const;
    BOOL GetW(int index, HDITEMW* item) const;
    BOOL Set(int index, const HDITEMA& item, const std::string* text, bool notify);
    BOOL ItemRect(int index, RECT* rect) const;
    int HitTest(POINT point, UINT* flags) const;
    int Layout(HDLAYOUT* layout);
    void Paint();
    void DrawPlain(CDC& dc, int index, const RECT& rect);
    int Count() const { return static_cast<int>(m_items.size()); }
    LRESULT Notify(UINT code, int index, HDITEMA* item);
    void OnButtonDown(POINT point);
    void OnMouseMove(POINT point);
    void OnButtonUp(POINT point);
    void OnDoubleClick(POINT point);
    void EndDrag(bool cancelled);
    int TrackWidth(POINT point) const;

    // Indexed by item index, which is what messages and notifications carry. Moving an item on the
    // screen changes m_order and leaves this vector alone.
    std::vector<HeaderItem> m_items;
    // Holds every index from 0 to Count() - 1 exactly once. Insert, Delete, Set and
    // HDM_SETORDERARRAY keep it so; the std::find calls rely on it, since they use the result
    // without checking for end().
    std::vector<int> m_order;  // display position -> item index
    HIMAGELIST m_images = nullptr;
    // -1 while no divider is dragged. The two values below mean something only while this is 0 or
    // more.
    int m_tracking = -1;  // the item whose divider is dragged
    int m_trackStartX = 0;
    int m_trackStartWidth = 0;
    int m_pressed = -1;  // the item pressed as a button
    // Follows the pointer while the button is held: leaving the item lifts it, and a release
    // outside gives no click.
    bool m_pressedInside = false;
    POINT m_lastHit{};  // client position of the last WM_NCHITTEST
    bool m_inCallback = false;
};

// Handles the header's own messages and the mouse. A case that returns ends here; one that breaks
// goes on to CWnd::DefWindowProc at the bottom.
LRESULT CHeaderWindow::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case HDM_GETITEMCOUNT:
        return Count();
    case HDM_INSERTITEMA: {
        auto* item = reinterpret_cast<HDITEMA*>(lParam);
        if (!item)
            return -1;
        // LPSTR_TEXTCALLBACK is a marker and not a real string, so it must be ruled out before the
        // pointer is read. Such an item gets an empty text.
        std::string text = (item->mask & HDI_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACK
            ? item->pszText
            : "";
        return Insert(static_cast<int>(wParam), *item, text);
    }
    case HDM_INSERTITEMW: {
        auto* item = reinterpret_cast<HDITEMW*>(lParam);
        if (!item)
            return -1;
        // The wide item is carried over without its text pointer; the text goes along separately,
        // already turned into GBK, so both message forms share one Insert.
        HDITEMA narrow{item->mask, item->cxy,    nullptr,      item->hbm,   0,
                       item->fmt,  item->lParam, item->iImage, item->iOrder};
        std::string text = (item->mask & HDI_TEXT) && item->pszText ? ToGbk(QString::fromUtf16(item->pszText)) : "";
        return Insert(static_cast<int>(wParam), narrow, text);
    }
    case HDM_DELETEITEM:
        return Delete(static_cast<int>(wParam));
    case HDM_GETITEMA:
        return Get(static_cast<int>(wParam), reinterpret_cast<HDITEMA*>(lParam));
    case HDM_GETITEMW:
        return GetW(static_cast<int>(wParam), reinterpret_cast<HDITEMW*>(lParam));
    case HDM_SETITEMA: {
        auto* item = reinterpret_cast<HDITEMA*>(lParam);
        if (!item)
            return FALSE;
        std::string text = item->pszText && item->pszText != LPSTR_TEXTCALLBACK ? item->pszText : "";
        // A null text tells Set to keep the stored one, while an empty string clears it. That is
        // why the mask decides here what is passed.
        return Set(static_cast<int>(wParam), *item, (item->mask & HDI_TEXT) ? &text : nullptr, true);
    }
    case HDM_SETITEMW: {
        auto* item = reinterpret_cast<HDITEMW*>(lParam);
        if (!item)
            return FALSE;
        HDITEMA narrow{item->mask, item->cxy,    nullptr,      item->hbm,   0,
                       item->fmt,  item->lParam, item->iImage, item->iOrder};
        std::string text = item->pszText ? ToGbk(QString::fromUtf16(item->pszText)) : "";
        return Set(static_cast<int>(wParam), narrow, (item->mask & HDI_TEXT) ? &text : nullptr, true);
    }
    case HDM_LAYOUT:
        return Layout(reinterpret_cast<HDLAYOUT*>(lParam));
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        info->iItem = HitTest(info->pt, &info->flags);
        return info->iItem;
    }
    case HDM_GETITEMRECT:
        return ItemRect(static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case HDM_SETIMAGELIST: {
        HIMAGELIST old = std::exchange(m_images, reinterpret_cast<HIMAGELIST>(lParam));
        Invalidate();
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(m_images);
    case HDM_ORDERTOINDEX: {
        const int order = static_cast<int>(wParam);
        // A position out of range comes back unchanged, so a caller can't tell it from an answer
        // by the value alone.
        return order >= 0 && order < Count() ? m_order[static_cast<size_t>(order)] : static_cast<LRESULT>(wParam);
    }
    case HDM_GETORDERARRAY: {
        auto* out = reinterpret_cast<int*>(lParam);
        // wParam is the room in the caller's array, counted in ints. Too little room copies
        // nothing, rather than a part of the order.
        if (!out || static_cast<int>(wParam) < Count())
            return FALSE;
        std::copy(m_order.begin(), m_order.end(), out);
        return TRUE;
    }
    case HDM_SETORDERARRAY: {
        const auto* in = reinterpret_cast<const int*>(lParam);
        if (!in || static_cast<int>(wParam) != Count())
            return FALSE;
        // The new order is checked on a sorted copy before it is taken. With three items {2,0,1}
        // sorts to 0,1,2 and passes; {0,0,2} fails at i = 1, and the old order stays.
        std::vector<int> order(in, in + Count());
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < Count(); ++i)
            if (sorted[static_cast<size_t>(i)] != i)
                return FALSE;
        m_order = std::move(order);
        Invalidate();
        return TRUE;
    }
    case HDM_SETHOTDIVIDER: {
        if (!wParam)
            return static_cast<LRESULT>(lParam);
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        UINT flags = 0;
        const int index = HitTest(point, &flags);
        if (index < 0)
            return -1;
        RECT rect{};
        ItemRect(index, &rect);
        // The left half of an item gives its own index, the right half the next one. Item 2
        // spanning 100 to 160 has its middle at 130, so x = 120 gives 2 and x = 140 gives 3.
        return index + (point.x >= (rect.left + rect.right) / 2 ? 1 : 0);
    }
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing first would only add flicker.
        return TRUE;
    case WM_NCHITTEST: {
        // The message carries screen coordinates. The client point is kept because WM_SETCURSOR,
        // which follows, brings no position of its own.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(&point);
        m_lastHit = point;
        break;
    }
    case WM_SETCURSOR: {
        if (LOWORD(static_cast<uintptr_t>(lParam)) != HTCLIENT)
            break;
        UINT flags = 0;
        HitTest(m_lastHit, &flags);
        // A running drag keeps the sizing cursor even when the pointer is no longer near a
        // divider, as when the width has stopped at 0.
        if (m_tracking >= 0 || (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))) {
            ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        break;
    }
    case WM_LBUTTONDOWN:
        OnButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_CANCELMODE:
        EndDrag(true);
        return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window gaining the capture. Losing it to another window, or to none, ends
        // the drag; taking it again ourselves must not.
        if (reinterpret_cast<HWND>(lParam) != m_hWnd)
            EndDrag(true);
        return 0;
    case WM_SETFONT: {
        // The base class handles the font first, so that the repaint asked for next comes after
        // the change.
        LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
        Invalidate();
        return result;
    }
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// Returns the index the item got, or -1 for a negative one. An index past the end appends.
int CHeaderWindow::Insert(int index, const HDITEMA& item, const std::string& text)
{
    if (index < 0)
        return -1;
    index = std::min(index, Count());
    HeaderItem entry;
    if (item.mask & HDI_WIDTH)
        entry.width = std::max(0, item.cxy);
    if (item.mask & HDI_TEXT)
        entry.text = text;
    if (item.mask & HDI_FORMAT)
        entry.format = item.fmt;
    if (item.mask & HDI_BITMAP)
        entry.bitmap = item.hbm;
    if (item.mask & HDI_LPARAM)
        entry.lParam = item.lParam;
    if (item.mask & HDI_IMAGE)
        entry.image = item.iImage;
    m_items.insert(m_items.begin() + index, std::move(entry));
    // Items at or behind the new one have moved up by one, so their entries must follow before the
    // new index goes in. Inserting at 1 into the order {0,1} first makes it {0,2}, then {0,1,2}.
    for (int& i : m_order)
        if (i >= index)
            ++i;
    // Count() already includes the new item, so Count() - 1 is the position after the last old
    // entry. Without HDI_ORDER the display position is the item index, even if the columns have
    // been rearranged.
    int position = (item.mask & HDI_ORDER) ? std::clamp(item.iOrder, 0, Count() - 1) : index;
    position = std::min(position, static_cast<int>(m_order.size()));
    m_order.insert(m_order.begin() + position, index);
    Invalidate();
    return index;
}

BOOL CHeaderWindow::Delete(int index)
{
    if (index < 0 || index >= Count())
        return FALSE;
    // The drag is ended while the item still exists, because EndDrag reads its width for the
    // HDN_ENDTRACK it sends.
    if (m_tracking == index || m_pressed == index)
        EndDrag(true);
    m_items.erase(m_items.begin() + index);
    m_order.erase(std::find(m_order.begin(), m_order.end(), index));
    // Closes the gap in the numbering: deleting item 0 from the order {2,0,1} leaves {2,1}, which
    // becomes {1,0}.
    for (int& i : m_order)
        if (i > index)
            --i;
    Invalidate();
    return TRUE;
}

// Fills just the fields the caller's mask asks for. Text needs a buffer and a positive cchTextMax;
// otherwise it is skipped and the call still succeeds.
BOOL CHeaderWindow::Get(int index, HDITEMA* item) const
{
    if (!item || index < 0 || index >= Count())
        return FALSE;
    const HeaderItem& entry = m_items[static_cast<size_t>(index)];
    if (item->mask & HDI_WIDTH)
        item->cxy = entry.width;
    if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
        // One byte is kept for the terminator, so cchTextMax = 5 copies at most 4 bytes. The limit
        // counts GBK bytes, not characters.
        size_t n = std::min(entry.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        entry.text.copy(item->pszText, n);
        item->pszText[n] = '\0';
    }
    if (item->mask & HDI_FORMAT)
        item->fmt = entry.format;
    if (item->mask & HDI_BITMAP)
        item->hbm = entry.bitmap;
    if (item->mask & HDI_LPARAM)
        item->lParam = entry.lParam;
    if (item->mask & HDI_IMAGE)
        item->iImage = entry.image;
    if (item->mask & HDI_ORDER)
        item->iOrder = static_cast<int>(std::find(m_order.begin(), m_order.end(), index) - m_order.begin());
    return TRUE;
}

BOOL CHeaderWindow::GetW(int index, HDITEMW* item) const
{
    if (!item)
        return FALSE;
    // HDI_TEXT is taken out because the text needs its own conversion: its length in UTF-16 units
    // differs from its length in GBK bytes, so the caller's limit has to be applied after
    // converting.
    HDITEMA narrow{item->mask & ~HDI_TEXT, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
    if (!Get(index, &narrow))
        return FALSE;
    item->cxy = narrow.cxy;
    item->hbm = narrow.hbm;
    item->fmt = narrow.fmt;
    item->lParam = narrow.lParam;
    item->iImage = narrow.iImage;
    item->iOrder = narrow.iOrder;
    if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::u16string text = FromGbk(m_items[static_cast<size_t>(index)].text).toStdU16String();
        size_t n = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
        text.copy(item->pszText, n);
        item->pszText[n] = u'\0';
    }
    return TRUE;
}

// Changes the fields named in the mask, between the two notifications. The parent can refuse with
// a non-zero answer to HDN_ITEMCHANGING, and then nothing is changed.
BOOL CHeaderWindow::Set(int index, const HDITEMA& item, const std::string* text, bool notify)
{
    if (index < 0 || index >= Count())
        return FALSE;
    // The parent is shown a copy. What it writes there is not stored, since the code below reads
    // item, but the same copy goes out again with HDN_ITEMCHANGED.
    HDITEMA copy = item;
    if (notify && Notify(HDN_ITEMCHANGING, index, &copy))
        return FALSE;
    // The parent may have destroyed the window or deleted items during the notification, so the
    // index is tested again before it is used. The reference to the entry is taken after this for
    // the same reason.
    if (!m_hWnd || index >= Count())
        return FALSE;
    HeaderItem& entry = m_items[static_cast<size_t>(index)];
    if (item.mask & HDI_WIDTH)
        entry.width = std::max(0, item.cxy);
    if ((item.mask & HDI_TEXT) && text)
        entry.text = *text;
    if (item.mask & HDI_FORMAT)
        entry.format = item.fmt;
    if (item.mask & HDI_BITMAP)
        entry.bitmap = item.hbm;
    if (item.mask & HDI_LPARAM)
        entry.lParam = item.lParam;
    if (item.mask & HDI_IMAGE)
        entry.image = item.iImage;
    if ((item.mask & HDI_ORDER) && item.iOrder >= 0 && item.iOrder < Count()) {
        // iOrder is the position after the item has been taken out: moving item 0 to position 2 in
        // {0,1,2} gives {1,2} and then {1,2,0}. An iOrder out of range leaves the order alone.
        m_order.erase(std::find(m_order.begin(), m_order.end(), index));
        m_order.insert(m_order.begin() + item.iOrder, index);
    }
    Invalidate();
    if (notify)
        Notify(HDN_ITEMCHANGED, index, &copy);
    return TRUE;
}

// Adds up the widths in display order until it meets the item. Widths {50,30,20} shown in the
// order {2,0,1} put item 1 at 20 + 50 = 70, up to 100. The height is that of the client area.
BOOL CHeaderWindow::ItemRect(int index, RECT* rect) const
{
    if (!rect || index < 0 || index >= Count())
        return FALSE;
    CRect client;
    GetClientRect(&client);
    int x = 0;
    for (int i : m_order) {
        const int width = m_items[static_cast<size_t>(i)].width;
        if (i == index) {
            *rect = RECT{x, 0, x + width, client.Height()};
            return TRUE;
        }
        x += width;
    }
    return FALSE;
}

// Returns the item index or -1, with the HHT_ flags in flags if it isn't null. A point outside the
// client area gets one or two side flags, such as HHT_ABOVE with HHT_TOLEFT, and no item.
int CHeaderWindow::HitTest(POINT point, UINT* flags) const
{
    CRect client;
    GetClientRect(&client);
    UINT result = 0;
    if (point.y < 0)
        result |= HHT_ABOVE;
    else if (point.y >= client.Height())
        result |= HHT_BELOW;
    if (point.x < 0)
        result |= HHT_TOLEFT;
    else if (point.x >= client.Width())
        result |= HHT_TORIGHT;
    int found = -1;
    if (!result) {
        // Dividers first, from the right, so a zero-width item's divider can still be taken.
        int edge = 0;
        std::vector<int> rights;
        // Right edges by display position, not by item index; both loops below turn the position
        // back into an index through m_order.
        for (int i : m_order)
            rights.push_back(edge += m_items[static_cast<size_t>(i)].width);
        for (int pos = Count() - 1; pos >= 0 && found < 0; --pos) {
            const int right = rights[static_cast<size_t>(pos)];
            if (point.x >= right - kDividerZone && point.x < right + kDividerZone) {
                found = m_order[static_cast<size_t>(pos)];
                const bool hidden = m_items[static_cast<size_t>(found)].width == 0;
                // With widths 50, 0 and 30 the edges are 50, 50 and 80. At x = 52 the loop meets
                // the hidden middle item before the first one, and HHT_ONDIVOPEN says that a drag
                // would open it.
                result = hidden && point.x >= right ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
            }
        }
        // Reached with nothing found only when no divider was near, so an item of 8 pixels or less
        // can't give HHT_ONHEADER.
        for (int pos = 0, left = 0; pos < Count() && found < 0; ++pos) {
            const int right = rights[static_cast<size_t>(pos)];
            if (point.x >= left && point.x < right) {
                found = m_order[static_cast<size_t>(pos)];
                result = HHT_ONHEADER;
            }
            left = right;
        }
        if (found < 0)
            result = HHT_NOWHERE;
    }
    if (flags)
        *flags = result;
    return found;
}

// Works out where the header goes but doesn't move it; the caller applies the WINDOWPOS. A hidden
// header gets height 0 and takes no space.
int CHeaderWindow::Layout(HDLAYOUT* layout)
{
    if (!layout || !layout->prc || !layout->pwpos)
        return FALSE;
    int height = 0;
    if (!(GetStyle() & HDS_HIDDEN)) {
        CClientDC dc(this);
        CFont* font = GetFont();
        CFont* old = dc.SelectObject(font ? font
                                          : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
        // The height follows the font: a text 12 pixels high gives a header of 18.
        height = dc.GetTextExtent("Ag", 2).cy + 6;
        dc.SelectObject(old);
    }
    RECT& space = *layout->prc;
    *layout->pwpos = WINDOWPOS{m_hWnd, nullptr, space.left, space.top, space.right - space.left, height, SWP_NOZORDER};
    // Must come after the WINDOWPOS is filled, which needs the old top. What remains in the
    // rectangle is the room for the list.
    space.top += height;
    return TRUE;
}

void CHeaderWindow::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Covers the strip to the right of the last item too, which no item paints.
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    CFont* font = GetFont();
    CFont* oldFont = dc.SelectObject(font ? font
                                          : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    CWnd* parent = GetParent();
    for (int index : m_order) {
        RECT rect{};
        ItemRect(index, &rect);
        const HeaderItem& item = m_items[static_cast<size_t>(index)];
        if (item.format & HDF_OWNERDRAW) {
            const UINT state = (m_pressed == index && m_pressedInside) ? ODS_SELECTED : 0;
            DRAWITEMSTRUCT draw{ODT_HEADER,
                                static_cast<UINT>(GetDlgCtrlID()),
                                static_cast<UINT>(index),
                                ODA_DRAWENTIRE,
                                state,
                                m_hWnd,
                                &dc,
                                rect,
                                static_cast<uintptr_t>(item.lParam)};
            if (parent)
                parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&draw));
            // An owner-drawn item gets neither edges nor text from here; the parent has to draw
            // its whole rectangle.
            continue;
        }
        DrawPlain(dc, index, rect);
    }
    // The earlier font goes back in before the DC ends, so that the header's font isn't left
    // selected in it.
    dc.SelectObject(oldFont);
}

void CHeaderWindow::DrawPlain(CDC& dc, int index, const RECT& rect)
{
    const HeaderItem& item = m_items[static_cast<size_t>(index)];
    const bool pressed = m_pressed == index && m_pressedInside;
    // Swapping the two edge colours is what makes a pressed item look sunken.
    const COLORREF light = GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    dc.FillSolidRect(rect.left, rect.top, rect.right - rect.left, 1, light);
    dc.FillSolidRect(rect.left, rect.top, 1, rect.bottom - rect.top, light);
    dc.FillSolidRect(rect.right - 1, rect.top, 1, rect.bottom - rect.top, dark);
    dc.FillSolidRect(rect.left, rect.bottom - 1, rect.right - rect.left, 1, dark);
    RECT space{rect.left + kTextMargin, rect.top, rect.right - kTextMargin, rect.bottom};
    if ((item.format & HDF_IMAGE) && m_images && item.image >= 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(m_images, &cx, &cy);
        // An image wider than the room between the margins is left out, and the text then starts
        // at the left margin. An item 30 wide has 18 pixels of room, so a 16 pixel image fits.
        if (cx <= space.right - space.left) {
            ImageList_Draw(m_images, item.image, &dc, space.left, (rect.top + rect.bottom - cy) / 2, ILD_TRANSPARENT);
            space.left += cx + kTextMargin;
        }
    }
    if ((item.format & HDF_STRING) && !item.text.empty() && space.right > space.left) {
        // HDF_LEFT is 0 and can't be tested as a bit, so the masked value is compared and what is
        // neither right nor centre is drawn at the left.
        UINT align = (item.format & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
            : (item.format & HDF_JUSTIFYMASK) == HDF_CENTER       ? DT_CENTER
                                                                  : DT_LEFT;
        dc.DrawText(item.text, &space, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
}

// Returns the parent's answer. Without a parent it is 0, which the callers read as consent. The
// parent may do anything during the call, the end of this window included, so callers test their
// state again before going on.
LRESULT CHeaderWindow::Notify(UINT code, int index, HDITEMA* item)
{
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    NMHEADER header{{m_hWnd, static_cast<uintptr_t>(GetDlgCtrlID()), code}, index, 0, item};
    return parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
}

int CHeaderWindow::TrackWidth(POINT point) const
{
    RECT clip{};
    if (GetClipCursor(&clip)) {
        POINT screen = point;
        ClientToScreen(&screen);
        // A clip rectangle's right edge is exclusive, hence the - 1. The max keeps the upper bound
        // from falling below the lower one for an empty rectangle, which std::clamp doesn't allow.
        screen.x = std::clamp(screen.x, clip.left, std::max(clip.left, clip.right - 1));
        ScreenToClient(&screen);
        point.x = screen.x;
    }
    // Measured from the start of the drag, not from the last move, so no error builds up. A width
    // of 80 grabbed at x = 100 becomes 110 at x = 130, and at x = 10 the result of -10 is held at
    // 0.
    return std::max(0, m_trackStartWidth + point.x - m_trackStartX);
}

void CHeaderWindow::OnButtonDown(POINT point)
{
    UINT flags = 0;
    const int index = HitTest(point, &flags);
    if (index < 0)
        return;
    const HWND self = m_hWnd;
    if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
        HDITEMA item{HDI_WIDTH, m_items[static_cast<size_t>(index)].width, nullptr, nullptr, 0, 0, 0, 0, 0};
        // Non-zero refuses the drag. The other two tests cover a parent that destroyed the window
        // or removed items while it was being asked.
        if (Notify(HDN_BEGINTRACK, index, &item) || m_hWnd != self || index >= Count())
            return;
        m_tracking = index;
        m_trackStartX = point.x;
        // Read again after the notification, as the parent may have changed the width meanwhile.
        m_trackStartWidth = m_items[static_cast<size_t>(index)].width;
        // With the capture, moves and the release still arrive when the pointer has left the
        // header.
        SetCapture();
        return;
    }
    if ((flags & HHT_ONHEADER) && (GetStyle() & HDS_BUTTONS)) {
        m_pressed = index;
        m_pressedInside = true;
        SetCapture();
        Invalidate();
    }
}

void CHeaderWindow::OnMouseMove(POINT point)
{
    const HWND self = m_hWnd;
    if (m_tracking >= 0) {
        const int index = m_tracking;
        // The same item goes to the parent and then to Set, so a cxy the parent writes during
        // HDN_TRACK, to limit the width for example, is the width applied.
        HDITEMA item{HDI_WIDTH, TrackWidth(point), nullptr, nullptr, 0, 0, 0, 0, 0};
        if (Notify(HDN_TRACK, index, &item)) {
            if (m_hWnd == self)
                EndDrag(true);
            return;
        }
        // The parent may have ended this drag from inside the notification; then the width must
        // not be applied any more.
        if (m_hWnd == self && m_tracking == index && (GetStyle() & HDS_FULLDRAG))
            Set(index, item, nullptr, true);
        return;
    }
    if (m_pressed >= 0) {
        UINT flags = 0;
        // Being over the item's divider zone counts as outside, since that gives no HHT_ONHEADER.
        const bool inside = HitTest(point, &flags) == m_pressed && (flags & HHT_ONHEADER);
        if (inside != m_pressedInside) {
            m_pressedInside = inside;
            Invalidate();
        }
    }
}

void CHeaderWindow::OnButtonUp(POINT point)
{
    const HWND self = m_hWnd;
    if (m_tracking >= 0) {
        const int index = m_tracking;
        HDITEMA item{HDI_WIDTH, TrackWidth(point), nullptr, nullptr, 0, 0, 0, 0, 0};
        // Cleared before the capture is released: the release brings WM_CAPTURECHANGED, and
        // EndDrag would otherwise see a running drag and send an HDN_ENDTRACK of its own.
        m_tracking = -1;
        ReleaseCapture();
        if (m_hWnd != self)
            return;
        // A non-zero answer keeps the new width from being stored. Otherwise Set still asks with
        // HDN_ITEMCHANGING, so the parent has a second chance to refuse.
        if (!Notify(HDN_ENDTRACK, index, &item) && m_hWnd == self)
            Set(index, item, nullptr, true);
        return;
    }
    if (m_pressed >= 0) {
        const int index = m_pressed;
        // Both values are saved before the state is reset, for the same reason as with a divider:
        // releasing the capture leads back into EndDrag.
        const bool inside = m_pressedInside;
        m_pressed = -1;
        m_pressedInside = false;
        ReleaseCapture();
        if (m_hWnd != self)
            return;
        Invalidate();
        if (inside)
            Notify(HDN_ITEMCLICK, index, nullptr);
    }
}

void CHeaderWindow::OnDoubleClick(POINT point)
{
    UINT flags = 0;
    const int index = HitTest(point, &flags);
    if (index < 0)
        return;
    if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN))
        Notify(HDN_DIVIDERDBLCLICK, index, nullptr);
    else if (flags & HHT_ONHEADER)
        Notify(HDN_ITEMDBLCLICK, index, nullptr);
}

// Drops a divider drag or a button press. It can be called at any time: with nothing going on it
// returns before it notifies or repaints.
void CHeaderWindow::EndDrag(bool cancelled)
{
    const bool had = m_tracking >= 0 || m_pressed >= 0;
    const int tracked = m_tracking;
    // The state is cleared before the capture is released, so the nested call through
    // WM_CAPTURECHANGED finds nothing to end and the parent gets one HDN_ENDTRACK.
    m_tracking = -1;
    m_pressed = -1;
    m_pressedInside = false;
    if (!had)
        return;
    // After WM_CAPTURECHANGED another window may hold the capture, and it must not be taken from
    // that one.
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate();
    if (cancelled && tracked >= 0 && tracked < Count()) {
        // Reports the width the item has now, not the one the pointer was asking for. The answer
        // is ignored, as there is nothing left to refuse.
        HDITEMA item{HDI_WIDTH, m_items[static_cast<size_t>(tracked)].width, nullptr, nullptr, 0, 0, 0, 0, 0};
        Notify(HDN_ENDTRACK, tracked, &item);
    }
}
}  // namespace

HWND CreateHeaderWindow(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // WS_CHILD is added here, so callers needn't pass it.
    return CreateOwnWindow<CHeaderWindow>(0, "SysHeader32", "", style | WS_CHILD, rect, parent, id);
}

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return SubclassWindow(CreateHeaderWindow(style, rect, parent, id));
}

int CHeaderCtrl::GetItemCount() const
{
    // This and the methods below keep no state of their own and ask the window by message. They
    // therefore work the same on a header that a list view made, and a derived class sees the
    // requests too.
    return static_cast<int>(SendMessage(HDM_GETITEMCOUNT));
}

int CHeaderCtrl::InsertItem(int index, HDITEM* item)
{
    return static_cast<int>(SendMessage(HDM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CHeaderCtrl::DeleteItem(int index)
{
    return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(index)));
}

BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const
{
    return static_cast<BOOL>(SendMessage(HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CHeaderCtrl::SetItem(int index, HDITEM* item)
{
    return static_cast<BOOL>(SendMessage(HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CHeaderCtrl::GetItemRect(int index, RECT* rect) const
{
    return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CHeaderCtrl::Layout(HDLAYOUT* layout)
{
    return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout)));
}

int CHeaderCtrl::HitTest(HDHITTESTINFO* info) const
{
    return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

int CHeaderCtrl::OrderToIndex(int order) const
{
    return static_cast<int>(SendMessage(HDM_ORDERTOINDEX, static_cast<WPARAM>(order)));
}

CImageList* CHeaderCtrl::SetImageList(CImageList* list)
{
    SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr));
    return nullptr;
}

HIMAGELIST CHeaderCtrl::GetImageList() const
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST));
}

int CHeaderCtrl::SetHotDivider(CPoint point)
{
    // The point travels as two 16-bit halves, which the window reads back as signed client
    // coordinates. TRUE marks lParam as a point, FALSE as an index.
    return static_cast<int>(SendMessage(HDM_SETHOTDIVIDER, TRUE, MAKELPARAM(point.x, point.y)));
}

int CHeaderCtrl::SetHotDivider(int index)
{
    return static_cast<int>(SendMessage(HDM_SETHOTDIVIDER, FALSE, index));
}
