// The table's own message box: a translucent bitmap box with a centred text and a button row.
#pragma once

#include <string>

#include "ButtonGroup.h"
#include "TableMessages.h"
#include "platform/win/Bitmap.h"
#include "platform/win/Dialog.h"
#include "platform/win/Font.h"

// The empty pop-up template of the box.
constexpr UINT kMessageBoxTemplate = 132;

// UI thread only. Modeless and hidden until shown; any button, Enter (1000) or Escape (1001) hides
// it and reports the button and the message type to the parent, which acts in that send. A key
// held down since before the box showed (its repeats) answers nothing.
class CDlgMessage : public CDialog, public IButtonClickSink {
public:
    explicit CDlgMessage(CWnd* parent);
    ~CDlgMessage() override;

    BOOL Create(CWnd* parent);
    BOOL OnInitDialog() override;
    // The background (resource folder + name) and the buttons' group text (first id 1000).
    void Init(const std::string& bitmapName, const std::string& buttonText, const std::string& resourceFolder);
    void SetText(const std::string& text, int type);
    const std::string& Text() const { return m_text; }
    int Type() const { return m_type; }
    CButtonGroup* Buttons() const { return m_buttons; }

    void OnButtonClick(int id) override;
    void OnOK() override { OnButtonClick(1000); }
    void OnCancel() override { OnButtonClick(1001); }
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CBitmap m_background;
    CButtonGroup* m_buttons = nullptr;
    std::string m_folder;
    std::string m_text;
    int m_type = 0;
    CFont m_font;
    CRect m_textRect{25, 70, 375, 115};
    UINT m_format = DT_CENTER | DT_WORDBREAK;
};

// The hit test of the game client's pop-ups: a client point within 30 pixels of the window's top
// edge counts as caption, so the pop-up is dragged by its top strip.
LRESULT PopupHitTest(CWnd* wnd, LRESULT defaultHit, LPARAM point);
