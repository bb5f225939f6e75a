// The match sign-up page of the room page: a board of the match's facts, a progress bar of its
// sign-ups, the sign-up and withdraw buttons, and the match's introduction page below them.
#include "DlgMatch.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "controls/ResourceFolder.h"
#include "foundation/config/GlobalConfig.h"
#include "lobby/clients/MatchClient.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"

namespace {

// Shows one match entry and lets the player sign up for it or withdraw. SetMatch binds the entry
// and fills the icon, status line, progress bar, buttons and browser; UpdateSignupState later
// copies a new status into that entry and refreshes what depends on it. ButtonsFor turns the
// status and the sign-up flag into button states, and DrawPanel paints the facts straight from the
// entry. A click either goes to the client at once or opens a question through Ask, whose answer
// returns in OnMessageResult; m_question ties the two together.
constexpr COLORREF kBoardTextColor = RGB(31, 31, 31);
constexpr int32_t kTimedMatch = 1, kFullMatch = 2;
constexpr int16_t kSignupOpen = 1, kMatchStarted = 2;

std::string FormatCount(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// A player who has signed up sees the withdraw button in status 1 or 2. Otherwise the sign-up
// button is shown, and it takes clicks only in status 1: status 2 without a sign-up gives {true,
// false, false}. No result shows both buttons, and LayOut relies on that.
CDlgMatch::ButtonStates CDlgMatch::ButtonsFor(int16_t status, bool signedUp)
{
    if ((status == kSignupOpen || status == kMatchStarted) && signedUp)
        return {false, false, true};
    if (status == kSignupOpen)
        return {true, true, false};
    return {true, false, false};
}

CDlgMatch::CDlgMatch(CMatchClient* client, CWnd* parent) : CPanelDialog(IDD, parent), m_client(client)
{
    DialogTemplate page;
    page.style = WS_CHILD;
    RegisterDialogTemplate(IDD, page);
}

CDlgMatch::~CDlgMatch()
{
    // The window goes while this class's WindowProc and members still exist, so WM_DESTROY reaches
    // the case that deletes the button bar. From a base destructor the message would no longer
    // arrive there.
    DestroyWindow();
}

BOOL CDlgMatch::OnInitDialog()
{
    CPanelDialog::OnInitDialog();
    const std::string folder = ResourceFolder();
    LoadImageFile(&m_board, (folder + "Match/board.png").c_str(), true);
    m_boardRect = CRect(0, 0, m_board.GetWidth(), m_board.GetHeight());
    m_buttons = CreateButtonBar(this, this, 0, 0, 0, true, true);
    m_buttons->AddButton(kSignUpButton, 0, LoadBitmapFile((folder + "Match/signup.bmp").c_str(), 0), true);
    m_buttons->AddButton(kWithdrawButton, 1, LoadBitmapFile((folder + "Match/quitmatch.bmp").c_str(), 0), false);
    LoadImageFile(&m_hand, (folder + "Match/hand.png").c_str(), true);
    m_browser.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kBrowserId);
    m_progress.SetBackImage((folder + "Match/progress_bk.png").c_str());
    m_progress.SetFillImage((folder + "Match/progress_barhead.png").c_str());
    m_progress.SetThumbImage((folder + "Match/progress_bar.png").c_str());
    m_progress.Create(this);
    m_progress.SetFillOffset(4, 3);
    m_progress.SetThumbOffset(13, 3);
    m_progress.SetStep(1);
    if (m_tooltip.Create(this)) {
        m_tooltip.AddTool(&m_progress, "", {RGB(254, 250, 213), kBoardTextColor, 300});
    }
    m_font.CreateFont(12, 0, 0, 0, 100, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    m_messageDlg = std::make_unique<CMessageDlg>(this);
    m_messageDlg->Create(this);
    // An entry bound before the window existed was only stored, because SetMatch stops without a
    // window handle. It is shown now that the controls are there.
    if (m_entry)
        SetMatch(m_entry);
    return TRUE;
}

void CDlgMatch::SetMatch(MatchItem* entry)
{
    // Must come before m_entry changes, since it compares the old entry with the new one. Binding
    // the same entry again leaves its question open.
    if (entry != m_entry)
        DropQuestion();
    m_entry = entry;
    // Null when no shared_ptr owns the entry; the caller then has to keep the entry alive for as
    // long as it is bound.
    m_share = entry ? entry->weak_from_this().lock() : nullptr;
    if (!GetSafeHwnd() || !entry)
        return;
    LoadIcon();
    CRect client;
    GetClientRect(&client);
    // The same sum as the browser's top edge in LayOut, so just the painted strip above the
    // browser is redrawn: a client height of 600 gives 162 + 75 = 237.
    CRect above(0, 0, client.Width(), client.Height() * 27 / 100 + 75);
    InvalidateRect(&above, FALSE);
    BuildStatusLine();
    m_progress.SetRange(0, entry->info.limitnum);
    m_progress.SetPos(entry->liveStatus.signup);
    ShowButtons();
    NavigateIntroduction();
}

void CDlgMatch::UpdateSignupState(const MatchStatus& status)
{
    if (!m_entry)
        return;
    // Written into the bound entry itself, so other holders of the entry see the new status too.
    // BuildStatusLine and ShowButtons read it from there and must follow.
    m_entry->liveStatus = status;
    BuildStatusLine();
    m_progress.SetPos(status.signup);
    ShowButtons();
    Invalidate(FALSE);
}

void CDlgMatch::LoadIcon()
{
    // The old picture is released first, so that the previous match's icon does not stay when the
    // new file cannot be loaded; DrawPanel skips a null image.
    m_icon.Destroy();
    // The longest int takes 11 characters, so the name needs at most 6 + 11 + 4 and the
    // terminator, 22 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "Match/%d.png", m_entry->info.itemid);
    LoadImageFile(&m_icon, (ResourceFolder() + name).c_str(), true);
}

// The entry's own introduction address, else the site's introduction page; only web addresses open.
void CDlgMatch::NavigateIntroduction()
{
    if (!m_browser.GetSafeHwnd())
        return;
    const std::string address = m_entry->info.intro[0] ? std::string(m_entry->info.intro)
                                                       : CGlobalConfig::GetString("config.link.intro");
    if (!address.empty())
        m_browser.Navigate(address.c_str());
}

void CDlgMatch::BuildStatusLine()
{
    const MatchStatus& live = m_entry->liveStatus;
    char text[128];
    // The status is tested before the type, so a started or ended match shows no countdown. Status
    // 1, type 1, 12 sign-ups and 30 seconds left give "已有12人报名，30秒后开赛"; any type but 1 gets the
    // wording for a match that starts when full.
    if (live.status == kMatchStarted)
        std::snprintf(text, sizeof text, "比赛已经开始。");
    else if (live.status == 3 || live.status == 4)
        std::snprintf(text, sizeof text, "比赛已经结束。");
    else if (m_entry->info.type == kTimedMatch)
        std::snprintf(text, sizeof text, "已有%d人报名，%d秒后开赛", live.signup, live.lefttime);
    else
        std::snprintf(text, sizeof text, "已有%d人报名，人满后开赛", live.signup);
    m_statusLine = text;
    if (m_tooltip.GetSafeHwnd())
        m_tooltip.UpdateTipText(m_statusLine.c_str(), &m_progress);
}

void CDlgMatch::ShowButtons()
{
    if (!m_buttons || !m_entry)
        return;
    // signedUp is read afresh on each call, so a change of the flag shows with the next status
    // update.
    const ButtonStates states = ButtonsFor(m_entry->liveStatus.status, m_entry->signedUp);
    m_buttons->ShowButton(kSignUpButton, states.signUpShown);
    m_buttons->EnableButton(kSignUpButton, states.signUpEnabled);
    m_buttons->ShowButton(kWithdrawButton, states.withdrawShown);
    m_buttons->EnableButton(kWithdrawButton, states.withdrawShown);
}

void CDlgMatch::LayOut(int width, int height)
{
    const int line = height * 27 / 100;
    // The shift is the target less the present position, so repeated calls do not add up. A board
    // 600 wide in a width of 800 moves from 0 to 100, and the next call moves it by 0.
    m_boardRect.OffsetRect((width - m_boardRect.Width()) / 2 - m_boardRect.left, height * 3 / 100 - m_boardRect.top);
    // The window may be sized before OnInitDialog has made the controls, and after WM_DESTROY the
    // bar is gone; hence the tests.
    if (m_buttons) {
        // Both buttons share one spot, as ButtonsFor shows at most one of them.
        m_buttons->MoveButton(kSignUpButton, width / 2 + 135, line - 10);
        m_buttons->MoveButton(kWithdrawButton, width / 2 + 135, line - 10);
    }
    // The browser takes what is left below the strip. A height of 600 gives top 237 and height
    // 363; a height of 60 would give 60 - 16 - 75 = -31, which is raised to 0.
    if (m_browser.GetSafeHwnd())
        m_browser.MoveWindow(0, line + 75, width, std::max(0, height - line - 75));
    if (m_progress.GetSafeHwnd())
        m_progress.MoveTo(width / 2 - 200, line + 12);
    m_handPos = CPoint(width / 2 - 295, line + 19);
}

LRESULT CDlgMatch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        LayOut(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_DESTROY:
        // The page owns the bar through a plain pointer. Clearing it makes the tests in
        // ShowButtons and LayOut skip the deleted bar.
        delete m_buttons;
        m_buttons = nullptr;
        break;
    default:
        break;
    }
    return CPanelDialog::WindowProc(message, wParam, lParam);
}

void CDlgMatch::DrawPanel(CDC* dc)
{
    dc->FillSolidRect(&m_clientRect, RGB(255, 255, 255));
    if (!m_board.IsNull())
        m_board.AlphaBlend(dc, m_boardRect.left, m_boardRect.top);
    if (!m_entry)
        return;
    const MatchInfo& info = m_entry->info;
    // Positions count from the board's corner, so the texts move with it when LayOut centres it. A
    // text gets one line of 180 by 16.
    const auto text = [&](int x, int y, const std::string& value) {
        CRect place(m_boardRect.left + x, m_boardRect.top + y, m_boardRect.left + x + 180, m_boardRect.top + y + 16);
        DrawTextTransparent(dc, place, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, value.c_str(), kBoardTextColor, &m_font);
    };
    text(234, 36, "报名费用：");
    text(299, 36, info.tips[0] ? info.tips : "免费报名");
    text(415, 36, "冠军奖励：");
    text(480, 36, info.championaward);
    text(234, 61, "比赛时间：");
    // A match that starts when full has no start time to print, so its value stays blank beside
    // the label.
    if (info.type != kFullMatch) {
        const time_t start = m_entry->liveStatus.starttime;
        std::tm local{};
        localtime_r(&start, &local);
        char when[32];
        // tm_mon counts from 0, so January is 0 and prints as 01.
        std::snprintf(when, sizeof when, "%02d/%02d %02d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min);
        text(299, 61, when);
    }
    text(415, 61, "报名人数：");
    text(480, 61, FormatCount("%d", m_entry->liveStatus.signup));
    text(234, 86, "开赛条件：");
    text(299, 86, info.startcondition);
    text(415, 86, "人数上限：");
    text(480, 86, FormatCount("%d", info.limitnum));
    if (!m_icon.IsNull())
        m_icon.AlphaBlend(dc, m_boardRect.left + 34, m_boardRect.top + 22);
    if (!m_hand.IsNull())
        m_hand.AlphaBlend(dc, m_handPos.x, m_handPos.y);
    // The bar's own words under it: how many signed up, and when the match starts (the same line
    // its tooltip shows), so that the bar does not stand there bare.
    if (m_progress.GetSafeHwnd()) {
        CRect bar;
        m_progress.GetWindowRect(&bar);
        // The bar's rectangle comes in screen coordinates, while the label is drawn in this
        // window's.
        ScreenToClient(&bar);
        const CRect label(bar.left, bar.bottom + 4, bar.left + 320, bar.bottom + 20);
        DrawTextTransparent(dc, label, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, m_statusLine.c_str(), kBoardTextColor,
                            &m_font);
    }
}

void CDlgMatch::OnButtonClick(int id)
{
    if (!m_entry)
        return;
    char text[256];
    if (id == kSignUpButton) {
        // An empty fee text means a free match, as in DrawPanel, and signs up without a question.
        if (!m_entry->info.tips[0]) {
            SignUp();
            return;
        }
        std::snprintf(text, sizeof text, "该比赛需要%s报名费，是否报名？", m_entry->info.tips);
        Ask(text, kSignUpButton);
    } else if (id == kWithdrawButton) {
        // The status is taken at the click, since it may have changed since the buttons were last
        // set; outside 1 and 2 nothing is asked.
        const int16_t status = m_entry->liveStatus.status;
        if (status == kMatchStarted)
            std::snprintf(text, sizeof text, "%s已开始，您确定要强行退出该比赛？", m_entry->info.name);
        else if (status == kSignupOpen)
            std::snprintf(text, sizeof text, "您要退出已报名的%s吗？", m_entry->info.name);
        else
            return;
        Ask(text, kWithdrawButton);
    }
}

void CDlgMatch::Ask(const char* text, int question)
{
    // Recorded before the box opens, so that an answer finds its question. The button's id serves
    // as the question's number and comes back as userValue.
    m_question = question;
    m_messageDlg->ShowMessage(text, 0x21, this, question, 0, 1);
}

void CDlgMatch::DropQuestion()
{
    if (!m_question)
        return;
    m_question = 0;
    if (m_messageDlg && m_messageDlg->GetSafeHwnd())
        m_messageDlg->ShowWindow(SW_HIDE);
}

// Only the answer to the question still open counts: a dropped one names another match.
void CDlgMatch::OnMessageResult(int result, int userValue)
{
    // Compared before m_question is cleared. After DropQuestion a late answer 1000 meets 0 and is
    // ignored, and so is a second answer to the same question.
    const bool open = userValue == m_question;
    m_question = 0;
    if (result != 1 || !open || !m_entry)
        return;
    if (userValue == kSignUpButton)
        SignUp();
    else if (userValue == kWithdrawButton)
        Withdraw();
}

// A match with a start time signs up by its match id (the match server's, in its status), one
// that starts when full by its configured id; the withdrawal names the match id for both.
void CDlgMatch::SignUp()
{
    // Callers have checked m_entry. This only sends: signedUp is left alone, and the buttons
    // follow once ShowButtons reads a changed flag.
    if (!m_client)
        return;
    if (m_entry->info.type == kTimedMatch)
        m_client->SignUp(m_entry->liveStatus.matchid);
    else if (m_entry->info.type == kFullMatch)
        m_client->SignUp(m_entry->info.itemid);
}

void CDlgMatch::Withdraw()
{
    const int32_t type = m_entry->info.type;
    if (!m_client || (type != kTimedMatch && type != kFullMatch))
        return;
    // Read once, so that the request and the flag name the same match even if the call changes the
    // entry's status.
    const int32_t matchid = m_entry->liveStatus.matchid;
    m_client->Withdraw(matchid);
    m_client->WithdrawnFlags()[matchid] = 0;
}
