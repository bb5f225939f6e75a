// The bank and its four pages, offscreen: tabs by page id, amounts clamped while typed with their
// capital line, the records each page sends through fake bridges, the result tables, the transfer
// page's recipient lookup and what closing the bank clears.
#include "AccountDialogFixture.h"

#include "controls/ButtonBarImpl.h"
#include "lobby/dialogs/DlgBank.h"
#include "lobby/dialogs/ResultMessage.h"
#include "lobby/core/MainDialog.h"
#include "platform/win/Button.h"

namespace {

// What a page shows for one result code: the text, the face, the control focused when the box
// closes (1: none), and the handler's answer.
struct ResultCase {
    int32_t code;
    const char* text;
    int face;
    int focus;
    // In the tables below a success (code 0) answers 0 and every other code answers 1.
    LRESULT answer;
};

// The bank is held by pointer so that a test can build it again with OpenBank after changing the
// player's beans. The tests drive the pages with messages and button calls, then read the
// controls, the bank's message box and the records kept in the bridges.
class BankTest : public AccountDialogTest {
protected:
    void SetUp() override
    {
        AccountDialogTest::SetUp();
        // Changed before the bank opens, because the pages take their starting amounts from the
        // player. With 200000 in hand and 250000 in the bank the two balances differ, so a page
        // that used the wrong one would show it.
        g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.value.bankcoin3 = 250000; });
        OpenBank();
    }
    void TearDown() override
    {
        // The dialog goes first, while the player, settings and module path that the base fixture
        // clears are still there.
        bank.reset();
        AccountDialogTest::TearDown();
    }
    void OpenBank()
    {
        // The old dialog is destroyed before the new one is made, so two banks never exist side by
        // side. References to pages of the old bank are dangling after this, so a test takes them
        // again after calling OpenBank.
        bank.reset();
        BankBridges b;
        // One object implements all the sinks, so each bridge is the same fixture member seen
        // through another base, and its vectors show what any page sent.
        b.bank = &bridges;
        b.password = &bridges;
        b.transfer = &bridges;
        b.lobbyRequest = &bridges;
        bank = std::make_unique<CDlgBank>(b);
        ASSERT_TRUE(bank->Create(CDlgBank::IDD, nullptr));
        ASSERT_TRUE(bank->IsSkinLoaded());
        bank->ShowTopmost();
    }
    CMessageDlg* Box() { return bank->GetMessageDlg(); }
    void Press(int button) { Box()->OnButtonClick(button); }
    // Each code through the page's result handler, the box closed after each.
    void ExpectResults(CBankPage& page, const std::vector<ResultCase>& cases, int32_t value)
    {
        for (const ResultCase& c : cases) {
            SCOPED_TRACE(c.code);
            // Disabling OK by hand puts the page in the state it has after sending a request, so
            // each code is tried without a new request. The button must stay disabled while the
            // box is open and come back only when the box is closed.
            page.GetButtonBar()->EnableButton(CBankPage::kOkButton, FALSE);
            // SendMessage returns only when the handler has finished, so the box can be read on
            // the next line. The value travels as the LPARAM; the tests pass 1 for a withdrawal
            // and 0 for a deposit, the same numbers as the direction in the requests.
            EXPECT_EQ(page.SendMessage(DialogMessage::kResult, static_cast<WPARAM>(c.code), value), c.answer);
            EXPECT_EQ(Box()->GetText(), c.text);
            EXPECT_EQ(Box()->GetFace(), c.face);
            // The box carries the id of the control to focus as its user value, which is how the
            // page knows where to go once the box is closed.
            EXPECT_EQ(Box()->GetUserValue(), c.focus);
            EXPECT_FALSE(ButtonEnabled(page.GetButtonBar(), CBankPage::kOkButton));
            Press(CMessageDlg::kOk);
            EXPECT_TRUE(ButtonEnabled(page.GetButtonBar(), CBankPage::kOkButton));
        }
    }

    std::unique_ptr<CDlgBank> bank;
};

TEST_F(BankTest, PagesByResourceIdAndTheTransferLimitsAskedOnce)
{
    EXPECT_EQ(bank->GetCurrentTab(), CDlgBank::kWithdrawTab);
    EXPECT_TRUE(bank->GetWithdrawPage().IsWindowVisible());
    // Two ids, 180 and 142, lead to the deposit tab. The withdraw tab comes last, so choosing 119
    // after the loop is a real change of page.
    const struct {
        int id, tab;
    } cases[] = {{119, CDlgBank::kTransferTab},
                 {179, CDlgBank::kPasswordTab},
                 {180, CDlgBank::kDepositTab},
                 {142, CDlgBank::kDepositTab},
                 {181, CDlgBank::kWithdrawTab}};
    for (const auto& c : cases) {
        bank->SelectPage(c.id);
        EXPECT_EQ(bank->GetCurrentTab(), c.tab) << c.id;
    }
    bank->SelectPage(119);
    EXPECT_TRUE(bank->GetTransferPage().IsWindowVisible());
    EXPECT_FALSE(bank->GetWithdrawPage().IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), bank->GetTransferPage().GetDlgItem(CDlgBankPage5::kRecipient));
    // The transfer page has been chosen twice by now, in the loop and again after it, yet the
    // limits were asked for once.
    ASSERT_EQ(bridges.lobbyRequests.size(), 1u);
    const LobbyRequest25040& limits = bridges.lobbyRequests[0];
    EXPECT_EQ(limits.areaid, 7);
    EXPECT_EQ(limits.numberid, 10001);
    EXPECT_EQ(limits.type, 24);
    // This request names the player by area and number only; the account and digest stay empty.
    EXPECT_STREQ(limits.account, "");
    EXPECT_STREQ(limits.pwddigest, "");
    EXPECT_EQ(limits.value, 0);
}

