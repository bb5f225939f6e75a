// The welfare dialog and the match page, offscreen: the verification code before a claim, the
// answers by reason and request kind; the match page's buttons by status, its status line, and
// the ids its sign-up and withdrawal name by match type.
#include "AccountDialogFixture.h"

#include "controls/ButtonBarImpl.h"
#include "lobby/clients/MatchClient.h"
#include "lobby/dialogs/DlgMatch.h"
#include "lobby/dialogs/WelfareDlg.h"
#include "lobby/core/MainDialog.h"
#include "platform/win/DialogTemplate.h"
#include "tests/lobby/clients/RecordingSinks.h"

namespace {

class WelfareTest : public AccountDialogTest {
protected:
    void SetUp() override
    {
        AccountDialogTest::SetUp();
        welfare = std::make_unique<CWelfareDlg>(nullptr, &bridges);
        ASSERT_TRUE(welfare->Create(CWelfareDlg::IDD, nullptr));
        ASSERT_TRUE(welfare->IsSkinLoaded());
        welfare->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        welfare.reset();
        AccountDialogTest::TearDown();
    }
    CMessageDlg* Box() { return welfare->GetMessageDlg(); }
    LRESULT Answer(int32_t reason, int32_t kind, int32_t ext2 = 0, int32_t ext3 = 0)
    {
        ResultInfo record{};
        record.pid = 25040;
        record.reason = reason;
        record.ext1 = kind;
        record.ext2 = ext2;
        record.ext3 = ext3;
        return welfare->SendMessage(DialogMessage::kResult, 0, reinterpret_cast<LPARAM>(&record));
    }

    std::unique_ptr<CWelfareDlg> welfare;
};

TEST_F(WelfareTest, AWrongCodeIsRefusedAndTheNextClaimNeedsTheNewPicture)
{
    EXPECT_EQ(CWnd::GetFocus(), welfare->GetDlgItem(CWelfareDlg::kCode));
    const std::string first = welfare->GetVerifyCode().GetCode();
    Type(welfare.get(), 149, first == "0000" ? "1111" : "0000");
    welfare->OnButtonClick(CWelfareDlg::kClaimButton);
    EXPECT_EQ(Box()->GetText(), "验证码不正确，请重新填写");
    EXPECT_EQ(Box()->GetFace(), kError);
    EXPECT_EQ(Box()->GetUserValue(), 149);
    EXPECT_EQ(Text(welfare.get(), 149), "");
    EXPECT_EQ(bridges.reliefCoinRequests, 0);
    Box()->OnButtonClick(CMessageDlg::kOk);
    EXPECT_TRUE(welfare->IsWindowVisible());

    // The code shown changes after every claim: the one typed must be the new one (Enter claims).
    welfare->GetVerifyCode().SetCode("4821");
    Type(welfare.get(), 149, "4821");
    MSG enter{};
    enter.hwnd = welfare->GetDlgItem(149)->m_hWnd;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    EXPECT_TRUE(welfare->PreTranslateMessage(&enter));
    EXPECT_EQ(bridges.reliefCoinRequests, 1);
    EXPECT_NE(welfare->GetVerifyCode().GetCode(), "");
    EXPECT_NE(welfare->GetVerifyCode().GetCode(), "4821");
    Type(welfare.get(), 149, "4821");
    welfare->OnButtonClick(CWelfareDlg::kClaimButton);
    EXPECT_EQ(bridges.reliefCoinRequests, 1);
    EXPECT_EQ(Box()->GetText(), "验证码不正确，请重新填写");
}

TEST_F(WelfareTest, AClaimWithoutASinkSendsAndShowsNothing)
{
    CWelfareDlg alone(nullptr, nullptr);
    ASSERT_TRUE(alone.Create(CWelfareDlg::IDD, nullptr));
    Type(&alone, 149, alone.GetVerifyCode().GetCode().c_str());
    alone.OnButtonClick(CWelfareDlg::kClaimButton);
    EXPECT_EQ(alone.GetMessageDlg()->GetText(), "");
}

TEST_F(WelfareTest, AnswersByReasonAndKindAndTheDialogHidesWhenTheBoxCloses)
{
    const struct {
        int32_t reason, kind, ext2, ext3;
        const char* text;  // empty: nothing shown
        int face;
        LRESULT answer;
    } answers[] = {
        {0, 21, 3000, 2, "领取欢乐豆成功，本次领取3000欢乐豆，今天还可以领取2次。祝您游戏愉快！", kInformation, 0},
        {0, 21, 3000, 0, "领取欢乐豆成功，本次领取3000欢乐豆，今天所有免费领取机会已经用完。祝您游戏愉快！",
         kInformation, 0},
        {105051, 21, 0, 0, "您今天所有免费领取机会已经用完，请明天再来领取吧。", kInformation, 1},
        {105052, 21, 600, 0, "您最近领取过欢乐豆，请600秒后再领取。", kInformation, 1},
        {105053, 21, 20000, 0, "您当前的账户与银行中的欢乐豆多于20000，无法领取，请检查您银行中是否存放有欢乐豆。",
         kInformation, 1},
        {105052, 24, 600, 0, "", kInformation, 1},
        {105001, 24, 0, 0, "系统繁忙，不能为您免费领取欢乐豆，错误代码 = 105001(24)，请稍后重试，更多信息，请联系客服",
         kError, 1},
        {0, 11, 0, 0, "系统繁忙，不能为您免费领取欢乐豆，错误代码 = 0(11)，请稍后重试，更多信息，请联系客服", kError,
         1},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.text);
        welfare->ShowWindow(SW_SHOW);
        Box()->ShowMessage("", 0x40, nullptr, 0, 0, 1);
        Type(welfare.get(), 149, "12");
        EXPECT_EQ(Answer(a.reason, a.kind, a.ext2, a.ext3), a.answer);
        EXPECT_EQ(Box()->GetText(), a.text);
        if (!*a.text)
            continue;
        EXPECT_EQ(Box()->GetFace(), a.face);
        Box()->OnButtonClick(CMessageDlg::kOk);
        EXPECT_FALSE(welfare->IsWindowVisible());
        EXPECT_EQ(Text(welfare.get(), 149), "");
    }
}

