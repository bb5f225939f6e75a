// The rich tooltip of the lobby's panels: one tip window whose tools are whole child windows.
#include "SuperTooltip.h"

BOOL CSuperTooltip::Create(CWnd* owner)
{
    return CToolTipCtrl::Create(owner, TTS_ALWAYSTIP | TTS_NOPREFIX);
}

void CSuperTooltip::RemoveAllTools()
{
    for (CWnd* tool : m_tools)
        DelTool(tool);
    m_tools.clear();
}

void CSuperTooltip::AddTool(CWnd* tool, const std::string& text, const SuperTooltipStyle& style)
{
    if (!tool || !tool->GetSafeHwnd() || !GetSafeHwnd())
        return;
    SetTipBkColor(style.background);
    SetTipTextColor(style.text);
    SetMaxTipWidth(style.width);
    if (CToolTipCtrl::AddTool(tool, text.c_str()))
        m_tools.push_back(tool);
}