TEST_F(BankTest, AmountsStartAtMostAtOneHundredThousandAndAreClampedWhileTyped)
{
    CDlgBankPage1& withdraw = bank->GetWithdrawPage();
    // 1063 shows the beans in hand and 1064 those in the bank. The starting amount in 1069 is the
    // smaller of the bank's 250000 and the cap of 100000, so 100000.
    EXPECT_EQ(Text(&withdraw, 1063), "200000");
    EXPECT_EQ(Text(&withdraw, 1064), "250000");
    EXPECT_EQ(Text(&withdraw, 1069), "100000");
    EXPECT_EQ(Text(&withdraw, 1122), "壹拾万豆");
    // CheckDlgButton only changes the state of the box and sends no notification, so the click has
    // to be sent as a WM_COMMAND for the page to act on it.
    withdraw.CheckDlgButton(1120, BST_CHECKED);
    withdraw.SendMessage(WM_COMMAND, MAKEWPARAM(1120, BN_CLICKED));
    EXPECT_EQ(Text(&withdraw, 1069), "250000");
    EXPECT_FALSE(withdraw.GetDlgItem(1069)->IsWindowEnabled());
    withdraw.CheckDlgButton(1120, BST_UNCHECKED);
    withdraw.SendMessage(WM_COMMAND, MAKEWPARAM(1120, BN_CLICKED));
    // Taking the tick away does not bring back the 100000 from before: the amount becomes 0, and
    // the capital line hides as it does for a typed 0.
    EXPECT_EQ(Text(&withdraw, 1069), "0");
    EXPECT_TRUE(withdraw.GetDlgItem(1069)->IsWindowEnabled());
    EXPECT_FALSE(withdraw.GetDlgItem(1122)->IsWindowVisible());

    // Typed amounts: above the balance (or above what 32 bits hold) the balance stands instead.
    const struct {
        const char* typed;
        const char* shown;
        const char* capital;  // null: the line is hidden
    } typed[] = {{"10010", "10010", "壹万零壹拾豆"},
                 {"999999", "250000", "贰拾伍万豆"},
                 {"99999999999999", "250000", "贰拾伍万豆"},
                 {"0", "0", nullptr},
                 {"100", "100", "壹佰豆"}};
    for (const auto& t : typed) {
        Type(&withdraw, 1069, t.typed);
        EXPECT_EQ(Text(&withdraw, 1069), t.shown) << t.typed;
        EXPECT_EQ(withdraw.GetDlgItem(1122)->IsWindowVisible(), t.capital != nullptr) << t.typed;
        if (t.capital) {
            EXPECT_EQ(Text(&withdraw, 1122), t.capital) << t.typed;
        }
    }

    CDlgBankPage2& deposit = bank->GetDepositPage();
    EXPECT_EQ(Text(&deposit, 1062), "100000");
    Type(&deposit, 1062, "300000");
    // A deposit is limited by the beans in hand, so 300000 is cut to 200000 although the bank
    // holds 250000.
    EXPECT_EQ(Text(&deposit, 1062), "200000");
    EXPECT_EQ(Text(&deposit, 1121), "贰拾万豆");
    deposit.CheckDlgButton(1120, BST_CHECKED);
    deposit.SendMessage(WM_COMMAND, MAKEWPARAM(1120, BN_CLICKED));
    EXPECT_EQ(Text(&deposit, 1062), "200000");
    EXPECT_FALSE(deposit.GetDlgItem(1062)->IsWindowEnabled());

    CDlgBankPage5& transfer = bank->GetTransferPage();
    Type(&transfer, 1033, "260000");
    // A transfer is paid from the bank, so 260000 is cut to the bank's 250000 and not to the
    // 200000 in hand.
    EXPECT_EQ(Text(&transfer, 1033), "250000");
    EXPECT_EQ(Text(&transfer, 1122), "贰拾伍万豆");
}

