// The registration and password-recovery dialogs, offscreen: their checks, the records they send
// through fake bridges, the result tables with the dialogs' end codes, and the question record
// arriving from another thread.
#include "AccountDialogFixture.h"

#include <QTimer>

#include <functional>
#include <thread>

#include "controls/ButtonBarImpl.h"
#include "foundation/util/MacAddress.h"
#include "lobby/dialogs/DlgForgetPassword.h"
#include "lobby/dialogs/DlgRegister.h"
#include "lobby/core/MainDialog.h"

namespace {

// Runs the dialog modally; the steps run once its loop has started.
intptr_t RunModal(CDialog& dialog, std::function<void()> steps)
{
    // A zero timer fires once an event loop runs, so queuing it before DoModal makes the steps
    // execute inside the dialog's own loop. DoModal returns when the dialog ends, so the steps
    // must close it themselves, by EndDialog or by a click that leads there.
    QTimer::singleShot(0, std::move(steps));
    return dialog.DoModal();
}

class RegisterTest : public AccountDialogTest {
protected:
    // Fills the form with values that pass the checks, so a test can spoil one box afterwards and
    // know which rule answers. It can be called again on the same dialog to repair what an earlier
    // case spoiled.
    void FillGoodForm(CDlgRegister& dlg)
    {
        Type(&dlg, 1008, "newplayer");
        Type(&dlg, 1011, "新来的人");
        Type(&dlg, 148, "secret12");
        Type(&dlg, 1010, "secret12");
        Type(&dlg, 1087, "my answer");
        Type(&dlg, 1088, "12ab");
        Type(&dlg, 1089, "张三");
        // The last character is the check digit over the first 17: their weighted sum is 167, 167
        // mod 11 is 2, and 2 maps to X. The failing case below changes just this character to 1.
        Type(&dlg, 1090, "11010519491231002X");
        // The code is read from the control at the moment of typing, because a literal could not
        // match what the control currently shows.
        Type(&dlg, 149, dlg.GetVerifyCodeCtrl().GetCode().c_str());
        ChooseQuestion(dlg, 3);
    }
    static void ChooseQuestion(CDlgRegister& dlg, int index)
    {
        // Under the Win32 convention SetCurSel does not notify the parent, so the CBN_SELCHANGE a
        // user's choice would cause is sent by hand. Without it the dialog would not hear of the
        // new selection.
        CComboBox* box = static_cast<CComboBox*>(dlg.GetDlgItem(1086));
        box->SetCurSel(index);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1086, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box->m_hWnd));
    }
    static void Click(CDlgRegister& dlg, int id)
    {
        // CheckRadioButton sets the chosen button and clears the other one in the range 1029 to
        // 1030. It sends no click, hence the separate BN_CLICKED.
        dlg.CheckRadioButton(1029, 1030, id);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.GetDlgItem(id)->m_hWnd));
    }
};

TEST_F(RegisterTest, EachCheckShowsItsTextAndFocusesItsBoxOnClose)
{
    CDlgRegister dlg(nullptr, &bridges);
    RunModal(dlg, [&] {
        // The id serves twice: it names the box to spoil and the box expected to get the focus
        // after the message is closed.
        struct Case {
            int id;
            const char* value;
            const char* text;
        };
        // Each value breaks one rule: "abc" has 3 characters where 4 are needed, while "ab cd" has
        // a permitted length of 5 and fails for its space. "12345678" is 8 digits and nothing
        // else.
        const Case cases[] = {
            {1008, "abc", "用户名由4-16个字符组成，请重新输入。"},
            {1008, "ab cd", "用户名含有不正确的字符，请重新输入。"},
            {1011, "a.bc", "昵称含有不正确的字符，请重新输入"},
            {148, "12345678", "密码不能为9位以下纯数字，请重新输入"},
            {1089, "张", "请输入真实姓名"},
            {1090, "110105194912310021", "您输入的身份证号码不正确，请重新输入正确的身份证号码！"},
        };
        for (const Case& c : cases) {
            FillGoodForm(dlg);
            Type(&dlg, c.id, c.value);
            // The repeated password has to follow, so that the two boxes agree and the digits-only
            // rule is the one being broken.
            if (c.id == 148)
                Type(&dlg, 1010, c.value);
            dlg.OnButtonClick(1);
            EXPECT_EQ(dlg.GetMessageDlg()->GetText(), c.text);
            EXPECT_EQ(dlg.GetMessageDlg()->GetFace(), kError);
            // The message box carries the id of the offending control as its user value; the focus
            // is checked after OK closes the box.
            EXPECT_EQ(dlg.GetMessageDlg()->GetUserValue(), c.id);
            dlg.GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
            EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(c.id)) << c.text;
        }
        // The placeholder question chosen again fails at the question.
        FillGoodForm(dlg);
        // FillGoodForm has just chosen entry 3, so this also shows that going back to entry 0
        // withdraws an earlier valid choice.
        ChooseQuestion(dlg, 0);
        dlg.OnButtonClick(1);
        EXPECT_EQ(dlg.GetMessageDlg()->GetText(), "请选择密码保护问题");
        // A wrong code empties the box.
        FillGoodForm(dlg);
        Type(&dlg, 149, "xxxx");
        dlg.OnButtonClick(1);
        EXPECT_EQ(dlg.GetMessageDlg()->GetText(), "验证码不正确，请重新输入");
        EXPECT_EQ(Text(&dlg, 149), "");
        // One check at the end covers all the refused submits above: none of them reached the
        // bridge.
        EXPECT_TRUE(bridges.registrations.empty());
        dlg.EndDialog(IDCANCEL);
    });
}

