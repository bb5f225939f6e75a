// Password recovery in two steps: the account's security question (25040 kind 12), then the answer and a new password
// (25160).
#include "DlgForgetPassword.h"

#include <cstdio>

#include "ButtonInContent.h"
#include "ResultMessage.h"
#include "ServiceRules.h"
#include "common/protocol/ResultCode.h"
#include "controls/ResourceFolder.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/config/PasswordDigest.h"
#include "lobby/core/LobbyRequestSink.h"
#include "lobby/core/MainDialog.h"
#include "lobby/core/RecoverySink.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Static.h"

namespace {

// Runs password recovery in one window with two steps, m_step choosing the picture and the action
// of the Enter key. AskQuestion checks the account and picture code and requests the security
// question; its answer comes as a kQuestionInfo message, on which OnQuestionInfo swaps the
// controls to step 2. SendReset checks the answer and new password and sends m_record, the record
// both steps share. The reply reaches OnResultMessage, whose box closes the dialog through
// OnMessageResult. Each message box carries a user value that says what to do once it is
// dismissed.
enum RecoveryControl {
    kRecoveryAccount = 1008,
    kRecoveryCode = 149,
    kRecoveryCodeFrame = 1023,
    kRecoveryCodeLink = 1092,
    kQuestionText = 1093,
    kRecoveryAnswer = 1094,
    kNewPassword = 1057,
    kRecoveryConfirm = 1033,
};
// Runs parallel to kRecoveryEditLimits and m_edits: the same index names one box in all three, so
// a new box needs an entry in each.
constexpr int kRecoveryEditIds[] = {kRecoveryAccount, kRecoveryCode, kRecoveryAnswer, kNewPassword, kRecoveryConfirm};
constexpr UINT kRecoveryEditLimits[] = {16, 4, 20, 16, 16};
constexpr int32_t kQuestionRequest = 12;

// These travel as user values of message boxes, in the same number space as control ids, so no
// control that can take the focus may have the id 1 or 2.
enum RecoveryEnd { kRecoveryEndOk = 1, kRecoveryEndCancel = 2 };

// A place of a control: x, y from the top left of the skinned content area, width, height.
struct ControlPlace {
    int id, x, y, width, height;
};
// Only the rectangle of kRecoveryCodeFrame matters: the static is never visible in step 1, and
// OnInitDialog creates the code picture over its place.
constexpr ControlPlace kStep1[] = {
    {kRecoveryAccount, 183, 61, 145, 22},
    {kRecoveryCode, 183, 115, 145, 22},
    {kRecoveryCodeFrame, 183, 154, 55, 22},
    {kRecoveryCodeLink, 245, 159, 145, 22},
};
constexpr ControlPlace kStep2[] = {
    {kQuestionText, 138, 59, 145, 22},
    {kRecoveryAnswer, 138, 96, 145, 22},
    {kNewPassword, 138, 137, 145, 22},
    {kRecoveryConfirm, 138, 179, 145, 22},
};

// Controls start at 0, 0 because their real places depend on m_contentOrigin; Place moves them
// later. Those of step 2 lack WS_VISIBLE until OnQuestionInfo shows them.
DialogTemplate RecoveryTemplate()
{
    constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    DialogTemplate t;
    t.width = 502;
    t.height = 303;
    t.caption = "找回密码";
    t.controls = {
        {"Edit", kRecoveryAccount, "", kEdit | WS_VISIBLE, 0, 0, 145, 22},
        {"Edit", kRecoveryCode, "", kEdit | WS_VISIBLE, 0, 0, 145, 22},
        {"Static", kRecoveryCodeFrame, "", SS_LEFT, 0, 0, 55, 22},
        {"Static", kRecoveryCodeLink, "看不清楚，换一张", SS_NOTIFY | WS_VISIBLE, 0, 0, 145, 22},
        {"Static", kQuestionText, "", SS_LEFT, 0, 0, 145, 22},
        {"Edit", kRecoveryAnswer, "", kEdit, 0, 0, 145, 22},
        {"Edit", kNewPassword, "", kEdit | ES_PASSWORD, 0, 0, 145, 22},
        {"Edit", kRecoveryConfirm, "", kEdit | ES_PASSWORD, 0, 0, 145, 22},
    };
    return t;
}

}  // namespace

