// CDlgGameList: the main window's game-list panel, the tree under a title image with the online count.
#include "DlgGameList.h"

#include "controls/ResourceFolder.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/GlobalConfig.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Brush.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"

#include <algorithm>
#include <cstdio>

namespace {

// 9 points at the layer's 96 pixels per inch.
constexpr int kCountFontHeight = -(9 * 96 / 72);
// The value of the Windows constant GB2312_CHARSET, which asks for a font with simplified Chinese
// characters.
constexpr BYTE kGb2312Charset = 134;

}  // namespace

CDlgGameList::CDlgGameList(CWnd* parent) : CDialog(IDD, parent)
{
    // Registered before creation, as the panel has no resource template; it holds no controls, and
    // the list is added in OnInitDialog.
    DialogTemplate panel;
    panel.style = WS_CHILD;
    RegisterDialogTemplate(IDD, panel);
}

void CDlgGameList::SetOnlineCount(int32_t count)
{
    // The count is kept even without a window; the first painting then shows it.
    m_onlineCount = count;
    if (m_hWnd)
        Invalidate(FALSE);
}

std::string CDlgGameList::OnlineText() const
{
    char text[64];
    std::snprintf(text, sizeof text, "同时在线人数：(%d人)", m_onlineCount);
    return text;
}

BOOL CDlgGameList::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadImageFile(&m_panelImage, (ResourceFolder() + "gamelist.png").c_str(), true);
    if (!m_list.Create(this, 0, 0, 0, 0, 0))
        return FALSE;
    // The area id selects the list file; without a configured area it is 0.
    const std::string listPath = CGameListReader::GameListPath(CGlobalConfig::GetInt("config.areaid", 0));
    if (!m_list.LoadGameList(listPath, GetModulePath() + "gameliststyle.dat"))
        return FALSE;
    // The text area has the image's size, moved by (10, 9): a 200 x 30 image gives (10, 9) to
    // (210, 39).
    if (!m_panelImage.IsNull())
        m_countRect = CRect(10, 9, 10 + m_panelImage.GetWidth(), 9 + m_panelImage.GetHeight());
    m_countFont.CreateFont(kCountFontHeight, 0, 0, 0, 100, FALSE, FALSE, 0, kGb2312Charset, 0, 0, 0, 0, "宋体");
    return TRUE;
}

BOOL CDlgGameList::PreTranslateMessage(MSG* msg)
{
    // Escape is swallowed, since dialog handling would otherwise turn it into a Cancel command for
    // the panel.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CDlgGameList::OnSize(int width, int height)
{
    const int imageHeight = m_panelImage.IsNull() ? 0 : m_panelImage.GetHeight();
    // The list keeps two pixels free at the left, right and bottom for the two frames. With a
    // 30-pixel image and a 360 x 500 panel, the frame starts at y 29 and the list covers 356 x 468
    // from (2, 30).
    m_treeFrame = CRect(0, imageHeight - 1, width, height);
    // A size message can come before the list has been created.
    if (!m_list.GetSafeHwnd())
        return;
    m_list.MoveWindow(2, imageHeight, width - 4, height - imageHeight - 2);
    m_list.FitNameColumn();
}

void CDlgGameList::OnPaint()
{
    CPaintDC dc(this);
    CBrush outer(kOuterFrame);
    dc.FrameRect(&m_treeFrame, &outer);
    CRect inner = m_treeFrame;
    inner.DeflateRect(1, 1);
    CBrush innerBrush(kInnerFrame);
    dc.FrameRect(&inner, &innerBrush);
    // The image is drawn after the frames and covers their top line where they overlap; the count
    // goes on top of it.
    if (!m_panelImage.IsNull())
        m_panelImage.AlphaBlend(&dc, 0, 0);
    DrawTextTransparent(&dc, m_countRect, 0, OnlineText().c_str(), dc.GetTextColor(), &m_countFont);
}

LRESULT CDlgGameList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE:
        OnSize(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return CDialog::WindowProc(message, wParam, lParam);
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CDlgGameList::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    // Nothing may touch the object after this, and it must have been allocated with new.
    delete this;
}