class MatchPageTest : public AccountDialogTest {
protected:
    void SetUp() override
    {
        AccountDialogTest::SetUp();
        folder.WriteFile("stringtable.dat",
                         "config = { areaid = 7, link = { intro = \"http://hall.example/intro\" } }");
        ASSERT_TRUE(CGlobalConfig::Load());
        client.SetSink(&sink);
        entry = std::make_shared<MatchItem>();
        entry->info.itemid = 201;
        entry->info.type = 1;
        std::strcpy(entry->info.name, "井字棋 快乐赛");
        entry->info.limitnum = 64;
        entry->liveStatus.itemid = 201;
        entry->liveStatus.matchid = 2001;
        entry->liveStatus.status = 1;
        entry->liveStatus.signup = 3;
        entry->liveStatus.lefttime = 600;
        DialogTemplate host;
        host.width = 900;
        host.height = 600;
        RegisterDialogTemplate(kHostId, host);
        ASSERT_TRUE(parent.Create(kHostId, nullptr));
        page = std::make_unique<CDlgMatch>(&client, &parent);
        ASSERT_TRUE(page->Create(CDlgMatch::IDD, &parent));
        page->MoveWindow(0, 0, 900, 600);
        page->SetMatch(entry.get());
        page->ShowWindow(SW_SHOW);
        parent.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        page.reset();
        parent.DestroyWindow();
        AccountDialogTest::TearDown();
    }
    bool Shown(int id) { return static_cast<CButtonBar*>(page->GetButtonBar())->Find(id)->IsWindowVisible(); }
    bool Enabled(int id) { return static_cast<CButtonBar*>(page->GetButtonBar())->Find(id)->IsWindowEnabled(); }
    void Status(int16_t status, int32_t signup, int32_t lefttime)
    {
        MatchStatus live = entry->liveStatus;
        live.status = status;
        live.signup = signup;
        live.lefttime = lefttime;
        page->UpdateSignupState(live);
    }

    static constexpr UINT kHostId = 9111;
    CDialog parent;
    CMatchClient client;
    RecordingMatchSink sink;
    std::shared_ptr<MatchItem> entry;
    std::unique_ptr<CDlgMatch> page;
};

TEST_F(MatchPageTest, ButtonsFollowTheStatusAndTheSignUp)
{
    const struct {
        int16_t status;
        bool signedUp;
        bool signUpShown, signUpEnabled, withdrawShown;
    } table[] = {
        {1, true, false, false, true},  {1, false, true, true, false}, {2, true, false, false, true},
        {2, false, true, false, false}, {3, true, true, false, false}, {4, false, true, false, false},
        {0, false, true, false, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.status << " " << row.signedUp);
        const CDlgMatch::ButtonStates states = CDlgMatch::ButtonsFor(row.status, row.signedUp);
        EXPECT_EQ(states.signUpShown, row.signUpShown);
        EXPECT_EQ(states.signUpEnabled, row.signUpEnabled);
        EXPECT_EQ(states.withdrawShown, row.withdrawShown);
        entry->signedUp = row.signedUp;
        Status(row.status, 3, 60);
        EXPECT_EQ(Shown(CDlgMatch::kSignUpButton), row.signUpShown);
        EXPECT_EQ(Enabled(CDlgMatch::kSignUpButton), row.signUpEnabled);
        EXPECT_EQ(Shown(CDlgMatch::kWithdrawButton), row.withdrawShown);
    }
}

