// The user centre's game information page: nickname, gender, head picture and figure (message 25060).
#include "DlgMePage1.h"

#include <cstdio>

#include "ResultMessage.h"
#include "ServiceRules.h"
#include "AvatarPictures.h"
#include "common/protocol/ResultCode.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/core/MainDialog.h"
#include "lobby/core/PersonalInfoSink.h"
#include "platform/win/Button.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Static.h"

namespace {

// Lets the player edit the nickname, gender, head picture and figure and sends them as one
// request. m_request holds the pending choices: it starts from the signed-in player, picks in the
// chooser change it at once, and Submit adds the nickname and gender from the controls. PaintFace
// draws both pictures from it, so a pick is visible before it is sent. After sending, the submit
// button stays disabled until OnResultMessage or EndWaiting enables it. Balances are refreshed
// separately, so that unsent edits survive.
enum GameInfoControl {
    kNumberId = 1066,
    kAccount = 1065,
    kNickname = 1011,
    kMale = 1051,
    kFemale = 1052,
    kBeans = 1070,
    kBankBeans = 1071,
    kCharm = 1072,
    kHeadFrame = 1025,
    kFigureFrame = 1024,
    kHeadLink = 162,
    kFigureLink = 163,
    kCharmLabel = 1116,
};

std::vector<DialogControl> GameInfoControls()
{
    std::vector<DialogControl> controls;
    const char* labels[] = {"数字账号：",   "用  户  名：",   "昵        称：", "性        别：",
                            "欢  乐  豆：", "银        行：", "魅        力："};
    // Rows are 26 apart and the ids run on from 1110. The last, n = 6, gets id 1116, which is
    // kCharmLabel, and y = 23 + 156 = 179, level with the kCharm value.
    for (int n = 0; n < 7; ++n)
        controls.push_back({"Static", 1110 + n, labels[n], SS_LEFT | WS_VISIBLE, 10, 23 + 26 * n, 80, 15});
    controls.push_back({"Static", 1117, "玩家形象：", SS_LEFT | WS_VISIBLE, 10, 239, 80, 15});
    // The two picture frames lack WS_VISIBLE: they only mark the places where PaintFace draws.
    // WS_GROUP on the first radio button and its absence on the second make the two exclude each
    // other, so they must stay adjacent and in this order.
    const std::vector<DialogControl> values = {
        {"Static", kNumberId, "", SS_LEFT | WS_VISIBLE, 117, 23, 80, 15},
        {"Static", kAccount, "", SS_LEFT | WS_VISIBLE, 117, 49, 80, 15},
        {"Edit", kNickname, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 117, 70, 200, 23},
        {"Button", kFemale, "女", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 117, 101, 80, 15},
        {"Button", kMale, "男", BS_AUTORADIOBUTTON | WS_VISIBLE, 205, 101, 80, 15},
        {"Static", kBeans, "", SS_LEFT | WS_VISIBLE, 117, 127, 80, 15},
        {"Static", kBankBeans, "", SS_LEFT | WS_VISIBLE, 117, 153, 80, 15},
        {"Static", kCharm, "", SS_LEFT | WS_VISIBLE, 117, 179, 80, 15},
        {"Static", kHeadFrame, "", SS_LEFT, 117, 205, 68, 68},
        {"Static", kFigureFrame, "", SS_LEFT, 260, 205, 68, 68},
        {"Static", kHeadLink, "修改", SS_NOTIFY | WS_VISIBLE, 197, 229, 50, 15},
        {"Static", kFigureLink, "修改", SS_NOTIFY | WS_VISIBLE, 340, 229, 50, 15},
    };
    controls.insert(controls.end(), values.begin(), values.end());
    return controls;
}

// The gender the player's sex byte stands for: 0 or 1 from its character digit, or from the number
// a record of another kind may have left there; -1 for any other byte.
int32_t GenderOf(int8_t sex)
{
    if (sex == '0' || sex == 0)
        return 0;
    if (sex == '1' || sex == 1)
        return 1;
    return -1;
}

void SetNumber(CWnd* page, int id, int32_t value)
{
    // Room for the longest value, "-2147483648", which takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    page->SetDlgItemText(id, text);
}

}  // namespace

CDlgMePage1::CDlgMePage1() : CMePage(IDD)
{
    std::memset(&m_request, 0, sizeof m_request);
    // Fills the request before there is a window, so the first paint already has pictures to draw.
    TakePlayerValues();
}

