// The user centre and its four pages, offscreen: tabs and the identity request, the records the
// pages send through fake bridges, masking, the password proof and the settings rules.
#include "AccountDialogFixture.h"

#include "controls/ButtonBarImpl.h"
#include "lobby/dialogs/DlgMe.h"
#include "lobby/dialogs/ResultMessage.h"
#include "lobby/core/MainDialog.h"

namespace {

// Runs a real CDlgMe against fake bridges that record what its pages send. The tests type into
// controls, press buttons, feed result codes back and then read the message box and the recorded
// requests.
class UserCentreTest : public AccountDialogTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the dialog and torn down after it, so the dialog lives
        // wholly within what the base provides.
        AccountDialogTest::SetUp();
        MeDialogBridges b;
        b.personalInfo = &bridges;
        b.identity = &bridges;
        b.password = &bridges;
        // The lambda holds this fixture and the other bridges are plain pointers into it, so the
        // dialog must not outlive the fixture.
        b.sendLobbyRequest = [this](const LobbyRequest25040& r) { bridges.lobbyRequests.push_back(r); };
        me = std::make_unique<CDlgMe>(b);
        ASSERT_TRUE(me->Create(CDlgMe::IDD, nullptr));
        me->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        me.reset();
        AccountDialogTest::TearDown();
    }
    // The pages report through this one message box, so a check reads the latest message and must
    // come before the next action replaces it.
    CMessageDlg* Box() { return me->GetMessageDlg(); }
    void Press(int button) { Box()->OnButtonClick(button); }

    std::unique_ptr<CDlgMe> me;
};

TEST_F(UserCentreTest, PagesByTemplateIdAndOneIdentityRequestPerVisit)
{
    EXPECT_EQ(me->GetCurrentTab(), CDlgMe::kGameInfoTab);
    EXPECT_TRUE(me->GetPage1().IsWindowVisible());
    // Pages are chosen by template id and compared by tab number. Id 184 also leads to the game
    // information tab.
    const struct {
        int templateId, tab;
    } cases[] = {{177, CDlgMe::kPasswordTab},
                 {178, CDlgMe::kSettingsTab},
                 {176, CDlgMe::kGameInfoTab},
                 {184, CDlgMe::kGameInfoTab}};
    for (const auto& c : cases) {
        me->SelectPage(c.templateId);
        EXPECT_EQ(me->GetCurrentTab(), c.tab) << c.templateId;
    }
    // None of the ids above opens the identity tab, so nothing has been asked for yet. In the loop
    // each visit adds exactly one request, and leaving the tab adds none.
    EXPECT_TRUE(bridges.lobbyRequests.empty());
    for (size_t visit = 1; visit <= 2; ++visit) {
        me->GetTabs().SetCurSel(CDlgMe::kIdentityTab, true);
        me->GetTabs().SetCurSel(CDlgMe::kGameInfoTab, true);
        ASSERT_EQ(bridges.lobbyRequests.size(), visit);
    }
    const LobbyRequest25040& r = bridges.lobbyRequests[0];
    EXPECT_EQ(r.areaid, 7);
    EXPECT_EQ(r.numberid, 10001);
    EXPECT_STREQ(r.account, "player1");
    EXPECT_EQ(r.pwddigest, PasswordDigestString("hall123"));
    EXPECT_EQ(r.type, 8);
    EXPECT_EQ(r.value, 0);
}