TEST_F(RegisterTest, SendsTheRecordFieldByFieldAndWaitsWithItsButtonDisabled)
{
    CDlgRegister dlg(nullptr, &bridges);
    RunModal(dlg, [&] {
        FillGoodForm(dlg);
        Click(dlg, 1029);
        dlg.OnButtonClick(1);
        // The assertion guards the indexing below. The reference r is used before the second
        // submit, which adds another element; that one is read by a fresh index.
        ASSERT_EQ(bridges.registrations.size(), 1u);
        const LobbyRequest25050& r = bridges.registrations[0];
        EXPECT_STREQ(r.account, "newplayer");
        EXPECT_EQ(r.areaid, 7);
        EXPECT_STREQ(r.nickname, "新来的人");
        EXPECT_EQ(r.constant, 1);
        // The record carries the password as a 32-character digest, not as the typed text.
        EXPECT_EQ(r.pwddigest, PasswordDigestString("secret12"));
        EXPECT_EQ(std::strlen(r.pwddigest), 32u);
        EXPECT_EQ(r.gender, 1);
        EXPECT_EQ(r.mac, GetMacAddress());
        // The list index is sent as it stands: entry 3, chosen in FillGoodForm, arrives as
        // question 3.
        EXPECT_EQ(r.question, 3);
        EXPECT_STREQ(r.answer, "my answer");
        EXPECT_EQ(r.referrer, 0);  // "12ab" is no number
        EXPECT_STREQ(r.legalname, "张三");
        EXPECT_STREQ(r.idcard, "11010519491231002X");
        EXPECT_EQ(r.headpicture, dlg.GetVerifyIndex());
        EXPECT_FALSE(ButtonEnabled(dlg.GetRegisterBar(), 1));
        // The message returns a character pointer as its result. Comparing it with a std::string
        // compares the characters rather than the addresses.
        EXPECT_EQ(reinterpret_cast<const char*>(dlg.SendMessage(DialogMessage::kAccountName)),
                  std::string("newplayer"));
        // A field the server refuses re-enables the button and a second submit sends again.
        EXPECT_TRUE(dlg.SendResultMessage(105015, 0));
        EXPECT_EQ(dlg.GetMessageDlg()->GetText(), "用户名已存在，请重新输入");
        EXPECT_TRUE(ButtonEnabled(dlg.GetRegisterBar(), 1));
        dlg.GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
        EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(1008));
        // Just the account is retyped: after a refusal the other boxes, the verification code
        // included, still hold values that pass.
        Type(&dlg, 1008, "newplayer2");
        dlg.OnButtonClick(1);
        ASSERT_EQ(bridges.registrations.size(), 2u);
        EXPECT_STREQ(bridges.registrations[1].account, "newplayer2");
        dlg.EndDialog(IDCANCEL);
    });
}