BOOL CDlgMePage1::Create(CWnd* parent, IPersonalInfoSink* sink, CMessageDlg* messageDlg)
{
    m_sink = sink;
    return CreatePage(parent, messageDlg, GameInfoControls());
}

// The nickname, gender, figure and head picture of the signed-in player; the gender is the
// player's gender character less "0" (-1 while it is neither).
void CDlgMePage1::TakePlayerValues()
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    CopyField(m_request.nickname, self.base.nickname);
    m_request.gender = GenderOf(self.base.sex);
    m_request.figure = self.base.avatar;
    m_request.headpicture = self.base.clientavatar;
}

BOOL CDlgMePage1::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_nickname.SubclassDlgItem(kNickname, this);
    m_nickname.LimitText(16);
    if (m_tips.Create(this, TTS_BALLOON)) {
        m_tips.SetMaxTipWidth(300);
        m_tips.AddTool(&m_nickname,
                       "通过昵称您可以展示您的个性。\r\n  "
                       "您的昵称由4到16个字符组成，可以使用汉字、字母、数字，不能使用特殊字符。");
    }
    const int linkIds[] = {kHeadLink, kFigureLink};
    for (int i = 0; i < 2; ++i) {
        m_links[i].SubclassDlgItem(linkIds[i], this);
        m_links[i].m_link.kind = 2;
        // The index becomes the id passed to OnLinkId: 0 for the head picture, 1 for the figure.
        m_links[i].m_link.id = i;
        m_links[i].m_link.sink = this;
    }
    m_buttonBar = CreatePageButton(287, kSubmitButton, "confirmmodify.bmp");
    ShowPlayerValues();
    // In this area the value shown as charm goes by another name, so only the label changes.
    if (g_localPlayer.GetSelf().areaid == kChuArea)
        SetDlgItemText(kCharmLabel, "楚        币：");
    m_nickname.SetFocus();
    // FALSE tells the dialog manager that the focus has been set already; TRUE would let it move
    // the focus to its own choice.
    return FALSE;
}

void CDlgMePage1::ShowPlayerValues()
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    SetDlgItemText(kAccount, self.base.account);
    SetNumber(this, kNumberId, self.numberid);
    const int32_t gender = GenderOf(self.base.sex);
    // A gender of -1 leaves both buttons unchecked, and Submit then asks the player to choose.
    CheckDlgButton(kFemale, gender == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kMale, gender == 1 ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kNickname, self.base.nickname);
    ShowBalances();
}

void CDlgMePage1::ShowBalances()
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    SetNumber(this, kBeans, self.value.coin3);
    SetNumber(this, kBankBeans, self.value.bankcoin3);
    SetNumber(this, kCharm, self.value.charm);
}

void CDlgMePage1::ResetFields()
{
    // Clears the pending picture choices as well; the repaint below is needed because the pictures
    // are drawn from m_request and belong to no control.
    TakePlayerValues();
    ShowPlayerValues();
    Invalidate(FALSE);
}

BOOL CDlgMePage1::PreTranslateMessage(MSG* msg)
{
    // The tooltip sees mouse messages only when they are relayed to it, before the base class
    // handles them.
    if (m_tips.m_hWnd)
        m_tips.RelayEvent(msg);
    return CMePage::PreTranslateMessage(msg);
}

LRESULT CDlgMePage1::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DialogMessage::kResult:
        return OnResultMessage(static_cast<int32_t>(wParam));
    // The player's values changed: the balances follow them, what the player is editing stays.
    case DialogMessage::kRefreshValues:
        ShowBalances();
        return 0;
    case WM_DESTROY:
        // The chooser reports its picks to this page, so it is closed along with the page's
        // window.
        m_avatars.Close();
        m_figure.reset();
        break;
    default:
        break;
    }
    return CMePage::WindowProc(message, wParam, lParam);
}

void CDlgMePage1::OnButtonClick(int id)
{
    if (id == kSubmitButton)
        Submit();
}

