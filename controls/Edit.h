// A single-line edit box window on a Qt line edit.
#pragma once

// Stands in for the class library's edit class and the system's edit window. Texts are GBK.
// Keys reach PreTranslateMessage (the edit's, then its dialog's) before the line edit sees them;
// mouse moves arrive as WM_MOUSEMOVE; the colours come from WM_CTLCOLOREDIT, sent to the parent
// (which reflects it to the control) before each paint. UI thread only.

#include "platform/win/Wnd.h"

class CDC;
class QEvent;
class QLineEdit;

constexpr UINT WM_CTLCOLOREDIT = 0x0133, WM_CONTEXTMENU = 0x007B;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr DWORD ES_LEFT = 0x0, ES_PASSWORD = 0x20, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800;

class CEdit : public CWnd {
public:
    CEdit() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The Qt widget that takes the typing (tests drive it).
    QLineEdit* GetLineEdit() const { return m_edit; }

private:
    class CInputFilter;
    friend class CInputFilter;
    // Asks the parent for the colours and applies them; before each paint.
    void UpdateColors();
    bool FilterKey(int key, bool release);
    void ForwardMouse(QEvent* event);

    QLineEdit* m_edit = nullptr;  // a child of the window's widget, deleted with it
    CInputFilter* m_filter = nullptr;
};