TEST_F(UserCentreTest, GameInformationSendsOnlyAChange)
{
    CDlgMePage1& page = me->GetPage1();
    EXPECT_EQ(Text(&page, 1065), "player1");
    EXPECT_EQ(Text(&page, 1066), "10001");
    EXPECT_EQ(Text(&page, 1011), "棋手一号");
    EXPECT_EQ(page.IsDlgButtonChecked(1051), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Text(&page, 1070), "200000");
    // Nothing has been typed, so the page answers by itself. That neither this press nor the
    // refused nickname was sent shows below, where the count is 1 after the third press.
    page.OnButtonClick(2000);
    EXPECT_EQ(Box()->GetText(), "您未做修改。");
    EXPECT_EQ(Box()->GetFace(), kInformation);
    Type(&page, 1011, "abc");
    page.OnButtonClick(2000);
    EXPECT_EQ(Box()->GetText(), "昵称由4-16个字符组成，请重新输入");
    // The refused box gets the focus, so the player can correct it at once.
    EXPECT_EQ(CWnd::GetFocus(), page.GetDlgItem(1011));
    Type(&page, 1011, "八个汉字八个汉字");  // 16 bytes
    page.OnButtonClick(2000);
    ASSERT_EQ(bridges.gameInfos.size(), 1u);
    const LobbyRequest25060& r = bridges.gameInfos[0];
    EXPECT_EQ(r.numberid, 10001);
    EXPECT_EQ(r.areaid, 7);
    EXPECT_EQ(r.pwddigest, PasswordDigestString("hall123"));
    EXPECT_STREQ(r.nickname, "八个汉字八个汉字");
    EXPECT_EQ(r.reserved, 0);
    // Gender, figure and head picture go along unchanged: the request carries the whole set, not
    // just the nickname.
    EXPECT_EQ(r.gender, 1);
    EXPECT_EQ(r.figure, 3);
    EXPECT_EQ(r.headpicture, 5);
    // The button stays off until an answer arrives, and a failed answer must switch it on again or
    // the player could not retry.
    EXPECT_FALSE(ButtonEnabled(page.GetButtonBar(), 2000));
    // The result message returns true for a failure and false for code 0. Known codes have their
    // own text; others, such as 3 below, are named in a general one.
    EXPECT_TRUE(SendResultMessage(page.m_hWnd, 105016, 0));
    EXPECT_TRUE(ButtonEnabled(page.GetButtonBar(), 2000));
    EXPECT_EQ(Box()->GetText(), "昵称已存在，请重新输入");
    EXPECT_TRUE(SendResultMessage(page.m_hWnd, 3, 0));
    EXPECT_EQ(Box()->GetText(), "系统繁忙，修改游戏信息失败，错误代码 = 3，请稍后重试，更多信息，请联系客服");
    EXPECT_FALSE(SendResultMessage(page.m_hWnd, 0, 0));
    EXPECT_EQ(Box()->GetText(), "游戏信息修改成功");
    // Closing the user centre puts the signed-in player's values back.
    me->OnButtonClick(CDlgMe::kCloseButton);
    EXPECT_FALSE(me->IsWindowVisible());
    // The nickname falls back although code 0 came in, so that answer alone did not change the
    // player's own record, from which the box is refilled.
    EXPECT_EQ(Text(&page, 1011), "棋手一号");
}

// The player's own record holds the gender as a character digit, a room's record may have left the
// number there: either way the centre checks the gender and a nickname change sends 0 or 1. A byte
// that is neither checks no gender and sends nothing until the player picks one.
TEST_F(UserCentreTest, TheGenderShownAndSentIsZeroOrOneWhateverTheRecordHolds)
{
    // The digits '0' and '1' are the bytes 48 and 49, so they must be told apart from the numbers
    // 0 and 1. The byte 5 is neither.
    const struct {
        int8_t sex;
        int32_t sent;  // -1: nothing sent
    } cases[] = {{'0', 0}, {'1', 1}, {0, 0}, {1, 1}, {5, -1}};
    CDlgMePage1& page = me->GetPage1();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.sex));
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) { self.base.sex = c.sex; });
        // The page is reused for each case: the fields are read again from the changed record, and
        // the requests are emptied so that a count of 1 means this round.
        page.ResetFields();
        bridges.gameInfos.clear();
        // The case before may have sent a request that is never answered here; without ending the
        // wait the button would still be off and the next press would send nothing.
        page.EndWaiting();
        // Comparing two truths checks both directions: the box is checked for its own gender and
        // unchecked for the others, so byte 5 must leave both clear.
        EXPECT_EQ(page.IsDlgButtonChecked(1052) == BST_CHECKED, c.sent == 0) << "女";
        EXPECT_EQ(page.IsDlgButtonChecked(1051) == BST_CHECKED, c.sent == 1) << "男";
        Type(&page, 1011, "新的昵称");
        page.OnButtonClick(2000);
        if (c.sent < 0) {
            EXPECT_TRUE(bridges.gameInfos.empty());
            EXPECT_EQ(Box()->GetText(), "请选择性别。");
            continue;
        }
        ASSERT_EQ(bridges.gameInfos.size(), 1u);
        EXPECT_EQ(bridges.gameInfos[0].gender, c.sent);
    }
}

// The centre is made once: beans won or banked later show when the main window says the values
// changed, while the nickname being typed stays.
TEST_F(UserCentreTest, TheBalancesFollowThePlayersValuesAndTheTypedNicknameStays)
{
    CDlgMePage1& page = me->GetPage1();
    Type(&page, 1011, "新的昵称");
    g_localPlayer.UpdateSelf([](RoomPlayer& self) {
        self.value.coin3 = 215000;
        self.value.bankcoin3 = 40000;
        self.value.charm = 9;
    });
    // Only the balances may be refilled here. Handling this message with ResetFields would lose
    // the nickname typed above.
    page.SendMessage(DialogMessage::kRefreshValues);
    EXPECT_EQ(Text(&page, 1070), "215000");
    EXPECT_EQ(Text(&page, 1071), "40000");
    EXPECT_EQ(Text(&page, 1072), "9");
    EXPECT_EQ(Text(&page, 1011), "新的昵称");
}

