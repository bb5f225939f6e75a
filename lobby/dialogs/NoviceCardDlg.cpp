// The card dialog: a novice or recharge card's sixteen-character code, redeemed with message 25170.
#include "NoviceCardDlg.h"

#include <cstdio>

#include "ServiceRecords.h"
#include "ServiceRules.h"
#include "common/protocol/ResultCode.h"
#include "common/protocol/ResultInfo.h"
#include "controls/OffscreenDC.h"
#include "controls/ResourceFolder.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/config/IniReader.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/core/MainDialog.h"
#include "lobby/core/NoviceCardSink.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Button.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Static.h"

namespace {

// Shows a popup with four four-character boxes and turns their content into one redeem request for
// the sink. The constructor registers the template and loads the background, and OnInitDialog then
// lays the controls out in pixels to fit that picture. Typing moves the focus from box to box, a
// pasted code fills all four, and OK leads through Submit to the sink. The answer arrives as a
// window message and ends in the message box, whose closing empties and hides the dialog or puts
// the focus on a control. Close runs only after EmptyCodes, since the window is kept.
constexpr int kCodeIds[] = {CNoviceCardDlg::kCode1, CNoviceCardDlg::kCode2, CNoviceCardDlg::kCode3,
                            CNoviceCardDlg::kCode4};
constexpr int kCodeX[] = {60, 139, 218, 297};
constexpr int kDragHeight = 27;

// The edits and the link stand at 0, 0 because OnInitDialog moves them; the window size given here
// also holds only while there is no background picture to take it from.
DialogTemplate CardTemplate()
{
    constexpr DWORD kCode = ES_NUMBER | ES_CENTER | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
    DialogTemplate t;
    t.width = 292;
    t.height = 133;
    t.dialogUnits = true;
    t.style = WS_POPUP;
    t.caption = "充值卡充值";  // until the kind of card names the box
    t.controls = {
        {"Edit", CNoviceCardDlg::kCode1, "", kCode, 0, 0, 40, 14},
        {"Edit", CNoviceCardDlg::kCode2, "", kCode, 0, 0, 40, 14},
        {"Edit", CNoviceCardDlg::kCode3, "", kCode, 0, 0, 40, 14},
        {"Edit", CNoviceCardDlg::kCode4, "", kCode, 0, 0, 40, 14},
        {"Static", CNoviceCardDlg::kLink, "", SS_NOTIFY | WS_VISIBLE, 0, 0, 60, 10},
        {"Button", CNoviceCardDlg::kAutoShow, "", BS_AUTOCHECKBOX, 10, 120, 10, 10},
        {"Static", 0, "下次不再自动提醒", SS_LEFT, 22, 120, 80, 10},
    };
    return t;
}

// The currency name of ext2; the coins are "楚币" in area 430000.
const char* CurrencyName(int32_t currency, int32_t areaid)
{
    switch (currency) {
    case 1:
        return "点券";
    case 2:
        return areaid == kChuArea ? "楚币" : "金币";
    case 3:
        return "欢乐豆";
    default:
        return "";
    }
}

// Each format takes exactly one long through %ld, the code itself, because OnResultMessage passes
// nothing else; a new text must keep to that.
const char* FailureFormat(int32_t reason)
{
    switch (reason) {
    case ResultCode::NoSuchPlayer:
        return "充值异常，错误码：%ld，您要充值的账号不存在，为确保您的利益，请及时与客服联系";
    case ResultCode::NoSuchCard:
        return "充值异常，错误码：%ld，您充值的卡密不存在，请仔细核对后再尝试，为确保您的利益，请及时与客服联系";
    case ResultCode::CardUsed:
        return "充值异常，错误码：%ld，您使用的卡密已经被使用，为确保您的利益，请及时与客服联系";
    case ResultCode::CardExpired:
        return "充值异常，错误码：%ld，您使用的卡密已经过期，为确保您的利益，请及时与客服联系";
    case ResultCode::NoviceCardTaken:
        return "充值异常，错误码：%ld，您充值的账号已经使用过新手卡";
    case ResultCode::CardOfAnotherPlatform:
        return "充值异常，错误码：%ld，您使用的卡密不是本平台的卡密，为确保您的利益，请及时与客服联系";
    case ResultCode::NoviceCardOverused:
        return "充值异常，错误码：%ld，您使用的为新手卡密，使用超过了平台限制，为确保您的利益，请及时与客服联系";
    case ResultCode::PublicNoviceCardOverused:
        return "充值异常，错误码：%ld，您使用的为新手公开卡密，使用超过了平台限制，为确保您的利益，请及时与客服联系";
    case ResultCode::NoviceCardClosed:
        return "充值异常，错误码：%ld，您使用的为新手卡密，本平台暂未开放其充值功能，为确保您的利益，请及时与客服联系";
    case ResultCode::PublicNoviceCardClosed:
        return "充值异常，错误码：%"
               "ld，您使用的为新手公开卡密，本平台暂未开放其充值功能，为确保您的利益，请及时与客服联系";
    default:
        return "充值异常，未知错误，错误码：%ld，为确保您的利益，请及时与客服联系";
    }
}

}  // namespace

