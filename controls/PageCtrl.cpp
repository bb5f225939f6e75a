// The lobby main window's tab strip: icon, title and, on the selected tab, a close box.
#include "PageCtrl.h"

#include "NoEraseBkgnd.h"
#include "OffscreenDC.h"
#include "PageTab.h"
#include "ResourceFolder.h"

#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/PaintDC.h"
#include "platform/win/WinApp.h"

namespace {
// Keeps a row of tabs as owned PageItem records and paints them left to right, widening the
// selected tab for its close box. Positions are worked out only while painting: Draw stores each
// tab's rectangle and the close box, and the mouse handlers test the pointer against what was last
// painted. A change of selection goes through Select, which informs the listener and then asks for
// a repaint. A click on the close box asks the main window first and leaves the removal itself to
// the listener.
void MakeFonts(CFont& bold, CFont& normal)
{
    bold.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 48, "宋体");
    normal.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 48, "宋体");
}
}  // namespace

CPageCtrl::CPageCtrl() = default;

// The window goes first, while this class's WindowProc still answers its messages; the direct
// release then covers a strip whose window was never made.
CPageCtrl::~CPageCtrl()
{
    DestroyWindow();
    ReleaseResources();
    m_pages.clear();
}

// Runs on WM_DESTROY and again from the destructor, so it must bear a second call. The tab picture
// and default icons are left alone, being the caller's.
void CPageCtrl::ReleaseResources()
{
    m_closeImage.reset();
    m_boldFont.DeleteObject();
    m_normalFont.DeleteObject();
}

CWnd* CPageCtrl::Create(CWnd* parent, const RECT& rect, UINT id, HBITMAP tabPicture, CImage* defaultIcons,
                        COLORREF background)
{
    // Stored before the window is made, since messages can reach WindowProc during creation.
    m_tabPicture = tabPicture;
    m_defaultIcons = defaultIcons;
    m_background = background;
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id))
        return nullptr;
    MakeFonts(m_boldFont, m_normalFont);
    // Loaded only to measure the box. SetCloseImage replaces this size, so it has to be called
    // after Create.
    HBITMAP close = LoadBitmapFile((ResourceFolder() + "close.bmp").c_str(), 0);
    m_closeSize = GetBitmapSize(close);
    if (close)
        ::DeleteObject(close);
    MoveWindow(&rect);
    // The WS_VISIBLE style is undone here, so the owner can add its tabs before showing the strip.
    ShowWindow(SW_HIDE);
    return this;
}

// The four states share the picture's width: 72 x 18 gives a box of 18 x 18. A failed load still
// drops the previous image but keeps the size. It does not repaint.
void CPageCtrl::SetCloseImage(const char* path)
{
    auto image = std::make_unique<CImage>();
    const bool loaded = LoadImageFile(image.get(), path, true);
    m_closeImage = std::move(image);
    if (loaded)
        m_closeSize = CSize(m_closeImage->GetWidth() / 4, m_closeImage->GetHeight());
}

// Neither selects the new tab nor repaints; the owner does that through SetCurSel.
int CPageCtrl::AddPage(const std::string& title, void* key, int iconFrame, bool closable, bool coversList, int value)
{
    auto page = std::make_unique<PageItem>();
    page->title = title;
    page->key = key;
    page->iconFrame = iconFrame;
    page->closable = closable;
    page->coversList = coversList;
    page->value = value;
    m_pages.push_back(std::move(page));
    const int index = static_cast<int>(m_pages.size()) - 1;
    // Not renumbered by RemovePage: after tab 0 of three goes, the others still hold 1 and 2 at
    // positions 0 and 1. FindPage gives the current position.
    m_pages.back()->index = index;
    return index;
}

int CPageCtrl::AddIconPage(const std::string& title, void* key, const std::string& iconPath, bool closable,
                           bool coversList, int value)
{
    const int index = AddPage(title, key, 0, closable, coversList, value);
    auto icon = std::make_unique<CImage>();
    // When loading fails the icon stays null, and DrawTab falls back to frame 0 of the default
    // icons.
    if (LoadImageFile(icon.get(), iconPath.c_str(), true))
        m_pages.back()->icon = std::move(icon);
    return index;
}

