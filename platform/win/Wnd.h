// A window object: creates, finds and drives a window through its handle.
#pragma once

// Stands in for the class library's window class. Used on the UI thread only, except
// SendMessage and PostMessage (safe from any thread, see Messaging.h).

#include "GdiHandles.h"
#include "Messaging.h"
#include "Point.h"
#include "Rect.h"
#include "WinDefs.h"

#include <source_location>
#include <string>

class CDC;
class CFont;
class CMenu;
class CRgn;
class CWindowHost;
class QWidget;
struct HICON__;
using HICON = HICON__*;

struct NMHDR {
    HWND hwndFrom;
    uintptr_t idFrom;
    UINT code;
};

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Class names are accepted and ignored: every window starts as a plain window.
    // WM_CREATE (CREATESTRUCT*), then WM_MOVE and WM_SIZE run inside Create; a window with
    // WS_CHILD needs a parent; one without is a top-level window owned by the parent.
    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* param = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, void* param = nullptr);
    virtual BOOL DestroyWindow();

    // Attach binds the object to the handle; SubclassWindow also routes its messages here,
    // with the previous procedure as the default one (FALSE for a null or unknown handle).
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled.
    LRESULT Default();
    // Input and posted messages pass here first, from the target window up to its top-level
    // window; TRUE eats the message.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // A notification a parent reflects to the child control it came from; TRUE handles it.
    // Reflected: WM_COMMAND and WM_NOTIFY from a control, WM_CTLCOLOR*, WM_DRAWITEM and
    // WM_MEASUREITEM of a control, WM_VSCROLL/WM_HSCROLL from a scroll-bar control. The parent's
    // own WindowProc sees the message first; CWnd::WindowProc offers it to the child, and only
    // when the child does not take it does the parent's default handling run.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // The dialog manager (DialogManager.cpp), for this window as a dialog. Keys of the window or
    // its descendants: Tab and Shift+Tab over visible, enabled WS_TABSTOP children in creation
    // order; arrows within a WS_GROUP group; Enter presses the focused push button, else the
    // default one (DM_GETDEFID), else IDOK; Escape gives IDCANCEL; mnemonics ("&Name") with Alt,
    // or plain when the focused control takes no characters. A control tells what it wants
    // itself through WM_GETDLGCODE (DLGC_*). TRUE when the message was used.
    BOOL IsDialogMessage(MSG* msg);
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int id) const;
    // The dialog-item helpers (DialogItems.cpp), for the child with the id. Texts are GBK.
    int GetDlgItemText(int id, char* buffer, int size) const;
    int GetDlgItemText(int id, std::string& text) const;
    void SetDlgItemText(int id, const char* text);
    // The number at the start of the text (leading blanks skipped, a sign when signed);
    // translated FALSE, and 0, when there is none or it does not fit.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks the button "check" and clears the others with ids from first to last.
    void CheckRadioButton(int first, int last, int check);
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    // Texts are GBK.
    void SetWindowText(const char* text);
    int GetWindowText(char* buffer, int size) const;
    void GetWindowText(std::string& text) const;
    int GetWindowTextLength() const;

    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;  // screen coordinates
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void MapWindowPoints(CWnd* to, POINT* points, int count) const;
    void MapWindowPoints(CWnd* to, RECT* rect) const;
    // Position in the parent's client coordinates (screen for top-level windows); WM_MOVE
    // and WM_SIZE arrive before it returns, also while the window is hidden.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    // Centres on the alternate window, else the owner or parent, else the work area.
    void CenterWindow(CWnd* alternate = nullptr);

    BOOL ShowWindow(int command);  // whether it was visible before
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable);  // whether it was disabled before
    BOOL IsWindowEnabled() const;

    // Moves the window under another parent, keeping its place and visibility.
    CWnd* SetParent(CWnd* parent);
    // GWL_USERDATA, GWL_STYLE, GWL_EXSTYLE and GWL_ID; the previous value.
    intptr_t GetWindowLongPtr(int index) const;
    intptr_t SetWindowLongPtr(int index, intptr_t value);

    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
    void UpdateWindow();
    // RDW_INVALIDATE (with RDW_ERASE) then, with RDW_UPDATENOW, an immediate repaint.
    BOOL RedrawWindow(const RECT* rect = nullptr, CRgn* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);

    // Moves the client area's pixels (those of rect, else all) by dx and dy inside clip (else
    // the client area) and invalidates, with erasing, what they uncover; without a rectangle the
    // child windows move too.
    BOOL ScrollWindow(int dx, int dy, const RECT* rect = nullptr, const RECT* clip = nullptr);
    // The same with the choices: SW_SCROLLCHILDREN moves the children inside the scrolled
    // rectangle, SW_INVALIDATE (with SW_ERASE) invalidates the uncovered area; that area comes
    // back in update and bounds. The kind of the uncovered area (NULLREGION ...).
    int ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, CRgn* update, RECT* bounds, UINT flags);

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Timers tick no faster than every 10 ms; WM_TIMER carries the id.
    uintptr_t SetTimer(uintptr_t id, UINT elapse, void* unused = nullptr);
    // A timer of one second on the beat that every window's second timers share, so that an idle
    // program wakes once a second for all of them. The first tick comes at the beat nearest to a
    // second from now (half a second to a second and a half; the first such timer sets the beat).
    // KillTimer stops it. UI thread only.
    uintptr_t SetSecondTimer(uintptr_t id);
    BOOL KillTimer(uintptr_t id);

    // The window takes the region; the layer keeps it for GetWindowRgn.
    int SetWindowRgn(HRGN region, BOOL redraw);
    int GetWindowRgn(HRGN region) const;

    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    // The window's system menu (SystemMenu.h): its own copy, made on first use; revert drops the
    // copy and gives null. Null for a child window.
    CMenu* GetSystemMenu(BOOL revert) const;
    // The icons of a top-level window (WindowIcon.h), the caller's to keep: WM_SETICON, the
    // previous one back.
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags);
    BOOL FlashWindow(BOOL invert);

    // Standard scroll bars (WndScroll.cpp); bar is SB_HORZ or SB_VERT (ShowScrollBar also
    // takes SB_BOTH). As on Windows, SetScrollInfo with a range shows the bar when there is
    // something to scroll and hides it when not (SIF_DISABLENOSCROLL: disables it instead);
    // a window that draws its own bar calls ShowScrollBar(bar, FALSE) after it. The bar's
    // messages come as WM_VSCROLL/WM_HSCROLL; the thumb moves when the window sets the position.
    int SetScrollInfo(int bar, LPCSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);  // the previous position
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    int GetScrollLimit(int bar) const;  // the last position (range less the page)
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH);
    BOOL GetScrollBarInfo(LONG object, PSCROLLBARINFO info) const;  // OBJID_VSCROLL, OBJID_HSCROLL

    // The widget behind the window (controls embed Qt widgets in it).
    QWidget* GetWidget() const;
    // The procedure this object subclassed (its default), or null.
    CWnd* SuperProc() const { return m_super; }