CNoviceCardDlg::CNoviceCardDlg(CWnd* parent, INoviceCardSink* sink) : CDialog(IDD, parent), m_sink(sink)
{
    RegisterDialogTemplate(IDD, CardTemplate());
    m_normalFont.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "宋体");
    LoadImageFile(&m_background, (ResourceFolder() + "NoviceCard/bkgnd.png").c_str(), true);
    if (!m_background.IsNull())
        m_dragBand = CRect(0, 0, m_background.GetWidth(), kDragHeight);
}

// Destroying the window here, while this class's WindowProc still answers, lets WM_DESTROY delete
// the two button bars; from the base destructor the message would no longer reach it.
CNoviceCardDlg::~CNoviceCardDlg()
{
    DestroyWindow();
}

BOOL CNoviceCardDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The window takes the background's size before the close box is anchored to its right.
    if (!m_background.IsNull()) {
        MoveWindow(0, 0, m_background.GetWidth(), m_background.GetHeight());
        CenterWindow();
    }
    for (size_t i = 0; i < std::size(kCodeIds); ++i) {
        m_codes[i].SubclassDlgItem(kCodeIds[i], this);
        m_codes[i].MoveWindow(kCodeX[i], 74, 59, 21);
    }
    m_link.SubclassDlgItem(kLink, this);
    m_link.MoveWindow(300, 38, 100, 15);
    m_link.SetWindowText("没有充值卡？");
    // SetCardKind may have run before there was a window; its title is applied here, and without
    // one the template's caption stays.
    if (!m_title.empty())
        SetWindowText(m_title.c_str());
    const std::string folder = ResourceFolder();
    m_closeBar = CreateButtonBarWithButton(
        this, this, 5, 0, kCloseButton, LoadBitmapFile((folder + "NoviceCard/cls.bmp").c_str(), 0), true, false, true);
    m_okBar = CreateButtonBar(this, this, 166, 153, 0, true, true);
    m_okBar->AddButton(kOkButton, 0, LoadBitmapFile((folder + "NoviceCard/ok.bmp").c_str(), 0), true);
    m_boldFont.CreateFont(12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "宋体");
    m_link.m_link.first = CGlobalConfig::GetString("config.novicecard.novicecardlink");
    m_link.m_link.second = CGlobalConfig::GetString("config.novicecard.charge");
    m_link.m_link.kind = 0;
    m_link.m_link.sink = this;
    CIniReader ini(GetModulePath() + "config/NoviceCard.ini");
    ini.ReadFile();
    if (ini.GetValueInt("autoshow", "show", 0) != 0)
        CheckDlgButton(kAutoShow, BST_CHECKED);
    for (CPasteEdit& box : m_codes) {
        // This limits typing and not SetWindowText, so a pasted group is held to four characters
        // by SplitPastedCode instead.
        box.LimitText(4);
        CRect text;
        box.GetClientRect(&text);
        text.OffsetRect(0, 4);
        box.SetRect(&text);
        box.SetPasteSink(this);
    }
    // Submit and OnResultMessage use the message box without a check, so neither may run before
    // the window is made.
    m_messageDlg = std::make_unique<CMessageDlg>(this);
    m_messageDlg->Create(this);
    return TRUE;
}

