// The bank's four pages, the welfare dialog and the match page, filled and shot on a real display.
#include "AccountDialogFixture.h"
#include "DialogShot.h"

#include "lobby/clients/MatchClient.h"
#include "lobby/dialogs/DlgBank.h"
#include "lobby/dialogs/DlgMatch.h"
#include "lobby/dialogs/WelfareDlg.h"
#include "lobby/core/MainDialog.h"
#include "platform/win/DialogTemplate.h"

namespace {

using ServiceDialogShots = AccountDialogTest;

TEST_F(ServiceDialogShots, BankPagesFilled)
{
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.value.bankcoin3 = 1250000; });
    BankBridges b;
    b.bank = &bridges;
    b.password = &bridges;
    b.transfer = &bridges;
    b.lobbyRequest = &bridges;
    CDlgBank bank(b);
    ASSERT_TRUE(bank.Create(CDlgBank::IDD, nullptr));
    bank.CenterWindow();
    bank.ShowTopmost();
    const auto ink = [&](const QImage& shot, CWnd* page, int id, int margin = 3) {
        return Ink(ControlPicture(shot, &bank, page->GetDlgItem(id), margin));
    };
    Type(&bank.GetWithdrawPage(), 1069, "100100");
    Type(&bank.GetWithdrawPage(), 1103, "bank123");
    const QImage withdraw = Shot(&bank, "bank-withdraw.png");
    // The amount, the password's dots and the amount in capital numerals; the balances.
    for (const int id : {1069, 1103})
        EXPECT_GT(ink(withdraw, &bank.GetWithdrawPage(), id), 20) << id;
    for (const int id : {1122, 1063, 1064})
        EXPECT_GT(ink(withdraw, &bank.GetWithdrawPage(), id, 0), 20) << id;
    bank.SelectPage(180);
    bank.ShowTopmost();  // as the main window shows a page it was asked for
    Type(&bank.GetDepositPage(), 1062, "20000");
    const QImage deposit = Shot(&bank, "bank-deposit.png");
    EXPECT_GT(ink(deposit, &bank.GetDepositPage(), 1062), 20);
    EXPECT_GT(ink(deposit, &bank.GetDepositPage(), 1121, 0), 20) << "the capital numerals";
    EXPECT_FALSE(bank.GetWithdrawPage().IsWindowVisible());
    bank.SelectPage(119);
    bank.ShowTopmost();  // as the main window shows a page it was asked for
    CDlgBankPage5& transfer = bank.GetTransferPage();
    Type(&transfer, 1104, "10002");
    Type(&transfer, 1032, "10002");
    LobbyRequest25182 answer{};
    answer.numberid = 10002;
    std::strcpy(answer.nickname, "棋手二号");
    transfer.SetRecipientName(&answer);
    Type(&transfer, 1033, "5000");
    Type(&transfer, 1034, "bank123");
    const QImage shot = Shot(&bank, "bank-transfer.png");
    for (const int id : {1104, 1032, 1033, 1034})
        EXPECT_GT(ink(shot, &transfer, id), 20) << id;
    // The recipient's nickname, drawn in orange right of its label.
    CRect label;
    transfer.GetDlgItem(1112)->GetWindowRect(&label);
    const QPoint origin = bank.GetWidget()->window()->mapToGlobal(QPoint(0, 0));
    const QImage name = shot.copy(label.right - origin.x(), label.top - origin.y() - 4, 160, label.Height() + 8);
    EXPECT_GT(PixelsNear(name, qRgb(0xFF, 0x66, 0x00), 80), 20) << "the nickname";
    bank.SelectPage(179);
    bank.ShowTopmost();  // as the main window shows a page it was asked for
    bank.SetHasBankPassword(0);
    Type(&bank.GetPasswordPage(), 1060, "newbank99");
    Type(&bank.GetPasswordPage(), 1061, "newbank99");
    const QImage password = Shot(&bank, "bank-password-first.png");
    for (const int id : {1060, 1061})
        EXPECT_GT(ink(password, &bank.GetPasswordPage(), id), 20) << id;
    // No bank password yet: in place of the current password, a locked box says none is needed.
    EXPECT_FALSE(bank.GetPasswordPage().GetDlgItem(CDlgBankPage3::kCurrent)->IsWindowVisible());
    EXPECT_GT(Ink(ControlPicture(password, &bank, bank.GetPasswordPage().GetDlgItem(CDlgBankPage3::kHint)), 200), 20)
        << "the hint";
}

