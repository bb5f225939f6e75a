// The registration form: a new player's account checked field by field and sent as message 25050.
#include "DlgRegister.h"

#include <QLineEdit>

#include <cstdio>
#include <cstdlib>

#include "AvatarPictures.h"
#include "ButtonInContent.h"
#include "ResultMessage.h"
#include "ServiceRules.h"
#include "common/protocol/ResultCode.h"
#include "controls/ResourceFolder.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/MacAddress.h"
#include "foundation/config/PasswordDigest.h"
#include "lobby/core/MainDialog.h"
#include "lobby/core/RegisterSink.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/browser/WebAddress.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Button.h"
#include "platform/win/Edit.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Static.h"

namespace {

// The edit boxes in m_edits, in this order.
constexpr int kRegisterEditIds[] = {CDlgRegister::kAccount,   CDlgRegister::kNickname, CDlgRegister::kPassword,
                                    CDlgRegister::kConfirm,   CDlgRegister::kAnswer,   CDlgRegister::kReferrer,
                                    CDlgRegister::kLegalName, CDlgRegister::kIdCard,   CDlgRegister::kCode};
// The longest text each box takes (its record field less the terminating zero).
constexpr UINT kRegisterEditLimits[] = {16, 16, 16, 16, 20, 11, 16, 18, 4};
// The order counts: OnInitDialog sets up m_links by index, 0 for the head, 1 for the figure, 2 for
// the code and 3 for the agreement.
constexpr int kRegisterLinkIds[] = {CDlgRegister::kHeadLink, CDlgRegister::kFigureLink, CDlgRegister::kCodeLink,
                                    CDlgRegister::kAgreementLink};

// These travel in the same userValue as the control ids that ask for the focus. OnMessageResult
// tests them first, so a control with id 1 or 2 could not be named there.
enum RegisterEnd { kRegisterEndOk = 1, kRegisterEndCancel = 2 };

constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// In Win32 a Static without SS_NOTIFY lets mouse clicks pass through to its parent, so the links
// need it.
constexpr DWORD kLinkStyle = SS_NOTIFY | WS_VISIBLE;

// The size must agree with SetFrameSize in OnInitDialog. The two picture frames and the code frame
// lack WS_VISIBLE because they only mark places for DrawContent and the verification code.
// WS_GROUP on the first radio button joins the two into one group, so choosing one clears the
// other.
DialogTemplate RegisterTemplate()
{
    using C = CDlgRegister;
    DialogTemplate t;
    t.width = 516;
    t.height = 692;
    t.caption = "新用户注册";
    t.controls = {
        {"Edit", C::kAccount, "", kEditStyle, 140, 80, 135, 23},
        {"Edit", C::kNickname, "", kEditStyle, 140, 120, 135, 23},
        {"Edit", C::kPassword, "", kEditStyle | ES_PASSWORD, 140, 163, 135, 23},
        {"Edit", C::kConfirm, "", kEditStyle | ES_PASSWORD, 140, 203, 135, 23},
        {"ComboBox", C::kQuestion, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 140, 249, 135, 300},
        {"Edit", C::kAnswer, "", kEditStyle, 140, 284, 135, 23},
        {"Button", C::kFemale, "女", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 140, 330, 40, 20},
        {"Button", C::kMale, "男", BS_AUTORADIOBUTTON | WS_VISIBLE, 230, 330, 40, 20},
        {"Static", C::kHeadFrame, "", SS_LEFT, 144, 371, 68, 68},
        {"Static", C::kFigureFrame, "", SS_LEFT, 264, 371, 68, 68},
        {"Static", C::kHeadLink, "修改", kLinkStyle, 221, 390, 30, 15},
        {"Static", C::kFigureLink, "修改", kLinkStyle, 345, 390, 30, 15},
        {"Edit", C::kReferrer, "", kEditStyle, 140, 458, 135, 23},
        {"Edit", C::kLegalName, "", kEditStyle, 140, 500, 135, 23},
        {"Edit", C::kIdCard, "", kEditStyle, 140, 544, 135, 23},
        {"Edit", C::kCode, "", kEditStyle, 140, 586, 56, 23},
        {"Static", C::kCodeFrame, "", SS_LEFT, 209, 586, 59, 23},
        {"Static", C::kCodeLink, "看不清楚，换一张", kLinkStyle, 294, 593, 200, 15},
        {"Static", C::kAgreementLink, "《网络服务使用协议》", kLinkStyle, 340, 640, 135, 23},
    };
    return t;
}

// The referrer's numeric account: 0 when the box is empty or holds anything but a number.
int32_t ReadReferrer(const std::string& text)
{
    char* end = nullptr;
    const int32_t value = StrToLong32(text.c_str(), &end);
    // The end pointer shows whether the whole text was used: "12345" gives 12345, while "123x"
    // stops at the x and gives 0.
    return text.empty() || *end != '\0' ? 0 : value;
}

// A count below 1 would divide by zero; such a configuration gets picture 0.
int32_t RandomBelow(int32_t count)
{
    // A count of 5 gives 0 to 4; a count of 0 is raised to 1, and the remainder is then 0.
    return std::rand() % std::max(count, 1);
}

}  // namespace

