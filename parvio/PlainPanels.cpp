// The plain panels and pop-ups of the default factory: windows that draw their background only.
#include "TablePanels.h"

#include "ChatWnd.h"
#include "PlayerListWnd.h"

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

class CPlainAdvert : public IAdvertPanel {
public:
    CWnd* Window() override { return &m_wnd; }
    BOOL Create(CWnd* parent, UINT id, HBITMAP background) override { return m_wnd.CreateChild(parent, id, background); }
    void SetWebRect(int, int, int, int) override {}
    void SetLink(const std::string&) override {}
    int AddText(const std::string&, const CRect&, int, COLORREF, const std::string&, bool) override { return m_texts++; }
    int AddImageNumber(const CRect&, int, const std::string&, int, bool) override { return m_numbers++; }
    void SetItemText(int, const std::string&) override {}
    void SetImageNumber(int, int) override {}

private:
    CPlainWnd m_wnd;
    int m_texts = 0;
    int m_numbers = 0;
};

class CPlainProps : public IPropPanel {
public:
    CWnd* Window() override { return &m_wnd; }
    BOOL Create(CWnd* parent, UINT id, HBITMAP background) override { return m_wnd.CreateChild(parent, id, background); }
    void SetItems(const std::vector<PropCell>&, const std::vector<PropEntry>& entries) override
    {
        for (const PropEntry& entry : entries)
            if (entry.image)
                DeleteObject(entry.image);
    }
    void PlaceProp(int32_t) override {}

private:
    CPlainWnd m_wnd;
};

// Keeps its check boxes, so that the table window's options work without the dialog's window.
class CPlainSettings : public ISettingsDialog {
public:
    CWnd* Window() override { return &m_wnd; }
    BOOL Create(CWnd* parent) override { return m_wnd.CreatePopup(parent); }
    void Init(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void AddCheckBox(const std::string& key, const std::string&, const CRect&, UINT, COLORREF, const std::string&,
                     bool ticked) override
    {
        m_ticked[key] = ticked;
    }
    bool IsChecked(const std::string& key) override
    {
        auto it = m_ticked.find(key);
        return it != m_ticked.end() && it->second;
    }

private:
    CPlainWnd m_wnd;
    std::map<std::string, bool> m_ticked;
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

class CPlainAward : public IAwardDialog {
public:
    CWnd* Window() override { return &m_wnd; }
    BOOL Create(CWnd* parent) override { return m_wnd.CreatePopup(parent); }
    void Init(const std::string&, const std::string&, const std::string&) override {}
    void SetText(const std::string&, const std::vector<std::string>&, const std::string&, int32_t) override {}

private:
    CPlainWnd m_wnd;
};

class CPlainFactory : public ITablePanelFactory {
public:
    std::unique_ptr<IChatPanel> MakeChatPanel() override { return std::make_unique<CChatWnd>(); }
    std::unique_ptr<IAdvertPanel> MakeAdvertPanel() override { return std::make_unique<CPlainAdvert>(); }
    std::unique_ptr<IPropPanel> MakePropPanel() override { return std::make_unique<CPlainProps>(); }
    std::unique_ptr<IPlayerPanel> MakePlayerPanel() override { return std::make_unique<CPlayerListWnd>(); }
    std::unique_ptr<ISettingsDialog> MakeSettingsDialog() override { return std::make_unique<CPlainSettings>(); }
    std::unique_ptr<ITipPopup> MakeTipPopup() override { return std::make_unique<CPlainTip>(); }
    std::unique_ptr<IInputPopup> MakeInputPopup() override { return std::make_unique<CPlainInput>(); }
    std::unique_ptr<IAwardDialog> MakeAwardDialog() override { return std::make_unique<CPlainAward>(); }
};

}  // namespace

ITablePanelFactory& DefaultTablePanels()
{
    static CPlainFactory factory;
    return factory;
}
