// The rich edit ("RichEdit20A"): text in character runs of their own fonts and colours, links, pictures.
#pragma once

// Stands in for the system's rich edit control and the class library's rich-edit class, for
// the uses here: read-only histories built by SetSel/ReplaceSel and formats. Positions count
// characters as the rich edit does (a paragraph break, "\r", is one; a picture is one). Text is
// always plain: what looks like markup shows as typed. A run with CFE_LINK is a link: with
// ENM_LINK in the event mask, mouse messages over it send EN_LINK (ENLINK, the run's range) to
// the parent, which reflects it to the control; a non-zero answer eats the mouse message.
// Pictures go in with InsertImage, in place of the system's embedded picture objects. Like the
// other system windows, the behaviour lives in the window's own procedure and CRichEditCtrl
// subclasses it, so a class may subclass the control and see its messages first (WM_SIZE it
// does not pass on leaves the text laid out as it was). Automatic URL detection is accepted
// and does nothing: only links made with CFE_LINK exist. Texts are GBK. UI thread only.

#include "CommCtrl.h"
#include "Edit.h"
#include "Wnd.h"

#include <QImage>
#include <string>

class QTextEdit;

struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;  // -1: to the end
};

struct CHARFORMATA {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;  // twips
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    char szFaceName[32];
};
struct CHARFORMAT2A : CHARFORMATA {
    WORD wWeight;
    int16_t sSpacing;
    COLORREF crBackColor;
    DWORD lcid;
    DWORD dwReserved;
    int16_t sStyle;
    WORD wKerning;
    BYTE bUnderlineType;
    BYTE bAnimation;
    BYTE bRevAuthor;
    BYTE bReserved1;
};
using CHARFORMAT = CHARFORMATA;
using CHARFORMAT2 = CHARFORMAT2A;

struct PARAFORMAT2 {
    UINT cbSize;
    DWORD dwMask;
    WORD wNumbering;
    WORD wEffects;
    LONG dxStartIndent;  // twips
    LONG dxRightIndent;
    LONG dxOffset;
    WORD wAlignment;
    int16_t cTabCount;
    LONG rgxTabs[32];
    LONG dySpaceBefore;
    LONG dySpaceAfter;
    LONG dyLineSpacing;  // twips, read after bLineSpacingRule
    int16_t sStyle;
    BYTE bLineSpacingRule;
    BYTE bOutlineLevel;
    WORD wShadingWeight;
    WORD wShadingStyle;
    WORD wNumberingStart;
    WORD wNumberingStyle;
    WORD wNumberingTab;
    WORD wBorderSpace;
    WORD wBorderWidth;
    WORD wBorders;
};

struct ENLINK {
    NMHDR nmhdr;
    UINT msg;  // the mouse message: WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE ...
    WPARAM wParam;
    LPARAM lParam;
    CHARRANGE chrg;
};

struct TEXTRANGEA {
    CHARRANGE chrg;
    char* lpstrText;  // GBK, with room for the range and the terminator
};

struct POINTL {
    LONG x;
    LONG y;
};

constexpr UINT EM_GETLINECOUNT = 0x00BA, EM_LINEINDEX = 0x00BB, EM_LINEFROMCHAR = 0x00C9, EM_POSFROMCHAR = 0x00D6,
               EM_CHARFROMPOS = 0x00D7, EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_EXGETSEL = WM_USER + 52, EM_EXSETSEL = WM_USER + 55, EM_GETCHARFORMAT = WM_USER + 58,
               EM_GETEVENTMASK = WM_USER + 59, EM_GETPARAFORMAT = WM_USER + 61, EM_HIDESELECTION = WM_USER + 63,
               EM_SETBKGNDCOLOR = WM_USER + 67, EM_SETCHARFORMAT = WM_USER + 68, EM_SETEVENTMASK = WM_USER + 69,
               EM_SETPARAFORMAT = WM_USER + 71, EM_GETTEXTRANGE = WM_USER + 75, EM_AUTOURLDETECT = WM_USER + 91,
               EM_SETLANGOPTIONS = WM_USER + 120, EM_GETLANGOPTIONS = WM_USER + 121;
constexpr UINT EN_LINK = 0x070B;
constexpr DWORD ENM_NONE = 0x0, ENM_CHANGE = 0x1, ENM_SELCHANGE = 0x80000, ENM_LINK = 0x04000000;
constexpr WPARAM SCF_DEFAULT = 0x0, SCF_SELECTION = 0x1, SCF_WORD = 0x2, SCF_ALL = 0x4;
constexpr DWORD CFM_BOLD = 0x1, CFM_ITALIC = 0x2, CFM_UNDERLINE = 0x4, CFM_STRIKEOUT = 0x8, CFM_PROTECTED = 0x10,
                CFM_LINK = 0x20, CFM_WEIGHT = 0x00400000, CFM_BACKCOLOR = 0x04000000, CFM_CHARSET = 0x08000000,
                CFM_OFFSET = 0x10000000, CFM_FACE = 0x20000000, CFM_COLOR = 0x40000000, CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x1, CFE_ITALIC = 0x2, CFE_UNDERLINE = 0x4, CFE_STRIKEOUT = 0x8, CFE_PROTECTED = 0x10,
                CFE_LINK = 0x20, CFE_AUTOBACKCOLOR = 0x04000000, CFE_AUTOCOLOR = 0x40000000;
constexpr DWORD PFM_STARTINDENT = 0x1, PFM_RIGHTINDENT = 0x2, PFM_OFFSET = 0x4, PFM_ALIGNMENT = 0x8,
                PFM_SPACEBEFORE = 0x40, PFM_SPACEAFTER = 0x80, PFM_LINESPACING = 0x100;

// The rich-edit window class: a control with the style (ES_*, WS_*), rectangle, parent and id,
// owned by its window (it ends with it). Null when it cannot be made.
HWND CreateRichEditWindow(DWORD style, const RECT& rect, CWnd* parent, UINT id);

class CRichEditCtrl : public CWnd {
public:
    CRichEditCtrl() = default;

    // Makes a rich-edit window and subclasses it.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetSel(LONG start, LONG end);  // (-1, -1): the caret at the end
    void SetSel(CHARRANGE& range);
    void GetSel(LONG& start, LONG& end) const;
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    LONG GetTextLength() const;
    std::string GetTextRange(LONG first, LONG last) const;
    BOOL SetDefaultCharFormat(CHARFORMAT2& format);
    BOOL SetSelectionCharFormat(CHARFORMAT2& format);
    BOOL SetSelectionCharFormat(CHARFORMAT& format);
    DWORD GetSelectionCharFormat(CHARFORMAT2& format) const;
    DWORD GetSelectionCharFormat(CHARFORMAT& format) const;
    DWORD GetDefaultCharFormat(CHARFORMAT2& format) const;
    BOOL SetParaFormat(PARAFORMAT2& format);
    COLORREF SetBackgroundColor(BOOL useSystem, COLORREF color);
    DWORD SetEventMask(DWORD mask);
    DWORD GetEventMask() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    CPoint GetCharPos(LONG index) const;
    int CharFromPos(CPoint point) const;
    void GetRect(RECT* rect) const;
    int GetLineCount() const;
    // A picture of its own size at the selection, one character long.
    BOOL InsertImage(const QImage& image);

    // The Qt widget that shows the text (tests look at it).
    QTextEdit* GetTextEdit() const;
};
