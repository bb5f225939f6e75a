// The Qt widget behind one window: turns Qt's events into window messages.
#pragma once

// Internal to the window layer. Used on the UI thread only.

#include "WinDefs.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMenu;
class CStandardScrollBar;
class CWnd;
struct HBRUSH__;
struct HFONT__;
struct HICON__;

class CWindowHost : public QWidget {
public:
    CWindowHost(QWidget* parent, Qt::WindowFlags flags);
    ~CWindowHost() override;

    static CWindowHost* FromHwnd(HWND hwnd);
    CWindowHost* ParentHost() const;
    bool IsTopLevel() const { return isWindow(); }

    // Runs the message through the window's procedure (or the default one).
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // What a window does with a message nobody handled.
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Offers the message to PreTranslateMessage from this window up to its top-level window.
    bool PreTranslate(MSG& msg);

    // Moves and sizes with WM_MOVE and WM_SIZE sent at once, also while hidden. First
    // WM_WINDOWPOSCHANGING lets the window change the request (flags SWP_*).
    void MoveTo(int x, int y, int width, int height, UINT flags = SWP_NOZORDER);
    // Shows or hides the window unless WM_WINDOWPOSCHANGING takes the request back.
    void ShowHost(bool show);
    // Destroys the window; the widget is deleted later, once no handler of it runs (see CFrame).
    void Destroy();
    void SetTrackMouse(DWORD flags, DWORD hoverTime);
    bool SetTimerId(uintptr_t id, unsigned int elapse);
    // A one-second timer on the beat the windows' second timers share (see CWnd::SetSecondTimer).
    bool SetSecondTimerId(uintptr_t id);
    bool KillTimerId(uintptr_t id);
    // The beat's period, 1000 ms unless a test sets another (before any second timer runs).
    static void SetSecondBeatMs(unsigned int ms);
    // WM_TIMER with the id, while the window exists (the second timers' beat).
    void SendTimerTick(uintptr_t id);
    void SetCaptured(bool captured);
    // Enables or disables the window. Qt would pass the state on to owned windows too;
    // as on Windows they keep their own.
    void SetDisabled(bool disabled);
    // The window that takes input for this disabled owner: its visible, enabled owned window
    // (a modal dialog or message box), the most recent first; null when none.
    QWidget* EnabledPopup() const;
    // A message taken from the posted queue: PreTranslateMessage first, then the window.
    void DeliverPosted(UINT message, WPARAM wParam, LPARAM lParam);

    // The non-client area: borders (WS_BORDER, WS_EX_CLIENTEDGE) and the standard scroll bars
    // (WS_VSCROLL, WS_HSCROLL) around the client area. The widget covers the whole window;
    // client coordinates count from ClientOrigin(). After a change of size, style or bars:
    // WM_NCCALCSIZE gives the client area, the bars are placed, WM_SIZE reports a new client size.
    void LayoutNonClient();
    // LayoutNonClient, then WM_SIZE when the client size changed.
    void FrameChanged();
    QPoint ClientOrigin() const { return m_client.topLeft(); }
    QSize ClientSize() const { return m_client.size(); }
    QRect ClientRect() const { return m_client; }  // in the widget's coordinates
    // The standard bar SB_HORZ or SB_VERT; made on first use when make is set.
    CStandardScrollBar* Bar(int which, bool make = false);
    // The back buffer, sized to the client area.
    QImage& Buffer();
    // What the WM_PAINT under way is to bring up to date, in client coordinates: the region Qt
    // repaints, or the whole client area when the buffer starts afresh (and outside a paint).
    QRect UpdateRect() const;
    // A control drawn with a hollow brush (WM_CTLCOLOR*) shows its parent where it paints
    // nothing: its buffer then holds alpha, starts each paint transparent, and Qt paints the
    // parent beneath it. Switching on or off clears the buffer and asks for a whole repaint.
    void SetSeeThrough(bool seeThrough);
    bool SeeThrough() const { return m_seeThrough; }
    // Where the window sits in its parent's client area (the screen for a top-level window).
    QRect PlaceInParent() const;

