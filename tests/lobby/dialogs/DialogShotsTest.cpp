// The forms the end-to-end test does not reach, filled and shot on a real display: the recovery
// dialog's two steps and the user centre's identity and settings pages.
#include "AccountDialogFixture.h"
#include "DialogShot.h"

#include <QTimer>

#include "lobby/dialogs/DlgForgetPassword.h"
#include "lobby/dialogs/DlgMe.h"
#include "lobby/core/MainDialog.h"

namespace {

using DialogShots = AccountDialogTest;

TEST_F(DialogShots, RecoveryStepsFilled)
{
    CDlgForgetPassword dlg(nullptr, &bridges, &bridges);
    QTimer::singleShot(0, [&] {
        Type(&dlg, 1008, "player1");
        Type(&dlg, 149, dlg.GetVerifyCodeCtrl().GetCode().c_str());
        Shot(&dlg, "recovery-step1-filled.png");
        QuestionRecord question;
        std::memset(&question, 0, sizeof question);
        question.value1 = 1;
        dlg.OnQuestionInfo(&question);
        Type(&dlg, 1094, "张大山");
        Type(&dlg, 1057, "hall1234");
        Type(&dlg, 1033, "hall1234");
        Shot(&dlg, "recovery-step2-filled.png");
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(DialogShots, UserCentreIdentityAndSettingsFilled)
{
    MeDialogBridges b;
    b.identity = &bridges;
    b.personalInfo = &bridges;
    b.password = &bridges;
    CDlgMe me(b);
    ASSERT_TRUE(me.Create(CDlgMe::IDD, nullptr));
    me.ShowWindow(SW_SHOW);
    me.GetTabs().SetCurSel(CDlgMe::kIdentityTab, true);
    IdentityInfo record;
    std::memset(&record, 0, sizeof record);
    record.numberid = 10001;
    record.areaid = 7;
    std::strcpy(record.text2, "11010519491231002X");
    std::strcpy(record.text3, "13812345678");
    me.GetPage2().SetIdentityInfo(&record);
    Type(&me.GetPage2(), 1053, "张三");
    Type(&me.GetPage2(), 1034, "12345678");
    Type(&me.GetPage2(), 1035, "player@mail.cn");
    Shot(&me, "usercentre-identity-filled.png");
    me.SelectPage(178);
    static_cast<CComboBox*>(me.GetPage4().GetDlgItem(1032))->SetCurSel(5);
    Type(&me.GetPage4(), 1094, "大话西游");
    Type(&me.GetPage4(), 1178, "hall123");
    Type(&me.GetPage4(), 1012, "bank123");
    Type(&me.GetPage4(), 1031, "今天也要开心地下棋。");
    Shot(&me, "usercentre-settings-filled.png");
}

}  // namespace
