// The combo box ("ComboBox"): a drop-down list, or an edit box with a drop-down list.
#pragma once

// Stands in for the system's combo box and the class library's combo box class. As the other
// system windows of the layer, the window's own procedure keeps the items (GBK texts, each with
// a value) and the selection, and CComboBox subclasses the window and only sends messages, so a
// combo box made by a dialog template can be bound (DDX_Control, SubclassDlgItem).
//
// CBS_DROPDOWNLIST shows the selected text in its field; CBS_DROPDOWN shows an edit box there
// (child id 1001; its changes come as CBN_EDITUPDATE then CBN_EDITCHANGE; CB_LIMITTEXT limits it
// in GBK bytes). The height given to the window is the field and its dropped list together: the
// window keeps the field's height and the list takes the rest (at least one item). A click on
// the field (on the button of CBS_DROPDOWN), F4 or Alt+Down drops the list below the box, above
// it when there is no room; the parent hears CBN_DROPDOWN first. Choosing with the mouse sends
// CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE; arrows in the dropped list CBN_SELCHANGE at each
// move, then Enter CBN_SELENDOK and CBN_CLOSEUP; Escape or a click elsewhere CBN_SELENDCANCEL and
// CBN_CLOSEUP; arrows on the closed box CBN_SELENDOK and CBN_SELCHANGE. Messages from the
// program send no notification. The field and the list ask the parent for their colours
// (WM_CTLCOLORLISTBOX); the frame, the button and the chosen item are in the skin's blues.
// CBN_SETFOCUS and CBN_KILLFOCUS follow the focus in and out of the box. WS_VSCROLL and
// WS_HSCROLL are the dropped list's (a bar shows there when the items need it), never the field's.
// UI thread only.

#include "Wnd.h"

#include <string>

constexpr DWORD CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3, CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100,
                CBS_HASSTRINGS = 0x200, CBS_NOINTEGRALHEIGHT = 0x400;
constexpr UINT CB_GETEDITSEL = 0x0140, CB_LIMITTEXT = 0x0141, CB_SETEDITSEL = 0x0142, CB_ADDSTRING = 0x0143,
               CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148,
               CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B, CB_SETCURSEL = 0x014E,
               CB_SHOWDROPDOWN = 0x014F, CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151,
               CB_GETDROPPEDCONTROLRECT = 0x0152, CB_GETITEMHEIGHT = 0x0154, CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
               CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
constexpr LRESULT CB_OKAY = 0, CB_ERR = -1;
constexpr int kComboEditId = 1001;  // the edit box of CBS_DROPDOWN

// The combo box window class: a child of the parent with the id; null when it cannot be made.
HWND CreateComboBoxWindow(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);

class CComboBox : public CWnd {
public:
    CComboBox() = default;

    // Makes a combo box and subclasses it.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCount() const;
    int GetCurSel() const;  // CB_ERR when none
    int SetCurSel(int index);  // -1 clears; CB_ERR for an index out of range
    int AddString(const char* text);  // the index, or CB_ERR
    int InsertString(int index, const char* text);  // -1 appends
    int DeleteString(UINT index);  // the count left, or CB_ERR
    void ResetContent();
    int GetLBText(int index, char* buffer) const;  // the length, or CB_ERR
    void GetLBText(int index, std::string& text) const;
    int GetLBTextLen(int index) const;
    int SetItemData(int index, uintptr_t data);
    uintptr_t GetItemData(int index) const;
    BOOL LimitText(int bytes);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    void GetDroppedControlRect(RECT* rect) const;  // screen coordinates
};
