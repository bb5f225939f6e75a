// A dialog window: modal with its own loop, or modeless.
#include "Dialog.h"

#include "Button.h"
#include "ComboBox.h"
#include "DialogTemplate.h"
#include "Edit.h"
#include "Messaging.h"
#include "Static.h"
#include "WinApp.h"
#include "WindowHost.h"

#include <QApplication>
#include <QEventLoop>
#include <cctype>
#include <optional>

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    // Deleted inside its own modal loop: DoModal finishes without this object.
    if (m_modalState) {
        m_modalState->deleted = true;
        m_modalState->result = m_result;
    }
    if (m_loop)
        m_loop->exit(m_result);
    DestroyWindow();
}

namespace {
// A control a template made: it belongs to its window and goes with it.
template <class T> class CTemplateControl : public T {
protected:
    void PostNcDestroy() override { delete this; }
};

void CreateControl(const DialogControl& control, const RECT& rect, CWnd* dialog)
{
    std::string kind = control.className;
    for (char& c : kind)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const DWORD style = control.style | WS_CHILD;
    const UINT id = static_cast<UINT>(control.id);
    if (kind == "COMBOBOX") {
        CreateComboBoxWindow(control.exStyle, style, rect, dialog, id);
        return;
    }
    const auto make = kind == "BUTTON" ? CreateOwnWindow<CTemplateControl<CButton>>
        : kind == "EDIT"               ? CreateOwnWindow<CTemplateControl<CEdit>>
        : kind == "STATIC"             ? CreateOwnWindow<CTemplateControl<CStatic>>
                                       : CreateOwnWindow<CTemplateControl<CWnd>>;
    make(control.exStyle, control.className.c_str(), control.text.c_str(), style, rect, dialog, id);
}
}  // namespace

void CDialog::CreateControls(const DialogTemplate& dialog)
{
    if (dialog.fontPoints > 0) {
        // As the system's dialog font: points at the layer's 96 pixels an inch.
        m_font.DeleteObject();
        m_font.CreateFont(-MulDiv(dialog.fontPoints, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                          dialog.font.c_str());
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), FALSE);
    }
    for (const DialogControl& control : dialog.controls) {
        RECT rect{control.x, control.y, control.x + control.cx, control.y + control.cy};
        if (dialog.dialogUnits)
            MapDialogRect(&rect);
        CreateControl(control, rect, this);
        if (m_font.GetSafeHandle())
            SendDlgItemMessage(control.id, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), FALSE);
        if (!m_hWnd)
            return;
    }
}