// A withdrawal puts beans in hand: the deposit page, chosen next, starts from the beans of now
// (not from those the bank was opened with); and while the bank is open, the page shown follows
// the beans as they change (a round lost, a transfer received), its amount cut to what is there.
TEST_F(BankTest, TheAmountsStartFromTheBeansOfNowAndFollowThemWhileTheBankIsOpen)
{
    g_localPlayer.UpdateSelf([](RoomPlayer& self) {
        self.value.coin3 = 20200;
        self.value.bankcoin3 = 50000;
    });
    // The bank is built again so that it opens with the new beans, and the page references are
    // taken only after that.
    OpenBank();
    CDlgBankPage1& withdraw = bank->GetWithdrawPage();
    CDlgBankPage2& deposit = bank->GetDepositPage();
    // 20200 is below the cap of 100000, so the whole of it is the starting amount.
    EXPECT_EQ(Text(&deposit, 1062), "20200");
    // The hall's new values come first (the lobby core tells the open pages), then the answer.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) {
        self.value.coin3 = 21200;
        self.value.bankcoin3 = 49000;
    });
    // Only the withdraw page is told of the new values. The deposit page, not shown now, has to
    // read them itself when it is chosen below.
    withdraw.SendMessage(DialogMessage::kRefreshValues);
    EXPECT_EQ(Text(&withdraw, 1063), "21200");
    EXPECT_EQ(Text(&withdraw, 1064), "49000");
    EXPECT_EQ(withdraw.SendMessage(DialogMessage::kResult, 0, 1), 0);
    Press(CMessageDlg::kOk);
    bank->SelectPage(180);
    EXPECT_EQ(Text(&deposit, 1063), "21200");
    EXPECT_EQ(Text(&deposit, 1064), "49000");
    EXPECT_EQ(Text(&deposit, 1062), "21200") << "the deposit starts from the beans in hand now";

    // The cases build on each other, starting from 21200. With 30000 in hand that amount still
    // fits and stays; with 500 it is cut to 500. Once the all box is ticked the amount follows the
    // beans both ways, up to 800 and down to 300.
    const struct {
        bool all;
        int32_t beans;
        const char* amount;
    } cases[] = {{false, 30000, "21200"}, {false, 500, "500"}, {true, 800, "800"}, {true, 300, "300"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beans);
        // The tick is set once, before the beans change, so the edit holds 500 at that moment and
        // the refresh has to raise it to 800.
        if (c.all && deposit.IsDlgButtonChecked(1120) != BST_CHECKED) {
            deposit.CheckDlgButton(1120, BST_CHECKED);
            deposit.SendMessage(WM_COMMAND, MAKEWPARAM(1120, BN_CLICKED));
        }
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) { self.value.coin3 = c.beans; });
        deposit.SendMessage(DialogMessage::kRefreshValues);
        EXPECT_EQ(Text(&deposit, 1063), std::to_string(c.beans));
        EXPECT_EQ(Text(&deposit, 1062), c.amount);
    }
}

TEST_F(BankTest, WithdrawChecksInOrderThenSendsTheDigestsAndShowsEachResult)
{
    CDlgBankPage1& page = bank->GetWithdrawPage();
    // The passwords lie just outside the allowed 6 to 16: five characters and seventeen. "密码"
    // counts two bytes a character, so 4, and is too short; counted as UTF-8 it would be 6 and
    // pass.
    const struct {
        const char* amount;
        const char* password;
        const char* text;
        int focus;
    } refused[] = {
        {"0", "bank123", "要取出的欢乐豆数额不正确，请重新输入", 1069},
        {"500", "", "银行密码不能为空，如果首次使用，请修改银行密码后再操作", 1103},
        {"500", "12345", "银行密码长度不正确，请重新输入", 1103},
        {"500", "12345678901234567", "银行密码长度不正确，请重新输入", 1103},
        {"500", "密码", "银行密码长度不正确，请重新输入", 1103},
    };
    for (const auto& r : refused) {
        Type(&page, 1069, r.amount);
        Type(&page, 1103, r.password);
        page.OnButtonClick(CBankPage::kOkButton);
        EXPECT_EQ(Box()->GetText(), r.text) << r.amount << " " << r.password;
        EXPECT_EQ(Box()->GetFace(), kError);
        EXPECT_EQ(Box()->GetUserValue(), r.focus);
        Press(CMessageDlg::kOk);
        // The focus moves when the box is closed, not when it opens, so it is checked after the
        // press.
        EXPECT_EQ(CWnd::GetFocus(), page.GetDlgItem(r.focus));
    }
    EXPECT_TRUE(bridges.bankRequests.empty());

    Type(&page, 1069, "500");
    Type(&page, 1103, "银行密码");  // Chinese characters count two bytes: 8
    page.OnButtonClick(CBankPage::kOkButton);
    ASSERT_EQ(bridges.bankRequests.size(), 1u);
    const LobbyRequest25090& r = bridges.bankRequests[0];
    EXPECT_EQ(r.numberid, 10001);
    EXPECT_EQ(r.areaid, 7);
    EXPECT_EQ(r.pwddigest, PasswordDigestString("hall123"));
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.coinkind, 3);
    EXPECT_EQ(r.bankdigest, PasswordDigestString("银行密码"));
    EXPECT_EQ(r.amount, 500);
    // OK stays disabled once the request is sent, so a second press cannot send it again before
    // the result comes.
    EXPECT_FALSE(ButtonEnabled(page.GetButtonBar(), CBankPage::kOkButton));

    // 105019 leads back to the password and the three amount codes to the amount. A code the page
    // does not know, here 7, is written into the text and focuses nothing.
    ExpectResults(page,
                  {{105030, "银行欢乐豆余额不足，取出失败", kError, 1069, 1},
                   {105031, "您今天已经到达银行单日取出上限，取出失败", kError, 1069, 1},
                   {105032, "取出额度小于最低取出额，取出失败", kError, 1069, 1},
                   {105019, "银行密码不正确，请输入正确的银行密码", kError, 1103, 1},
                   {7, "系统繁忙，不能为您取出欢乐豆，错误代码 = 7，请稍后重试，更多信息，请联系客服", kError, 1, 1}},
                  1);
    // A success reads the balances again (the lobby core has them before the result).
    g_localPlayer.UpdateSelf([](RoomPlayer& self) {
        self.value.coin3 = 200500;
        self.value.bankcoin3 = 249500;
    });
    // The box is ticked and the password filled in so that the success has something to clear:
    // afterwards the tick is gone, the password empty and the amount 0.
    page.CheckDlgButton(1120, BST_CHECKED);
    Type(&page, 1103, "bank123");
    ExpectResults(page, {{0, "取出成功", kInformation, 1, 0}}, 1);
    EXPECT_EQ(Text(&page, 1063), "200500");
    EXPECT_EQ(Text(&page, 1064), "249500");
    EXPECT_EQ(Text(&page, 1103), "");
    EXPECT_EQ(Text(&page, 1069), "0");
    EXPECT_EQ(page.IsDlgButtonChecked(1120), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(page.GetDlgItem(1069)->IsWindowEnabled());
}

