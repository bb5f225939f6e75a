// The dialog manager: Tab order, groups, the default button, Enter, Escape and mnemonics.
#include "Wnd.h"

#include "Button.h"
#include "Edit.h"
#include "Messaging.h"
#include "WindowHost.h"

#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {
// The window's child windows in creation order (Qt's own order changes with raising).
std::vector<CWindowHost*> ChildrenInOrder(CWindowHost* parent)
{
    std::vector<CWindowHost*> kids;
    // Top-level windows parented here and children already being destroyed are left out, so Tab
    // and group moves can't land on them.
    for (QObject* object : parent->children())
        if (auto* child = dynamic_cast<CWindowHost*>(object))
            if (child->m_hWnd && !child->isWindow() && !child->m_destroying)
                kids.push_back(child);
    std::sort(kids.begin(), kids.end(), [](CWindowHost* a, CWindowHost* b) { return a->m_order < b->m_order; });
    return kids;
}

bool Reachable(CWindowHost* host)
{
    return !host->isHidden() && !host->m_disabled;
}

// The position of the control (or a window inside it) among the children; -1 when none.
int IndexOf(const std::vector<CWindowHost*>& kids, CWnd* control)
{
    // Climbing through the parents lets a window nested inside a child count as that child. A null
    // control, or one outside this parent, ends the climb and gives -1.
    CWindowHost* host = control ? CWindowHost::FromHwnd(control->m_hWnd) : nullptr;
    for (; host; host = host->ParentHost())
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i] == host)
                return static_cast<int>(i);
    return -1;
}

// The mnemonic of a text ("&Save" has 's'); 0 when none.
int MnemonicOf(const std::string& text)
{
    // The loop stops one short of the end, so a trailing '&' names nothing. A doubled '&' is a
    // literal one and both are skipped: "A&&B &Copy" passes over the pair and returns 'c'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

CWnd* Wnd(CWindowHost* host)
{
    return host ? CWnd::FromHandle(host->m_hWnd) : nullptr;
}

}  // namespace