// Enter does what the button does, so not while the button waits: a second registration's refusal
// (the account the first one made) would keep the dialog open after the success.
TEST_F(RegisterTest, EnterWhileTheRegistrationIsOutSendsNoSecond)
{
    CDlgRegister dlg(nullptr, &bridges);
    const intptr_t end = RunModal(dlg, [&] {
        FillGoodForm(dlg);
        // PreTranslateMessage is handed a hand-made key press, aimed at the account box, in place
        // of real keyboard input.
        MSG enter{};
        enter.hwnd = dlg.GetDlgItem(1008)->m_hWnd;
        enter.message = WM_KEYDOWN;
        enter.wParam = VK_RETURN;
        EXPECT_TRUE(dlg.PreTranslateMessage(&enter));
        // The second Enter is still reported as handled, although it sends nothing; the count
        // below stays at 1.
        EXPECT_TRUE(dlg.PreTranslateMessage(&enter));
        EXPECT_EQ(bridges.registrations.size(), 1u);
        // Code 0 is success, which the handler answers with false; OK on the message box then ends
        // the dialog with IDOK.
        EXPECT_FALSE(dlg.SendResultMessage(0, 0));
        dlg.GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
    });
    EXPECT_EQ(end, IDOK);
}

// The register button's id is IDOK's and the close box's IDCANCEL's: their clicks reach the form
// as the buttons' own (an IDOK of no button, as a menu or accelerator gives it, does nothing).
TEST_F(RegisterTest, TheButtonsWithTheIdsOfOkAndCancelActOnTheirClicks)
{
    CDlgRegister dlg(nullptr, &bridges);
    const intptr_t end = RunModal(dlg, [&] {
        FillGoodForm(dlg);
        // This message has an lParam of 0, so it names no control. BM_CLICK below makes the real
        // button notify the dialog with its own handle.
        dlg.SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(bridges.registrations.empty());
        dlg.GetDlgItem(CDlgRegister::kRegisterButton)->SendMessage(BM_CLICK);
        EXPECT_EQ(bridges.registrations.size(), 1u);
        dlg.GetDlgItem(CDlgRegister::kCloseButton)->SendMessage(BM_CLICK);
    });
    EXPECT_EQ(end, IDCANCEL);
}

TEST_F(RegisterTest, ResultsEndTheDialogAsTheirTableSays)
{
    struct Case {
        int32_t code, beans;
        const char* text;
        int face;
        bool answer;  // what the handler answers the lobby core
        intptr_t end;  // after OK on the box; 0: the dialog stays open
    };
    // A success with 0 beans shows 5000 in the text, while 800 is shown as given. Codes about a
    // single field keep the dialog open, others end it with IDCANCEL, and a code without its own
    // text, such as 99, is printed inside the general message.
    const Case cases[] = {
        {0, 0, "注册成功，系统赠送您5000欢乐豆，祝您开心。", kInformation, false, IDOK},
        {0, 800, "注册成功，系统赠送您800欢乐豆，祝您开心。", kInformation, false, IDOK},
        {105013, 0, "密码由6-16个字符组成，请重新输入", kError, true, 0},
        {105014, 0, "密码保护问题答案过短或者过长，请重新输入", kError, true, 0},
        {105022, 0, "您的电脑今日注册数已超过上限，更多信息，请联系客服", kError, true, IDCANCEL},
        {105024, 0, "您未满18周岁，不能注册账号！", kError, true, IDCANCEL},
        {99, 0, "系统繁忙，不能进行注册操作，错误代码 = 99，请稍后重试，更多信息，请联系客服", kError, true, IDCANCEL},
    };
    for (const Case& c : cases) {
        // Each case needs a new dialog, since most results end it.
        CDlgRegister dlg(nullptr, &bridges);
        const intptr_t end = RunModal(dlg, [&] {
            FillGoodForm(dlg);
            dlg.OnButtonClick(1);
            EXPECT_EQ(dlg.SendResultMessage(c.code, c.beans), c.answer);
            EXPECT_EQ(dlg.GetMessageDlg()->GetText(), c.text);
            EXPECT_EQ(dlg.GetMessageDlg()->GetFace(), c.face);
            dlg.GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
            if (c.end == 0) {
                EXPECT_TRUE(dlg.IsWindowVisible());
                // 42 is neither IDOK nor IDCANCEL, so this value marks an ending made by the test
                // and not by the message box.
                dlg.EndDialog(42);
            }
        });
        EXPECT_EQ(end, c.end == 0 ? 42 : c.end) << c.text;
        if (c.end == IDOK) {
            // These are read after DoModal has returned, so the dialog object has to keep the
            // account and the plain password beyond its modal run.
            EXPECT_EQ(dlg.GetResultText(0), "newplayer");
            EXPECT_EQ(dlg.GetResultText(1), "secret12");
        }
    }
}