TEST_F(BankTest, DepositSendsNoBankPasswordAndFocusesTheAmountOnUnknownCodes)
{
    bank->SelectPage(180);
    CDlgBankPage2& page = bank->GetDepositPage();
    Type(&page, 1062, "0");
    page.OnButtonClick(CBankPage::kOkButton);
    EXPECT_EQ(Box()->GetText(), "存入的欢乐豆数额不正确，请重新输入");
    EXPECT_EQ(Box()->GetUserValue(), 1062);
    Press(CMessageDlg::kOk);
    Type(&page, 1062, "1200");
    page.OnButtonClick(CBankPage::kOkButton);
    ASSERT_EQ(bridges.bankRequests.size(), 1u);
    const LobbyRequest25090& r = bridges.bankRequests[0];
    EXPECT_EQ(r.numberid, 10001);
    EXPECT_EQ(r.areaid, 7);
    EXPECT_EQ(r.pwddigest, PasswordDigestString("hall123"));
    EXPECT_EQ(r.direction, 0);
    EXPECT_EQ(r.coinkind, 3);
    // A deposit uses the same record as a withdrawal, with direction 0 and the bank digest left
    // empty, since the page asks for no bank password.
    EXPECT_STREQ(r.bankdigest, "");
    EXPECT_EQ(r.amount, 1200);
    // The focus differs from the withdraw page: the unknown code 9 goes back to the amount, while
    // 105070 focuses nothing. The success stands last, so the amount read after the loop is the
    // one it left.
    ExpectResults(page,
                  {{105030, "您账户上余额不足，存入失败", kError, 1062, 1},
                   {105031, "您今天已经到达单日银行存入上限，存入失败", kError, 1062, 1},
                   {105032, "存入额度小于最低存入额，存入失败", kError, 1062, 1},
                   {105070, "游戏中不允许银行存入", kError, 1, 1},
                   {9, "系统繁忙，不能为您存入欢乐豆，错误代码 = 9，请稍后重试，更多信息，请联系客服", kError, 1062, 1},
                   {0, "存入成功", kInformation, 1, 0}},
                  0);
    EXPECT_EQ(Text(&page, 1062), "0");
}