CDlgForgetPassword::CDlgForgetPassword(CWnd* parent, IRecoverySink* recoverySink, ILobbyRequestSink* requestSink)
    : CSkinDialog(IDD, parent), m_recoverySink(recoverySink), m_requestSink(requestSink)
{
    // The record is sent as raw memory, so a field that no step fills goes out as zero.
    std::memset(&m_record, 0, sizeof m_record);
    RegisterDialogTemplate(IDD, RecoveryTemplate());
    m_canMaximize = false;
    m_maximized = false;
}

CDlgForgetPassword::~CDlgForgetPassword()
{
    DestroyWindow();
}

BOOL CDlgForgetPassword::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetTitle("找回密码");
    // A failure here comes before m_messageDlg exists, hence the system message box. The bars are
    // not made yet either.
    if (!LoadSkin(0)) {
        ::MessageBox(m_hWnd, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", nullptr,
                     MB_ICONERROR);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetFrameSize(502, 303);
    for (const ControlPlace& place : kStep1)
        Place(place.id, place.x, place.y, place.width, place.height);
    const std::string folder = ResourceFolder();
    m_closeBar = CreateButtonBarWithButton(this, this, 5, 0, kCloseButton,
                                           LoadBitmapFile((folder + "sys-dcls.bmp").c_str(), 0), true, false, true);
    m_stepBar = CreateButtonBar(this, this, 178, 245, 0, true, true);
    m_stepBar->AddButton(kNextButton, 0, LoadBitmapFile((folder + "FrogetPassword/next.bmp").c_str(), 0), true);
    m_stepBar->AddButton(kConfirmButton, 1, LoadBitmapFile((folder + "FrogetPassword/confirm.bmp").c_str(), 0), true);
    // Both buttons live on one bar and only the current step's is shown; OnQuestionInfo swaps
    // them.
    m_stepBar->ShowButton(kConfirmButton, FALSE);
    m_stepBar->MoveButton(kConfirmButton, 178, 255);
    for (const int id : {kNextButton, kConfirmButton})
        KeepButtonInContent(this, m_stepBar, id);
    for (size_t i = 0; i < std::size(kRecoveryEditIds); ++i) {
        m_edits[i].SubclassDlgItem(kRecoveryEditIds[i], this);
        m_edits[i].LimitText(kRecoveryEditLimits[i]);
    }
    m_codeLink.SubclassDlgItem(kRecoveryCodeLink, this);
    m_codeLink.m_link.kind = 2;
    // OnLinkId compares against this id to know that a new code is wanted.
    m_codeLink.m_link.id = 1;
    m_codeLink.m_link.sink = this;
    CRect codeFrame;
    // The frame must already have been moved by Place. GetWindowRect gives screen coordinates,
    // while the code picture is a child and needs client ones.
    GetDlgItem(kRecoveryCodeFrame)->GetWindowRect(&codeFrame);
    ScreenToClient(&codeFrame);
    m_verifyCode.Create(this, codeFrame);
    m_messageDlg = std::make_unique<CMessageDlg>(this);
    m_messageDlg->Create(this);
    return TRUE;
}

void CDlgForgetPassword::Place(int id, int x, int y, int width, int height)
{
    // Table places count from the content area: with an origin of (5, 30), the account box at
    // (183, 61) lands at (188, 91). An id without a control is ignored.
    if (CWnd* control = GetDlgItem(id))
        control->MoveWindow(m_contentOrigin.x + x, m_contentOrigin.y + y, width, height);
}

