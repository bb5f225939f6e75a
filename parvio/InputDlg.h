// The chat input pop-up of the table window: a translucent one-line edit with its channel's label and a send button.
#pragma once

// UI thread only. Enter (or the send button) hides the pop-up and sends the typed text, at most
// 255 bytes cut at a whole GBK character, to the parent as message 12024 (wParam the text,
// lParam the channel) within the send. Esc clears the text, and on an empty field hides the
// pop-up.

#include "ButtonGroup.h"
#include "TableMessages.h"
#include "TablePanels.h"
#include "platform/win/Brush.h"
#include "platform/win/Dialog.h"
#include "platform/win/Edit.h"
#include "platform/win/Font.h"

#include <memory>
#include <string>

constexpr UINT kInputTemplate = 130;

// The longest text the pop-up sends or holds after an append.
constexpr size_t kInputTextBytes = 255;

// The text cut to at most max bytes without splitting a two-byte GBK character.
std::string CutGbkText(const std::string& text, size_t max);
// The region of the table window's pop-ups: their client rectangle with 4 x 4 corner ellipses.
HRGN CreateRoundedPopupRegion(int width, int height);

class CInputDlg : public CDialog, public IButtonClickSink, public IInputPopup {
public:
    explicit CInputDlg(CWnd* parent = nullptr);
    ~CInputDlg() override;

    // IInputPopup: the table window places the pop-up before it shows it.
    CWnd* Window() override { return this; }
    BOOL Create(CWnd* parent) override;
    using CDialog::Create;
    void Init(const std::string& colour, const std::string& buttons, const std::string& buttonSize,
              const std::string& folder) override;
    void Show(int channel, const std::string& target) override;
    void SendText() override { OnOK(); }
    void AppendText(const std::string& text) override;
    void FocusEdit() override;

    void Show(bool show, int channel, const std::string& target, const RECT& rect);
    void MoveTo(const RECT& rect);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnButtonClick(int id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int Channel() const { return m_channel; }
    CEdit* Edit() const { return m_edit.get(); }
    CButtonGroup* Buttons() const { return m_buttons; }
    COLORREF Background() const { return m_background; }
    // The label drawn before the edit, and its width in pixels.
    std::string Label() const;
    int LabelWidth() const;

private:
    void OnEraseBkgnd(CDC* dc);
    std::string ReadText() const;

    std::unique_ptr<CEdit> m_edit;
    CFont m_font;
    int m_channel = 4;
    COLORREF m_background = 0;
    CBrush m_brush;
    CButtonGroup* m_buttons = nullptr;
    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
    std::string m_folder;
    std::string m_target;
    CSize m_regionSize;  // the size the window region was made for
};
