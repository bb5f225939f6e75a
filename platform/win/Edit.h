// An edit box window on a Qt line edit (one line) or plain-text edit (ES_MULTILINE).
#pragma once

// Stands in for the class library's edit class and the system's edit window. Texts are GBK.
// Keys reach PreTranslateMessage (the edit's, then its dialog's) before the Qt edit sees them;
// mouse moves arrive as WM_MOUSEMOVE; the colours come from WM_CTLCOLOREDIT, sent to the parent
// (which reflects it to the control) before each paint. The text limit (EM_LIMITTEXT, LimitText)
// counts GBK bytes, as the system's edit does for a GBK program: typed, pasted or composed text
// is cut at the last whole character that fits, and the parent gets EN_MAXTEXT. The parent gets
// EN_CHANGE after each change and EN_SETFOCUS/EN_KILLFOCUS. UI thread only.

#include "Wnd.h"

#include <QString>

class CDC;
class QEvent;
class QLineEdit;
class QPlainTextEdit;

constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_REPLACESEL = 0x00C2,
               EM_LIMITTEXT = 0x00C5, EM_SETLIMITTEXT = EM_LIMITTEXT, EM_SETREADONLY = 0x00CF,
               EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300,
               EN_UPDATE = 0x0400, EN_MAXTEXT = 0x0501;
constexpr DWORD ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4,
                ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80,
                ES_READONLY = 0x800, ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;

class CEdit : public CWnd {
public:
    CEdit() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The most GBK bytes the text may hold (0: the largest limit).
    void LimitText(UINT bytes = 0);
    UINT GetLimitText() const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);

    // The Qt widget that takes the typing (tests drive it): the line edit, or for ES_MULTILINE
    // the plain-text edit.
    QLineEdit* GetLineEdit() const { return m_edit; }
    QPlainTextEdit* GetTextEdit() const { return m_lines; }
    QWidget* GetInputWidget() const;

private:
    class CInputFilter;
    class CLimitValidator;
    friend class CInputFilter;
    friend class CLimitValidator;
    // Asks the parent for the colours and applies them; before each paint.
    void UpdateColors();
    bool FilterKey(int key, Qt::KeyboardModifiers modifiers, bool release);
    void ForwardMouse(QEvent* event);
    QString Text() const;
    void SetText(const QString& text);
    // The new text cut to the limit where the change from the old one inserted too much;
    // the cursor goes after what was kept of the insertion.
    QString FitToLimit(const QString& old, const QString& now, int* cursor);
    void OnMultiLineChanged();
    void Notify(UINT code);

    QLineEdit* m_edit = nullptr;       // a child of the window's widget, deleted with it
    QPlainTextEdit* m_lines = nullptr;  // instead of m_edit for ES_MULTILINE
    CInputFilter* m_filter = nullptr;
    UINT m_limit = 0x7FFFFFFE;
    QString m_lastText;                // the text before the change being checked
    bool m_settingText = false;
};