TEST_F(MatchPageTest, TheStatusLineCountsDownAndTheIntroductionIsTheSitesPage)
{
    EXPECT_EQ(page->GetStatusLine(), "已有3人报名，600秒后开赛");
    EXPECT_EQ(page->GetProgress().GetTarget(), 3);
    Status(1, 5, 599);
    EXPECT_EQ(page->GetStatusLine(), "已有5人报名，599秒后开赛");
    EXPECT_EQ(entry->liveStatus.signup, 5);
    EXPECT_EQ(page->GetProgress().GetTarget(), 5);
    Status(2, 5, 0);
    EXPECT_EQ(page->GetStatusLine(), "比赛已经开始。");
    Status(3, 5, 0);
    EXPECT_EQ(page->GetStatusLine(), "比赛已经结束。");
    entry->info.type = 2;
    Status(1, 7, 0);
    EXPECT_EQ(page->GetStatusLine(), "已有7人报名，人满后开赛");
    EXPECT_EQ(page->GetBrowser().GetBrowser()->Address(), "http://hall.example/intro");
}

TEST_F(MatchPageTest, AFreeMatchSignsUpAtOnceAPaidOneAfterOkAndWithdrawalAsks)
{
    page->OnButtonClick(CDlgMatch::kSignUpButton);
    EXPECT_EQ(sink.log.Calls(), std::vector<std::string>{"OnSignUp(2001)"});
    sink.log.Clear();

    std::strcpy(entry->info.tips, "500欢乐豆");
    page->OnButtonClick(CDlgMatch::kSignUpButton);
    EXPECT_EQ(page->GetMessageDlg()->GetText(), "该比赛需要500欢乐豆报名费，是否报名？");
    EXPECT_EQ(page->GetMessageDlg()->GetFace(), kQuestion);
    page->GetMessageDlg()->OnButtonClick(CMessageDlg::kCancel);
    EXPECT_TRUE(sink.log.Calls().empty());
    // A match that starts when full signs up by its configured id but withdraws by its match id.
    entry->info.type = 2;
    page->OnButtonClick(CDlgMatch::kSignUpButton);
    page->GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
    EXPECT_EQ(sink.log.Calls(), std::vector<std::string>{"OnSignUp(201)"});
    sink.log.Clear();

    entry->signedUp = true;
    client.WithdrawnFlags()[2001] = 1;
    page->OnButtonClick(CDlgMatch::kWithdrawButton);
    EXPECT_EQ(page->GetMessageDlg()->GetText(), "您要退出已报名的井字棋 快乐赛吗？");
    page->GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
    EXPECT_EQ(sink.log.Calls(), std::vector<std::string>{"OnWithdraw(2001)"});
    EXPECT_EQ(client.WithdrawnFlags()[2001], 0);
    entry->liveStatus.status = 2;
    page->OnButtonClick(CDlgMatch::kWithdrawButton);
    EXPECT_EQ(page->GetMessageDlg()->GetText(), "井字棋 快乐赛已开始，您确定要强行退出该比赛？");
}

// The room page rebinds the one page to another match while a question is open: the question
// named the match shown before, so its OK must not act on the one shown now.
TEST_F(MatchPageTest, AQuestionOpenWhenAnotherMatchIsShownActsOnNeither)
{
    auto other = std::make_shared<MatchItem>();
    other->info.itemid = 301;
    other->info.type = 1;
    std::strcpy(other->info.name, "五子棋 大师赛");
    std::strcpy(other->info.tips, "90000欢乐豆");
    other->liveStatus.itemid = 301;
    other->liveStatus.matchid = 3001;
    other->liveStatus.status = 1;
    std::strcpy(entry->info.tips, "500欢乐豆");
    for (const int button : {CDlgMatch::kSignUpButton, CDlgMatch::kWithdrawButton}) {
        SCOPED_TRACE(button);
        entry->signedUp = other->signedUp = button == CDlgMatch::kWithdrawButton;
        page->SetMatch(entry.get());
        page->OnButtonClick(button);
        ASSERT_TRUE(page->GetMessageDlg()->IsWindowVisible());
        page->SetMatch(other.get());
        EXPECT_FALSE(page->GetMessageDlg()->IsWindowVisible());
        page->GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
        EXPECT_TRUE(sink.log.Calls().empty());

        // Rebinding the same match keeps the question, and its OK acts on that match.
        page->OnButtonClick(button);
        page->SetMatch(other.get());
        page->GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
        const char* sent = button == CDlgMatch::kSignUpButton ? "OnSignUp(3001)" : "OnWithdraw(3001)";
        EXPECT_EQ(sink.log.Calls(), std::vector<std::string>{sent});
        sink.log.Clear();
    }
}

}  // namespace