TEST_F(BankTest, BankPasswordIsSetFirstWithoutTheCurrentOneAndChangedWithIt)
{
    bank->SelectPage(179);
    CDlgBankPage3& page = bank->GetPasswordPage();
    // On this page 1059 is the current password and 1062 the hint that takes its place. Control
    // ids are local to a page: on the deposit page 1062 is the amount.
    EXPECT_TRUE(page.GetDlgItem(1059)->IsWindowVisible());
    EXPECT_FALSE(page.GetDlgItem(1062)->IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), page.GetDlgItem(1059));

    auto submit = [&](const char* current, const char* next, const char* repeat) {
        Type(&page, 1059, current);
        Type(&page, 1060, next);
        Type(&page, 1061, repeat);
        page.OnButtonClick(CBankPage::kOkButton);
    };
    // Each row breaks one rule and keeps the others: a current password of 5 characters, a new one
    // of 5, a repeat that differs, and a new one of 8 digits only.
    const struct {
        const char* current;
        const char* next;
        const char* repeat;
        const char* text;
        int focus;
    } refused[] = {
        {"12345", "abcdef12", "abcdef12", "当前密码长度不正确，应由6-16个字符组成，请重新输入", 1059},
        {"bank123", "abc12", "abc12", "新密码长度不正确，应由6-16个字符组成，请重新输入", 1060},
        {"bank123", "abcdef12", "abcdef13", "两次密码输入不一致，请重新输入", 1061},
        {"bank123", "12345678", "12345678", "密码不能为9位以下纯数字，请重新输入", 1060},
    };
    for (const auto& r : refused) {
        submit(r.current, r.next, r.repeat);
        EXPECT_EQ(Box()->GetText(), r.text) << r.next;
        EXPECT_EQ(Box()->GetFace(), kError);
        EXPECT_EQ(Box()->GetUserValue(), r.focus);
        Press(CMessageDlg::kOk);
    }
    EXPECT_TRUE(bridges.passwordChanges.empty());
    // These two lie on the allowed side of the digits rule: nine digits pass where eight were
    // refused, and six characters pass when letters are among them.
    for (const char* accepted : {"123456789", "abc123"}) {
        submit("bank123", accepted, accepted);
        ASSERT_FALSE(bridges.passwordChanges.empty());
        const LobbyRequest25080& r = bridges.passwordChanges.back();
        EXPECT_EQ(r.numberid, 10001);
        EXPECT_EQ(r.areaid, 7);
        EXPECT_EQ(r.kind, 1);
        EXPECT_EQ(r.pwddigest, PasswordDigestString("bank123"));
        EXPECT_EQ(r.newdigest, PasswordDigestString(accepted));
        EXPECT_FALSE(ButtonEnabled(page.GetButtonBar(), CBankPage::kOkButton));
        page.SendMessage(DialogMessage::kResult, 105020, 1);
        // Unlike on the withdraw and deposit pages, OK is enabled as soon as the result arrives,
        // with the box still open.
        EXPECT_TRUE(ButtonEnabled(page.GetButtonBar(), CBankPage::kOkButton));
    }

    // No bank password yet: the hint stands in for the current one, which the record leaves empty.
    bank->SetHasBankPassword(0);
    EXPECT_FALSE(page.GetDlgItem(1059)->IsWindowVisible());
    EXPECT_TRUE(page.GetDlgItem(1062)->IsWindowVisible());
    EXPECT_FALSE(page.GetDlgItem(1062)->IsWindowEnabled());
    EXPECT_EQ(Text(&page, 1062), "<初次设置密码无需填写>");
    EXPECT_EQ(CWnd::GetFocus(), page.GetDlgItem(1060));
    submit("", "first9999", "first9999");
    EXPECT_STREQ(bridges.passwordChanges.back().pwddigest, "");
    EXPECT_EQ(bridges.passwordChanges.back().newdigest, PasswordDigestString("first9999"));

    // The boxes of these results are not closed in between; each result simply puts its own text
    // in place of the last.
    EXPECT_EQ(page.SendMessage(DialogMessage::kResult, 105019, 1), 1);
    EXPECT_EQ(Box()->GetText(), "银行密码修改失败，当前银行密码错误");
    EXPECT_EQ(Box()->GetUserValue(), 1059);
    EXPECT_EQ(page.SendMessage(DialogMessage::kResult, 4, 1), 1);
    EXPECT_EQ(Box()->GetText(), "系统繁忙，不能为您修改银行密码，错误代码 = 4，请稍后重试，更多信息，请联系客服");
    EXPECT_EQ(page.SendMessage(DialogMessage::kResult, 0, 1), 0);
    EXPECT_EQ(Box()->GetText(), "银行密码修改成功");
    EXPECT_EQ(Box()->GetFace(), kInformation);
    // The success itself tells the page that a bank password now exists, so the field for the
    // current one returns without another call to SetHasBankPassword.
    EXPECT_EQ(page.GetHasBankPassword(), 1);
    EXPECT_TRUE(page.GetDlgItem(1059)->IsWindowVisible());
    EXPECT_FALSE(page.GetDlgItem(1062)->IsWindowVisible());
    for (int id : {1059, 1060, 1061})
        EXPECT_EQ(Text(&page, id), "") << id;
}

