// The web-page dialog: one page under a caption, optionally closing itself after a count-down.
#include "DlgExplorer.h"

#include <algorithm>
#include <cstdio>

#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"

// Shows one web page in a skinned dialog that can close itself. OnInitDialog opens the page and,
// for a positive time, starts a one-second timer; each tick reaches OnTimer through WindowProc,
// which updates the caption or ends the dialog. As OnOK and OnCancel are empty here, closing has
// to go through EndDialog.
CDlgExplorer::CDlgExplorer(const std::string& caption, const std::string& address, int32_t seconds, CWnd* parent)
    : CSkinDialog(IDD, parent), m_baseCaption(caption), m_address(address), m_seconds(seconds)
{
    DialogTemplate t;
    t.width = 500;
    t.height = 400;
    t.style = WS_POPUP;
    t.caption = caption;
    RegisterDialogTemplate(IDD, t);
    m_canMaximize = false;
    m_maximized = false;
}

CDlgExplorer::~CDlgExplorer()
{
    m_closeBar.reset();
    DestroyWindow();
}

BOOL CDlgExplorer::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetTitle(m_baseCaption);
    if (!LoadSkin(0)) {
        ::MessageBox(m_hWnd, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", nullptr,
                     MB_ICONSTOP);
        Log(LOG_ERROR, "边框图片装载失败...");
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetFrameSize(500, 400);
    m_browser.Create(nullptr, "", WS_CHILD | WS_VISIBLE, GetContentRect(), this, kBrowserId);
    m_browser.Navigate(m_address.c_str());
    m_closeBar.reset(CreateButtonBarWithButton(this, this, 0, 0, kCloseButton,
                                               LoadBitmapFile((ResourceFolder() + "sys-dcls.bmp").c_str(), 0), true,
                                               false, true));
    // Brings the time into 0 to 180: -5 becomes 0 and starts no timer, 500 becomes 180.
    m_seconds = std::clamp(m_seconds, 0, kMaxSeconds);
    if (m_seconds != 0) {
        // The closing tick comes one after the count reaches 0, hence the extra second: with 3,
        // the caption shows 4 at once, then 3, 2 and 1 on the ticks, and the fourth tick closes.
        ShowCountDown(m_seconds + 1);
        SetTimer(kCountDownTimer, 1000);
    }
    return TRUE;
}

void CDlgExplorer::ShowCountDown(int32_t seconds)
{
    char caption[512];
    // A long caption is cut to the buffer, which can cost the count its place in the text.
    std::snprintf(caption, sizeof caption, "%s 将于%d秒后自动关闭...", m_baseCaption.c_str(), seconds);
    SetTitle(caption);
    InvalidateRect(&GetCaptionBand(), FALSE);
}

void CDlgExplorer::OnTimer()
{
    if (m_seconds == 0) {
        KillTimer(kCountDownTimer);
        EndDialog(IDCANCEL);
        return;
    }
    ShowCountDown(m_seconds);
    --m_seconds;
}

void CDlgExplorer::OnButtonClick(int id)
{
    if (id == kCloseButton)
        EndDialog(IDCANCEL);
}

LRESULT CDlgExplorer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Ticks are not told apart by id, so any non-zero timer id on this window advances the
    // count-down.
    if (message == WM_TIMER && wParam != 0)
        OnTimer();
    return CSkinDialog::WindowProc(message, wParam, lParam);
}