void GoToDialogControl(CWnd* control)
{
    if (!control)
        return;
    // Moving the focus runs handlers that may destroy the control, so its handle is tested again
    // before more messages go to it. Controls that report DLGC_HASSETSEL get their whole text
    // selected.
    control->SetFocus();
    if (control->m_hWnd && (control->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL))
        control->SendMessage(EM_SETSEL, 0, -1);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    CWindowHost* host = Host();
    if (!host)
        return nullptr;
    const std::vector<CWindowHost*> kids = ChildrenInOrder(host);
    const int count = static_cast<int>(kids.size());
    if (count == 0)
        return nullptr;
    const int from = IndexOf(kids, control);
    const int step = previous ? -1 : 1;
    // With no known starting control the index begins just outside the wanted end. For three
    // children, forward starts at 2 and steps to 0, while backward starts at 0 and steps to 2.
    int i = from >= 0 ? from : (previous ? 0 : count - 1);
    // The circle takes count steps, so the starting control is tested last and is returned when no
    // other tab stop is reachable.
    for (int n = 0; n < count; ++n) {
        i = (i + step + count) % count;
        if ((kids[i]->m_style & WS_TABSTOP) && Reachable(kids[i]))
            return Wnd(kids[i]);
    }
    return nullptr;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const
{
    CWindowHost* host = Host();
    if (!host)
        return nullptr;
    const std::vector<CWindowHost*> kids = ChildrenInOrder(host);
    const int at = IndexOf(kids, control);
    if (at < 0)
        return nullptr;
    // The group runs from a WS_GROUP child (or the first child) to the next WS_GROUP child.
    int first = at;
    while (first > 0 && !(kids[first]->m_style & WS_GROUP))
        --first;
    int end = at + 1;
    while (end < static_cast<int>(kids.size()) && !(kids[end]->m_style & WS_GROUP))
        ++end;
    // If children 0, 3 and 6 carry WS_GROUP and the control is 4, first is 3, end is 6 and size is
    // 3. Forward goes to 5, then wraps to 3. WS_TABSTOP plays no part here.
    const int size = end - first;
    const int step = previous ? -1 : 1;
    int i = at - first;
    for (int n = 0; n < size; ++n) {
        i = (i + step + size) % size;
        if (Reachable(kids[first + i]))
            return Wnd(kids[first + i]);
    }
    return nullptr;
}

BOOL CWnd::IsDialogMessage(MSG* msg)
{
    CWindowHost* host = Host();
    CWindowHost* target = msg ? CWindowHost::FromHwnd(msg->hwnd) : nullptr;
    if (!host || !target || (target != host && !host->isAncestorOf(target)))
        return FALSE;
    const UINT message = msg->message;
    if (message != WM_KEYDOWN && message != WM_CHAR && message != WM_SYSCHAR)
        return FALSE;
    // The message goes along with the question, so a control can answer differently for a
    // particular key, as CEdit does for Enter.
    const LRESULT code = ::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    CWnd* focus = CWnd::FromHandle(msg->hwnd);
    if (message == WM_CHAR || message == WM_SYSCHAR) {
        // A plain character is a mnemonic only when the focused control doesn't want characters.
        // WM_SYSCHAR, sent for Alt with a key, skips this test.
        if (message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)))
            return FALSE;
        const int key = std::tolower(static_cast<int>(msg->wParam & 0xFF));
        // Space, control characters and bytes from 0x80 up are not matched. This also rejects 0,
        // which MnemonicOf returns for a text without a mnemonic.
        if (key <= ' ' || key >= 0x80)
            return FALSE;
        for (CWindowHost* kid : ChildrenInOrder(host)) {
            if (!Reachable(kid) || MnemonicOf(kid->m_text) != key)
                continue;
            CWnd* item = Wnd(kid);
            const LRESULT itemCode = item->SendMessage(WM_GETDLGCODE);
            if (itemCode & DLGC_STATIC) {
                // A label leads to the control after it.
                GoToDialogControl(GetNextDlgTabItem(item));
            } else if (itemCode & DLGC_BUTTON) {
                GoToDialogControl(item);
                // The focus change may have destroyed the button, hence the handle test before the
                // click.
                if (item->m_hWnd)
                    item->SendMessage(BM_CLICK);
            } else {
                GoToDialogControl(item);
            }
            return TRUE;
        }
        return FALSE;
    }
    switch (msg->wParam) {
    case VK_TAB: {
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return FALSE;
        const bool back = (KeyModifiers() & Qt::ShiftModifier) != 0;
        // When the dialog itself has the focus there is no starting control, so Tab goes to the
        // first tab stop and Shift+Tab to the last.
        GoToDialogControl(GetNextDlgTabItem(focus == this ? nullptr : focus, back));
        return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if ((code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) || focus == this)
            return FALSE;
        CWnd* next = GetNextDlgGroupItem(focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
        // The search comes back to the same control when it is the sole reachable one in its
        // group. The key is still taken, but nothing is focused or clicked again.
        if (next && next != focus) {
            GoToDialogControl(next);
            // An automatic radio button is checked when the arrows reach it.
            if (next->m_hWnd && (next->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON))
                next->SendMessage(BM_CLICK);
        }
        return TRUE;
    }
    case VK_RETURN: {
        if (code & DLGC_WANTALLKEYS)
            return FALSE;
        // A focused push button answers Enter with its own id. Otherwise the dialog's DM_GETDEFID
        // answer decides, and IDOK stands when that reports no default.
        int id = IDOK;
        if (focus != this && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            id = focus->GetDlgCtrlID();
        } else {
            const LRESULT def = SendMessage(DM_GETDEFID);
            if (HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID)
                id = LOWORD(static_cast<uintptr_t>(def));
        }
        CWnd* button = GetDlgItem(id);
        if (button && !button->IsWindowEnabled())
            return TRUE;  // a disabled default button takes Enter and does nothing
        // The command is sent even when no control has this id; its lParam is then null.
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
        return TRUE;
    }
    case VK_ESCAPE: {
        if (code & DLGC_WANTALLKEYS)
            return FALSE;
        // Escape sends IDCANCEL whether or not the dialog has such a button, so a dialog without
        // one can still handle it.
        CWnd* cancel = GetDlgItem(IDCANCEL);
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    AssertUiThread("IsDialogMessage");
    CWnd* wnd = CWnd::FromHandle(dialog);
    // FALSE for an unknown dialog tells the message loop to dispatch the message as usual.
    return wnd ? wnd->IsDialogMessage(msg) : FALSE;
}

SHORT GetKeyState(int virtualKey)
{
    AssertUiThread("GetKeyState");
    bool down = false;
    const Qt::KeyboardModifiers modifiers = KeyModifiers();
    switch (virtualKey) {
    case VK_SHIFT:
        down = modifiers & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = modifiers & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = modifiers & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = QGuiApplication::mouseButtons() & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = QGuiApplication::mouseButtons() & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = QGuiApplication::mouseButtons() & Qt::MiddleButton;
        break;
    default:
        break;
    }
    // The high bit means the key is down. As a SHORT it is negative, so both a sign test and a
    // mask with 0x8000 work. Keys not listed above read as up, and the toggle bit is not reported.
    return down ? static_cast<SHORT>(0x8000) : 0;
}