// Zeroes the record that collects the whole registration. Pictures and question are written into
// it as the user picks them, the typed fields only at FillRequest. The template has to be
// registered under IDD before the window is created from it.
CDlgRegister::CDlgRegister(CWnd* parent, IRegisterSink* sink) : CSkinDialog(IDD, parent), m_sink(sink)
{
    std::memset(&m_request, 0, sizeof m_request);
    RegisterDialogTemplate(IDD, RegisterTemplate());
    LoadImageFile(&m_background, (ResourceFolder() + "Register/reg01.png").c_str(), true);
    m_canMaximize = false;
    m_maximized = false;
}

CDlgRegister::~CDlgRegister()
{
    // Destroying the window here lets OnDestroy of this class run while its members are still
    // alive.
    DestroyWindow();
}

BOOL CDlgRegister::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // Hidden until the skin, buttons, pictures and code are in place, then shown at the end, so
    // the form does not appear half built.
    ShowWindow(SW_HIDE);
    m_messageDlg = std::make_unique<CMessageDlg>(this);
    m_messageDlg->Create(this);
    // Without the skin the form cannot be used. The plain system message box reports it, and the
    // dialog ends as cancelled before its buttons are made.
    if (!LoadSkin(0)) {
        ::MessageBox(m_hWnd, "初始化失败，可能因为缺少文件，请重新安装，更多的信息，请与客服联系", nullptr,
                     MB_ICONERROR);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetFrameSize(516, 692);
    const std::string folder = ResourceFolder();
    m_closeBar = CreateButtonBarWithButton(this, this, 5, 0, kCloseButton,
                                           LoadBitmapFile((folder + "sys-dcls.bmp").c_str(), 0), true, false, true);
    m_registerBar = CreateButtonBarWithButton(this, this, 135, 25, kRegisterButton,
                                              LoadBitmapFile((folder + "Register/regbutton.bmp").c_str(), 0), true,
                                              true, false);
    KeepButtonInContent(this, m_registerBar, kRegisterButton);
    for (size_t i = 0; i < std::size(kRegisterEditIds); ++i) {
        // m_edits, the ids and the limits share one index. SwallowInAccountBox relies on the
        // account box being number 0.
        m_edits[i].SubclassDlgItem(kRegisterEditIds[i], this);
        m_edits[i].LimitText(kRegisterEditLimits[i]);
    }
    // The sample has the 18 characters that the box's limit allows.
    WidenToShow(kIdCard, "00000000000000000X");
    for (size_t i = 0; i < std::size(kRegisterLinkIds); ++i) {
        m_links[i].SubclassDlgItem(kRegisterLinkIds[i], this);
        m_links[i].m_link.sink = this;
        m_links[i].m_link.kind = 2;
    }
    // These numbers are what OnLinkId tests: 0 and 1 open the picture chooser, 3 draws a new code.
    // The agreement link has kind 0 and carries an address and a title instead, for OnLinkAction.
    m_links[0].m_link.id = 0;
    m_links[1].m_link.id = 1;
    m_links[2].m_link.id = 3;
    m_links[3].m_link.kind = 0;
    m_links[3].m_link.first = CGlobalConfig::GetLink("config.mainsite", "config.register.agree");
    m_links[3].m_link.second = CGlobalConfig::GetString("config.register.agreetitle");
    // The first two arguments are the range to clear, the third the button to check. The form
    // therefore starts with gender 0 unless the user changes it.
    CheckRadioButton(kMale, kFemale, kFemale);
    InitTooltips();
    const AvatarCounts& counts = GetAvatarCounts();
    // A player who does not choose pictures registers with these random ones, which DrawContent
    // shows from the start.
    m_request.headpicture = RandomBelow(counts.client);
    m_request.figure = RandomBelow(counts.lobby);
    m_questions.SubclassDlgItem(kQuestion, this);
    // The prompt is index 0, which matches the 0 that the cleared record holds for the question.
    // The real questions count from 1, in the order of kSecurityQuestions.
    m_questions.AddString("请选择密保问题...");
    for (const char* question : kSecurityQuestions)
        m_questions.AddString(question);
    m_questions.SetCurSel(0);
    CRect codeFrame;
    GetDlgItem(kCodeFrame)->GetWindowRect(&codeFrame);
    ScreenToClient(&codeFrame);
    m_verifyCode.Create(this, codeFrame);
    GetDlgItem(kAccount)->SetFocus();
    ShowWindow(SW_SHOW);
    // FALSE tells the dialog code that the focus has been set here; TRUE would let it choose a
    // control itself.
    return FALSE;
}