// The two "修改" links draw in the link colour, not as black labels.
TEST_F(UserCentreTest, TheChangeLinksDrawAsLinks)
{
    CDlgMePage1& page = me->GetPage1();
    const QImage shot = page.GetWidget()->grab().toImage();
    for (const int id : {162, 163}) {
        CRect rect;
        // The window rectangle is in screen coordinates while the picture starts at the page's own
        // corner, so it is converted before pixels are read.
        page.GetDlgItem(id)->GetWindowRect(&rect);
        page.ScreenToClient(&rect);
        int linkPixels = 0;  // the link colour is 0xB75118, a blue
        // A COLORREF keeps blue in its high byte: 0xB75118 has blue 183 and red 24, a gap of 159,
        // well over 60. Black or grey text has equal channels and counts nothing.
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                linkPixels += qBlue(shot.pixel(x, y)) > qRed(shot.pixel(x, y)) + 60;
        EXPECT_GT(linkPixels, 10) << id;
    }
}

TEST_F(UserCentreTest, IdentityItemsAreShownMaskedAndOnlyEmptyOnesAreSent)
{
    CDlgMePage2& page = me->GetPage2();
    // Zeroed so that the items not filled in below read as empty strings, which the page takes as
    // still open for entry.
    IdentityInfo record;
    std::memset(&record, 0, sizeof record);
    record.numberid = 10001;
    record.areaid = 7;
    std::strcpy(record.idcard, "11010519491231002X");
    std::strcpy(record.mobile, "13812345678");
    // The record travels as a pointer in LPARAM. SendMessage returns only after the page has
    // handled it, so a local variable will do.
    page.SendMessage(DialogMessage::kSetIdentityInfo, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(Text(&page, 1054), std::string(17, '*') + "X");
    EXPECT_EQ(Text(&page, 1055), "138****5678");
    // An item already on record is locked and an empty one stays open. The button is on as long as
    // something can still be filled in.
    EXPECT_FALSE(page.GetDlgItem(1054)->IsWindowEnabled());
    EXPECT_TRUE(page.GetDlgItem(1053)->IsWindowEnabled());
    EXPECT_TRUE(ButtonEnabled(page.GetButtonBar(), 2000));

    page.OnButtonClick(2000);
    EXPECT_EQ(Box()->GetText(), "您未做修改，请修改后再提交。");
    Type(&page, 1053, "张");
    page.OnButtonClick(2000);
    EXPECT_EQ(Box()->GetText(), "真实姓名不能只有一个字哦!");
    // The message box carries the id of the control it complains about, here the name box.
    EXPECT_EQ(Box()->GetUserValue(), 1053);
    Type(&page, 1053, "张三");
    Type(&page, 1035, "a.b@c");
    page.OnButtonClick(2000);
    EXPECT_EQ(Box()->GetText(), "邮箱格式有误,请重新填写");
    // A corrected item is sent as it now reads; the declined confirmation sent nothing.
    Type(&page, 1035, "me@mail.cn");
    page.OnButtonClick(2000);
    EXPECT_EQ(Box()->GetText(), "身份信息提交后将不能修改，您确定提交吗？");
    EXPECT_EQ(Box()->GetFace(), kQuestion);
    // Cancelling must leave the boxes editable and send nothing; the name is then changed to show
    // that the next submission reads the boxes afresh.
    Press(CMessageDlg::kCancel);
    EXPECT_TRUE(bridges.identities.empty());
    Type(&page, 1053, "李四");
    page.OnButtonClick(2000);
    Press(CMessageDlg::kOk);
    ASSERT_EQ(bridges.identities.size(), 1u);
    const IdentityInfo& sent = bridges.identities[0];
    EXPECT_STREQ(sent.legalname, "李四");
    // The number goes out whole although its box shows 17 stars and an X, so it has to come from
    // the record and not from the box.
    EXPECT_STREQ(sent.idcard, "11010519491231002X");
    EXPECT_STREQ(sent.email, "me@mail.cn");
    EXPECT_EQ(sent.pwddigest, PasswordDigestString("hall123"));
    EXPECT_FALSE(ButtonEnabled(page.GetButtonBar(), 2000));
    EXPECT_FALSE(SendResultMessage(page.m_hWnd, 0, 0));
    EXPECT_EQ(Box()->GetText(), "身份信息修改成功");

    // A record with every item shows five locked boxes and no button.
    std::strcpy(record.legalname, "张三");
    std::strcpy(record.qq, "123456789");
    std::strcpy(record.email, "player@mail.cn");
    // With no item left to fill in, the button goes off as well, this time for want of anything to
    // submit and not because an answer is awaited.
    page.SetIdentityInfo(&record);
    EXPECT_EQ(Text(&page, 1053), "**");
    EXPECT_EQ(Text(&page, 1034), "12345****");
    EXPECT_EQ(Text(&page, 1035), "p*****@mail.cn");
    for (int id : {1053, 1054, 1055, 1034, 1035})
        EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_FALSE(ButtonEnabled(page.GetButtonBar(), 2000));
}

TEST_F(UserCentreTest, PasswordChangeIsProvedAgainstTheDigestKeptAtLogin)
{
    me->SelectPage(177);
    CDlgMePage3& page = me->GetPage3();
    // Types the new password into both boxes, so the confirmation always matches and a refusal
    // comes from one of the other rules.
    auto change = [&](const char* current, const char* next) {
        Type(&page, 1056, current);
        Type(&page, 1057, next);
        Type(&page, 1058, next);
        page.OnButtonClick(2000);
    };
    change("wrong1", "abcdef12");
    EXPECT_EQ(Box()->GetText(), "当前密码输入错误");
    EXPECT_EQ(Box()->GetUserValue(), 1056);
    change("hall123", "hall123");
    EXPECT_EQ(Box()->GetText(), "新密码与之前密码一致,未做修改,请重新输入");
    change("hall123", "newpass99");
    // A count of 1 after three attempts shows that the two refused ones sent nothing.
    ASSERT_EQ(bridges.passwordChanges.size(), 1u);
    const LobbyRequest25080& r = bridges.passwordChanges[0];
    EXPECT_EQ(r.numberid, 10001);
    EXPECT_EQ(r.areaid, 7);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.pwddigest, PasswordDigestString("hall123"));
    // Both passwords leave as digests. The old one accompanies the new so that the request can be
    // checked against it.
    EXPECT_EQ(r.newdigest, PasswordDigestString("newpass99"));
    EXPECT_FALSE(ButtonEnabled(page.GetButtonBar(), 2000));
    EXPECT_TRUE(SendResultMessage(page.m_hWnd, 105013, 0));
    EXPECT_EQ(Box()->GetText(), "修改密码长度有误");
    // A failed answer must leave the kept digest alone, or the player's unchanged password would
    // be refused at the next attempt.
    EXPECT_EQ(std::string(g_localPlayer.GetSelf().pwddigest), PasswordDigestString("hall123"));
    EXPECT_FALSE(SendResultMessage(page.m_hWnd, 0, 0));
    EXPECT_EQ(Box()->GetText(), "密码修改成功");
    // The answer brings only a code, so the page has to keep the new digest from sending until
    // success and store it then.
    EXPECT_EQ(std::string(g_localPlayer.GetSelf().pwddigest), PasswordDigestString("newpass99"));
    EXPECT_EQ(Text(&page, 1056), "");
    // The next change is proved against the new password.
    change("hall123", "another77");
    EXPECT_EQ(Box()->GetText(), "当前密码输入错误");
    change("newpass99", "another77");
    EXPECT_EQ(bridges.passwordChanges.size(), 2u);
}

