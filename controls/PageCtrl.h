// The lobby main window's tab strip: icon, title and, on the selected tab, a close box.
#pragma once

// UI thread only. How to use it:
//   m_tabs.Create(this, rect, 103, tabPicture, defaultIcons, RGB(...));  // made hidden
//   m_tabs.SetCloseImage((ResourceFolder() + "pagetabbtn.png").c_str());
//   m_tabs.SetListener(this);                     // IPageCtrlSink
//   m_tabs.AddPage(" 首 页 ", homeWindow, 7, false, false, 0);
//   m_tabs.SetCurSel(0);                          // tells the listener, always
//   m_tabs.ShowWindow(SW_SHOW);
// A click on a tab selects it (OnPageChanged), also when it is the selected one, its close box
// aside: the owner may bring back the tab's first page. A click on the selected tab's close box
// sends WM_USER+145 (wParam the PageItem*) to AfxGetMainWnd(); an answer other than 0 calls
// OnPageClose, which typically removes the tab (FindPage + RemovePage). PageItem pointers stay
// valid until their tab is removed. Selecting an index outside the tabs selects none and tells
// the listener nothing (so removing the last remaining tab leaves an empty strip).
// The tab picture and the default icon strip belong to the caller and must outlive the strip.

#include "ControlMessages.h"
#include "PageItem.h"

#include "platform/win/Font.h"
#include "platform/win/Wnd.h"

#include <memory>
#include <vector>

class CPageCtrl : public CWnd {
public:
    CPageCtrl();
    ~CPageCtrl() override;

    // A hidden child (WS_CHILD | WS_VISIBLE | WS_TABSTOP, then hidden) at the rectangle; the close
    // box size comes from the skin's "close.bmp". Null when the window could not be made.
    CWnd* Create(CWnd* parent, const RECT& rect, UINT id, HBITMAP tabPicture, CImage* defaultIcons,
                 COLORREF background);
    // Four close-box states side by side (normal, hover, pressed, -); sets the close box size.
    void SetCloseImage(const char* path);
    void SetListener(IPageCtrlSink* listener) { m_listener = listener; }

    // Both return the new tab's index. Icon frame n of the default icon strip (16 x 16 each), or
    // the tab's own icon loaded from the path (frame 0).
    int AddPage(const std::string& title, void* key, int iconFrame, bool closable, bool coversList, int value);
    int AddIconPage(const std::string& title, void* key, const std::string& iconPath, bool closable, bool coversList,
                    int value);
    // Selects the tab now at the index (the first when the last tab went), telling the listener
    // the tab selected before as previous, or none when that was the removed tab.
    void RemovePage(int index);
    void SetCurSel(int index);
    int GetCurSel() const { return m_selected; }
    PageItem* GetCurPage() const;
    int FindPage(void* key) const;
    int SetPageTitle(void* key, const char* title);

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    PageItem* GetPage(int index) const;
    // Where the selected tab's close box was last drawn (empty when it has none); close state
    // 0 normal, 1 under the mouse, 2 pressed.
    CRect GetCloseRect() const { return m_closeRect; }
    int GetCloseState() const { return m_closeState; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void Draw(CDC* dc, const CRect& client);
    void DrawTab(CDC* dc, PageItem& page, bool selected, int textWidth, int iconWidth);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(CPoint point);
    void OnMouseMove(CPoint point);
    int HitTab(CPoint point) const;
    void Select(int index, PageItem* previous);
    void ReleaseResources();

    std::vector<std::unique_ptr<PageItem>> m_pages;
    int m_selected = -1;
    CFont m_boldFont;
    CFont m_normalFont;
    HBITMAP m_tabPicture = nullptr;
    CSize m_defaultIconSize{16, 16};
    CSize m_closeSize;
    CRect m_closeRect;
    bool m_closeHover = false;
    COLORREF m_background = 0;
    CImage* m_defaultIcons = nullptr;
    IPageCtrlSink* m_listener = nullptr;
    std::unique_ptr<CImage> m_closeImage;
    int m_closeState = 0;
};
