// The plain panels and pop-ups of the default factory: windows that draw their background only.
#include "TablePanels.h"

#include "AdvertWnd.h"
#include "ChatWnd.h"
#include "DlgResult.h"
#include "PlayerListWnd.h"
#include "PropGrid.h"
#include "SetDlg.h"

#include "foundation/util/image/DrawingHelpers.h"
#include "platform/win/Bitmap.h"

namespace {

// A child panel or a hidden pop-up that paints its background bitmap, if any.
class CPlainWnd : public CWnd {
public:
    BOOL CreateChild(CWnd* parent, UINT id, HBITMAP background)
    {
        if (background)
            m_background.Attach(background);
        const CSize size = GetBitmapSize(background);
        return Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, size.cx, size.cy), parent, id);
    }
    BOOL CreatePopup(CWnd* parent)
    {
        return CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 0, 0), parent, 0);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ERASEBKGND && m_background.m_hObject) {
            DrawBitmap(reinterpret_cast<CDC*>(wParam), 0, 0, static_cast<HBITMAP>(m_background.m_hObject), 0, 0,
                       SRCCOPY);
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    CBitmap m_background;
};

class CPlainTip : public ITipPopup {
public:
    CWnd* Window() override { return &m_wnd; }
    BOOL Create(CWnd* parent, const std::string&) override { return m_wnd.CreatePopup(parent); }
    void Clear() override {}
    void SetMode(int) override {}
    void AddTexts(const std::vector<TipItem>&) override {}
    void AddImages(const std::vector<TipImage>&) override {}

private:
    CPlainWnd m_wnd;
};

class CPlainInput : public IInputPopup {
public:
    CWnd* Window() override { return &m_wnd; }
    BOOL Create(CWnd* parent) override { return m_wnd.CreatePopup(parent); }
    void Init(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void Show(int, const std::string&) override {}
    void SendText() override {}
    void AppendText(const std::string&) override {}
    void FocusEdit() override {}

private:
    CPlainWnd m_wnd;
};

class CPlainFactory : public ITablePanelFactory {
public:
    std::unique_ptr<IChatPanel> MakeChatPanel() override { return std::make_unique<CChatWnd>(); }
    std::unique_ptr<IAdvertPanel> MakeAdvertPanel() override { return std::make_unique<CAdvertWnd>(); }
    std::unique_ptr<IPropPanel> MakePropPanel() override { return std::make_unique<CPropGrid>(); }
    std::unique_ptr<IPlayerPanel> MakePlayerPanel() override { return std::make_unique<CPlayerListWnd>(); }
    std::unique_ptr<ISettingsDialog> MakeSettingsDialog() override { return std::make_unique<CSetDlg>(); }
    std::unique_ptr<ITipPopup> MakeTipPopup() override { return std::make_unique<CPlainTip>(); }
    std::unique_ptr<IInputPopup> MakeInputPopup() override { return std::make_unique<CPlainInput>(); }
    std::unique_ptr<IAwardDialog> MakeAwardDialog() override { return std::make_unique<CDlgResult>(); }
};

}  // namespace

ITablePanelFactory& DefaultTablePanels()
{
    static CPlainFactory factory;
    return factory;
}
