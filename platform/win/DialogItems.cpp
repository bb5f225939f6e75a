// The dialog-item helpers and dialog units: the controls of a dialog reached by their ids.
#include "Dialog.h"

#include "Button.h"
#include "Font.h"

#include <QFontMetrics>
#include <cctype>
#include <climits>
#include <string>

namespace {
// Null stands both for a handle without a window object and for a dialog without that control, so
// callers need only one test.
CWnd* Item(HWND dialog, int id)
{
    CWnd* wnd = CWnd::FromHandle(dialog);
    return wnd ? wnd->GetDlgItem(id) : nullptr;
}

// The number at the start of the text: blanks, an optional sign, digits.
UINT ParseInt(const std::string& text, BOOL* translated, BOOL isSigned)
{
    // Set to FALSE up front, so each early return reports failure; only the two successful exits
    // set it to TRUE.
    if (translated)
        *translated = FALSE;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    // Without isSigned a sign is not consumed: "-5" then has no leading digit and fails.
    if (isSigned && i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const size_t first = i;
    unsigned long long value = 0;
    // Stops at the first non-digit and ignores the rest, so "12abc" gives 12 and counts as
    // translated.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Tested after each digit, so value is at most 4294967295 before the next multiplication
        // and the 64-bit sum cannot wrap, however long the text is.
        if (value > 0xFFFFFFFFull)
            return 0;  // does not fit
    }
    if (i == first)
        return 0;
    if (isSigned) {
        // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
        if (value > (negative ? 2147483648ull : 2147483647ull))
            return 0;
        if (translated)
            *translated = TRUE;
        // Negated in 64 bits, then narrowed to the two's complement pattern: "-5" returns
        // 4294967291, which the caller casts back to int.
        return static_cast<UINT>(negative ? -static_cast<long long>(value) : static_cast<long long>(value));
    }
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}
}  // namespace

int CWnd::GetDlgItemText(int id, char* buffer, int size) const
{
    CWnd* item = GetDlgItem(id);
    // Emptied first, so a missing control leaves a valid empty string in the buffer.
    if (buffer && size > 0)
        buffer[0] = '\0';
    return item ? item->GetWindowText(buffer, size) : 0;
}

int CWnd::GetDlgItemText(int id, std::string& text) const
{
    text.clear();
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return static_cast<int>(text.size());
}

void CWnd::SetDlgItemText(int id, const char* text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

// A result of 0 is ambiguous: only translated tells a control showing 0 from a missing control or
// text that holds no fitting number.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    std::string text;
    if (!GetDlgItem(id)) {
        if (translated)
            *translated = FALSE;
        return 0;
    }
    GetDlgItemText(id, text);
    return ParseInt(text, translated, isSigned);
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    // The same bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295"
    // otherwise.
    const std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    SetDlgItemText(id, text.c_str());
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    SendDlgItemMessage(id, BM_SETCHECK, check);
}

// A missing control reads as 0, the same as BST_UNCHECKED.
UINT CWnd::IsDlgButtonChecked(int id) const
{
    return static_cast<UINT>(SendDlgItemMessage(id, BM_GETCHECK));
}

// Walks every id in the inclusive range and skips gaps. If check lies outside the range, all
// buttons found are cleared.
void CWnd::CheckRadioButton(int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        if (GetDlgItem(id))
            SendDlgItemMessage(id, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    CWnd* item = GetDlgItem(id);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

// Asks the dialog for its font with WM_GETFONT, so the font must be set before anything is mapped;
// CreateControls sends WM_SETFONT first for that reason.
SIZE DialogBaseUnits(HWND dialog)
{
    HFONT handle = dialog ? reinterpret_cast<HFONT>(::SendMessage(dialog, WM_GETFONT)) : nullptr;
    if (!handle)
        handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // As the system measures: the letters' average width, rounded; the character height.
    const QFontMetrics metrics(handle->font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const LONG height = handle->logFont.lfHeight;
    // The string has 52 letters, so dividing by 26 gives twice the average, and adding 1 before
    // halving rounds it: an advance of 338 gives 13, then 7 for an average of 6.5. A negative
    // lfHeight such as -11 counts as 11; zero falls back to the measured height.
    return SIZE{(letters / 26 + 1) / 2, height != 0 ? std::abs(height) : metrics.height()};
}

LONG GetDialogBaseUnits()
{
    const SIZE units = DialogBaseUnits(nullptr);
    return static_cast<LONG>(MAKELPARAM(units.cx, units.cy));
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    if (!rect)
        return FALSE;
    // With base units of 6 by 11, a rectangle 50 wide and 16 high from the origin becomes 75 by 22
    // pixels. Edges are scaled separately, so position is converted along with size.
    const SIZE units = DialogBaseUnits(dialog);
    rect->left = MulDiv(rect->left, units.cx, 4);
    rect->right = MulDiv(rect->right, units.cx, 4);
    rect->top = MulDiv(rect->top, units.cy, 8);
    rect->bottom = MulDiv(rect->bottom, units.cy, 8);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    CWnd* item = Item(dialog, id);
    return item ? item->m_hWnd : nullptr;
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size)
{
    CWnd* wnd = CWnd::FromHandle(dialog);
    return wnd ? wnd->GetDlgItemText(id, buffer, size) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text)
{
    CWnd* item = Item(dialog, id);
    if (!item)
        return FALSE;
    item->SetWindowText(text);
    return TRUE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    CWnd* wnd = CWnd::FromHandle(dialog);
    if (!wnd) {
        if (translated)
            *translated = FALSE;
        return 0;
    }
    return wnd->GetDlgItemInt(id, translated, isSigned);
}

// Looks for the control itself because the member function returns nothing and silently skips a
// missing one.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    CWnd* wnd = CWnd::FromHandle(dialog);
    if (!wnd || !wnd->GetDlgItem(id))
        return FALSE;
    wnd->SetDlgItemInt(id, value, isSigned);
    return TRUE;
}

// TRUE means the control was found and sent the message, not that it took the state.
BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    CWnd* item = Item(dialog, id);
    if (!item)
        return FALSE;
    item->SendMessage(BM_SETCHECK, check);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    CWnd* wnd = CWnd::FromHandle(dialog);
    return wnd ? wnd->IsDlgButtonChecked(id) : 0;
}

// Succeeds whenever the dialog exists, even if no id in the range does.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    CWnd* wnd = CWnd::FromHandle(dialog);
    if (!wnd)
        return FALSE;
    wnd->CheckRadioButton(first, last, check);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* item = Item(dialog, id);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // DoDataExchange runs on every UpdateData, in both directions, so a control that already has a
    // window must be left alone here.
    if (!dx || !dx->m_pDlgWnd || control.m_hWnd)
        return;  // bound already
    control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
}

// Exchanges nothing by default; a derived dialog overrides it, and UpdateData reaches the override
// through the virtual call.
void CDialog::DoDataExchange(CDataExchange*) {}

// The exchange object lives only for this call, so an override must not keep the pointer.
// DoDataExchange returns nothing, hence the result is TRUE regardless.
BOOL CDialog::UpdateData(BOOL save)
{
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return TRUE;
}

// The global qualifier is needed, since this member hides the free function of the same name.
// Before the window exists, the null handle selects the stock GUI font's units.
void CDialog::MapDialogRect(RECT* rect) const
{
    ::MapDialogRect(m_hWnd, rect);
}