// A box too narrow for its longest text in its own font grows to the right until it shows it
// whole (an identity number of 18 characters, say, in a font wider than the form was drawn for).
void CDlgRegister::WidenToShow(int id, const char* longest)
{
    // Without a CEdit or its Qt line edit there is nothing to measure, and the box keeps its size.
    auto* box = dynamic_cast<CEdit*>(GetDlgItem(id));
    const QLineEdit* line = box ? box->GetLineEdit() : nullptr;
    if (!line)
        return;
    // The frame, the box's own margins and the caret beside the last character.
    const int margins = line->width() - line->contentsRect().marginsRemoved(line->textMargins()).width() + 8;
    // With margins of 18 and a sample text 130 wide, 148 are needed: a box of 135 grows to 148
    // with its left edge in place, while one of 150 is left as it is.
    const int needed = line->fontMetrics().horizontalAdvance(QString::fromLatin1(longest)) + margins;
    CRect place;
    box->GetWindowRect(&place);
    ScreenToClient(&place);
    if (needed > place.Width())
        box->MoveWindow(place.left, place.top, needed, place.Height());
}

void CDlgRegister::InitTooltips()
{
    static const struct {
        int id;
        const char* text;
    } kTips[] = {
        {kAccount,
         "您可以用QQ或手机号作为您的用户名，这样更好记。\r\n 您的用户名可由4到16个字母数字组成，不能使用汉字及 @ . _ "
         "以外特殊字符。"},
        {kNickname,
         "通过昵称您可以展示您的个性。\r\n  您的昵称由4到16个字符组成，可以使用汉字、字母、数字，不能使用特殊字符。"},
        {kPassword, "您的密码由6到16个的字母、数字组成，不能使用特殊字符。"},
        {kCode, "请输入与右侧框内完全一致的数字，如右侧框内数字看不清楚，可以单击再更换一张。"},
        {kReferrer, "请输入推荐您到本平台来的玩家数字id，平台将可能给予您和他一定的奖励，也可以不填写。"},
    };
    // Tips are optional: if the window cannot be made the form works without them, and
    // PreTranslateMessage tests the handle before relaying.
    if (!m_tips.Create(this, TTS_BALLOON))
        return;
    // A tooltip breaks lines, including those at \r\n, only once a maximum width is set.
    m_tips.SetMaxTipWidth(300);
    m_tips.SetTipTextColor(RGB(76, 76, 76));
    m_tips.SetTipBkColor(RGB(242, 246, 251));
    for (const auto& tip : kTips)
        m_tips.AddTool(GetDlgItem(tip.id), tip.text);
}

// Only letters, digits and the keys below 129 reach the account box; nothing can be pasted into it.
bool CDlgRegister::SwallowInAccountBox(const MSG* msg) const
{
    // Messages for other windows pass untouched; the restriction is for the account box alone.
    if (msg->hwnd != m_edits[0].m_hWnd)
        return false;
    switch (msg->message) {
    case WM_KEYDOWN:
        // Covers the two paste shortcuts, Ctrl+V and Shift+Insert. GetKeyState is negative while
        // the key is held down.
        return msg->wParam > 128 || (msg->wParam == 'V' && GetKeyState(VK_CONTROL) < 0) ||
            (msg->wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0);
    case WM_CHAR:
        return msg->wParam >= 0x80;
    // Swallowing both halves of the click keeps the box's context menu, and the paste command in
    // it, from opening.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:  // the X selection's paste
    case WM_MBUTTONUP:
        return true;
    default:
        return false;
    }
}

