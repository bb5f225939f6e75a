// Tooltips ("tooltips_class32"): a small window that names the tool under the mouse.
#pragma once

// Stands in for the common controls' tooltip window and the class library's tooltip class.
// The owner registers tools (a rectangle of a window, or a whole window with TTF_IDISHWND) and
// hands the tooltip the mouse messages of those windows with RelayEvent (TTM_RELAYEVENT), as
// the class library does from PreTranslateMessage. When the mouse rests on a tool for the
// initial delay (TTM_SETDELAYTIME, 500 ms at first) the tip shows below the mouse; it hides
// after the auto-pop delay (ten times the initial one), when the mouse leaves the tool (also
// straight into another program's window), or on a button press. Any tip, tracked ones too,
// goes when its tool's window is hidden, closed or destroyed, or its top-level window is
// deactivated. A tool with the text LPSTR_TEXTCALLBACK asks the tool's window for it with
// TTN_NEEDTEXT (WM_NOTIFY, NMTTDISPINFO; an empty answer shows nothing). Tracking tools
// (TTF_TRACK) show only through TTM_TRACKACTIVATE, at TTM_TRACKPOSITION's screen point. The tip
// window gets TTN_SHOW/TTN_POP sent to the tool's window. Texts are GBK; "\n" breaks a line,
// and TTM_SETMAXTIPWIDTH wraps longer lines. Every tip stays inside the work area of its screen:
// moved left at the right edge, and above its tool when there is no room below. With TTS_BALLOON
// the tip is a rounded balloon whose stem points at the mouse (or the tracking point), with a
// bold title and an icon from TTM_SETTITLE above the text. The tip window takes no input: a click
// on it reaches the window under it. The tooltip does not take the tools' messages by itself
// (TTF_SUBCLASS is accepted and ignored). UI thread only.

#include "CommCtrl.h"
#include "Wnd.h"

#include <string>

constexpr DWORD TTS_ALWAYSTIP = 0x01, TTS_NOPREFIX = 0x02, TTS_NOANIMATE = 0x10, TTS_NOFADE = 0x20, TTS_BALLOON = 0x40;
constexpr UINT TTF_IDISHWND = 0x0001, TTF_CENTERTIP = 0x0002, TTF_RTLREADING = 0x0004, TTF_SUBCLASS = 0x0010,
               TTF_TRACK = 0x0020, TTF_ABSOLUTE = 0x0080, TTF_TRANSPARENT = 0x0100, TTF_PARSELINKS = 0x1000;
constexpr WPARAM TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3;

constexpr UINT TTM_ACTIVATE = WM_USER + 1, TTM_SETDELAYTIME = WM_USER + 3, TTM_ADDTOOLA = WM_USER + 4,
               TTM_DELTOOLA = WM_USER + 5, TTM_NEWTOOLRECTA = WM_USER + 6, TTM_RELAYEVENT = WM_USER + 7,
               TTM_GETTOOLINFOA = WM_USER + 8, TTM_SETTOOLINFOA = WM_USER + 9, TTM_HITTESTA = WM_USER + 10,
               TTM_GETTEXTA = WM_USER + 11, TTM_UPDATETIPTEXTA = WM_USER + 12, TTM_GETTOOLCOUNT = WM_USER + 13,
               TTM_GETCURRENTTOOLA = WM_USER + 15, TTM_TRACKACTIVATE = WM_USER + 17, TTM_TRACKPOSITION = WM_USER + 18,
               TTM_SETTIPBKCOLOR = WM_USER + 19, TTM_SETTIPTEXTCOLOR = WM_USER + 20, TTM_GETDELAYTIME = WM_USER + 21,
               TTM_GETTIPBKCOLOR = WM_USER + 22, TTM_GETTIPTEXTCOLOR = WM_USER + 23, TTM_SETMAXTIPWIDTH = WM_USER + 24,
               TTM_GETMAXTIPWIDTH = WM_USER + 25, TTM_SETMARGIN = WM_USER + 26, TTM_GETMARGIN = WM_USER + 27,
               TTM_POP = WM_USER + 28, TTM_UPDATE = WM_USER + 29, TTM_SETTITLEA = WM_USER + 32,
               TTM_SETTITLEW = WM_USER + 33;
