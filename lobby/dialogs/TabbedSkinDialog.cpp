// What the bank and the user centre share: a skinned window with a close box and a strip of tabs over its pages.
#include "TabbedSkinDialog.h"

#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"

// Builds the window around a set of tabbed pages: skin, close button, tab strip, and the rectangle
// in which a derived dialog places its pages. OpenFrame has to succeed before CreateTabs, since
// the strip is laid out in the content area of the sized frame. LayOut computes the strip and page
// rectangles, and OnSize repeats it on each resize. The template is registered from m_caption
// because the caption argument has already been moved from.
CTabbedSkinDialog::CTabbedSkinDialog(UINT templateId, CWnd* parent, std::string caption, int width, int height,
                                     int pageOverlap)
    : CSkinDialog(templateId, parent), m_messageDlg(std::make_unique<CMessageDlg>(this)), m_caption(std::move(caption)),
      m_width(width), m_height(height), m_pageOverlap(pageOverlap)
{
    RegisterDialogTemplate(templateId, {.width = width, .height = height, .caption = m_caption});
    m_canMaximize = false;
    m_maximized = false;
}

CTabbedSkinDialog::~CTabbedSkinDialog() = default;

bool CTabbedSkinDialog::OpenFrame()
{
    CSkinDialog::OnInitDialog();
    SetTitle(m_caption);
    if (!LoadSkin(1)) {
        ::MessageBox(m_hWnd, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", nullptr,
                     MB_ICONERROR);
        Log(LOG_ERROR, "边框图片装载失败...");
        EndDialog(IDCANCEL);
        return false;
    }
    SetFrameSize(m_width, m_height);
    m_closeBar = CreateButtonBarWithButton(this, this, 5, 0, kCloseButton,
                                           LoadBitmapFile((ResourceFolder() + "sys-dcls.bmp").c_str(), 0), true, false,
                                           true);
    return true;
}

bool CTabbedSkinDialog::CreateTabs()
{
    HBITMAP tabPicture = LoadBitmapFile((ResourceFolder() + "pagetab1.bmp").c_str(), 0);
    // Has to be known before LayOut, which derives the strip's height from it.
    m_tabPictureHeight = GetBitmapSize(tabPicture).cy;
    LayOut();
    if (!m_tabs.Create(this, m_tabRect, 0, tabPicture, RGB(224, 245, 247), RGB(180, 219, 236)))
        return false;
    m_tabs.SetListener(this);
    return true;
}

// With the content's top at 30, a picture 24 high and an overlap of 2, the strip spans 30 to 58
// and the pages start at 56.
void CTabbedSkinDialog::LayOut()
{
    const CRect& content = GetContentRect();
    m_tabRect = CRect(content.left, content.top, content.right, content.top + m_tabPictureHeight + 4);
    m_pageRect = CRect(content.left, m_tabRect.bottom - m_pageOverlap, content.right, content.bottom);
}

void CTabbedSkinDialog::OnSize(int cx, int cy)
{
    CSkinDialog::OnSize(cx, cy);
    // A resize can arrive before the close bar or the tabs exist, hence both tests.
    if (m_closeBar)
        m_closeBar->Relayout();
    LayOut();
    if (m_tabs.m_hWnd)
        m_tabs.MoveWindow(&m_tabRect);
}

LRESULT CTabbedSkinDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Dialog handling turns Enter and Escape into these two commands; they are dropped before the
    // base class sees them.
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        return 0;
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

void CTabbedSkinDialog::OnDestroy()
{
    delete m_closeBar;
    // Cleared so that the test in OnSize doesn't reach a deleted bar.
    m_closeBar = nullptr;
    CSkinDialog::OnDestroy();
}
