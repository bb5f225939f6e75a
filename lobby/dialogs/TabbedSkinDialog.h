// What the bank and the user centre share: a skinned window with a close box and a strip of tabs over its pages.
#pragma once

// UI thread only. Built once by the main window and kept; the derived dialog's close box hides it.

#include <memory>
#include <string>

#include "controls/ButtonBar.h"
#include "controls/ButtonClickSink.h"
#include "controls/MessageDlg.h"
#include "controls/PageCtrlEx.h"
#include "controls/SkinDialog.h"

class CTabbedSkinDialog : public CSkinDialog, public IButtonClickSink, public IPageCtrlSink {
public:
    enum { kCloseButton = 1000 };

    void OnPageClose(PageItem*) override {}
    // Enter and Escape do not end the window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetCurrentTab() const { return m_tabs.GetCurSel(); }
    CPageCtrlEx& GetTabs() { return m_tabs; }
    CMessageDlg* GetMessageDlg() const { return m_messageDlg.get(); }

protected:
    // Registers the template of the caption and size; the window cannot be maximised. The pages
    // start pageOverlap pixels above the strip's bottom.
    CTabbedSkinDialog(UINT templateId, CWnd* parent, std::string caption, int width, int height, int pageOverlap);
    // The derived dialog destroys its window first.
    ~CTabbedSkinDialog() override;

    // Base initialisation, the caption, skin 1, the frame size and the close box; false after the
    // system's box and the error line when the skin is missing (the window then cancels itself).
    bool OpenFrame();
    // The strip from "pagetab1.bmp" over the top of the content area, as high as its picture and
    // 4 pixels more, with this window as its sink; false when it could not be made.
    bool CreateTabs();

    void OnSize(int cx, int cy) override;
    void OnDestroy() override;

    CPageCtrlEx m_tabs;
    CRect m_pageRect;
    std::unique_ptr<CMessageDlg> m_messageDlg;

private:
    void LayOut();

    const std::string m_caption;
    const int m_width, m_height;
    const int m_pageOverlap;
    IButtonBar* m_closeBar = nullptr;
    int m_tabPictureHeight = 0;
    CRect m_tabRect;
};
