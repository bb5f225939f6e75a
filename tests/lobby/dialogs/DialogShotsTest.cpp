// The forms the end-to-end test does not reach, filled and shot on a real display: the recovery
// dialog's two steps and the user centre's identity and settings pages.
#include "AccountDialogFixture.h"
#include "DialogShot.h"

#include <QLineEdit>
#include <QTimer>

#include "lobby/dialogs/DlgForgetPassword.h"
#include "lobby/dialogs/DlgRegister.h"
#include "lobby/dialogs/DlgMe.h"
#include "lobby/core/MainDialog.h"

namespace {

using DialogShots = AccountDialogTest;

// A control's place in its dialog's client area.
CRect ClientPlace(CWnd* dialog, CWnd* control)
{
    CRect place;
    control->GetWindowRect(&place);
    dialog->ScreenToClient(&place);
    return place;
}

// Whether the whole text of an edit box shows in it, without scrolling.
bool TextFits(CWnd* dialog, int id)
{
    auto* edit = dynamic_cast<CEdit*>(dialog->GetDlgItem(id));
    QLineEdit* line = edit ? edit->GetLineEdit() : nullptr;
    if (!line)
        return false;
    const int room = line->contentsRect().marginsRemoved(line->textMargins()).width() - 4;  // its inner margins
    return line->fontMetrics().horizontalAdvance(line->text()) <= room;
}

TEST_F(DialogShots, RegistrationFilled)
{
    CDlgRegister dlg(nullptr, &bridges);
    QTimer::singleShot(0, [&] {
        Type(&dlg, CDlgRegister::kAccount, "player9");
        Type(&dlg, CDlgRegister::kNickname, "棋手九号");
        Type(&dlg, CDlgRegister::kPassword, "hall1234");
        Type(&dlg, CDlgRegister::kConfirm, "hall1234");
        Type(&dlg, CDlgRegister::kAnswer, "张大山");
        Type(&dlg, CDlgRegister::kLegalName, "张三");
        Type(&dlg, CDlgRegister::kIdCard, "11010519491231002X");
        Type(&dlg, CDlgRegister::kCode, dlg.GetVerifyCodeCtrl().GetCode().c_str());
        const QImage shot = Shot(&dlg, "registration-filled.png");
        // The register button above the frame's bottom band, whole.
        CWnd* button = dlg.GetDlgItem(CDlgRegister::kRegisterButton);
        ASSERT_NE(button, nullptr);
        EXPECT_LE(ClientPlace(&dlg, button).bottom, dlg.GetContentRect().bottom);
        EXPECT_GT(Colourful(ControlPicture(shot, &dlg, button, 0)), 1000) << "the orange button";
        // An identity number of 18 characters shows whole in its box.
        EXPECT_TRUE(TextFits(&dlg, CDlgRegister::kIdCard));
        EXPECT_GT(Ink(ControlPicture(shot, &dlg, CDlgRegister::kIdCard)), 20);
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(DialogShots, RecoveryStepsFilled)
{
    CDlgForgetPassword dlg(nullptr, &bridges, &bridges);
    QTimer::singleShot(0, [&] {
        Type(&dlg, 1008, "player1");
        Type(&dlg, 149, dlg.GetVerifyCodeCtrl().GetCode().c_str());
        const QImage one = Shot(&dlg, "recovery-step1-filled.png");
        // Step one: the account and the code typed, beside the code's coloured picture.
        EXPECT_GT(Ink(ControlPicture(one, &dlg, 1008)), 20) << "the account";
        EXPECT_GT(Ink(ControlPicture(one, &dlg, 149)), 20) << "the code";
        EXPECT_GT(Ink(ControlPicture(one, &dlg, &dlg.GetVerifyCodeCtrl(), 1), 130), 20)
            << "the code's digits, dark on white";
        // "看不清楚，换一张" in the link colour, as on the registration form.
        EXPECT_GT(PixelsNear(ControlPicture(one, &dlg, 1092, 0), qRgb(0x18, 0x51, 0xB7), 40), 20) << "the link";
        EXPECT_LE(ClientPlace(&dlg, dlg.GetDlgItem(CDlgForgetPassword::kNextButton)).bottom,
                  dlg.GetContentRect().bottom)
            << "下一步 over the bottom band";
        QuestionRecord question;
        std::memset(&question, 0, sizeof question);
        question.question = 1;
        dlg.OnQuestionInfo(&question);
        Type(&dlg, 1094, "张大山");
        Type(&dlg, 1057, "hall1234");
        Type(&dlg, 1033, "hall1234");
        const QImage two = Shot(&dlg, "recovery-step2-filled.png");
        // Step two: the account's question, the answer and the new password twice; step one gone.
        EXPECT_GT(Ink(ControlPicture(two, &dlg, 1093, 0)), 20) << "the question";
        for (const int id : {1094, 1057, 1033})
            EXPECT_GT(Ink(ControlPicture(two, &dlg, id)), 20) << id;
        EXPECT_FALSE(dlg.GetDlgItem(1008)->IsWindowVisible());
        EXPECT_EQ(Colourful(ControlPicture(two, &dlg, &dlg.GetVerifyCodeCtrl(), 1)), 0) << "step one's picture";
        EXPECT_LE(ClientPlace(&dlg, dlg.GetDlgItem(CDlgForgetPassword::kConfirmButton)).bottom,
                  dlg.GetContentRect().bottom)
            << "确定 over the bottom band";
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
    std::strcpy(record.idcard, "11010519491231002X");
    std::strcpy(record.mobile, "13812345678");
    me.GetPage2().SetIdentityInfo(&record);
    Type(&me.GetPage2(), 1053, "张三");
    Type(&me.GetPage2(), 1034, "12345678");
    Type(&me.GetPage2(), 1035, "player@mail.cn");
    const QImage identity = Shot(&me, "usercentre-identity-filled.png");
    // The boxes typed in, and the two items the server knew, masked in their locked boxes.
    for (const int id : {1053, 1034, 1035})
        EXPECT_GT(Ink(ControlPicture(identity, &me, me.GetPage2().GetDlgItem(id))), 20) << id;
    for (const int id : {1054, 1055}) {
        EXPECT_FALSE(me.GetPage2().GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_GT(Ink(ControlPicture(identity, &me, me.GetPage2().GetDlgItem(id)), 200), 20) << id;
    }
    me.SelectPage(178);
    static_cast<CComboBox*>(me.GetPage4().GetDlgItem(1032))->SetCurSel(5);
    Type(&me.GetPage4(), 1094, "大话西游");
    Type(&me.GetPage4(), 1178, "hall123");
    Type(&me.GetPage4(), 1012, "bank123");
    Type(&me.GetPage4(), 1031, "今天也要开心地下棋。");
    const QImage settings = Shot(&me, "usercentre-settings-filled.png");
    const QImage question = ControlPicture(settings, &me, me.GetPage4().GetDlgItem(1032), 0);
    EXPECT_GT(Ink(question), 20) << "the question chosen";
    EXPECT_EQ(LightGreys(ButtonEnd(question)), 0) << "a scroll bar beside the list's button";
    for (const int id : {1094, 1178, 1012, 1031})
        EXPECT_GT(Ink(ControlPicture(settings, &me, me.GetPage4().GetDlgItem(id))), 20) << id;
}

}  // namespace
