// The avatar choice dialog: the game client's and the hall's avatar pictures on two tabs.
#pragma once

// UI thread only. The opener (registration, personal centre) constructs it with the current
// numbers and its own grid listener, creates the window as a child of its own window, shows it
// and selects a tab; a click on a picture reaches the listener directly: user value 1 for a
// client picture, 0 for a hall picture, and the cell's index. The counts come from the
// configuration, the members' counts for a member.

#include <memory>

#include "controls/ButtonBar.h"
#include "controls/ButtonClickSink.h"
#include "controls/ListCtrlPictureAvatar.h"
#include "controls/ListCtrlTableAvatar.h"
#include "controls/PageCtrlEx.h"
#include "controls/PageItem.h"
#include "controls/SkinDialog.h"

class CDlgAvatar : public CSkinDialog, public IButtonClickSink, public IPageCtrlSink {
public:
    enum { IDD = 167 };
    static constexpr int kHallPicks = 0, kClientPicks = 1;  // the grids' user values

    CDlgAvatar(int clientAvatar, int hallAvatar, IListCtrlExSink* listener, CWnd* parent);
    ~CDlgAvatar() override;

    BOOL OnInitDialog() override;
    // 0 the client pictures, 1 the hall pictures.
    void SelectPage(int page);

    void OnButtonClick(int id) override;
    void OnPageChanged(PageItem* selected, PageItem* previous) override;
    void OnPageClose(PageItem*) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CListCtrlPictureAvatar& ClientGrid() { return m_clientGrid; }
    CListCtrlTableAvatar& HallGrid() { return m_hallGrid; }
    CPageCtrlEx& Tabs() { return m_tabs; }
    const CRect& PageRect() const { return m_pageRect; }

private:
    void ComputeRects();
    // The skinned dialog's size handling first (its frame and its region), then the children.
    void OnSize(int cx, int cy) override;

    CPageCtrlEx m_tabs;
    CListCtrlPictureAvatar m_clientGrid;
    CListCtrlTableAvatar m_hallGrid;
    CRect m_pageRect;
    CRect m_tabRect;
    int m_tabHeight = 0;
    int m_clientAvatar;
    int m_hallAvatar;
    int m_page = 0;
    std::unique_ptr<IButtonBar> m_closeBar;
    IListCtrlExSink* m_listener;
};