TEST_F(RegisterTest, WithoutABridgeTheFormIsCheckedAndNothingIsDisabled)
{
    // With no bridge nothing can be sent and no result would come back, so a disabled button would
    // have nothing to enable it again.
    CDlgRegister dlg(nullptr, nullptr);
    RunModal(dlg, [&] {
        FillGoodForm(dlg);
        dlg.OnButtonClick(1);
        EXPECT_TRUE(ButtonEnabled(dlg.GetRegisterBar(), 1));
        dlg.EndDialog(IDCANCEL);
    });
}

class RecoveryTest : public AccountDialogTest {
protected:
    // Completes step 1 with a valid code, read afresh because a wrong one empties the box.
    static void AskQuestion(CDlgForgetPassword& dlg, const char* account)
    {
        Type(&dlg, 1008, account);
        Type(&dlg, 149, dlg.GetVerifyCodeCtrl().GetCode().c_str());
        dlg.OnButtonClick(CDlgForgetPassword::kNextButton);
    }
    // Builds a server record zeroed first, so that unset fields compare as 0 or empty. The raw
    // entries and serverValue are arbitrary marks which the reset record must bring back
    // unchanged.
    static QuestionRecord Question(int32_t number)
    {
        QuestionRecord record;
        std::memset(&record, 0, sizeof record);
        record.kind = 2;
        record.question = number;
        record.raw[0] = 0x11223344;
        record.raw[3] = -5;
        record.serverValue = 77;
        return record;
    }
};

TEST_F(RecoveryTest, StepOneAsksTheQuestionOfTheAccount)
{
    // The fixture's one bridges object fills both bridge parameters; step 1 is recorded in
    // lobbyRequests and step 2 in resets.
    CDlgForgetPassword dlg(nullptr, &bridges, &bridges);
    RunModal(dlg, [&] {
        Type(&dlg, 1008, "abc");
        dlg.OnButtonClick(CDlgForgetPassword::kNextButton);
        // The code box is still empty here, so the account is checked before the code. Texts are
        // compared exactly: this one and the wrong-code text differ from the registration dialog's
        // in their final full stop.
        EXPECT_EQ(dlg.GetMessageDlg()->GetText(), "用户名由4-16个字符组成，请重新输入");
        Type(&dlg, 1008, "player1");
        Type(&dlg, 149, "x");
        dlg.OnButtonClick(CDlgForgetPassword::kNextButton);
        EXPECT_EQ(dlg.GetMessageDlg()->GetText(), "验证码不正确，请重新输入。");
        EXPECT_EQ(Text(&dlg, 149), "");
        EXPECT_TRUE(bridges.lobbyRequests.empty());
        AskQuestion(dlg, "player1");
        ASSERT_EQ(bridges.lobbyRequests.size(), 1u);
        const LobbyRequest25040& r = bridges.lobbyRequests[0];
        EXPECT_EQ(r.areaid, 7);
        EXPECT_EQ(r.numberid, 0);
        EXPECT_STREQ(r.account, "player1");
        EXPECT_STREQ(r.pwddigest, "");
        EXPECT_EQ(r.type, 12);
        EXPECT_EQ(r.value, 0);
        // Sending the request does not advance the dialog; step 2 waits for the question record.
        EXPECT_EQ(dlg.GetStep(), 1);
        dlg.EndDialog(IDCANCEL);
    });
}