constexpr UINT TTM_SETTITLE = TTM_SETTITLEA;
// The icon of a balloon's title (TTM_SETTITLE's wParam).
constexpr WPARAM TTI_NONE = 0, TTI_INFO = 1, TTI_WARNING = 2, TTI_ERROR = 3;
constexpr UINT TTM_ADDTOOL = TTM_ADDTOOLA, TTM_DELTOOL = TTM_DELTOOLA, TTM_NEWTOOLRECT = TTM_NEWTOOLRECTA,
               TTM_GETTOOLINFO = TTM_GETTOOLINFOA, TTM_SETTOOLINFO = TTM_SETTOOLINFOA, TTM_HITTEST = TTM_HITTESTA,
               TTM_GETTEXT = TTM_GETTEXTA, TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTA,
               TTM_GETCURRENTTOOL = TTM_GETCURRENTTOOLA;

constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST - 0, TTN_SHOW = TTN_FIRST - 1, TTN_POP = TTN_FIRST - 2,
               TTN_NEEDTEXTA = TTN_GETDISPINFOA;
constexpr UINT TTN_GETDISPINFO = TTN_GETDISPINFOA, TTN_NEEDTEXT = TTN_NEEDTEXTA;

struct TOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;  // the window that holds the tool (and gets TTN_NEEDTEXT)
    uintptr_t uId;  // the tool's id, or its window with TTF_IDISHWND
    RECT rect;  // in hwnd's client coordinates (not used with TTF_IDISHWND)
    void* hinst;
    char* lpszText;  // GBK, or LPSTR_TEXTCALLBACK
    LPARAM lParam;
    void* lpReserved;
};
using TOOLINFO = TOOLINFOA;
using TTTOOLINFO = TOOLINFOA;

struct NMTTDISPINFOA {
    NMHDR hdr;  // idFrom: the tool's uId
    char* lpszText;  // the answer: a text the sender keeps alive, or szText
    char szText[80];
    void* hinst;
    UINT uFlags;
    LPARAM lParam;
};
using NMTTDISPINFO = NMTTDISPINFOA;
using TOOLTIPTEXTA = NMTTDISPINFOA;
using TOOLTIPTEXT = NMTTDISPINFOA;

struct TTHITTESTINFOA {
    HWND hwnd;
    POINT pt;
    TOOLINFOA ti;
};

// The tooltip window class: a tip window owned by the owner (may be null); ends with it.
HWND CreateToolTipWindow(CWnd* owner, DWORD style);

class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl() = default;

    // Makes a tooltip window owned by the parent and subclasses it.
    virtual BOOL Create(CWnd* parent, DWORD style = 0);

    // As the class library: id 0 makes the whole window the tool (TTF_IDISHWND), another id
    // the rectangle of the window; the window gets TTN_NEEDTEXT.
    BOOL AddTool(CWnd* wnd, const char* text, const RECT* rect = nullptr, uintptr_t id = 0);
    void DelTool(CWnd* wnd, uintptr_t id = 0);
    void UpdateTipText(const char* text, CWnd* wnd, uintptr_t id = 0);
    void SetToolRect(CWnd* wnd, uintptr_t id, const RECT* rect);
    BOOL GetToolInfo(TOOLINFO* info, CWnd* wnd, uintptr_t id = 0) const;
    int GetToolCount() const;
    void RelayEvent(MSG* msg);
    void Activate(BOOL active);
    void SetDelayTime(UINT delay);
    void SetDelayTime(DWORD which, int delay);
    int GetDelayTime(DWORD which) const;
    int SetMaxTipWidth(int width);
    void SetTipBkColor(COLORREF color);
    void SetTipTextColor(COLORREF color);
    // A balloon's title (GBK) and its icon (TTI_*).
    BOOL SetTitle(UINT icon, const char* title);
    void Pop();
    void Update();
    // The text of the tip on show; empty when none shows.
    std::string GetShownText() const;
};