    // Layered windows (LayeredWindow.cpp). The colour key makes the key colour's pixels fully
    // transparent and lets clicks through them (a shape mask on the display); whole-window alpha
    // uses the window manager's opacity where a compositor runs, and otherwise the layer blends
    // the window over a copy of the screen beneath, taken when the window is shown.
    void SetLayered(COLORREF key, BYTE alpha, DWORD flags);
    // The per-pixel form: the window shows the premultiplied image, blended over the screen.
    void SetLayeredImage(const QImage& image, BYTE alpha, bool useKey, COLORREF key);
    bool IsLayered() const { return m_layeredFlags != 0 || !m_layeredImage.isNull(); }
    // Called before the window shows: takes the screen beneath when the layer blends.
    void PrepareLayeredShow();

    // The system menu (SystemMenu.cpp): shows it at the screen point; the chosen item is posted
    // as WM_SYSCOMMAND.
    void TrackSystemMenu(QPoint screen);
    LRESULT DefaultSysCommand(WPARAM wParam, LPARAM lParam);
    // A right click left to the default handling opens the menu (an unowned window without caption).
    bool RightClickOpensSystemMenu() const;
    // WM_SETICON and WM_GETICON (WindowIcon.cpp).
    LRESULT DefaultIconMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    CWnd* m_wnd = nullptr;  // the object whose WindowProc gets the messages
    std::vector<CWnd*> m_attached;  // every object attached to the handle
    std::unique_ptr<CWnd> m_plain;  // the object FromHandle hands out when none is attached
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    int m_id = 0;
    intptr_t m_userData = 0;
    bool m_disabled = false;  // the window's own WS_DISABLED
    std::string m_text;  // GBK
    HFONT__* m_font = nullptr;
    HCURSOR m_classCursor = nullptr;  // shown when WM_SETCURSOR is left to the default
    QImage m_buffer;  // what WM_PAINT draws into
    QRect m_updateRect;  // while WM_PAINT runs: see UpdateRect
    bool m_erasePending = true;
    bool m_seeThrough = false;
    bool m_hasRegion = false;
    QRegion m_region;
    bool m_destroying = false;
    uint64_t m_order = 0;  // creation order: the dialog manager's tab order
    QRect m_client;  // the client area in the widget's coordinates
    std::unique_ptr<CStandardScrollBar> m_bars[2];  // SB_HORZ, SB_VERT
    DWORD m_layeredFlags = 0;  // LWA_COLORKEY, LWA_ALPHA
    COLORREF m_layeredKey = 0;
    BYTE m_layeredAlpha = 255;
    QImage m_layeredImage;  // UpdateLayeredWindow's picture, premultiplied
    QImage m_backdrop;  // the screen beneath, when the layer blends
    QRegion m_keyShape;  // the shape last given for the colour key
    std::unique_ptr<CMenu> m_systemMenu;  // the window's own system menu, once asked for
    HICON__* m_icons[2] = {};  // WM_SETICON's small and big icons (the caller's)

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // One of the host's own handlers on the stack: an event, a message to its procedure, the
    // PreTranslateMessage walk. A deleteLater() runs in whatever loop runs next, so a window
    // destroyed inside a modal loop that one of its handlers opened (a message box from its
    // WM_KEYDOWN) would be deleted under that handler: it is deleted only once the outermost
    // handler of it and of every window inside it has returned.
    class CFrame;
    // The window hosts below this one, at any depth.
    std::vector<CWindowHost*> HostsInside() const;
    // A handler of this window or of a descendant is on the stack.
    bool InUse() const;
    // Deletes the destroyed window later, or marks it for deletion when its last handler returns.
    void DeleteWhenUnused();
    // After a window's last handler returned: deletes it and its ancestors marked for deletion
    // that no handler uses any more.
    void DeleteUnusedAncestry();