// Enter does what the page's button does, so not while the button waits for an answer: the page
// keeps one request, and the answer must be taken for the change it answers.
TEST_F(UserCentreTest, EnterWhileARequestIsOutSendsNoSecond)
{
    // Hands the page an Enter key press as the message loop would, aimed at the box being typed
    // in. The page must consume the key even when it sends nothing.
    const auto enter = [](CDialog& page, int box) {
        MSG key{};
        key.hwnd = page.GetDlgItem(box)->m_hWnd;
        key.message = WM_KEYDOWN;
        key.wParam = VK_RETURN;
        EXPECT_TRUE(page.PreTranslateMessage(&key));
    };
    CDlgMePage1& info = me->GetPage1();
    Type(&info, 1011, "新的昵称");
    enter(info, 1011);
    // A different nickname is typed for the second Enter, so the count and the name below both
    // show that only the first went out.
    Type(&info, 1011, "又一个昵称");
    enter(info, 1011);
    EXPECT_EQ(bridges.gameInfos.size(), 1u);
    EXPECT_STREQ(bridges.gameInfos.at(0).nickname, "新的昵称");

    // The game information request is still unanswered here, yet the password page sends: each
    // page waits for its own answer.
    me->SelectPage(177);
    CDlgMePage3& password = me->GetPage3();
    Type(&password, 1056, "hall123");
    Type(&password, 1057, "newpass99");
    Type(&password, 1058, "newpass99");
    enter(password, 1058);
    // The boxes are changed while the request is out. Success must still store the digest of
    // "newpass99", which was sent, and not that of "other777", which the boxes now hold.
    Type(&password, 1057, "other777");
    Type(&password, 1058, "other777");
    enter(password, 1058);
    EXPECT_EQ(bridges.passwordChanges.size(), 1u);
    EXPECT_FALSE(SendResultMessage(password.m_hWnd, 0, 0));
    EXPECT_EQ(std::string(g_localPlayer.GetSelf().pwddigest), PasswordDigestString("newpass99"));
    // Idle again, Enter sends.
    Type(&password, 1056, "newpass99");
    Type(&password, 1057, "other777");
    Type(&password, 1058, "other777");
    enter(password, 1058);
    EXPECT_EQ(bridges.passwordChanges.size(), 2u);
}