// Starts with the transfer page chosen. The helpers play the part of the timer and of the lobby
// core: they send the page the messages that would bring a recipient's name, the limits or a
// result, so no server and no waiting is needed.
class TransferTest : public BankTest {
protected:
    void SetUp() override
    {
        BankTest::SetUp();
        bank->SelectPage(119);
    }
    CDlgBankPage5& Page() { return bank->GetTransferPage(); }
    // The two edits are filled one after the other, so between the calls the page sees the new
    // first id beside the old second one.
    void TypeIds(const char* first, const char* second)
    {
        Type(&Page(), 1104, first);
        Type(&Page(), 1032, second);
    }
    // The timer message is sent directly, so the lookup runs at once and the test does not depend
    // on the timer's delay.
    void FireLookup() { Page().SendMessage(WM_TIMER, CDlgBankPage5::kLookupTimer); }
    void Answer(int32_t numberid, const char* nickname)
    {
        LobbyRequest25182 answer{};
        answer.numberid = numberid;
        std::strcpy(answer.nickname, nickname);
        // The record is a local whose address travels in the LPARAM. That holds because
        // SendMessage returns only after the handler is done; a posted message would find the
        // record gone.
        Page().SendMessage(DialogMessage::kRecipientName, 0, reinterpret_cast<LPARAM>(&answer));
    }
    void Limits(int32_t reserve, int32_t maximum, int32_t minimum)
    {
        TransferLimits limits{};
        limits.reserve = reserve;
        limits.maximum = maximum;
        limits.minimum = minimum;
        Page().SendMessage(DialogMessage::kTransferLimits, 0, reinterpret_cast<LPARAM>(&limits));
    }
    // The pid says which request the result belongs to: 25181, the default, is the transfer and
    // 25182 the lookup of the recipient. The same reason can therefore lead to different handling.
    LRESULT Result(int32_t reason, int32_t ext1 = 0, int32_t ext2 = 0, int32_t pid = 25181)
    {
        ResultInfo record{};
        record.pid = pid;
        record.reason = reason;
        record.ext1 = ext1;
        record.ext2 = ext2;
        return Page().SendResult(&record);
    }
};

TEST_F(TransferTest, OnlyTwoEqualIdsOfTwoToSevenDigitsAreLookedUpAndAStaleAnswerIsIgnored)
{
    EXPECT_EQ(Page().GetRecipientLine(), "数字ID不匹配或者无效...");
    // The refused ids have one digit, eight digits, or two unequal entries; the accepted ones
    // include both ends of the range, two and seven digits. 20002 is last, so it is the id waiting
    // when the timer fires.
    const struct {
        const char* first;
        const char* second;
        bool looked;
    } ids[] = {{"1", "1", false},  {"12345678", "12345678", false}, {"20002", "2000", false},
               {"12", "12", true}, {"1234567", "1234567", true},    {"20002", "20002", true}};
    for (const auto& id : ids) {
        TypeIds(id.first, id.second);
        EXPECT_EQ(Page().GetRecipientLine(), id.looked ? "正在为您查询获赠人的昵称..." : "数字ID不匹配或者无效...")
            << id.first << "/" << id.second;
    }
    // Typing alone sends nothing, even after three valid ids. The one timer message then asks for
    // the last id only.
    EXPECT_TRUE(bridges.recipientQueries.empty());
    FireLookup();
    ASSERT_EQ(bridges.recipientQueries.size(), 1u);
    EXPECT_EQ(bridges.recipientQueries[0].numberid, 20002);
    EXPECT_STREQ(bridges.recipientQueries[0].nickname, "");

    // The answer of an id typed before names another player: the line stays.
    Answer(1234567, "旧的玩家");
    EXPECT_EQ(Page().GetRecipientLine(), "正在为您查询获赠人的昵称...");
    Answer(20002, "棋手二号");
    EXPECT_EQ(Page().GetRecipientLine(), "棋手二号");
    // With 20003 against 20002 the ids no longer match, so even an answer for the number that was
    // asked before must not bring the nickname back.
    TypeIds("20003", "20002");
    Answer(20002, "棋手二号");
    EXPECT_EQ(Page().GetRecipientLine(), "数字ID不匹配或者无效...");
    TypeIds("20002", "20002");
    EXPECT_EQ(Result(105004, 0, 0, 25182), 0);
    // The line after a failed lookup ends in four dots, while the one for ids that do not match
    // ends in three, so the two texts are not interchangeable.
    EXPECT_EQ(Page().GetRecipientLine(), "数字ID不匹配或者无效....");
}

// An id typed with a leading zero is asked for as its number, and its answer names it.
TEST_F(TransferTest, AnIdWithALeadingZeroShowsItsNickname)
{
    // The six characters fit the length rule and read as the number 20002. The answer has to be
    // matched by number: compared as text, "020002" and "20002" would never be equal.
    TypeIds("020002", "020002");
    FireLookup();
    ASSERT_EQ(bridges.recipientQueries.size(), 1u);
    EXPECT_EQ(bridges.recipientQueries[0].numberid, 20002);
    Answer(2002, "别的玩家");
    EXPECT_EQ(Page().GetRecipientLine(), "正在为您查询获赠人的昵称...");
    Answer(20002, "棋手二号");
    EXPECT_EQ(Page().GetRecipientLine(), "棋手二号");
}