// After a withdrawal of 1000 beans (20200 in hand, then 21200), the deposit page shows the beans in
// hand of now in its amount box, as it would had 21200 been typed there, not the 20200 the bank
// was opened with.
TEST_F(ServiceDialogShots, TheDepositAfterAWithdrawalShowsTheBeansOfNow)
{
    g_localPlayer.UpdateSelf([](RoomPlayer& self) {
        self.value.coin3 = 20200;
        self.value.bankcoin3 = 50000;
    });
    BankBridges b;
    b.bank = &bridges;
    b.password = &bridges;
    b.transfer = &bridges;
    b.lobbyRequest = &bridges;
    CDlgBank bank(b);
    ASSERT_TRUE(bank.Create(CDlgBank::IDD, nullptr));
    bank.CenterWindow();
    bank.ShowTopmost();
    g_localPlayer.UpdateSelf([](RoomPlayer& self) {
        self.value.coin3 = 21200;
        self.value.bankcoin3 = 49000;
    });
    bank.GetWithdrawPage().SendMessage(DialogMessage::kRefreshValues);
    bank.GetWithdrawPage().SendMessage(DialogMessage::kResult, 0, 1);
    bank.GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
    bank.SelectPage(180);
    CDlgBankPage2& deposit = bank.GetDepositPage();
    deposit.GetDlgItem(1120)->SetFocus();  // no caret in the box: it blinks between shots
    const QImage shown = Shot(&bank, "bank-deposit-after-withdrawal.png");
    const auto amountOf = [&](const QImage& shot) { return ControlPicture(shot, &bank, deposit.GetDlgItem(1062)); };
    EXPECT_GT(Ink(amountOf(shown)), 20) << "the amount";
    // The page's own pictures of both numbers, typed.
    Type(&deposit, 1062, "20200");
    const QImage stale = Shot(&bank, "bank-deposit-20200.png");
    Type(&deposit, 1062, "21200");
    const QImage now = Shot(&bank, "bank-deposit-21200.png");
    ASSERT_TRUE(amountOf(stale) != amountOf(now));
    EXPECT_TRUE(amountOf(shown) == amountOf(now)) << "the amount box shows 21200";
}

TEST_F(ServiceDialogShots, WelfareWithItsCode)
{
    CWelfareDlg welfare(nullptr, &bridges);
    ASSERT_TRUE(welfare.Create(CWelfareDlg::IDD, nullptr));
    welfare.CenterWindow();
    welfare.ShowWindow(SW_SHOW);
    Type(&welfare, 149, welfare.GetVerifyCode().GetCode().c_str());
    const QImage shot = Shot(&welfare, "welfare.png");
    EXPECT_GT(Ink(ControlPicture(shot, &welfare, CWelfareDlg::kCode)), 20) << "the code typed";
    EXPECT_GT(Ink(ControlPicture(shot, &welfare, &welfare.GetVerifyCode(), 1), 130), 20)
        << "the code's digits, dark on white";
    // The banner fills the top of the content: coloured, not the white face.
    EXPECT_GT(Colourful(shot.copy(0, 30, shot.width(), 60)), shot.width() * 10) << "the banner";
}

TEST_F(ServiceDialogShots, MatchPageOpenForSignUp)
{
    DialogTemplate host;
    host.width = 760;
    host.height = 520;
    host.caption = "比赛";
    RegisterDialogTemplate(9112, host);
    CDialog parent;
    ASSERT_TRUE(parent.Create(9112, nullptr));
    CMatchClient client;
    auto entry = std::make_shared<MatchItem>();
    entry->info.itemid = 201;
    entry->info.type = 1;
    std::strcpy(entry->info.name, "井字棋 快乐赛");
    std::strcpy(entry->info.championaward, "5000欢乐豆");
    std::strcpy(entry->info.startcondition, "满2人开赛");
    entry->info.limitnum = 64;
    entry->liveStatus.matchid = 2001;
    entry->liveStatus.status = 1;
    entry->liveStatus.signup = 12;
    entry->liveStatus.lefttime = 600;
    entry->liveStatus.starttime = 1781500800;
    CDlgMatch page(&client, &parent);
    ASSERT_TRUE(page.Create(CDlgMatch::IDD, &parent));
    page.MoveWindow(0, 0, 760, 520);
    page.SetMatch(entry.get());
    page.ShowWindow(SW_SHOW);
    parent.CenterWindow();
    parent.ShowWindow(SW_SHOW);
    PumpFor(600);  // the progress bar slides to its place
    const QImage open = Shot(&page, "match-signup-open.png");
    CWnd* signUp = page.GetDlgItem(CDlgMatch::kSignUpButton);
    ASSERT_NE(signUp, nullptr);
    EXPECT_TRUE(signUp->IsWindowVisible());
    const QImage signUpButton = ControlPicture(open, &page, signUp, 0);
    EXPECT_GT(PixelsNear(signUpButton, qRgb(0xF7, 0x93, 0x2B), 60), 100) << "the orange sign-up button";
    // The entry's facts in the band; 12 of 64 signed up on the green bar.
    EXPECT_GT(Ink(open.copy(open.width() / 3, 40, open.width() / 2, 80)), 100) << "the facts";
    EXPECT_GT(PixelsNear(open, qRgb(0x5F, 0xC1, 0x3E), 60), 50) << "the bar's green part";
    // The bar labelled under it with its status line; the trophy without a bare number under it.
    CRect bar;
    page.GetProgress().GetWindowRect(&bar);
    page.ScreenToClient(&bar);
    EXPECT_GT(Ink(open.copy(bar.left, bar.bottom + 2, bar.Width(), 20)), 40) << "the bar's label";
    EXPECT_NE(page.GetStatusLine().find("已有12人报名"), std::string::npos);
    const QImage icon = open.copy(open.width() / 2 - 340, 0, 150, 140);  // the board's left part
    EXPECT_EQ(PixelsNear(icon, qRgb(0x8A, 0x52, 0x05), 30), 0) << "a number under the trophy";
    entry->signedUp = true;
    page.UpdateSignupState(entry->liveStatus);
    const QImage signedUp = Shot(&page, "match-signup-withdraw.png");
    EXPECT_FALSE(signUp->IsWindowVisible());
    ASSERT_TRUE(page.GetDlgItem(CDlgMatch::kWithdrawButton)->IsWindowVisible());
    EXPECT_NE(ControlPicture(signedUp, &page, signUp, 0), signUpButton) << "the withdraw button in its place";
}

}  // namespace
