// CDlgGameList: the main window's game-list panel, the tree under a title image with the online count.
#pragma once

// UI thread only. Created by the main window as a child page (template 171); after its window
// is destroyed the panel deletes itself.

#include "GameList.h"
#include "platform/win/Dialog.h"
#include "platform/win/Font.h"
#include "platform/win/Image.h"
#include "platform/win/Rect.h"

class CDlgGameList : public CDialog {
public:
    enum { IDD = 171 };
    static constexpr COLORREF kOuterFrame = 0xFEC988;
    static constexpr COLORREF kInnerFrame = 0xCC6C01;

    explicit CDlgGameList(CWnd* parent = nullptr);

    // Stores the count and repaints the panel.
    void SetOnlineCount(int32_t count);
    int32_t GetOnlineCount() const { return m_onlineCount; }
    CGameList& GetList() { return m_list; }
    // The count as the panel draws it.
    std::string OnlineText() const;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PostNcDestroy() override;

private:
    void OnPaint();
    void OnSize(int width, int height);

    CGameList m_list;
    CImage m_panelImage;
    CFont m_countFont;
    CRect m_treeFrame;
    CRect m_countRect;
    int32_t m_onlineCount = 0;
};
