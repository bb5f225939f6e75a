// The welfare dialog ("领取欢乐豆"): free beans claimed a few times a day behind a verification code.
#include "WelfareDlg.h"

#include <cstdio>

#include "common/protocol/ResultCode.h"
#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "lobby/core/MainDialog.h"
#include "lobby/core/ReliefCoinSink.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Static.h"

namespace {

// Lets the player ask for free beans after typing a verification code, and reports the answer.
// Claim compares the code and passes the request to the sink; the answer comes back later as a
// DialogMessage::kResult message, which OnResultMessage turns into a message box. Each box carries
// a number that returns in OnMessageResult and decides whether the dialog closes or a control gets
// the focus. The bars and the box are made in OnInitDialog, after the skin has loaded.
constexpr int32_t kWelfareClaimKind = 21;
// Control ids the box names when the answer was shown: closing it also closes the dialog.
constexpr int kClosesWithOk = 1, kClosesWithCancel = 2;

}  // namespace

CWelfareDlg::CWelfareDlg(CWnd* parent, IReliefCoinSink* sink) : CSkinDialog(IDD, parent), m_sink(sink)
{
    DialogTemplate t;
    t.width = 400;
    t.height = 200;
    t.caption = "领取欢乐豆";
    t.controls = {
        {"Static", 1110, "请输入验证码：", SS_LEFT | WS_VISIBLE, 40, 90, 115, 20},
        {"Edit", kCode, "", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 170, 86, 60, 21},
        {"Static", kCodePicture, "验证码", SS_LEFT, 245, 86, 57, 21},
    };
    RegisterDialogTemplate(IDD, t);
    m_canMaximize = false;
    m_maximized = false;
}

CWelfareDlg::~CWelfareDlg()
{
    // Done here, while the object is still a CWelfareDlg, so that its own OnDestroy runs and frees
    // the bars; from a base destructor the virtual call would no longer reach it.
    DestroyWindow();
}

BOOL CWelfareDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetTitle("领取欢乐豆");
    // Without the skin the dialog cancels itself before the code picture, the bars and the message
    // box are made.
    if (!LoadSkin(1)) {
        ::MessageBox(m_hWnd, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", nullptr,
                     MB_ICONERROR);
        Log(LOG_ERROR, "边框图片装载失败...");
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetFrameSize(400, 200);
    CRect codeFrame;
    // This static has no WS_VISIBLE: it only marks the place where the verification picture is
    // created.
    GetDlgItem(kCodePicture)->GetWindowRect(&codeFrame);
    ScreenToClient(&codeFrame);
    m_verifyCode.Create(this, codeFrame);
    const std::string folder = ResourceFolder();
    m_closeBar = CreateButtonBarWithButton(this, this, 5, 0, kCloseButton,
                                           LoadBitmapFile((folder + "sys-dcls.bmp").c_str(), 0), true, false, true);
    m_claimBar = CreateButtonBarWithButton(this, this, 130, 20, kClaimButton,
                                           LoadBitmapFile((folder + "Welfare/getwelfare.bmp").c_str(), 0), true, true,
                                           false);
    LoadImageFile(&m_banner, (folder + "Welfare/ban.png").c_str(), true);
    m_messageDlg = std::make_unique<CMessageDlg>(this);
    m_messageDlg->Create(this);
    return TRUE;
}

BOOL CWelfareDlg::PreTranslateMessage(MSG* msg)
{
    // Enter claims whichever control has the focus. Passed on, it would end as the IDOK command,
    // which WindowProc discards.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        OnButtonClick(kClaimButton);
        return TRUE;
    }
    return CSkinDialog::PreTranslateMessage(msg);
}