TEST_F(TransferTest, ChecksUseTheServersLimitsAndTheRecordCarriesTheConfiguredArea)
{
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.areaid = 9; });  // the transfer names config.areaid (7)
    TypeIds("20002", "20002");
    Type(&Page(), 1033, "5000");
    Type(&Page(), 1034, "bank123");
    Page().OnButtonClick(CBankPage::kOkButton);
    // Until the server's limits arrive both bounds are 0, so an amount of 5000 is above the
    // maximum and the transfer is refused.
    EXPECT_EQ(Box()->GetText(), "请正确填写赠送欢乐豆的数目，每次最少 0，最多 0");
    EXPECT_EQ(Box()->GetFace(), kInformation);
    EXPECT_EQ(Box()->GetUserValue(), 1033);
    Press(CMessageDlg::kOk);

    // The reserve of 300000 is above the bank's 250000 on purpose, so the last row below fails on
    // the reserve although its 5000 lies between 1000 and 100000.
    Limits(300000, 100000, 1000);
    const struct {
        const char* first;
        const char* second;
        const char* amount;
        const char* password;
        const char* text;
        int focus;
    } refused[] = {
        {"", "", "5000", "bank123", "请填写赠送对象的数字账号", 1104},
        {"20002", "20003", "5000", "bank123", "两次填写赠送对象数字账号不一致，请重新填写", 1104},
        {"10001", "10001", "5000", "bank123", "不允许给自己转账", 1104},
        {"20002", "20002", "999", "bank123", "请正确填写赠送欢乐豆的数目，每次最少 1000，最多 100000", 1033},
        {"20002", "20002", "5000", "bank123",
         "要使用转账功能，请先在银行内存入至少300000欢乐豆，转账成功后直接从银行扣除", 1033},
    };
    for (const auto& r : refused) {
        TypeIds(r.first, r.second);
        Type(&Page(), 1033, r.amount);
        Type(&Page(), 1034, r.password);
        Page().OnButtonClick(CBankPage::kOkButton);
        EXPECT_EQ(Box()->GetText(), r.text);
        EXPECT_EQ(Box()->GetUserValue(), r.focus);
        Press(CMessageDlg::kOk);
    }
    // With the reserve at 200000 the 5000 passes, as 245000 would remain in the bank, so the check
    // reaches the password, which at five characters is one too short.
    Limits(200000, 100000, 1000);
    Type(&Page(), 1034, "bank1");
    Page().OnButtonClick(CBankPage::kOkButton);
    EXPECT_EQ(Box()->GetText(), "请输入正确的银行密码，由6-16个字符组成");
    EXPECT_EQ(Box()->GetUserValue(), 1034);
    Press(CMessageDlg::kOk);
    EXPECT_TRUE(bridges.transfers.empty());

    Type(&Page(), 1034, "bank123");
    Page().OnButtonClick(CBankPage::kOkButton);
    ASSERT_EQ(bridges.transfers.size(), 1u);
    const LobbyRequest25181& r = bridges.transfers[0];
    // Both areas are the configured 7. The player's own area was set to 9 above, so a record
    // filled from the player would be noticed. Number 10001 gives and 20002 receives.
    EXPECT_EQ(r.values[0], 7);
    EXPECT_EQ(r.values[1], 10001);
    EXPECT_EQ(r.values[2], 7);
    EXPECT_EQ(r.values[3], 20002);
    EXPECT_EQ(r.values[4], 5000);
    EXPECT_EQ(r.bankdigest, PasswordDigestString("bank123"));
    // The password leaves the edit as soon as the transfer is sent, before any result, and OK is
    // disabled until one comes.
    EXPECT_EQ(Text(&Page(), 1034), "");
    EXPECT_FALSE(ButtonEnabled(Page().GetButtonBar(), CBankPage::kOkButton));
}

