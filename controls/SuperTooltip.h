// The rich tooltip of the lobby's panels: one tip window whose tools are whole child windows.
#pragma once

// UI thread only. Stands in for the HTML tooltip kit that the props bar and the player card hand
// their tools to: the owner relays its messages to it (RelayEvent from PreTranslateMessage) and
// gets the tip window's notices; each tool carries its text (GBK) and the kit's style.

#include "platform/win/ToolTipCtrl.h"

#include <string>
#include <vector>

// The kit's settings this tip honours. The lobby's tools also hand the kit the gradient's lower
// colour RGB(242, 246, 251), the border RGB(202, 218, 239) and the "first" and "behaviour" values
// 1 and 112 (HTML parsing and fading); this tip is flat, plain text and framed by the layer.
struct SuperTooltipStyle {
    COLORREF background;
    COLORREF text;
    int width;  // a longer line wraps
};

// What the props bar and the player card pass for every tool.
inline constexpr SuperTooltipStyle kPanelTooltipStyle{RGB(255, 255, 255), RGB(76, 76, 76), 300};

class CSuperTooltip : public CToolTipCtrl {
public:
    // The tip window, owned by the owner, which receives its notices.
    BOOL Create(CWnd* owner);
    // Removes every tool added since the last removal.
    void RemoveAllTools();
    // A tool on the whole window; a window without a handle gets none.
    void AddTool(CWnd* tool, const std::string& text, const SuperTooltipStyle& style);

private:
    std::vector<CWnd*> m_tools;
};