    enum class MouseKind { Press, Release, DoubleClick, Move };
    void HandleMouse(QMouseEvent* event, MouseKind kind);
    void DeliverMouse(QMouseEvent* event, MouseKind kind, QPoint client);
    // Typed text, one message per GBK byte.
    void DeliverText(const std::string& gbk, UINT message, LPARAM flags);
    // True when PreTranslateMessage took the message.
    bool DeliverInput(UINT message, WPARAM wParam, LPARAM lParam, QPoint screen);
    void OnHoverTimeout();
    void ReportGeometry();
    void PaintNonClient(QPainter& painter);
    // Paints a layered window: the backdrop, then the window blended over it; applies the shape.
    void PaintLayered(QPainter& painter);
    bool BlendsItself() const;
    void ApplyKeyShape(const QImage& shown);

    std::map<int, uintptr_t> m_timerIds;  // Qt timer id -> window timer id
    DWORD m_trackFlags = 0;
    QTimer m_hoverTimer;
    bool m_inside = false;
    QPoint m_lastMouse;
    WPARAM m_lastKeys = 0;
    int m_wheelRest = 0;  // wheel delta not yet turned into lines
    QSize m_reportedSize{-1, -1};
    QPoint m_reportedPos{INT32_MIN, INT32_MIN};
    int m_frames = 0;  // CFrame scopes of this window on the stack
    bool m_deletePending = false;  // destroyed while in use: deleted when no longer
};

// A window object's handle, which other threads read in CWnd::SendMessage and PostMessage:
// the layer stores it, and those reads load it, atomically.
inline HWND LoadHandle(const HWND& slot)
{
    return std::atomic_ref<HWND>(const_cast<HWND&>(slot)).load();
}
inline void StoreHandle(HWND& slot, HWND value)
{
    std::atomic_ref<HWND>(slot).store(value);
}

// The message being handled on this thread (for CWnd::Default).
const MSG& CurrentMessage();

// The window currently holding the mouse capture, or null. UI thread only.
HWND GetCaptureHwnd();
HWND SetCaptureHwnd(HWND hwnd);
// The one focus record: the window that has the keyboard focus. UI thread only.
HWND GetFocusHwnd();
// Moves the record to the window (null: none) and, when it changed, sends WM_KILLFOCUS to the
// old window and WM_SETFOCUS to the new one, in that order, as Windows does.
void MoveFocusRecord(HWND hwnd);
// Keeps the record right when Qt moves its focus by itself (a click into an embedded widget, a
// window activated again): the record follows to the window holding the focused widget.
void FollowQtFocus();
// The virtual key of a Qt key (a US keyboard: shifted digits and punctuation give their keys'
// codes); 0 for keys without one. Safe from any thread.
UINT VirtualKeyOf(int qtKey);
// The keyboard modifiers of the input being handled (GetKeyState). UI thread only.
void NoteKeyModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers KeyModifiers();
// Moves the focus to a dialog's control as the dialog manager does (an edit box selects its
// text). UI thread only.
void GoToDialogControl(CWnd* control);
// Asks the control's parent for its colours (WM_CTLCOLOR*, reflected to the control first):
// the DC takes the text colour; the answer is the brush, null when the parent gives none.
// UI thread only.
HBRUSH__* AskControlBrush(CWnd* control, CDC* dc, UINT message);
// AskControlBrush, then fills the rectangle with the brush, the dialog face without one; a
// hollow brush leaves the control see-through. False when the control went away meanwhile.
// UI thread only.
bool PaintControlBackground(CWnd* control, CDC* dc, UINT message, const RECT& rect);
// The window under the mouse whose cursor SetCursor changes. UI thread only.
CWindowHost* CursorHost();
// From the first top-level window on, Alt+Space opens the system menu of the window it is pressed
// in (SystemMenu.cpp). UI thread only.
void WatchSystemMenuKey();
