// The main window's skinned dialog base: a filled content background and layout rectangles.
#include "MainFrameDialog.h"

CMainFrameDialog::CMainFrameDialog(UINT templateId, CWnd* parent) : CSkinDialog(templateId, parent)
{
    m_maximized = false;
}

void CMainFrameDialog::PrepareBackground(CDC* dc, int width, int height)
{
    if (!dc || !m_skinLoaded)
        return;
    m_background = std::make_unique<COffscreenDC>(dc, width, height);
    m_background->FillSolidRect(0, 0, width, height, 0xFDB355);
    m_leftPaneRect = CRect(2, 100, 364, height - 2);
}

void CMainFrameDialog::OnDestroy()
{
    CSkinDialog::OnDestroy();
    m_background.reset();
}
