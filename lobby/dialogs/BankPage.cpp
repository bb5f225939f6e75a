// What the bank's pages share on their white page: the OK button, the result they await and the amount edits.
#include "BankPage.h"

#include <cstdio>
#include <limits>
#include <string>

#include "CapitalNumerals.h"
#include "controls/ResourceFolder.h"
#include "lobby/core/MainDialog.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Edit.h"

// Gives the bank's pages their common behaviour. WindowProc turns the lobby core's result, a
// refresh of the values and edit changes into calls of virtual methods that a page overrides, and
// a click on OK reaches the page's OnOk. A page that switches OK off gets it back in
// OnMessageResult, when its message box is closed. ReadAmount, SetNumber and ClampAmount together
// keep an amount edit within its limit and the capital line in step with it.
DialogTemplate BankPageTemplate(std::vector<DialogControl> controls)
{
    DialogTemplate t;
    t.width = 414;
    t.height = 238;
    t.style = WS_CHILD;
    t.controls = std::move(controls);
    return t;
}

CBankPage::CBankPage(UINT templateId) : CWhitePage(templateId) {}

BOOL CBankPage::Create(CWnd* parent, CMessageDlg* messageDlg)
{
    // Stored before the window is created, because OnInitDialog runs during creation and a page
    // may already need the box there.
    m_messageDlg = messageDlg;
    return CDialog::Create(m_nIDHelp, parent);
}

BOOL CBankPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_buttonBar = CreateButtonBarWithButton(this, this, 140, 195, kOkButton,
                                            LoadBitmapFile((ResourceFolder() + "Bank/ok.bmp").c_str(), 0), true, true,
                                            true);
    return TRUE;
}

LRESULT CBankPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DialogMessage::kResult:
        return OnResultMessage(wParam, lParam);
    case DialogMessage::kRefreshValues:
        OnValuesChanged();
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Transparent text on the white brush lets labels and check boxes blend into the page
        // instead of showing a background of their own.
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE)
            OnEditChanged(LOWORD(wParam));
        // Not answered here: the base class still gets every command, edit changes included.
        break;
    default:
        break;
    }
    return CWhitePage::WindowProc(message, wParam, lParam);
}

void CBankPage::OnButtonClick(int id)
{
    if (id == kOkButton)
        OnOk();
}

void CBankPage::OnMessageResult(int result, int userValue)
{
    EnableOk(true);
    CWhitePage::OnMessageResult(result, userValue);
}

void CBankPage::ShowMessage(const char* text, int flags, int focusId)
{
    if (m_messageDlg)
        m_messageDlg->ShowMessage(text, flags, this, focusId, 0, 1);
}

void CBankPage::EnableOk(bool enable)
{
    if (m_buttonBar)
        m_buttonBar->EnableButton(kOkButton, enable ? TRUE : FALSE);
}

int32_t CBankPage::ReadAmount(int editId) const
{
    std::string text;
    GetDlgItemText(editId, text);
    // Reading stops at the first character that is not a digit: "12a5" gives 12, and an empty edit
    // or "-5" gives 0. The sum is 64 bits wide and checked after each digit, so it cannot overflow
    // before the cap applies: "3000000000" gives 2147483647.
    int64_t amount = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        amount = amount * 10 + (c - '0');
        if (amount > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(amount);
}

void CBankPage::SetNumber(int id, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetDlgItemText(id, text);
}

void CBankPage::ClampAmount(int editId, int capitalId, int32_t limit)
{
    int32_t amount = ReadAmount(editId);
    if (amount > limit) {
        amount = limit;
        SetNumber(editId, amount);  // changes the edit again, which then finds the amount in bounds
    }
    CWnd* capital = GetDlgItem(capitalId);
    if (!capital)
        return;
    // At 0 the line keeps its old text, which does not matter as it is hidden below.
    if (amount != 0)
        capital->SetWindowText(AmountToCapital(amount).c_str());
    capital->ShowWindow(amount != 0 ? SW_SHOW : SW_HIDE);
}

void CBankPage::FocusEdit(int editId)
{
    if (CWnd* edit = GetDlgItem(editId)) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, 0);
    }
}