void CPageCtrl::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    // Fetched before the erase, while m_selected still fits the vector. The pointer outlives the
    // erase because the vector holds owning pointers, so the items themselves do not move.
    PageItem* previous = m_selected != index ? GetPage(m_selected) : nullptr;
    m_pages.erase(m_pages.begin() + index);
    // With A, B, C and C selected, removing 0 selects B with C as previous. Removing index 2
    // instead selects A, with no previous.
    Select(index < GetPageCount() ? index : 0, previous);
}

void CPageCtrl::SetCurSel(int index)
{
    // The old tab is looked up before Select overwrites m_selected. Choosing the same index again
    // passes the same item twice.
    Select(index, GetPage(m_selected));
}

// An index outside the tabs selects none and tells the listener nothing: there is no tab to name.
void CPageCtrl::Select(int index, PageItem* previous)
{
    PageItem* selected = GetPage(index);
    // Set before the call-back, so a listener that asks for the current tab gets the new one.
    m_selected = selected ? index : -1;
    if (selected && m_listener)
        m_listener->OnPageChanged(selected, previous);
    if (m_hWnd)
        Invalidate(TRUE);
}

PageItem* CPageCtrl::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)].get() : nullptr;
}

PageItem* CPageCtrl::GetCurPage() const
{
    return GetPage(m_selected);
}

int CPageCtrl::FindPage(void* key) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)]->key == key)
            return i;
    return -1;
}

// Renames each tab with this key, not just the first; a null title becomes empty. The result is 1
// even when no tab matched.
int CPageCtrl::SetPageTitle(void* key, const char* title)
{
    for (auto& page : m_pages)
        if (page->key == key) {
            page->title = title ? title : "";
            if (m_hWnd)
                InvalidateRect(&page->rect, TRUE);
        }
    return 1;
}

LRESULT CPageCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Signed coordinates matter: with the mouse captured, the pointer can lie left of or above the
    // strip. Only the mouse messages use the point.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return NoEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), point);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(point);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(point);
        return 0;
    case WM_DESTROY:
        ReleaseResources();
        return CWnd::WindowProc(message, wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CPageCtrl::OnPaint()
{
    // Constructed before the empty check, because beginning the paint validates the window;
    // otherwise WM_PAINT would keep coming.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    COffscreenDC offscreen(&dc, client.Width(), client.Height());
    Draw(&offscreen, client);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &offscreen, 0, 0, SRCCOPY);
}

void CPageCtrl::Draw(CDC* dc, const CRect& client)
{
    dc->FillSolidRect(&client, m_background);
    // DrawTab fills it again only for a closable selected tab, so a box no longer shown cannot be
    // clicked.
    m_closeRect.SetRectEmpty();
    int x = 0;
    for (int i = 0; i < GetPageCount(); ++i) {
        PageItem& page = *m_pages[static_cast<size_t>(i)];
        const bool selected = i == m_selected;
        // Measured in the font it will be drawn in, as bold text may be wider.
        CFont* old = dc->SelectObject(selected ? &m_boldFont : &m_normalFont);
        const int textWidth = dc->GetTextExtent(page.title).cx;
        dc->SelectObject(old);
        const int iconWidth = page.icon && !page.icon->IsNull() ? page.icon->GetWidth() : m_defaultIconSize.cx;
        // A 16-pixel icon and 48 pixels of text make 77; a close box 18 wide brings the selected
        // tab to 100.
        int width = iconWidth + textWidth + 13;
        if (selected && page.closable)
            width += m_closeSize.cx + 5;
        page.rect = CRect(x, 0, x + width, client.Height());
        x += width;
        DrawTab(dc, page, selected, textWidth, iconWidth);
    }
}