LRESULT CNoviceCardDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DialogMessage::kResult:
        return lParam ? OnResultMessage(*reinterpret_cast<const ResultInfo*>(lParam)) : 1;
    case DialogMessage::kShowNotice:  // the lobby server's notice, in the dialog's own box
        if (lParam && m_messageDlg)
            m_messageDlg->ShowMessage(reinterpret_cast<const char*>(lParam), 0x40, this, 1, 0, 1);
        return 0;
    case WM_ERASEBKGND:
        // Reports the ground as erased, since OnPaint covers the whole client area; erasing first
        // would flicker.
        return TRUE;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_NCHITTEST: {
        CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // The point comes in screen coordinates and the band is in client ones, hence the
        // conversion. Calling the band a caption lets Windows move the window by it.
        ScreenToClient(&point);
        if (m_dragBand.PtInRect(point))
            return HTCAPTION;
        break;
    }
    case WM_CTLCOLORSTATIC:
        // The link colours itself (its own transparent ground too); the rest is drawn transparently.
        if (CWnd::FromHandle(reinterpret_cast<HWND>(lParam))->GetDlgCtrlID() == kLink)
            break;
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_UPDATE) {
            OnCodeUpdate(LOWORD(wParam));
            return 0;
        }
        // The dialog manager sends these for Enter and Esc. Passed on, they would by default end a
        // dialog that is meant to be kept.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            return 0;
        break;
    case WM_DESTROY:
        // The bars are plain pointers owned here; they are nulled so that a later pass cannot
        // delete them again.
        delete m_closeBar;
        m_closeBar = nullptr;
        delete m_okBar;
        m_okBar = nullptr;
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CNoviceCardDlg::SetCardKind(const char* title)
{
    m_title = title ? title : "";
    if (GetSafeHwnd()) {
        SetWindowText(m_title.c_str());  // the desktop's name for the box, as its band shows
        Invalidate();
    }
}

// A full box hands the focus on; the last one back to the first.
void CNoviceCardDlg::OnCodeUpdate(int id)
{
    // The ids do not run in order (1032, 1033, 1088, 1034), so the box's place comes from the
    // table.
    for (size_t i = 0; i < std::size(kCodeIds); ++i) {
        if (kCodeIds[i] != id)
            continue;
        // With the fourth box full, i is 3 and (3 + 1) % 4 gives 0, the first box.
        if (m_codes[i].GetWindowTextLength() > 3)
            m_codes[(i + 1) % std::size(kCodeIds)].SetFocus();
        return;
    }
}

// Called by the box that took the paste; the groups go in from the first box whichever one that
// was, replacing what stood there.
void CNoviceCardDlg::OnPasteCode(const std::array<std::string, 4>& groups)
{
    for (size_t i = 0; i < groups.size(); ++i)
        m_codes[i].SetWindowText(groups[i].c_str());
}

void CNoviceCardDlg::OnButtonClick(int id)
{
    if (id == kOkButton) {
        Submit();
    } else if (id == kCloseButton) {
        EmptyCodes();
        Close(IDCANCEL);
    }
}

void CNoviceCardDlg::Submit()
{
    std::string code;
    for (CPasteEdit& box : m_codes) {
        std::string group;
        box.GetWindowText(group);
        // The boxes are joined left to right, so 1234, 5678, 9012 and 3456 go out as
        // 1234567890123456; one box not holding exactly four characters stops everything before a
        // request is built.
        if (group.size() != 4) {
            m_messageDlg->ShowMessage("卡密输入有误！", 0x10, this, kCode1, 0, 1);
            return;
        }
        code += group;
    }
    if (!m_sink)
        return;
    const RoomPlayer self = g_localPlayer.GetSelf();
    TextRecord request;
    // Zeroed first so that fields not set below go out as zeros rather than stack contents.
    std::memset(&request, 0, sizeof request);
    request.value1 = 1;
    request.value2 = self.areaid;
    request.value3 = self.numberid;
    CopyField(request.text, code, 16);
    m_sink->Send25170(&request);
}

