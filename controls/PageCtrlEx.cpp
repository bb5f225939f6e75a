// The simple tab strip of the room and service dialogs: titles only, on a line.
#include "PageCtrlEx.h"

#include "NoEraseBkgnd.h"
#include "OffscreenDC.h"
#include "PageTab.h"

#include "platform/draw/DrawingHelpers.h"
#include "platform/win/PaintDC.h"

// Paints text-only tabs standing on a line along the bottom edge, and leaves that line open under
// the selected one. Draw sets each tab's rectangle as it paints, and a mouse click is tested
// against those rectangles. SetCurSel stores the selection, informs the listener and, if asked,
// invalidates the two tabs concerned. The tab picture is owned here and is needed for any painting
// at all.
CPageCtrlEx::CPageCtrlEx() = default;

// The window is destroyed before the picture and pen, so no paint can come that still needs them.
CPageCtrlEx::~CPageCtrlEx()
{
    DestroyWindow();
    if (m_tabPicture)
        ::DeleteObject(m_tabPicture);
    m_linePen.DeleteObject();
    m_boldFont.DeleteObject();
    m_normalFont.DeleteObject();
}

CWnd* CPageCtrlEx::Create(CWnd* parent, const RECT& rect, UINT id, HBITMAP tabPicture, COLORREF background,
                          COLORREF lineColor)
{
    // Taken over before the window is made, so the destructor frees the picture even when creation
    // fails.
    m_tabPicture = tabPicture;
    m_background = background;
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id))
        return nullptr;
    m_linePen.CreatePen(PS_SOLID, 1, lineColor);
    m_boldFont.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 48, "宋体");
    m_normalFont.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 48, "宋体");
    MoveWindow(&rect);
    ShowWindow(SW_HIDE);
    return this;
}

int CPageCtrlEx::AddPage(const std::string& title, void* key, int iconFrame, bool closable, bool coversList, int value)
{
    auto page = std::make_unique<PageItem>();
    page->title = title;
    page->key = key;
    page->iconFrame = iconFrame;
    page->closable = closable;
    page->coversList = coversList;
    page->value = value;
    // Read before the push, when the size equals the position the tab is about to take.
    page->index = static_cast<int32_t>(m_pages.size());
    m_pages.push_back(std::move(page));
    return static_cast<int>(m_pages.size()) - 1;
}

PageItem* CPageCtrlEx::GetPage(int index) const
{
    return IsValid(index) ? m_pages[static_cast<size_t>(index)].get() : nullptr;
}

// An index outside the tabs selects none and tells the listener nothing: there is no tab to name.
void CPageCtrlEx::SetCurSel(int index, bool repaint)
{
    // Kept as an index, so it is looked up afresh after the call-back. Selecting the current tab
    // again still informs the listener, with the same item twice.
    const int previous = m_selected;
    m_selected = IsValid(index) ? index : -1;
    if (m_selected >= 0 && m_listener)
        m_listener->OnPageChanged(GetPage(m_selected), GetPage(previous));
    if (!repaint || !m_hWnd)
        return;
    // m_selected is read again because the listener may have changed the selection meanwhile.
    if (PageItem* page = GetPage(m_selected))
        InvalidateRect(&page->rect, TRUE);
    if (PageItem* page = GetPage(previous))
        InvalidateRect(&page->rect, TRUE);
}

LRESULT CPageCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return NoEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_LBUTTONDOWN: {
        const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        for (int i = 0; i < GetPageCount(); ++i)
            if (i != m_selected && m_pages[static_cast<size_t>(i)]->rect.PtInRect(point)) {
                SetCurSel(i, true);
                // Stops at the first hit, since the listener may have changed the tabs during the
                // call.
                break;
            }
        return 0;
    }
    case WM_DESTROY:
        // The destructor deletes the fonts again for a strip without a window; the picture and the
        // pen are left to it.
        m_boldFont.DeleteObject();
        m_normalFont.DeleteObject();
        return CWnd::WindowProc(message, wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CPageCtrlEx::OnPaint()
{
    // Begins the paint before the early return, so the window is validated even when nothing is
    // drawn.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (!m_tabPicture || client.IsRectEmpty())
        return;
    COffscreenDC offscreen(&dc, client.Width(), client.Height());
    Draw(&offscreen, client);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &offscreen, 0, 0, SRCCOPY);
}

void CPageCtrlEx::Draw(CDC* dc, const CRect& client)
{
    dc->FillSolidRect(&client, m_background);
    // The bottom edge is exclusive, so the last visible row is one above it.
    const int lineY = client.bottom - 1;
    CPen* oldPen = dc->SelectObject(&m_linePen);
    dc->MoveTo(client.left, lineY);
    dc->LineTo(client.right, lineY);

    // The picture's height is the tab height; in a taller strip the tabs stand at the bottom.
    const int height = GetBitmapSize(m_tabPicture).cy;
    int x = 3 * kGap;
    for (int i = 0; i < GetPageCount(); ++i) {
        PageItem& page = *m_pages[static_cast<size_t>(i)];
        const bool selected = i == m_selected;
        CFont* font = selected ? &m_boldFont : &m_normalFont;
        CFont* old = dc->SelectObject(font);
        const int textWidth = dc->GetTextExtent(page.title).cx;
        dc->SelectObject(old);
        // With 48 pixels of text the first tab spans 6 to 74 and the next starts at 76.
        page.rect = CRect(x, client.bottom - height, x + textWidth + 20, client.bottom);
        x = page.rect.right + kGap;
        // Drawn over the line made above, which is why its pieces are drawn again below.
        DrawPageTab(dc, m_tabPicture, page.rect, selected);
        CRect text(page.rect.left + 11, page.rect.top, page.rect.left + 11 + textWidth, page.rect.bottom);
        DrawTextTransparent(dc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, page.title.c_str(), RGB(0, 0, 0), font);
        // The selected tab opens into the page below: only its edge pixels keep the line.
        const bool first = i == 0;
        if (!selected) {
            // LineTo leaves out its end point, so the line stops inside the tab. While m_firstTab
            // is false, the first tab's piece starts one pixel in.
            dc->MoveTo(page.rect.left + (first && !m_firstTab ? 1 : 0), lineY);
            dc->LineTo(page.rect.right, lineY);
        } else {
            if (!first) {
                dc->MoveTo(page.rect.left, lineY);
                dc->LineTo(page.rect.left + 1, lineY);
            }
            // One pixel at the right edge: x = 73 for a tab from 6 to 74.
            dc->MoveTo(page.rect.right - 1, lineY);
            dc->LineTo(page.rect.right, lineY);
        }
    }
    // The pen must leave the context before it can be deleted.
    dc->SelectObject(oldPen);
}