BOOL CDlgRegister::PreTranslateMessage(MSG* msg)
{
    // The tips see the message first, because the returns below would otherwise hide mouse
    // messages from them.
    if (m_tips.m_hWnd)
        m_tips.RelayEvent(msg);
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        // A disabled button means the registration is out: Enter may no more send a second than a click.
        const CWnd* button = GetDlgItem(kRegisterButton);
        if (!button || button->IsWindowEnabled())
            OnButtonClick(kRegisterButton);
        // Enter ends here whether or not it submitted, so the base class cannot treat it as a
        // press of the default button.
        return TRUE;
    }
    if (SwallowInAccountBox(msg))
        return TRUE;
    return CSkinDialog::PreTranslateMessage(msg);
}

LRESULT CDlgRegister::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DialogMessage::kResult:
        return OnResultMessage(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
    case DialogMessage::kAccountName:
        // Hands out a pointer into m_request: it is valid while the dialog object lives, and the
        // text is empty until FillRequest has run.
        return reinterpret_cast<LRESULT>(m_request.account);
    case DialogMessage::kVerifyIndex:
        return GetVerifyIndex();
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        const int id = CWnd::FromHandle(reinterpret_cast<HWND>(lParam))->GetDlgCtrlID();
        // Only the two radio buttons become transparent, so that the background picture shows
        // behind them. The other controls get the base class's colours.
        if (id != kMale && id != kFemale)
            break;
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    }
    case WM_COMMAND: {
        if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == kQuestion) {
            // The selection is stored at once; ReadForm takes the question from the record, not
            // from the list.
            m_request.question = m_questions.GetCurSel();
            return 0;
        }
        // The register button's own click first: its id is IDOK's, whose handler is empty.
        LRESULT clicked = 0;
        if (Reflect(message, wParam, lParam, &clicked))
            return clicked;
        // HIWORD 0 is a click or a command without a control. Stopping it here keeps the base
        // class from closing the dialog as accepted before the server has answered.
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0)
            return 0;
        break;
    }
    case WM_SETFOCUS:
        return 0;
    default:
        break;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

std::string CDlgRegister::GetResultText(int index) const
{
    // Index 0 is the account name, and other values give the password. Both are empty until
    // FillRequest has stored them.
    return index == 0 ? m_accountName : m_password;
}

bool CDlgRegister::SendResultMessage(int32_t code, int32_t value)
{
    // The :: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    return ::SendResultMessage(m_hWnd, code, value);
}

std::string CDlgRegister::GetAccountName() const
{
    return m_request.account;
}

int32_t CDlgRegister::GetVerifyIndex() const
{
    // Returns the head picture's number, the same value that DialogMessage::kVerifyIndex reports.
    return m_request.headpicture;
}

void CDlgRegister::OnButtonClick(int id)
{
    if (id == kCloseButton)
        EndDialog(IDCANCEL);
    else if (id == kRegisterButton)
        Submit();
}

// Gathers what CheckRegisterForm needs, including the code on display to compare with the typed
// one. The referrer is left out because it is not checked; FillRequest reads it.
RegisterForm CDlgRegister::ReadForm() const
{
    RegisterForm form;
    GetDlgItemText(kAccount, form.account);
    GetDlgItemText(kNickname, form.nickname);
    GetDlgItemText(kPassword, form.password);
    GetDlgItemText(kConfirm, form.confirm);
    form.question = m_request.question;
    GetDlgItemText(kAnswer, form.answer);
    GetDlgItemText(kLegalName, form.legalName);
    GetDlgItemText(kIdCard, form.idCard);
    GetDlgItemText(kCode, form.code);
    form.shownCode = m_verifyCode.GetCode();
    return form;
}