void CNoviceCardDlg::EmptyCodes()
{
    for (CPasteEdit& box : m_codes)
        box.SetWindowText("");
}

// The dialog is kept: closing hides it, with OK or Cancel alike.
void CNoviceCardDlg::Close(int)
{
    ShowWindow(SW_HIDE);
}

// The id says what the closed box was about: 1 a success or a notice, 2 a refusal, both of which
// finish the dialog; another id names the control that gets the focus, as kCode1 does after a
// wrong code.
void CNoviceCardDlg::OnMessageResult(int, int id)
{
    if (id == 1 || id == 2) {
        EmptyCodes();
        Close(id == 1 ? IDOK : IDCANCEL);
    } else if (CWnd* control = GetDlgItem(id)) {
        control->SetFocus();
    }
}

// Reason 0 is success: ext1 picks the wording (0 novice card, 1 recharge), ext2 the currency and
// ext3 the amount. With ext1 1, ext2 1 and ext3 100 the box reports a recharge of 100点券.
LRESULT CNoviceCardDlg::OnResultMessage(const ResultInfo& result)
{
    char text[256] = "";
    if (result.reason == 0) {
        const char* currency = CurrencyName(result.ext2, g_localPlayer.GetSelf().areaid);
        if (result.ext1 == 0)
            std::snprintf(text, sizeof text, "恭喜您激活新手卡成功，获得%d%s。祝您玩的开心，赢的漂亮！", result.ext3,
                          currency);
        else if (result.ext1 == 1)
            std::snprintf(text, sizeof text, "恭喜您充值成功，获得%d%s。祝您玩的开心，赢的漂亮！", result.ext3,
                          currency);
        m_messageDlg->ShowMessage(text, 0x40, this, 1, 0, 1);
    } else {
        std::snprintf(text, sizeof text, FailureFormat(result.reason), static_cast<long>(result.reason));
        m_messageDlg->ShowMessage(text, 0x10, this, 2, 0, 1);
    }
    return 1;
}

// Only the shop's own address from the settings is opened, and only as a web address.
void CNoviceCardDlg::OnLinkAction(int kind, std::string, std::string)
{
    if (kind != 0)
        return;
    const std::string shop = CGlobalConfig::GetString("config.chargecard.link");
    if (!shop.empty() && m_sink)
        m_sink->OpenWebPage(shop);
}

void CNoviceCardDlg::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    COffscreenDC dc(&paint, client.Width(), client.Height());
    // White goes down first because the picture is blended over it and may be missing altogether.
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    if (!m_background.IsNull())
        m_background.AlphaBlend(&dc, 0, 0);
    if (!m_title.empty()) {
        CFont* old = dc.SelectObject(&m_boldFont);
        // Measured in the bold font it is drawn with. A text of 72 by 12 pixels gives the
        // rectangle 27, 6 to 103, 22, with four pixels to spare each way.
        CSize size = dc.GetTextExtent(m_title.c_str(), static_cast<int>(m_title.size()));
        dc.SelectObject(old);
        const CRect titleRect(27, 6, 27 + size.cx + 4, 6 + size.cy + 4);
        DrawOutlinedText(&dc, titleRect, m_title.c_str(), &m_boldFont, 0, RGB(255, 255, 255), RGB(1, 137, 255));
    }
    const CRect prompt(60, 55, client.right, 55 + 16);
    DrawTextTransparent(&dc, prompt, DT_LEFT | DT_SINGLELINE, "请输入您的充值卡密：", RGB(31, 31, 31), &m_normalFont);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
}
