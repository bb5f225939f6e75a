// An edit box window on a Qt line edit (one line) or plain-text edit (ES_MULTILINE).
#pragma once

// Stands in for the class library's edit class and the system's edit window. Texts are GBK, and
// so are the positions of EM_SETSEL/EM_GETSEL (a Chinese character counts two). Keys reach
// PreTranslateMessage (the edit's, then its dialog's) before the Qt edit sees them; mouse moves
// arrive as WM_MOUSEMOVE. The colours come from WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC for a
// read-only or disabled box (on the dialog face unless the parent says otherwise), sent to the
// parent (which reflects it to the control) before each paint. WS_BORDER and WS_EX_CLIENTEDGE
// frame the input.
//
// What is put into the box, typed, pasted or composed, passes two rules: ES_NUMBER refuses any
// change that brings in a character other than a digit (with the system's balloon tip at the
// caret), and the text limit (EM_LIMITTEXT, LimitText) counts GBK bytes, as the system's edit
// does for a GBK program: an insertion is cut at the last whole character that fits, and the
// parent gets EN_MAXTEXT. WM_SETTEXT is not held to either rule. Paste, copy and cut (keys and
// the box's own context menu) arrive as WM_PASTE, WM_COPY and WM_CUT, so a subclass sees them
// first and may refuse or reshape them; the X selection (middle button) and dropped text are not
// taken. The parent gets EN_UPDATE then EN_CHANGE after each change, EN_SETFOCUS/EN_KILLFOCUS.
// An object may subclass an edit made by a dialog template (SubclassDlgItem): the window's own
// procedure keeps the text and the input. UI thread only.

#include "Wnd.h"

#include <QString>
#include <string>

class CDC;
class QEvent;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3, EM_SETRECTNP = 0x00B4,
               EM_REPLACESEL = 0x00C2, EM_LIMITTEXT = 0x00C5, EM_SETLIMITTEXT = EM_LIMITTEXT, EM_CANUNDO = 0x00C6,
               EM_UNDO = 0x00C7, EM_SETPASSWORDCHAR = 0x00CC, EM_SETREADONLY = 0x00CF, EM_GETPASSWORDCHAR = 0x00D2,
               EM_GETLIMITTEXT = 0x00D5, EM_SHOWBALLOONTIP = 0x1503, EM_HIDEBALLOONTIP = 0x1504;
constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400, EN_MAXTEXT = 0x0501;
constexpr DWORD ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_PASSWORD = 0x20,
                ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800, ES_WANTRETURN = 0x1000,
                ES_NUMBER = 0x2000;

// EM_SHOWBALLOONTIP's record: the title and text are wide, the icon a TTI_ value.
struct EDITBALLOONTIP {
    DWORD cbStruct;
    const char16_t* pszTitle;
    const char16_t* pszText;
    int ttiIcon;
};

class CEdit : public CWnd {
public:
    CEdit() = default;
    // The window's own destruction (in CWnd's) comes after this object's members are gone.
    ~CEdit() override { ReleaseInput(); }

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The system's way: any class name; WS_BORDER and WS_EX_CLIENTEDGE frame the input.
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* param = nullptr) override;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The most GBK bytes the text may hold (0: the largest limit).
    void LimitText(UINT bytes = 0);
    UINT GetLimitText() const;
    // In GBK bytes; -1 as the end means the end of the text, -1 as the start no selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    // The formatting rectangle the text is laid out in, in client coordinates.
    void SetRect(const RECT* rect);
    void GetRect(RECT* rect) const;
    // The character shown for each one typed in a password box (0 shows the text).
    void SetPasswordChar(char shown);
    char GetPasswordChar() const;
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    BOOL ShowBalloonTip(const char16_t* title, const char16_t* text, int icon);
    BOOL HideBalloonTip();

    // The Qt widget that takes the typing (tests drive it): the line edit, or for ES_MULTILINE
    // the plain-text edit; the window's own, also for an object that subclassed it.
    QLineEdit* GetLineEdit() const;
    QPlainTextEdit* GetTextEdit() const;
    QWidget* GetInputWidget() const;

private:
    class CInputFilter;
    class CLimitValidator;
    friend class CInputFilter;
    friend class CLimitValidator;
    // The object holding the window's input: this one, or the one it subclassed.
    const CEdit* Data() const;
    void Embed(DWORD style);
    // Asks the parent for the colours and applies them; before each paint.
    void UpdateColors();
    bool FilterKey(int key, Qt::KeyboardModifiers modifiers, bool release);
    void ForwardMouse(QEvent* event);
    QString Text() const;
    void SetText(const QString& text);
    // The text after a change from old to now, as the box takes it: refused whole when it brings
    // a non-digit into an ES_NUMBER box, otherwise the insertion cut to the limit; the cursor
    // goes after what was kept of it.
    QString Accept(const QString& old, const QString& now, int* cursor);
    void OnMultiLineChanged();
    void OnChanged();
    void Notify(UINT code);
    void ShowContextMenu(POINT screen);
    void ApplyFormatRect();
    void ApplyPasswordChar();
    void ShowBalloon(const std::string& title, const std::string& text, int icon);
    void HideBalloon();
    void ReleaseInput();

    QLineEdit* m_edit = nullptr;  // a child of the window's widget, deleted with it
    QPlainTextEdit* m_lines = nullptr;  // instead of m_edit for ES_MULTILINE
    CInputFilter* m_filter = nullptr;
    UINT m_limit = 0x7FFFFFFE;
    QString m_lastText;  // the text before the change being checked
    bool m_settingText = false;
    bool m_hasFormatRect = false;
    RECT m_formatRect{};
    char m_passwordChar = 0;
    HWND m_balloon = nullptr;  // the balloon tip at the caret, made on first use
    QTimer* m_balloonTimer = nullptr;  // hides it
};