TEST_F(UserCentreTest, SettingsAskBeforeSendingAndForgetTheTypedPasswords)
{
    me->SelectPage(178);
    CDlgMePage4& page = me->GetPage4();
    // The fixture's player has 200000 beans, above the 150000 a signature needs, so the press gets
    // as far as the question. Nothing is sent until it is answered with OK.
    Type(&page, 1031, "你好");
    page.OnButtonClick(2000);
    EXPECT_EQ(Box()->GetText(), "您确定设置个性签名吗？");
    Press(CMessageDlg::kOk);
    ASSERT_EQ(bridges.signatures.size(), 1u);
    EXPECT_EQ(bridges.signatures[0].value1, 7);
    EXPECT_EQ(bridges.signatures[0].value2, 10001);
    EXPECT_EQ(bridges.signatures[0].value3, 0);
    EXPECT_STREQ(bridges.signatures[0].text, "你好");

    page.OnButtonClick(1000);  // the placeholder question
    EXPECT_EQ(Box()->GetText(),
              "重置密保有误，可能是如下的原因：\n(1) 没有正确选择问题或者问题答案长度不正确（6-20个字符）\n(2) "
              "登录或者银行密码长度不正确");
    // Entry 0 is the placeholder refused above, so the list index serves as the question number:
    // entry 4 goes out as question 4.
    CComboBox* questions = static_cast<CComboBox*>(page.GetDlgItem(1032));
    questions->SetCurSel(4);
    // Twenty characters is the longest answer accepted, and the whole of it must reach the record
    // below.
    Type(&page, 1094, std::string(20, 'a').c_str());
    Type(&page, 1178, "hall123");
    Type(&page, 1012, "bank123");
    page.OnButtonClick(1000);
    EXPECT_EQ(Box()->GetText(), "您确定重置密保吗？");
    Press(CMessageDlg::kOk);
    ASSERT_EQ(bridges.securityResets.size(), 1u);
    const LobbyRequest25200& r = bridges.securityResets[0];
    EXPECT_EQ(r.areaid, 7);
    EXPECT_EQ(r.numberid, 10001);
    EXPECT_EQ(r.pwddigest, PasswordDigestString("hall123"));
    EXPECT_EQ(r.bankdigest, PasswordDigestString("bank123"));
    EXPECT_EQ(r.question, 4);
    EXPECT_EQ(r.answer, std::string(20, 'a'));
    // The login and bank passwords are wiped once the request is out; only their digests were
    // sent.
    EXPECT_EQ(Text(&page, 1178), "");
    EXPECT_EQ(Text(&page, 1012), "");

    // Signature and security reset answers share these texts. A code without one of its own, such
    // as 5, is named in the general message.
    const struct {
        int32_t code;
        const char* text;
    } results[] = {{0, "更新成功"},
                   {98052, "您现在在座位上，请站起后再更新个性签名"},
                   {105017, "登录密码或者银行密码不正确，请输入正确的密码"},
                   {5, "系统繁忙，不能为您进行操作，错误代码 = 5"}};
    for (const auto& result : results) {
        // This page takes its result code in WPARAM of a message of its own, not through
        // SendResultMessage like the other pages.
        page.SendMessage(DialogMessage::kPage4Result, static_cast<WPARAM>(result.code));
        EXPECT_EQ(Box()->GetText(), result.text);
    }
}

}  // namespace
