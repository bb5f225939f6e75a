// The simple tab strip of the room and service dialogs: titles only, on a line.
#pragma once

// UI thread only. How to use it:
//   m_tabs.Create(this, rect, 0, tabPicture, background, lineColour);  // made hidden; owns the picture
//   m_tabs.SetListener(this);
//   m_tabs.AddPage("title", pageWindow, -1, false, true, 0);
//   m_tabs.SetCurSel(0, true);
//   m_tabs.ShowWindow(SW_SHOW);
// A click on another tab selects it and tells the listener (OnPageChanged only). Selecting an
// index outside the tabs selects none and tells the listener nothing.

#include "PageItem.h"

#include "platform/win/Font.h"
#include "platform/win/Pen.h"
#include "platform/win/Wnd.h"

#include <memory>
#include <vector>

class CPageCtrlEx : public CWnd {
public:
    CPageCtrlEx();
    ~CPageCtrlEx() override;

    // A hidden child at the rectangle; the strip owns the tab picture from here on (also on
    // failure). Null when the window could not be made.
    CWnd* Create(CWnd* parent, const RECT& rect, UINT id, HBITMAP tabPicture, COLORREF background, COLORREF lineColor);
    void SetListener(IPageCtrlSink* listener) { m_listener = listener; }

    int AddPage(const std::string& title, void* key, int iconFrame, bool closable, bool coversList, int value);
    // With repaint the new and the previous tab are repainted.
    void SetCurSel(int index, bool repaint);
    int GetCurSel() const { return m_selected; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    PageItem* GetPage(int index) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr int kGap = 2;

    void OnPaint();
    void Draw(CDC* dc, const CRect& client);
    bool IsValid(int index) const { return index >= 0 && index < static_cast<int>(m_pages.size()); }

    std::vector<std::unique_ptr<PageItem>> m_pages;
    int m_selected = -1;
    CFont m_boldFont;
    CFont m_normalFont;
    HBITMAP m_tabPicture = nullptr;
    COLORREF m_background = 0;
    CPen m_linePen;
    bool m_firstTab = false;  // set: the first tab's bottom line starts at its very left edge
    IPageCtrlSink* m_listener = nullptr;
};