void CPageCtrl::DrawTab(CDC* dc, PageItem& page, bool selected, int textWidth, int iconWidth)
{
    const CRect& r = page.rect;
    if (m_tabPicture)
        DrawPageTab(dc, m_tabPicture, r, selected);
    if (page.icon && !page.icon->IsNull()) {
        const int h = page.icon->GetHeight();
        // Frames lie side by side, each as wide as the whole own icon, so such an icon is used
        // with frame 0.
        page.icon->AlphaBlend(dc, r.left + 5, r.top + (r.Height() - h) / 2, iconWidth, h, page.iconFrame * iconWidth, 0,
                              iconWidth, h);
    } else if (m_defaultIcons && !m_defaultIcons->IsNull()) {
        const int w = m_defaultIconSize.cx, h = m_defaultIconSize.cy;
        m_defaultIcons->AlphaBlend(dc, r.left + 5, r.top + (r.Height() - h) / 2, w, h, page.iconFrame * w, 0, w, h);
    }
    CRect text(r.left + iconWidth + 6, r.top + 1, r.left + iconWidth + 6 + textWidth, r.bottom + 1);
    DrawTextTransparent(dc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, page.title.c_str(), RGB(0, 0, 0),
                        selected ? &m_boldFont : &m_normalFont);
    if (!selected || !page.closable)
        return;
    const int top = r.top + (r.Height() - m_closeSize.cy) / 2;
    // In that 100-pixel tab the text ends at 70 and the box spans 73 to 91. The rectangle is set
    // even without a close image, so the box still takes clicks.
    m_closeRect = CRect(text.right + 3, top, text.right + 3 + m_closeSize.cx, top + m_closeSize.cy);
    if (m_closeImage && !m_closeImage->IsNull())
        m_closeImage->AlphaBlend(dc, m_closeRect.left, m_closeRect.top, m_closeSize.cx, m_closeSize.cy,
                                 m_closeState * m_closeSize.cx, 0, m_closeSize.cx, m_closeSize.cy);
}

// PtInRect leaves out the right and bottom edges, so a pixel where two tabs meet belongs to the
// right one.
int CPageCtrl::HitTab(CPoint point) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)]->rect.PtInRect(point))
            return i;
    return -1;
}

void CPageCtrl::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    LogFormat(LOG_DEBUG, "CPageCtrl::OnLButtonDown point.x = %d, point.y = %d", point.x, point.y);
    const int index = HitTab(point);
    LogFormat(LOG_DEBUG, "idx = %d", index);
    // The selected tab clicked again (not on its close box) is chosen again: its owner may bring
    // its first page back.
    if (index >= 0 && (index != m_selected || !m_closeRect.PtInRect(point)))
        SetCurSel(index);
    if (m_closeRect.PtInRect(point)) {
        // Pressing only changes the picture; the close is requested when the button comes up.
        m_closeState = 2;
        InvalidateRect(&m_closeRect, FALSE);
    }
}

// The main window may refuse (answer 0); the tab then stays. The listener usually removes the
// tab, so nothing of it is used after the call.
void CPageCtrl::OnLButtonUp(CPoint point)
{
    const int index = HitTab(point);
    if (index >= 0 && m_closeRect.PtInRect(point)) {
        PageItem* page = GetPage(index);
        CWnd* main = AfxGetMainWnd();
        // Without a main window the answer counts as a refusal.
        const LRESULT allowed = main ? main->SendMessage(WM_QUERY_PAGE_CLOSE, reinterpret_cast<WPARAM>(page), 0) : 0;
        if (allowed && m_listener)
            m_listener->OnPageClose(page);
    }
    m_closeState = 0;
    // The window is tested again because the listener may have destroyed it during the call.
    if (m_hWnd)
        InvalidateRect(&m_closeRect, FALSE);
}

void CPageCtrl::OnMouseMove(CPoint point)
{
    if (m_closeRect.PtInRect(point)) {
        const bool wasHover = m_closeHover;
        m_closeHover = true;
        m_closeState = 1;
        if (!wasHover) {
            InvalidateRect(&m_closeRect, FALSE);
            // Capture keeps the moves coming after the pointer leaves the strip, so the branch
            // below can end the hover state and release it.
            SetCapture();
        }
    } else {
        const bool wasHover = m_closeHover;
        m_closeHover = false;
        m_closeState = 0;
        if (wasHover) {
            InvalidateRect(&m_closeRect, FALSE);
            ReleaseCapture();
        }
    }
}
