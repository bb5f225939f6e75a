// The advert panel of the table window: a background, text fields, image-digit numbers and a web page.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ExplorerDlg.h"
#include "TablePanels.h"
#include "platform/win/Bitmap.h"

// A text field of the panel (panel coordinates).
struct AdvertText {
    bool visible = true;
    std::string text;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    UINT format = DT_WORDBREAK;
    COLORREF colour = RGB(255, 255, 255);
    HFONT font = nullptr;  // owned by the panel
};

// A number drawn with a digit strip: ten equal glyphs 0-9 side by side, magenta transparent.
struct AdvertNumber {
    bool visible = true;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t align = 0;  // 1 centred, 2 right-aligned, other values left-aligned
    HBITMAP digits = nullptr;  // not owned
    int32_t value = 0;  // 0 shows "--", a negative value nothing
};

// UI thread only. A child window of the table window sized to its background. Keys of texts and
// of numbers are handed out from 0 upwards, each kind on its own.
class CAdvertWnd : public CWnd, public IAdvertPanel {
public:
    CAdvertWnd();
    ~CAdvertWnd() override;

    CWnd* Window() override { return this; }
    // Keeps the background (the panel deletes it) and creates the visible child at (0, 0).
    BOOL Create(CWnd* parent, UINT id, HBITMAP background) override;
    // The web page at the rectangle of the panel, showing an empty page.
    void CreateBrowser(int left, int top, int right, int bottom);
    // Logs the address; the page opens it when there is one (web addresses only).
    void Navigate(const std::string& url);
    // The panel takes over the font.
    int AddText(const std::string& text, int left, int top, int right, int bottom, int align, COLORREF colour,
                HFONT font, bool visible);
    void SetText(int key, const std::string& text);
    int AddNumber(int left, int top, int right, int bottom, int align, HBITMAP digits, int value, bool visible);
    void SetNumber(int key, int value);

    // The table window's side.
    void SetWebRect(int left, int top, int right, int bottom) override { CreateBrowser(left, top, right, bottom); }
    void SetLink(const std::string& address) override { Navigate(address); }
    int AddText(const std::string& text, const CRect& rect, int alignment, COLORREF colour, const std::string& font,
                bool visible) override;
    // Loads the digit strip (a bitmap file), which the panel keeps.
    int AddImageNumber(const CRect& rect, int alignment, const std::string& strip, int value, bool visible) override;
    void SetItemText(int item, const std::string& text) override { SetText(item, text); }
    void SetImageNumber(int item, int value) override { SetNumber(item, value); }

    CExplorerDlg* Browser() const { return m_browser; }
    const std::map<int32_t, AdvertText>& Texts() const { return m_texts; }
    const std::map<int32_t, AdvertNumber>& Numbers() const { return m_numbers; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(CDC* dc);
    void PaintNumber(CDC* dc, const AdvertNumber& number);

    CExplorerDlg* m_browser = nullptr;  // owned
    CBitmap m_background;
    std::map<int32_t, AdvertText> m_texts;
    std::map<int32_t, AdvertNumber> m_numbers;
    std::vector<std::unique_ptr<CBitmap>> m_strips;  // digit strips the panel loaded itself
};