void CDlgRegister::Submit()
{
    const RegisterForm form = ReadForm();
    // Declared outside the condition so that the buffer lives until ShowFailure has shown the
    // text.
    char idMessage[128] = {};
    if (const FieldFailure failure = CheckRegisterForm(form, idMessage)) {
        // A wrong code is used up: a new one is drawn and the box emptied. After a failure in
        // another field the code and its typed text stay.
        if (failure.control == kCode) {
            m_verifyCode.NewCode();
            SetDlgItemText(kCode, "");
        }
        ShowFailure(failure);
        return;
    }
    FillRequest(form);
    if (!m_sink)
        return;
    m_sink->Send25050(&m_request);
    // Blocks a second registration while the first is out, for Enter as well, which tests this
    // state. OnResultMessage enables the button again only for failures the user can correct in
    // the form.
    m_registerBar->EnableButton(kRegisterButton, FALSE);
}

void CDlgRegister::FillRequest(const RegisterForm& form)
{
    CopyField(m_request.account, form.account);
    // The account name and password are also kept as typed for GetResultText; the record itself
    // gets the password only as a digest.
    m_accountName = form.account;
    CopyField(m_request.nickname, form.nickname);
    m_password = form.password;
    CopyField(m_request.pwddigest, PasswordDigestString(form.password));
    CopyField(m_request.answer, form.answer);
    CopyField(m_request.legalname, form.legalName);
    CopyField(m_request.idcard, form.idCard);
    std::string referrer;
    GetDlgItemText(kReferrer, referrer);
    m_request.referrer = ReadReferrer(referrer);
    // A radio button's state is read at submit time, so no handler has to follow the changes. 1
    // stands for the male button, 0 for the female.
    m_request.gender = IsDlgButtonChecked(kMale) == BST_CHECKED ? 1 : 0;  // clicked or chosen with the arrows
    m_request.areaid = CGlobalConfig::GetInt("config.areaid", 0);
    m_request.constant = 1;
    CopyField(m_request.mac, GetMacAddress());
}

void CDlgRegister::ShowFailure(const FieldFailure& failure)
{
    // The control's id goes along as the user value and comes back in OnMessageResult, which puts
    // the focus on that control once the message is closed.
    m_messageDlg->ShowMessage(failure.text, 0x10, this, failure.control, 0, 1);
}

// Sorts the answer into three outcomes. Success ends the dialog with IDOK; a failure tied to one
// field keeps it open and enables the button; other failures, listed or unknown, end it with
// IDCANCEL. The ending itself waits for OnMessageResult, so the user reads the message first.
// Returns 0 for success and 1 otherwise.
LRESULT CDlgRegister::OnResultMessage(int32_t code, int32_t beans)
{
    static const struct {
        int32_t code;
        const char* text;
        int focus;  // the control that gets the focus; the dialog stays open
    } kFieldFailures[] = {
        {ResultCode::NicknameCharacters, "昵称含有不正确的字符，请重新输入", kNickname},
        {ResultCode::AccountNameLength, "用户名由4-16个字符组成，请重新输入", kAccount},
        {ResultCode::NicknameLength, "昵称由4-16个字符组成，请重新输入", kNickname},
        {ResultCode::PasswordLength, "密码由6-16个字符组成，请重新输入", kPassword},
        {ResultCode::AnswerLength, "密码保护问题答案过短或者过长，请重新输入", kAnswer},
        {ResultCode::AccountNameTaken, "用户名已存在，请重新输入", kAccount},
        {ResultCode::NicknameTaken, "昵称已存在，请重新输入", kNickname},
    };
    static const struct {
        int32_t code;
        const char* text;
    } kFinalFailures[] = {
        {ResultCode::NoMacAddress, "注册异常，无法获取本机MAC地址，请检查您的机器设置。更多信息，请联系客服"},
        {ResultCode::MachineRegistrationsFull, "您的电脑今日注册数已超过上限，更多信息，请联系客服"},
        {ResultCode::AddressRegistrationsFull, "您的IP今日注册数已超过上限，更多信息，请联系客服"},
        {ResultCode::UnderAge, "您未满18周岁，不能注册账号！"},
    };
    if (code == 0) {
        char text[128];
        // A server value of 0 is shown as 5000; 8000 is shown as 8000.
        std::snprintf(text, sizeof text, "注册成功，系统赠送您%d欢乐豆，祝您开心。", beans != 0 ? beans : 5000);
        m_messageDlg->ShowMessage(text, 0x40, this, kRegisterEndOk, 0, 1);
        return 0;
    }
    for (const auto& failure : kFieldFailures)
        if (failure.code == code) {
            m_messageDlg->ShowMessage(failure.text, 0x10, this, failure.focus, 0, 1);
            // The form stays open for a correction, so the button must work again; otherwise
            // neither a click nor Enter could resend it.
            m_registerBar->EnableButton(kRegisterButton, TRUE);
            return 1;
        }
    for (const auto& failure : kFinalFailures)
        if (failure.code == code) {
            m_messageDlg->ShowMessage(failure.text, 0x10, this, kRegisterEndCancel, 0, 1);
            return 1;
        }
    // Codes in neither table end the registration like the final failures, with the number in the
    // text.
    char text[192];
    std::snprintf(text, sizeof text, "系统繁忙，不能进行注册操作，错误代码 = %ld，请稍后重试，更多信息，请联系客服",
                  static_cast<long>(code));
    m_messageDlg->ShowMessage(text, 0x10, this, kRegisterEndCancel, 0, 1);
    return 1;
}

