// The game client's settings dialog: on/off options of the game drawn as check-box pictures.
#pragma once

#include <map>
#include <string>

#include "ButtonGroup.h"
#include "TableMessages.h"
#include "TablePanels.h"
#include "platform/win/Bitmap.h"
#include "platform/win/Dialog.h"

// The empty pop-up template of the dialog.
constexpr UINT kSetDlgTemplate = 133;

// One check-box line of the dialog.
struct SetOption {
    std::string text;
    CRect rect;  // the text's rectangle, client coordinates
    UINT format = 16;  // word break, left aligned
    COLORREF colour = RGB(255, 255, 255);
    HFONT font = nullptr;  // owned by the dialog; none: the DC's font
    bool checked = true;
};

// UI thread only. Modeless, hidden until the table window shows it; every button hides it. OK
// (button 1000, Enter) stores each option as "1" or "0" under [config] of the options file and
// sends WM_TABLE_SETTINGS to the parent (lParam 0, or the errno value of a store that failed: the
// options then hold until the game client ends); Cancel (1001, Escape) puts the check boxes back to the stored
// states. Options are drawn and hit-tested in key order.
class CSetDlg : public CDialog, public IButtonClickSink, public ISettingsDialog {
public:
    explicit CSetDlg(CWnd* parent = nullptr);
    ~CSetDlg() override;

    CWnd* Window() override { return this; }
    BOOL Create(CWnd* parent) override;
    BOOL OnInitDialog() override;
    // The background and check-box pictures and the button group, all named inside resPath.
    void Init(const std::string& bkgbmp, const std::string& buttons, const std::string& chance,
              const std::string& resPath) override;
    // Adds or overwrites the option; its stored state becomes checked. The dialog takes the font.
    void AddOption(const std::string& key, const std::string& text, const RECT& rect, int format, COLORREF colour,
                   HFONT font, bool checked);
    // The stored state of the option; false for a key never added.
    bool GetOption(const std::string& key) const;

    // The table window's side.
    void SetOptionsFile(const std::string& path) override { m_optionsFile = path; }
    void AddCheckBox(const std::string& key, const std::string& caption, const CRect& rect, UINT format,
                     COLORREF colour, const std::string& font, bool ticked) override;
    bool IsChecked(const std::string& key) override { return GetOption(key); }

    void OnButtonClick(int id) override;
    void OnOK() override { OnButtonClick(1000); }
    void OnCancel() override { OnButtonClick(1001); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const std::map<std::string, SetOption>& Options() const { return m_options; }
    CButtonGroup* Buttons() const { return m_buttons; }
    // The check box of an option, client coordinates.
    CRect CheckRect(const SetOption& option) const;

private:
    void Paint(CDC* dc);
    void OnLButtonDown(int x, int y);
    void Store();
    void Revert();

    CBitmap m_bkgnd;
    CButtonGroup* m_buttons = nullptr;
    CBitmap m_check;  // left half unchecked, right half checked
    int m_checkWidth = 0;
    int m_checkHeight = 0;
    std::string m_resPath;
    std::string m_optionsFile;
    std::map<std::string, SetOption> m_options;
    std::map<std::string, bool> m_saved;
};