LRESULT CDlgForgetPassword::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DialogMessage::kResult:
        return OnResultMessage(static_cast<int32_t>(wParam));
    case DialogMessage::kQuestionInfo:
        // The record is copied during the call, so the sender needs to keep it only until the
        // message returns.
        OnQuestionInfo(reinterpret_cast<const void*>(lParam));
        return 0;
    case WM_CTLCOLORSTATIC:
        // The link colours itself (on a transparent ground too), as the registration form's do.
        if (CWnd::FromHandle(reinterpret_cast<HWND>(lParam))->GetDlgCtrlID() == kRecoveryCodeLink)
            break;
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        // A hollow brush paints nothing, which leaves the step picture visible behind the labels.
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    case WM_COMMAND:
        // The dialog manager sends IDOK for the Enter key although the template has no such
        // button. It is taken as a click on the current step's button and kept from the base
        // class.
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0) {
            OnButtonClick(m_step == 1 ? kNextButton : kConfirmButton);
            return 0;
        }
        break;
    default:
        break;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

std::string CDlgForgetPassword::GetResultText(int index) const
{
    // OnResultMessage sets both texts, so a caller reads them after the reset reply.
    return index == 0 ? m_accountName : m_password;
}

bool CDlgForgetPassword::SendResultMessage(int32_t code, int32_t value)
{
    // The :: is needed because the member of the same name hides the free function.
    return ::SendResultMessage(m_hWnd, code, value);
}

void CDlgForgetPassword::OnButtonClick(int id)
{
    if (id == kCloseButton)
        EndDialog(IDCANCEL);
    else if (id == kNextButton)
        AskQuestion();
    else if (id == kConfirmButton)
        SendReset();
}

void CDlgForgetPassword::ShowFailure(const FieldFailure& failure)
{
    // The failing control's id goes along as the user value, so OnMessageResult can give it the
    // focus after the box is dismissed.
    m_messageDlg->ShowMessage(failure.text, 0x10, this, failure.control, 0, 1);
}

void CDlgForgetPassword::AskQuestion()
{
    std::string account, code;
    GetDlgItemText(kRecoveryAccount, account);
    GetDlgItemText(kRecoveryCode, code);
    if (const FieldFailure failure = CheckRecoveryQuestion(account, code, m_verifyCode.GetCode())) {
        // A failed code is used up: a new picture is drawn and the box emptied. Other failures
        // leave the typed code as it is.
        if (failure.control == kRecoveryCode) {
            m_verifyCode.NewCode();
            SetDlgItemText(kRecoveryCode, "");
        }
        ShowFailure(failure);
        return;
    }
    CopyField(m_record.account, account, 20);
    LobbyRequest request;
    // Clears the fields this request does not use, since the whole structure is handed over.
    std::memset(&request, 0, sizeof request);
    request.areaid = CGlobalConfig::GetInt("config.areaid", 0);
    CopyField(request.account, account, 20);
    request.type = kQuestionRequest;
    if (m_requestSink)
        m_requestSink->SendLobbyRequest(&request);
}

void CDlgForgetPassword::SendReset()
{
    std::string account, answer, password, confirm;
    // The account box is hidden in step 2 but keeps its text, so the name from step 1 is read and
    // checked again.
    GetDlgItemText(kRecoveryAccount, account);
    GetDlgItemText(kRecoveryAnswer, answer);
    GetDlgItemText(kNewPassword, password);
    GetDlgItemText(kRecoveryConfirm, confirm);
    if (const FieldFailure failure = CheckRecoveryReset(account, answer, password, confirm)) {
        ShowFailure(failure);
        return;
    }
    CopyField(m_record.account, account, 20);
    CopyField(m_record.answer, answer, 20);
    m_record.kind = 1;
    // The record takes the digest of the new password, not the typed text. Fields not set in this
    // method keep what OnQuestionInfo received.
    CopyField(m_record.newdigest, PasswordDigestString(password));
    m_record.areaid = CGlobalConfig::GetInt("config.areaid", 0);
    if (m_recoverySink)
        m_recoverySink->Send25160(&m_record);
}