void CDlgRegister::OnMessageResult(int, int userValue)
{
    // The result is ignored since these messages only inform. What remains after the two endings
    // is a control id, and an id without a control is passed over.
    if (userValue == kRegisterEndOk)
        EndDialog(IDOK);
    else if (userValue == kRegisterEndCancel)
        EndDialog(IDCANCEL);
    else if (CWnd* control = GetDlgItem(userValue))
        control->SetFocus();
}

void CDlgRegister::OnLinkId(int id)
{
    if (id == 0 || id == 1) {
        // The chooser gets both current numbers and the link's id, which tells it which of the two
        // links was clicked.
        m_avatars.Open(this, m_request.headpicture, m_request.figure, id);
        m_avatars.PlaceBeside(this);
    } else if (id == 3) {
        m_verifyCode.NewCode();
    }
}

void CDlgRegister::OnLinkAction(int kind, std::string address, std::string)
{
    // An address missing from the configuration makes the link do nothing.
    if (kind == 0 && !address.empty())
        OpenWebAddress(address);
}

void CDlgRegister::OnAvatarPicked(int kind, int number)
{
    // The kinds run opposite to the link ids: here 0 is the figure and 1 the head. The repaint
    // below follows the same numbering and has to change with it.
    if (kind == 0)
        m_request.figure = number;
    else if (kind == 1)
        m_request.headpicture = number;
    RepaintFrame(kind == 0 ? kFigureFrame : kHeadFrame);
}

void CDlgRegister::RepaintFrame(int id)
{
    CRect frame;
    GetDlgItem(id)->GetWindowRect(&frame);
    ScreenToClient(&frame);
    // Two pixels more on each side: a frame of 68 by 68 repaints 72 by 72.
    frame.InflateRect(2, 2);
    RedrawFrame();
    InvalidateRect(&frame);
}

void CDlgRegister::DrawContent(COffscreenDC* dc)
{
    // The background goes first, since the title and pictures are painted over it. If it failed to
    // load, the rest is still drawn.
    if (!m_background.IsNull())
        m_background.AlphaBlend(dc, m_contentOrigin.x, m_contentOrigin.y);
    DrawOutlinedText(dc, CRect(27, 4, 200, 25), "新用户注册", GetCaptionFont(), DT_VCENTER, RGB(255, 255, 255),
                     RGB(1, 137, 255));
    CRect head, figure;
    GetDlgItem(kHeadFrame)->GetWindowRect(&head);
    GetDlgItem(kFigureFrame)->GetWindowRect(&figure);
    ScreenToClient(&head);
    ScreenToClient(&figure);
    // The pictures are painted by the dialog at the hidden frames' positions, so moving a frame in
    // the template moves its picture. The figure gets 64 by 64 of the frame's 68.
    DrawHeadPicture(dc, m_request.headpicture, head.left, head.top);
    DrawFigurePicture(dc, m_figure, m_request.figure,
                      CRect(figure.left, figure.top, figure.left + 64, figure.top + 64));
}

void CDlgRegister::OnDestroy()
{
    // The chooser and the button bars are released before the base class finishes the destruction.
    // Clearing the pointers after delete keeps a later use from reaching freed bars, and a second
    // delete of null does nothing.
    m_avatars.Close();
    m_figure.reset();
    delete m_closeBar;
    m_closeBar = nullptr;
    delete m_registerBar;
    m_registerBar = nullptr;
    if (m_tips.m_hWnd)
        m_tips.DestroyWindow();
    CSkinDialog::OnDestroy();
}
