// The props bar of a room window: prop buttons in two rows, the second switching between two sets.
#pragma once

// UI thread only. The room window makes it as a child dialog (Create(IDD, room)) and places it at
// its own size; the bar draws itself, switches its second row (117, 118) and posts every other
// press to its parent as WM_USER+1191 (wParam the button's id). Each prop button's tooltip is the
// mall item's description for the local player's area, as the mall's table held it at the last
// UpdateTooltips.

#include "controls/PanelDialog.h"
#include "controls/XpButtonEx.h"
#include "platform/win/Image.h"

#include <array>

class CRoomPropsCtrl : public CPanelDialog {
public:
    enum { IDD = 114 };
    // The second row's sets: 1 the large coin props (1020-1023), 2 the small ones (1010-1013).
    static constexpr int kLargePage = 1;
    static constexpr int kSmallPage = 2;

    CRoomPropsCtrl();
    ~CRoomPropsCtrl() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Rebuilds every tooltip from the mall's item table.
    void UpdateTooltips();

    int GetPage() const { return m_page; }
    CXpButtonEx* Button(int id);

private:
    struct ButtonSpec {
        int id;
        const char* image;  // under the skin folder
        int x, y, width, height;
    };
    static const std::array<ButtonSpec, 14> kButtons;

    void CreateButtons();
    void ShowPage(int page);
    void OnButtonDown(WPARAM wParam, LPARAM lParam);
    void DrawPanel(CDC* dc) override;

    CImage m_bkImage;
    CImage m_frameImage;
    std::array<CXpButtonEx, 14> m_buttons;
    int m_page = kLargePage;
};