void CDlgForgetPassword::OnQuestionInfo(const void* record)
{
    if (!record)
        return;
    // Replaces the whole shared record, so the sender must supply at least sizeof m_record bytes.
    // SendReset writes the account again afterwards.
    std::memcpy(&m_record, record, sizeof m_record);
    for (int id : {kRecoveryAccount, kRecoveryCode, kRecoveryCodeFrame, kRecoveryCodeLink})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    // The code picture is a window of its own, not one of the ids above, and has to be hidden
    // separately.
    m_verifyCode.ShowWindow(SW_HIDE);
    m_stepBar->ShowButton(kNextButton, FALSE);
    // Set before the redraw, because DrawContent picks the picture by the step.
    m_step = 2;
    RedrawFrame();
    Invalidate(TRUE);
    for (const ControlPlace& place : kStep2) {
        Place(place.id, place.x, place.y, place.width, place.height);
        GetDlgItem(place.id)->ShowWindow(SW_SHOW);
    }
    m_stepBar->ShowButton(kConfirmButton, TRUE);
    SetDlgItemText(kQuestionText, QuestionText(m_record.question));
    GetDlgItem(kRecoveryAnswer)->SetFocus();
}

LRESULT CDlgForgetPassword::OnResultMessage(int32_t code)
{
    for (int id : {kRecoveryAnswer, kNewPassword, kRecoveryConfirm})
        SetDlgItemText(id, "");
    // Taken from the record, where SendReset put the name it sent.
    m_accountName = m_record.account;
    GetDlgItemText(kNewPassword, m_password);
    switch (code) {
    case 0:
        m_messageDlg->ShowMessage("密码重置成功，请重新登录。", 0x40, this, kRecoveryEndOk, 0, 1);
        return 0;
    case ResultCode::NoSuchPlayer:
        m_messageDlg->ShowMessage("该用户名不存在，请认真核对后再做尝试", 0x10, this, kRecoveryEndCancel, 0, 1);
        return 1;
    // Shows the same text as code 0 and also closes with IDOK, but returns 1; only code 0 returns
    // 0.
    case ResultCode::PasswordChanged:
        m_messageDlg->ShowMessage("密码重置成功，请重新登录。", 0x40, this, kRecoveryEndOk, 0, 1);
        return 1;
    case ResultCode::WrongAnswer:
        m_messageDlg->ShowMessage("密码保护问题回答不正确，无法重新设置密码", 0x10, this, kRecoveryEndCancel, 0, 1);
        return 1;
    // Like the named failures, an unknown code closes the dialog with IDCANCEL once its box is
    // dismissed, so another try starts from a new dialog.
    default: {
        char text[192];
        std::snprintf(text, sizeof text, "系统繁忙，不能为您找回密码，错误代码 = %ld，请稍后重试，更多信息，请联系客服",
                      static_cast<long>(code));
        m_messageDlg->ShowMessage(text, 0x10, this, kRecoveryEndCancel, 0, 1);
        return 1;
    }
    }
}

void CDlgForgetPassword::OnMessageResult(int, int userValue)
{
    // The box's result is ignored: however it is dismissed, the user value decides. Values other
    // than the two ends are control ids from ShowFailure.
    if (userValue == kRecoveryEndOk)
        EndDialog(IDOK);
    else if (userValue == kRecoveryEndCancel)
        EndDialog(IDCANCEL);
    else if (CWnd* control = GetDlgItem(userValue))
        control->SetFocus();
}

void CDlgForgetPassword::OnLinkId(int id)
{
    if (id == 1)
        m_verifyCode.NewCode();
}

void CDlgForgetPassword::DrawContent(COffscreenDC* dc)
{
    // The picture is loaded again on each draw, so the previous image is released first and a
    // change of m_step shows at the next paint. If loading fails, no picture is drawn.
    m_stepPicture.Destroy();
    const char* name = m_step == 1 ? "FrogetPassword/forgetpwd1.png" : "FrogetPassword/forgetpwd2.png";
    if (LoadImageFile(&m_stepPicture, (ResourceFolder() + name).c_str(), true))
        m_stepPicture.AlphaBlend(dc, m_contentOrigin.x, m_contentOrigin.y);
}

void CDlgForgetPassword::OnDestroy()
{
    // The bars were created in OnInitDialog and are owned here. Setting the pointers to null keeps
    // a later delete harmless.
    delete m_closeBar;
    m_closeBar = nullptr;
    delete m_stepBar;
    m_stepBar = nullptr;
    CSkinDialog::OnDestroy();
}