// The result message carries a ResultInfo pointer in lParam, read during the call only. Enter and
// Escape commands are swallowed, so they don't end the dialog.
LRESULT CWelfareDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DialogMessage::kResult:
        return OnResultMessage(reinterpret_cast<const ResultInfo*>(lParam));
    case WM_SHOWWINDOW:
        // A nonzero wParam means the window is being shown; the code field then gets the focus,
        // ready for typing.
        if (wParam)
            if (CWnd* code = GetDlgItem(kCode))
                code->SetFocus();
        break;
    case WM_CTLCOLORSTATIC:
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    case WM_COMMAND:
        if (HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
            return 0;
        break;
    default:
        break;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

void CWelfareDlg::DrawContent(COffscreenDC* dc)
{
    const CRect& content = GetContentRect();
    dc->FillSolidRect(&content, RGB(255, 255, 255));
    // A banner that failed to load is left out and the white ground stays.
    if (!m_banner.IsNull())
        m_banner.AlphaBlend(dc, content.left + 1, content.top + 1);
}

void CWelfareDlg::OnButtonClick(int id)
{
    if (id == kCloseButton) {
        // Emptied so that the old code isn't there when the dialog is shown again.
        SetDlgItemText(kCode, "");
        EndDialog(IDCANCEL);
    } else if (id == kClaimButton) {
        Claim();
    }
}

void CWelfareDlg::Claim()
{
    std::string typed;
    GetDlgItemText(kCode, typed);
    const bool same = typed == m_verifyCode.GetCode();
    // Renewed after the comparison and whatever its outcome, so a code serves for one attempt.
    // Renewing it earlier would compare the typed text with a picture the player never saw.
    m_verifyCode.NewCode();
    if (!same) {
        SetDlgItemText(kCode, "");
        // Carries kCode, so OnMessageResult puts the focus back into the code field and the dialog
        // stays open.
        m_messageDlg->ShowMessage("验证码不正确，请重新填写", 0x10, this, kCode, 0, 1);
        return;
    }
    // Nothing is shown at this point; the player hears of the outcome when the result message
    // arrives. Without a sink only the log line is written.
    if (m_sink)
        m_sink->RequestReliefCoin();
    else
        Log(LOG_DEBUG, "领取低保回调失败");
}

// Returns 0 for a successful claim and 1 for everything else, a null record included.
LRESULT CWelfareDlg::OnResultMessage(const ResultInfo* record)
{
    if (!record)
        return 1;
    char text[256];
    const bool claim = record->ext1 == kWelfareClaimKind;
    // A record of another kind is mapped to -1 to keep it away from the claim texts. For a claim,
    // the reason decides what ext2 means: beans granted, seconds to wait, or the bean limit.
    switch (claim ? record->reason : -1) {
    case 0:
        // ext3 is the number of claims left today: with ext2 = 2000 and ext3 = 2 the text reports
        // 2000 beans and two more claims; with 0 it says the day's claims are used up.
        if (record->ext3 != 0)
            std::snprintf(text, sizeof text, "领取欢乐豆成功，本次领取%d欢乐豆，今天还可以领取%d次。祝您游戏愉快！",
                          record->ext2, record->ext3);
        else
            std::snprintf(text, sizeof text,
                          "领取欢乐豆成功，本次领取%d欢乐豆，今天所有免费领取机会已经用完。祝您游戏愉快！",
                          record->ext2);
        m_messageDlg->ShowMessage(text, 0x40, this, kClosesWithOk, 0, 1);
        return 0;
    case ResultCode::DailyTotalReached:
        m_messageDlg->ShowMessage("您今天所有免费领取机会已经用完，请明天再来领取吧。", 0x40, this, kClosesWithCancel,
                                  0, 1);
        return 1;
    case ResultCode::ClaimedLately:
        std::snprintf(text, sizeof text, "您最近领取过欢乐豆，请%d秒后再领取。", record->ext2);
        m_messageDlg->ShowMessage(text, 0x40, this, kClosesWithCancel, 0, 1);
        return 1;
    case ResultCode::TooRichToClaim:
        std::snprintf(text, sizeof text,
                      "您当前的账户与银行中的欢乐豆多于%d，无法领取，请检查您银行中是否存放有欢乐豆。", record->ext2);
        m_messageDlg->ShowMessage(text, 0x40, this, kClosesWithCancel, 0, 1);
        return 1;
    default:
        break;
    }
    // Answers of another kind with one of the claim refusals are dropped without a box. The range
    // test relies on the refusal codes lying between DailyTotalReached and TooRichToClaim. What
    // remains gets the general error with its reason and ext1.
    if (!claim && record->reason >= ResultCode::DailyTotalReached && record->reason <= ResultCode::TooRichToClaim)
        return 1;
    std::snprintf(text, sizeof text,
                  "系统繁忙，不能为您免费领取欢乐豆，错误代码 = %ld(%ld)，请稍后重试，更多信息，请联系客服",
                  static_cast<long>(record->reason), static_cast<long>(record->ext1));
    m_messageDlg->ShowMessage(text, 0x10, this, kClosesWithCancel, 0, 1);
    return 1;
}

void CWelfareDlg::OnMessageResult(int, int userValue)
{
    // The two closing values are told apart from control ids by number alone, so no control that
    // should receive the focus may use id 1 or 2.
    if (userValue == kClosesWithOk || userValue == kClosesWithCancel) {
        SetDlgItemText(kCode, "");
        if (CWnd* code = GetDlgItem(kCode))
            code->SetFocus();
        // IDOK tells the opener that beans were granted; a refusal or an error ends with IDCANCEL.
        EndDialog(userValue == kClosesWithOk ? IDOK : IDCANCEL);
        return;
    }
    if (CWnd* control = GetDlgItem(userValue))
        control->SetFocus();
}

// The bars belong to this dialog and go before the base class tears down; the cleared pointers
// make a repeated call harmless.
void CWelfareDlg::OnDestroy()
{
    delete m_closeBar;
    m_closeBar = nullptr;
    delete m_claimBar;
    m_claimBar = nullptr;
    CSkinDialog::OnDestroy();
}