TEST_F(TransferTest, ResultsByReasonEnableOkAtOnceAndASuccessClearsOnlyThePassword)
{
    // The texts below quote these limits: 200000 for the reserve, 100000 for the most and 1000 for
    // the least.
    Limits(200000, 100000, 1000);
    TypeIds("20002", "20002");
    Type(&Page(), 1033, "5000");
    // What ext1 means depends on the reason: for 0 it is the amount given, for 105040 the number
    // of the cause. 3 and 100 have a phrase of their own; 8 has none, so the text keeps an empty
    // place there.
    const struct {
        int32_t reason, ext1;
        const char* text;
        int face;
        int focus;
        bool passwordCleared;
    } results[] = {
        {0, 5000, "给数字ID【20002】赠送5000欢乐豆成功", kInformation, 1, true},
        {105001, 0, "不允许给自己转账", kError, 1104, false},
        {105004, 0, "数字账号为【20002】的玩家不存在，请确认后再操作", kInformation, 1104, true},
        {105019, 0, "银行密码错误，请重新输入", kInformation, 1034, true},
        {105030, 0, "为保证欢乐豆安全，赠送后银行金额不能小于200000欢乐豆，无法完成赠送。", kError, 1033, false},
        {105031, 0, "每次赠送欢乐豆数目不能大于100000", kInformation, 1033, false},
        {105032, 0, "每次赠送欢乐豆数目不能小于1000", kInformation, 1033, false},
        {105040, 3, "您因作弊， 已被限制使用赠送功能，如有疑问，请咨询在线客服。", kError, 1, false},
        {105040, 100, "您因GM心情不好， 已被限制使用赠送功能，如有疑问，请咨询在线客服。", kError, 1, false},
        {105040, 8, "您因， 已被限制使用赠送功能，如有疑问，请咨询在线客服。", kError, 1, false},
        {105051, 0, "转账总量已经达到今日上限。", kInformation, 1034, true},
        {105071, 0, "游戏过程中不允许转账", kError, 1104, false},
        {12, 0, "系统繁忙，不能为您办理赠送，错误代码 = 12，请稍后重试，更多信息，请联系客服", kError, 1, false},
    };
    for (const auto& r : results) {
        SCOPED_TRACE(r.text);
        // The password is typed again for each row, because some results empty it and others must
        // leave it as it is.
        Type(&Page(), 1034, "bank123");
        Page().GetButtonBar()->EnableButton(CBankPage::kOkButton, FALSE);
        EXPECT_EQ(Result(r.reason, r.ext1, 20002), 0);
        // OK is checked before the box is closed: here the result itself enables it, while the
        // withdraw and deposit pages wait for the box to close.
        EXPECT_TRUE(ButtonEnabled(Page().GetButtonBar(), CBankPage::kOkButton));
        EXPECT_EQ(Box()->GetText(), r.text);
        EXPECT_EQ(Box()->GetFace(), r.face);
        EXPECT_EQ(Box()->GetUserValue(), r.focus);
        EXPECT_EQ(Text(&Page(), 1034), r.passwordCleared ? "" : "bank123");
        Press(CMessageDlg::kOk);
    }
    // The recipient and the amount have outlived every result, the success among them, so another
    // transfer needs only the password again.
    EXPECT_EQ(Text(&Page(), 1104), "20002");
    EXPECT_EQ(Text(&Page(), 1033), "5000");
    // 105039 shows the reserve without a sink: closing the box reaches no page.
    Result(105039);
    EXPECT_EQ(Box()->GetText(), "为保证欢乐豆安全，赠送后银行金额不能小于200000欢乐豆，无法完成赠送。");
    EXPECT_EQ(Box()->GetFace(), kInformation);
}

TEST_F(BankTest, ClosingResetsTheAmountsAndEmptiesEveryPasswordAndTheTransferFields)
{
    CDlgBankPage1& withdraw = bank->GetWithdrawPage();
    // The fields are filled with values that differ from what closing leaves, so a field that was
    // not reset would be seen.
    Type(&withdraw, 1069, "7");
    Type(&withdraw, 1103, "bank123");
    Type(&bank->GetDepositPage(), 1062, "8");
    for (int id : {1059, 1060, 1061})
        Type(&bank->GetPasswordPage(), id, "secret1");
    for (int id : {1104, 1032, 1033, 1034})
        Type(&bank->GetTransferPage(), id, "20002");
    bank->OnButtonClick(CDlgBank::kCloseButton);
    EXPECT_FALSE(bank->IsWindowVisible());
    // Closing puts back the starting amounts, not 0: both balances are above the cap, so each page
    // returns to 100000. The transfer page's amount is emptied instead.
    EXPECT_EQ(Text(&withdraw, 1069), "100000");
    EXPECT_EQ(Text(&withdraw, 1103), "");
    EXPECT_EQ(Text(&bank->GetDepositPage(), 1062), "100000");
    for (int id : {1059, 1060, 1061})
        EXPECT_EQ(Text(&bank->GetPasswordPage(), id), "") << id;
    for (int id : {1104, 1032, 1033, 1034})
        EXPECT_EQ(Text(&bank->GetTransferPage(), id), "") << id;
    // Opened again after the balances changed, the amounts start from the balances of now.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) {
        self.value.coin3 = 5000;
        self.value.bankcoin3 = 7000;
    });
    bank->ShowTopmost();
    // Both balances are now below the cap, so each page starts with its whole balance: 7000 from
    // the bank to withdraw and 5000 in hand to deposit.
    EXPECT_EQ(Text(&withdraw, 1069), "7000");
    EXPECT_EQ(Text(&bank->GetDepositPage(), 1062), "5000");
    EXPECT_EQ(Text(&withdraw, 1063), "5000");
    // Shown while open, what is typed stays.
    Type(&bank->GetDepositPage(), 1062, "8");
    // ShowTopmost reads the balances again only when the bank was hidden; otherwise this call
    // would put 5000 over the 8 just typed.
    bank->ShowTopmost();
    EXPECT_EQ(Text(&bank->GetDepositPage(), 1062), "8");
    // Enter and Escape do nothing.
    bank->SendMessage(WM_COMMAND, IDCANCEL);
    withdraw.SendMessage(WM_COMMAND, IDOK);
    EXPECT_TRUE(bank->IsWindowVisible());
}

}  // namespace
