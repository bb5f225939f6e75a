// The main window's tooltips: the texts of its buttons.
#include "MainDlg.h"

#include "platform/win/ToolTipCtrl.h"

namespace {

constexpr int kTipWidth = 300;
constexpr COLORREF kTipBackground = 0xFFFFFF;  // the first of the kit's three background colours
constexpr COLORREF kTipText = 0x4C4C4C;

struct ButtonTip {
    int id;
    const char* text;
};
// The charge button has none.
constexpr ButtonTip kButtonTips[] = {
    {CMainDlg::kMeButton, "您可以在个人中心修改游戏信息，查看道具信息，补填身份信息，修改登录密码。"},
    {CMainDlg::kBankButton, "您可以在银行中存入、取出欢乐豆，货币兑换，修改银行密码。"},
    {CMainDlg::kMallButton, "您可以在商场中选购各种功能丰富的道具。"},
    {CMainDlg::kOptionButton, "您可以大厅设置里绑定机器。"},
    {CMainDlg::kCloseButton, "关闭"},
    {CMainDlg::kMaximiseButton, "最大化"},
    {CMainDlg::kRestoreButton, "恢复"},
    {CMainDlg::kMinimiseButton, "最小化"},
};

}  // namespace

// Can be called again: an existing control is kept, and the buttons are taken out before they are
// added, so none is registered twice. Buttons the dialog does not have are skipped.
void CMainDlg::InitTooltips()
{
    if (!m_tooltip) {
        m_tooltip = new CToolTipCtrl();
        if (!m_tooltip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) {
            // Back to null, so PreTranslateMessage relays nothing and a later call tries to create
            // the control again.
            delete m_tooltip;
            m_tooltip = nullptr;
            return;
        }
    }
    for (const ButtonTip& tip : kButtonTips)
        if (CWnd* button = GetDlgItem(tip.id))
            m_tooltip->DelTool(button);
    m_tooltip->SetMaxTipWidth(kTipWidth);
    m_tooltip->SetTipBkColor(kTipBackground);
    m_tooltip->SetTipTextColor(kTipText);
    for (const ButtonTip& tip : kButtonTips)
        if (CWnd* button = GetDlgItem(tip.id))
            m_tooltip->AddTool(button, tip.text);
}

BOOL CMainDlg::PreTranslateMessage(MSG* msg)
{
    // The tip control learns of mouse movement through this relay, so it comes before the message
    // is handled. The message is not used up: the base class still decides what becomes of it.
    if (m_tooltip && ::IsWindow(m_tooltip->GetSafeHwnd()))
        m_tooltip->RelayEvent(msg);
    return CMainFrameDialog::PreTranslateMessage(msg);
}