TEST_F(RecoveryTest, AQuestionFromAnotherThreadOpensStepTwoWhichSendsTheAnswer)
{
    CDlgForgetPassword dlg(nullptr, &bridges, &bridges);
    const intptr_t end = RunModal(dlg, [&] {
        AskQuestion(dlg, "player1");
        const QuestionRecord question = Question(2);
        // SendMessage from another thread blocks until the window's thread has handled the
        // message. The main thread must therefore pump before it joins, as joining first would
        // leave both waiting for each other. The blocking also keeps the record on this stack
        // valid while it is read.
        std::thread dispatcher(
            [&] { SendMessage(dlg.m_hWnd, DialogMessage::kQuestionInfo, 0, reinterpret_cast<LPARAM>(&question)); });
        ASSERT_TRUE(PumpUntil([&] { return dlg.GetStep() == 2; }));
        dispatcher.join();
        EXPECT_FALSE(dlg.GetDlgItem(1008)->IsWindowVisible());
        EXPECT_TRUE(dlg.GetDlgItem(1094)->IsWindowVisible());
        EXPECT_EQ(Text(&dlg, 1093), "您母亲的名字？");
        // Step 2's checks, in their order.
        Type(&dlg, 1094, "abc");
        dlg.OnButtonClick(CDlgForgetPassword::kConfirmButton);
        EXPECT_EQ(dlg.GetMessageDlg()->GetText(), "密码保护问题答案过短，请重新输入");
        Type(&dlg, 1094, "mother");
        // The answer is now long enough, so the check moves on to the passwords; both boxes get
        // the same digits.
        Type(&dlg, 1057, "12345678");
        Type(&dlg, 1033, "12345678");
        dlg.OnButtonClick(CDlgForgetPassword::kConfirmButton);
        EXPECT_EQ(dlg.GetMessageDlg()->GetText(), "密码不能为9位以下纯数字，请重新输入");
        EXPECT_EQ(dlg.GetMessageDlg()->GetUserValue(), 1057);
        Type(&dlg, 1057, "hall1234");
        Type(&dlg, 1033, "hall1234");
        dlg.SendMessage(WM_COMMAND, IDOK);  // Enter presses the step's button
        ASSERT_EQ(bridges.resets.size(), 1u);
        const QuestionRecord& r = bridges.resets[0];
        // The reply reuses the received record: kind goes from 2 to 1, the raw entries and
        // serverValue return as they came, and the answer, digest, area and account are filled in.
        // The account was typed in step 1, whose box is hidden by now.
        EXPECT_EQ(r.kind, 1);
        EXPECT_EQ(r.question, 2);
        EXPECT_EQ(r.raw[0], 0x11223344);
        EXPECT_EQ(r.raw[3], -5);
        EXPECT_STREQ(r.answer, "mother");
        EXPECT_EQ(r.newdigest, PasswordDigestString("hall1234"));
        EXPECT_EQ(r.areaid, 7);
        EXPECT_EQ(r.serverValue, 77);
        EXPECT_STREQ(r.account, "player1");
        EXPECT_EQ(dlg.SendResultMessage(0, 0), false);
        EXPECT_EQ(dlg.GetMessageDlg()->GetText(), "密码重置成功，请重新登录。");
        // The new password is already gone from its box while the success message is open, and the
        // second result text below is empty too, unlike after a registration.
        EXPECT_EQ(Text(&dlg, 1057), "");
        dlg.GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
    });
    EXPECT_EQ(end, IDOK);
    EXPECT_EQ(dlg.GetResultText(0), "player1");
    EXPECT_EQ(dlg.GetResultText(1), "");
}

TEST_F(RecoveryTest, FailuresEndTheDialogWithCancel)
{
    struct Case {
        int32_t code;
        const char* text;
        bool answer;
        intptr_t end;
    };
    // 105020 shows the same text as success and ends with IDOK, yet the handler answers true where
    // code 0 answers false. Code 7 has no text of its own and gets the general message with its
    // number.
    const Case cases[] = {
        {105001, "该用户名不存在，请认真核对后再做尝试", true, IDCANCEL},
        {105020, "密码重置成功，请重新登录。", true, IDOK},
        {105038, "密码保护问题回答不正确，无法重新设置密码", true, IDCANCEL},
        {7, "系统繁忙，不能为您找回密码，错误代码 = 7，请稍后重试，更多信息，请联系客服", true, IDCANCEL},
    };
    for (const Case& c : cases) {
        CDlgForgetPassword dlg(nullptr, &bridges, &bridges);
        const intptr_t end = RunModal(dlg, [&] {
            // The result is delivered without any request before it, so the handler must cope with
            // a dialog still in its first step.
            EXPECT_EQ(dlg.SendResultMessage(c.code, 0), c.answer);
            EXPECT_EQ(dlg.GetMessageDlg()->GetText(), c.text);
            dlg.GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
        });
        EXPECT_EQ(end, c.end) << c.text;
    }
}

TEST_F(RecoveryTest, AQuestionNumberOutsideTheListLeavesTheQuestionLineEmpty)
{
    CDlgForgetPassword dlg(nullptr, &bridges, &bridges);
    RunModal(dlg, [&] {
        const QuestionRecord question = Question(9);
        // Called directly, since this is already the dialog's thread. Number 9 has no text, but
        // the dialog still moves to step 2.
        dlg.OnQuestionInfo(&question);
        EXPECT_EQ(dlg.GetStep(), 2);
        EXPECT_EQ(Text(&dlg, 1093), "");
        dlg.EndDialog(IDCANCEL);
    });
}

}  // namespace