protected:
    // Called after the window's last message; a self-owned window deletes itself here.
    virtual void PostNcDestroy();

    // Hands a notification from a child control back to that control (OnChildNotify).
    bool Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Runs when the object takes over a window (SubclassWindow), before its next message.
    virtual void PreSubclassWindow() {}

private:
    friend class CWindowHost;
    // The window's widget; asserts the UI thread, naming the calling member.
    CWindowHost* Host(std::source_location call = std::source_location::current()) const;

    CWnd* m_super = nullptr;  // the procedure this one subclassed
    bool m_routed = false;  // messages of the handle come here
};

// Makes a window whose procedure is an object of its own: a new T (which deletes itself once its
// window has gone, in PostNcDestroy) on a window made by its CreateEx. A control class makes its
// window so and then subclasses it. The window's handle; null, the object deleted, when no window
// was made.
template <class T>
HWND CreateOwnWindow(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                     CWnd* parent, UINT id)
{
    auto* window = new T;
    if (!window->CreateEx(exStyle, className, windowName, style, rect, parent, id)) {
        delete window;
        return nullptr;
    }
    return window->m_hWnd;
}

BOOL DestroyWindow(HWND hwnd);
// A WS_EX_LAYERED top-level window shows the source DC's picture from srcPoint (its size the
// window's): ULW_ALPHA with AC_SRC_ALPHA takes the picture's premultiplied alpha per pixel and
// SourceConstantAlpha over all; ULW_COLORKEY makes the key colour transparent. dstPoint and size,
// when given, move the window. The window gets no WM_PAINT while it shows a picture.
BOOL UpdateLayeredWindow(HWND hwnd, CDC* dstDC, POINT* dstPoint, SIZE* size, CDC* srcDC, POINT* srcPoint, COLORREF key,
                         BLENDFUNCTION* blend, DWORD flags);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
// Whether a key is down: the sign bit for VK_SHIFT, VK_CONTROL, VK_MENU (as of the input being
// handled) and the mouse buttons.
using SHORT = int16_t;
SHORT GetKeyState(int virtualKey);
BOOL ReleaseCapture();
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
// The mouse position in screen coordinates.
BOOL GetCursorPos(POINT* point);

// Standard scroll bars by handle, as the CWnd members above.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw = TRUE);
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw = TRUE);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw = TRUE);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);
BOOL GetScrollBarInfo(HWND hwnd, LONG object, PSCROLLBARINFO info);