void CDlgMePage1::Submit()
{
    std::string nickname;
    GetDlgItemText(kNickname, nickname);
    // The checks run from the nickname to the gender to the comparison, and the first that fails
    // ends the submit. Choices already stored in m_request stay there for the next attempt.
    if (const FieldFailure failure = CheckNickname(nickname)) {
        m_messageDlg->ShowMessage(failure.text, 0x10, nullptr, 0, 0, 1);
        m_nickname.SetFocus();
        return;
    }
    CopyField(m_request.nickname, nickname);
    // The radios, whether clicked or moved to with the arrows; with neither checked the gender
    // stays the player's.
    if (IsDlgButtonChecked(kMale) == BST_CHECKED)
        m_request.gender = 1;
    else if (IsDlgButtonChecked(kFemale) == BST_CHECKED)
        m_request.gender = 0;
    // The hall takes no gender but 0 and 1: one the record does not tell is the player's to choose.
    if (m_request.gender != 0 && m_request.gender != 1) {
        m_messageDlg->ShowMessage("请选择性别。", 0x10, nullptr, 0, 0, 1);
        return;
    }
    const RoomPlayer self = g_localPlayer.GetSelf();
    // Both genders are compared in their 0 or 1 form: a sex byte of '1' with the male button
    // checked counts as unchanged. Comparing the raw byte, 49, would report a change.
    if (nickname == self.base.nickname && m_request.gender == GenderOf(self.base.sex) &&
        m_request.headpicture == self.base.clientavatar && m_request.figure == self.base.avatar) {
        m_messageDlg->ShowMessage("您未做修改。", 0x40, this, 1, 0, 1);
        return;
    }
    // Ids and digest are taken at sending time, from the same copy of the player as the
    // comparison.
    m_request.numberid = self.numberid;
    m_request.areaid = self.areaid;
    CopyField(m_request.pwddigest, self.pwddigest);
    if (!m_sink)
        return;
    m_sink->Send25060(&m_request);
    // Blocks a second request while the first waits for its answer.
    m_buttonBar->EnableButton(kSubmitButton, FALSE);
}

void CDlgMePage1::EndWaiting()
{
    // May be called before the page's window and its button exist.
    if (m_buttonBar)
        m_buttonBar->EnableButton(kSubmitButton, TRUE);
}

LRESULT CDlgMePage1::OnResultMessage(int32_t code)
{
    // The button is enabled for success and failure alike, so a refused change can be corrected
    // and sent again.
    m_buttonBar->EnableButton(kSubmitButton, TRUE);
    if (code == 0) {
        m_messageDlg->ShowMessage("游戏信息修改成功", 0x40, this, 1, 0, 1);
        return 0;
    }
    if (code == ResultCode::NicknameTaken) {
        m_messageDlg->ShowMessage("昵称已存在，请重新输入", 0x10, this, kNickname, 0, 1);
        return 1;
    }
    char text[192];
    std::snprintf(text, sizeof text, "系统繁忙，修改游戏信息失败，错误代码 = %d，请稍后重试，更多信息，请联系客服",
                  code);
    m_messageDlg->ShowMessage(text, 0x10, nullptr, 0, 0, 1);
    return 1;
}

// Link 0 opens the chooser on its head pictures, link 1 on its figures; it is placed beside the
// user centre when it is built, in its own size: the user centre is narrower than the chooser.
void CDlgMePage1::OnLinkId(int id)
{
    if (id != 0 && id != 1)
        return;
    // The chooser starts from the pending choices in m_request, which may differ from the player's
    // saved ones.
    if (m_avatars.Open(this, m_request.headpicture, m_request.figure, id))
        m_avatars.PlaceBeside(GetParent(), true);
}

void CDlgMePage1::OnAvatarPicked(int kind, int number)
{
    // The kinds run opposite to the link ids: kind 0 is the figure, though link 0 opens the head
    // pictures. The pick is only stored here; Submit sends it.
    if (kind == 0)
        m_request.figure = number;
    else if (kind == 1)
        m_request.headpicture = number;
    RepaintFrame(kind == 0 ? kFigureFrame : kHeadFrame);
}

void CDlgMePage1::RepaintFrame(int id)
{
    CRect frame;
    GetDlgItem(id)->GetWindowRect(&frame);
    ScreenToClient(&frame);
    // PaintFace draws from one pixel left of and above the frame, so the frame alone would leave
    // an old edge behind.
    frame.InflateRect(2, 2);
    InvalidateRect(&frame);
}

void CDlgMePage1::PaintFace(CDC* dc)
{
    CRect head, figure;
    GetDlgItem(kHeadFrame)->GetWindowRect(&head);
    GetDlgItem(kFigureFrame)->GetWindowRect(&figure);
    ScreenToClient(&head);
    ScreenToClient(&figure);
    DrawHeadPicture(dc, m_request.headpicture, head.left, head.top - 1);
    // For a figure frame whose corner is at (260, 205) the picture fills 259 to 324 across and 204
    // to 268 down.
    DrawFigurePicture(dc, m_figure, m_request.figure,
                      CRect(figure.left - 1, figure.top - 1, figure.left + 64, figure.top + 63));
}
