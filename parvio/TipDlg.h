// The tip pop-up of the table window: translucent, with placed texts and images, some of which carry an action.
#pragma once

// UI thread only. The table window fills it (the quip list, a prop's description) and shows it.
// While the pointer is over it (modes 1 and 3) it sends 13027 to the table window once, and 13028
// once it leaves, so the table window hides it 500 ms later. A click on a hovered item with an
// action opens a web address ("www." or "http:") or posts 12027 (wParam 4, lParam the number) and
// hides the pop-up. Images and fonts stay the table window's.

#include "TableMessages.h"
#include "TablePanels.h"
#include "platform/win/Dialog.h"

#include <cstdint>
#include <map>
#include <string>

constexpr UINT kTipTemplate = 131;

class CTipDlg : public CDialog, public ITipPopup {
public:
    struct TipTextItem {
        std::string text;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t format = 16;  // DT_WORDBREAK
        COLORREF colour = RGB(255, 255, 255);
        HFONT font = nullptr;  // none: the DC's font
        std::string action;
    };
    struct TipImageItem {
        int32_t kind = 1;  // 1 the whole image stretched, else a strip of four frames by state
        HBITMAP image = nullptr;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t state = 0;  // 0 normal, 1 pointer over it, 2 pressed
        std::string action;
    };

    explicit CTipDlg(CWnd* parent = nullptr);

    CWnd* Window() override { return this; }
    // Creates the hidden pop-up and takes the background colour text.
    BOOL Create(CWnd* parent, const std::string& colour) override;
    using CDialog::Create;
    void Clear() override;
    void SetMode(int mode) override { m_mode = mode; }
    void AddTexts(const std::vector<TipItem>& items) override;
    void AddImages(const std::vector<TipImage>& images) override;
    void SetBkColor(const std::string& colour);

    int Mode() const { return m_mode; }
    COLORREF Background() const { return m_background; }
    int32_t Hovered() const { return m_hovered; }
    bool PointerInside() const { return m_inside; }
    const std::map<int32_t, TipTextItem>& Texts() const { return m_texts; }
    const std::map<int32_t, TipImageItem>& Images() const { return m_images; }

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnEraseBkgnd(CDC* dc);
    // False when the default handling is to follow.
    bool OnMouseMove(CPoint point);
    bool OnLButtonDown(CPoint point);
    void Unhover();
    void RunAction(const std::string& action);
    void InvalidateItem(int32_t key);
    CWnd* Table() const;

    std::map<int32_t, TipTextItem> m_texts;
    std::map<int32_t, TipImageItem> m_images;
    int m_mode = 1;
    COLORREF m_background = 0;
    bool m_inside = false;
    int32_t m_nextKey = 0;
    int32_t m_hovered = -1;
    CSize m_regionSize;
};