BOOL CDialog::CreateFromTemplate(CWnd* parent, bool modal)
{
    DialogTemplate dialog = FindDialogTemplate(m_nIDHelp);
    // A modeless dialog of a child template is a page inside its parent, at its top-left corner;
    // every other dialog is a pop-up, centred.
    const bool child = !modal && parent && (dialog.style & WS_CHILD);
    DWORD style = child ? (dialog.style & ~WS_POPUP) : ((dialog.style & ~WS_CHILD) | WS_POPUP);
    if (modal)
        style &= ~WS_VISIBLE;
    m_ended = false;
    m_result = IDCANCEL;
    m_modal = modal;
    if (!CreateEx(0, "#32770", dialog.caption.c_str(), style & ~WS_VISIBLE, CRect(0, 0, dialog.width, dialog.height),
                  parent, 0))
        return FALSE;
    CreateControls(dialog);
    if (m_hWnd && dialog.dialogUnits) {
        // The dialog's own size is in the units of its font, which it has only now.
        CRect size(0, 0, dialog.width, dialog.height);
        MapDialogRect(&size);
        MoveWindow(0, 0, size.Width(), size.Height(), FALSE);
    }
    if (!m_hWnd)
        return FALSE;
    if (!child)
        CenterWindow();
    // Run from inside another application-modal window (a script's), a modal dialog takes the
    // input above it, as the newest modal window does. Qt takes the modality only from a hidden
    // window, so it is set before OnInitDialog may show the dialog: a shown window hidden and
    // shown again at once can be left unmapped by a busy window manager.
    if (modal && QApplication::activeModalWidget())
        if (QWidget* top = GetWidget() ? GetWidget()->window() : nullptr)
            top->setWindowModality(Qt::ApplicationModal);
    // TRUE from OnInitDialog: the first tab stop takes the focus.
    if (SendMessage(WM_INITDIALOG, 0, 0) && m_hWnd)
        if (CWnd* first = GetNextDlgTabItem(nullptr))
            GotoDlgCtrl(first);
    if (m_hWnd && !m_ended && (style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return m_hWnd ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDHelp = templateId;
    m_pParentWnd = parent;
    return CreateFromTemplate(parent, false);
}

intptr_t CDialog::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
    if (owner == this)
        owner = nullptr;
    // The focus goes back where it was when the dialog ends, as the owner takes the activation.
    const HWND focusBefore = GetFocusHwnd();
    if (!CreateFromTemplate(owner, true))
        return -1;
    // The owner is kept by handle: it may be destroyed while the dialog runs.
    const HWND ownerHwnd = owner ? owner->m_hWnd : nullptr;
    const bool disableOwner = ownerHwnd && owner->IsWindowEnabled();
    if (disableOwner)
        owner->EnableWindow(FALSE);
    ModalState state;
    m_modalState = &state;
    if (!m_ended && m_hWnd) {
        // An application-modal window that came up only after the dialog was made (from its
        // OnInitDialog): the dialog takes the modality now, hidden first as Qt needs.
        QWidget* top = GetWidget() ? GetWidget()->window() : nullptr;
        if (top && !top->isModal() && QApplication::activeModalWidget()) {
            top->hide();
            top->setWindowModality(Qt::ApplicationModal);
        }
        ShowWindow(SW_SHOW);
        QEventLoop loop;
        m_loop = &loop;
        // The program's main window runs the program's own loop this way: that is no modal loop
        // nested in anything.
        std::optional<CModalLoopScope> modal;
        if (AfxGetMainWnd() != this)
            modal.emplace();
        if (!m_ended)
            loop.exec();
        if (!state.deleted)
            m_loop = nullptr;
    }
    // The owner comes back before the dialog goes, so it can take the activation.
    if (CWnd* stillThere = disableOwner ? CWnd::FromHandle(ownerHwnd) : nullptr)
        stillThere->EnableWindow(TRUE);
    if (CWnd* before = CWnd::FromHandle(focusBefore); before && before->IsWindowEnabled())
        before->SetFocus();
    if (state.deleted)
        return state.result;
    m_modalState = nullptr;
    DestroyWindow();
    m_modal = false;
    return m_result;
}

void CDialog::EndLoopOnDestroy()
{
    if (m_loop && !m_ended) {
        m_ended = true;
        m_loop->exit(m_result);
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_loop)
        m_loop->exit(result);
    else if (!m_modal && m_hWnd)
        ShowWindow(SW_HIDE);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND: {
        LRESULT reflected = 0;
        if (Reflect(message, wParam, lParam, &reflected))
            return reflected;
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0) {
            OnOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == 0) {
            OnCancel();
            return 0;
        }
        break;
    }
    case WM_CLOSE:
        OnCancel();
        return 0;
    case DM_GETDEFID:
        return static_cast<LRESULT>(GetDefID());
    case DM_SETDEFID:
        SetDefID(static_cast<UINT>(wParam));
        return TRUE;
    case WM_NEXTDLGCTL:
        if (LOWORD(static_cast<uintptr_t>(lParam)))
            GotoDlgCtrl(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
        else
            GotoDlgCtrl(GetNextDlgTabItem(GetFocus(), wParam != 0));
        return 0;
    case WM_DESTROY:
        EndLoopOnDestroy();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    return IsDialogMessage(msg);
}

DWORD CDialog::GetDefID()
{
    UINT id = m_defId;
    // No DM_SETDEFID yet: the push button made with BS_DEFPUSHBUTTON.
    if (id == 0 && GetWidget())
        for (QObject* object : GetWidget()->children()) {
            auto* child = dynamic_cast<CWindowHost*>(object);
            if (child && child->m_hWnd && !child->isWindow() &&
                (::SendMessage(child->m_hWnd, WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON)) {
                id = static_cast<UINT>(child->m_id);
                break;
            }
        }
    return id ? static_cast<DWORD>(MAKELPARAM(static_cast<int>(id), DC_HASDEFID)) : 0;
}

void CDialog::SetDefID(UINT id)
{
    // The old default push button loses its default look, the new one takes it.
    const DWORD old = GetDefID();
    if (CWnd* previous = old ? GetDlgItem(LOWORD(old)) : nullptr)
        if (previous->SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON)
            previous->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    m_defId = id;
    if (CWnd* button = GetDlgItem(static_cast<int>(id)))
        if ((button->SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON) &&
            (button->GetStyle() & BS_TYPEMASK) == BS_PUSHBUTTON)
            button->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    GoToDialogControl(control);
}

void CDialog::NextDlgCtrl()
{
    GotoDlgCtrl(GetNextDlgTabItem(GetFocus(), FALSE));
}

void CDialog::PrevDlgCtrl()
{
    GotoDlgCtrl(GetNextDlgTabItem(GetFocus(), TRUE));
}
