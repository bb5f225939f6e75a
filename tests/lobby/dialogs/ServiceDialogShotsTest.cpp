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
    Type(&bank.GetWithdrawPage(), 1069, "100100");
    Type(&bank.GetWithdrawPage(), 1103, "bank123");
    Shot(&bank, "bank-withdraw.png");
    bank.SelectPage(180);
    bank.ShowTopmost();  // as the main window shows a page it was asked for
    Type(&bank.GetDepositPage(), 1062, "20000");
    Shot(&bank, "bank-deposit.png");
    bank.SelectPage(119);
    bank.ShowTopmost();  // as the main window shows a page it was asked for
    CDlgBankPage5& transfer = bank.GetTransferPage();
    Type(&transfer, 1104, "10002");
    Type(&transfer, 1032, "10002");
    LobbyRequest25182 answer{};
    answer.value1 = 10002;
    std::strcpy(answer.text1, "棋手二号");
    transfer.SetRecipientName(&answer);
    Type(&transfer, 1033, "5000");
    Type(&transfer, 1034, "bank123");
    Shot(&bank, "bank-transfer.png");
    bank.SelectPage(179);
    bank.ShowTopmost();  // as the main window shows a page it was asked for
    bank.SetHasBankPassword(0);
    Type(&bank.GetPasswordPage(), 1060, "newbank99");
    Type(&bank.GetPasswordPage(), 1061, "newbank99");
    Shot(&bank, "bank-password-first.png");
}

TEST_F(ServiceDialogShots, WelfareWithItsCode)
{
    CWelfareDlg welfare(nullptr, &bridges);
    ASSERT_TRUE(welfare.Create(CWelfareDlg::IDD, nullptr));
    welfare.CenterWindow();
    welfare.ShowWindow(SW_SHOW);
    Type(&welfare, 149, welfare.GetVerifyCode().GetCode().c_str());
    Shot(&welfare, "welfare.png");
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
    Shot(&page, "match-signup.png");
    entry->signedUp = true;
    page.UpdateSignupState(entry->liveStatus);
    Shot(&page, "match-signed-up.png");
}

}  // namespace
