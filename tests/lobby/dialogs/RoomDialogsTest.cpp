// The room's blessing, profile and flower dialogs: their checks in order, the bytes they send on the
// game link, and what their answers change.
#include "RoomDialogFixture.h"

#include "lobby/dialogs/BlessingWishes.h"
#include "lobby/dialogs/DlgBless.h"
#include "lobby/dialogs/DlgFlower.h"
#include "lobby/dialogs/DlgPlayerInfo.h"
#include "platform/win/Button.h"
#include "tests/support/TypedKeys.h"

namespace {

// Works the blessing, profile and flower dialogs through their controls and looks at three
// results: the text in the dialog's own box, the bytes reaching the fake game link, and the
// controls after an answer. Answers are handed in by direct calls, where a result of 0 is success.
// Reading the box hides it and reading the sent messages empties the list, so each read covers
// only what came since the last one. Beans, flowers, seat and offers come from the global local
// player, which has to be set before the step that uses it.
class BlessTest : public RoomDialogTest {
protected:
    void SetUp() override
    {
        RoomDialogTest::SetUp();
        SetBeans(800000);
        ASSERT_TRUE(dlg.Create(CDlgBless::IDD, nullptr));
        ASSERT_TRUE(dlg.IsSkinLoaded());
        dlg.ShowWindow(SW_SHOW);
    }
    // A table of -1 means standing, and the seat is then -1 as well; at any other table the seat
    // is 0. The player is changed in a copy and stored back, so the next click on send sees the
    // new values.
    void SetBeans(int32_t beans, int32_t table = -1)
    {
        RoomPlayer self = g_localPlayer.GetSelf();
        self.value.coin3 = beans;
        self.game.tableid = table;
        self.game.seat = table == -1 ? -1 : 0;
        g_localPlayer.SetSelf(self);
    }
    // Clicks send (its id is IDOK's); the box's text, or empty when nothing was refused.
    std::string Send()
    {
        // The click is handled before SendMessage returns, so a refusal is already in the box when
        // it is read.
        dlg.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        return BoxText(dlg.GetMessageDlg());
    }

    CDlgBless dlg{&client, nullptr};
};

TEST(BlessingWishes, FourGroupsOfWishesOfTheirLengths)
{
    ASSERT_EQ(kBlessingWishCount, 119u);
    std::vector<std::pair<std::string, int>> groups;
    for (size_t i = 0; i < kBlessingWishCount; ++i) {
        const size_t bytes = std::strlen(kBlessingWishes[i]);
        // The table is flat and length tells the entries apart: 8 bytes, four characters of two
        // bytes each, make a group's title, and what follows belongs to it until the next title.
        // The 4 titles and 17 + 8 + 51 + 39 = 115 wishes add up to the 119 entries.
        if (bytes == 8) {
            groups.emplace_back(kBlessingWishes[i], 0);
            continue;
        }
        // The table has to open with a title, as groups.back() below needs a group to count into.
        ASSERT_FALSE(groups.empty());
        EXPECT_GE(bytes, 38u) << i;
        EXPECT_LE(bytes, 140u) << i;
        ++groups.back().second;
    }
    EXPECT_EQ(groups,
              (std::vector<std::pair<std::string, int>>{
                  {"生日心语", 17}, {"喜结良缘", 8}, {"爱情誓言", 51}, {"温馨祝福", 39}}));
}

TEST_F(BlessTest, ChecksInTheirOrder)
{
    // The flag two switches from the single name to the pair, and headline raises the beans
    // needed. A table of -1 is standing.
    struct Case {
        bool two;
        const char *one, *first, *second, *wish;
        int32_t beans, table;
        bool headline;
        const char* refused;
    };
    // The longest name allowed by itself. With "abc" it makes 18 bytes, which breaks the limit on
    // the sum while each name still passes its own.
    const std::string fifteen(15, 'a');
    // The rows follow the order of the checks: names, wish, seat, beans. A player with 1 bean at
    // table 3 is told about the seat, so the seat is checked before the beans. The amounts sit at
    // the edge: 799999 is too little without the headline and 1999999 is too little with it, while
    // 2000000 passes in the next test.
    const Case cases[] = {
        {false, "", "", "", "祝福", 800000, -1, false, "发送祝福的的对象称呼不能为空，请重新输入"},
        {false, "abcdefghijklmnop", "", "", "祝福", 800000, -1, false,
         "发送祝福的的对象称呼不正确（请小于16个字符），请重新输入"},
        {true, "", "", "", "祝福", 800000, -1, false, "发送祝福的的对象称呼不正确，请至少输入一个有效的称呼"},
        {true, "", fifteen.c_str(), "abc", "祝福", 800000, -1, false,
         "发送祝福的对象称呼长度总和不正确（请小于18个字符），请重新输入"},
        {true, "", "abcdefghijklmnop", "", "祝福", 800000, -1, false,
         "发送祝福的对象称呼不正确（请小于16个字符），请重新输入"},
        {false, "小美", "", "", "", 800000, -1, false, "写点祝福内容吧"},
        {false, "小美", "", "", "", 800000, -1, false, "写点祝福内容吧"},
        {false, "小美", "", "", "好", 1, 3, false, "在座位上不能发送祝福，请站起后再发送"},
        {false, "小美", "", "", "好", 799999, -1, false, "您的欢乐豆不够发送祝福，请充值后再尝试发送"},
        {false, "小美", "", "", "好", 1999999, -1, true, "您的欢乐豆不够发送祝福，请充值后再尝试发送"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        // Both radio buttons are set, because CheckDlgButton changes only the button it names and
        // does not clear the other.
        dlg.CheckDlgButton(CDlgBless::kOne, c.two ? BST_UNCHECKED : BST_CHECKED);
        dlg.CheckDlgButton(CDlgBless::kTwo, c.two ? BST_CHECKED : BST_UNCHECKED);
        dlg.CheckDlgButton(CDlgBless::kHeadline, c.headline ? BST_CHECKED : BST_UNCHECKED);
        // Every field is written in every round, so no case depends on what the one before it
        // typed.
        Type(&dlg, CDlgBless::kOneName, c.one);
        Type(&dlg, CDlgBless::kFirstName, c.first);
        Type(&dlg, CDlgBless::kSecondName, c.second);
        Type(&dlg, CDlgBless::kWish, c.wish);
        SetBeans(c.beans, c.table);
        EXPECT_EQ(Send(), c.refused);
    }
    // 200 bytes is the first length refused; 199 goes out in the next test. The headline is still
    // ticked from the last case, and 800000 beans would not pay for it, so this answer also shows
    // that the length is checked before the beans.
    Type(&dlg, CDlgBless::kWish, std::string(200, 'w').c_str());
    SetBeans(800000);
    EXPECT_EQ(Send(), "祝福内容过长（请小于200个字符），请重新输入");
    // None of the refusals above may have put anything on the link.
    EXPECT_TRUE(Sent().empty());
}

// Two names of 15 and 2 bytes go as one text joined by "和"; the bytes of 18003 in wire order.
TEST_F(BlessTest, SendsTheWishAsRoomChat)
{
    const std::string fifteen(15, 'a');
    dlg.CheckDlgButton(CDlgBless::kOne, BST_UNCHECKED);
    dlg.CheckDlgButton(CDlgBless::kTwo, BST_CHECKED);
    dlg.CheckDlgButton(CDlgBless::kHeadline, BST_CHECKED);
    Type(&dlg, CDlgBless::kFirstName, fifteen.c_str());
    // 15 + 2 = 17 bytes is the largest sum that passes. The joining "和" is added afterwards and
    // does not count towards the limit.
    Type(&dlg, CDlgBless::kSecondName, "bb");
    const std::string wish(199, 'w');
    Type(&dlg, CDlgBless::kWish, wish.c_str());
    SetBeans(2000000);
    EXPECT_EQ(Send(), "");
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 18003);
    // matchid, channel, the two further values, wish, addressee, headline, third text, last value.
    WireBytes expected;
    // Numbers take four bytes with the lowest first, so 0x100000 is written as 00 00 10 00. The
    // wish is preceded by one byte holding its length, 199, and the empty third text is a single 0
    // byte.
    expected.I32(kMatchId).I32(0x100000).I32(0).I32(0).Text(wish).Text(fifteen + "和bb").I32(1).Text("").I32(0);
    EXPECT_EQ(sent[0].body, expected.bytes);

    // This code from the server gets the same wording as the dialog's own check of the beans; a
    // code without its own text is shown as a number.
    dlg.OnResult(98031);
    EXPECT_EQ(BoxText(dlg.GetMessageDlg()), "您的欢乐豆不够发送祝福，请充值后再尝试发送");
    dlg.OnResult(12345);
    EXPECT_EQ(BoxText(dlg.GetMessageDlg()), "系统繁忙，不能为您发送祝福，错误代码：12345，请稍后再发或者联系客服");
    // Success hides the dialog and clears the form as well, so the names, wish and headline just
    // sent do not turn up at the next use.
    dlg.OnResult(0);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.IsDlgButtonChecked(CDlgBless::kOne));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(CDlgBless::kHeadline));
    EXPECT_EQ(Text(&dlg, CDlgBless::kWish), "");
    EXPECT_EQ(Text(&dlg, CDlgBless::kFirstName), "");
}

// The cancel button has the id of IDCANCEL (and send IDOK's, which Send clicks): its click hides
// the dialog and sends nothing.
TEST_F(BlessTest, TheCancelButtonHidesTheDialogOnItsClick)
{
    dlg.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BlessTest, ChoosingAWishReplacesTheText)
{
    // A text of the user's own comes first, so that the two selections below can be told apart by
    // what they do to it.
    Type(&dlg, CDlgBless::kWish, "我自己写的");
    CTreeListCtrl& tree = dlg.GetTree();
    const auto root = static_cast<HTREEITEM>(tree.SendMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0));
    ASSERT_NE(root, 0u);
    // The root item is a group's title and not a wish, so selecting it must not touch the text.
    tree.SendMessage(TVM_SELECTITEM, TVGN_CARET, root);
    EXPECT_EQ(Text(&dlg, CDlgBless::kWish), "我自己写的");
    const auto wish = static_cast<HTREEITEM>(tree.SendMessage(TVM_GETNEXTITEM, TVGN_CHILD, root));
    tree.SendMessage(TVM_SELECTITEM, TVGN_CARET, wish);
    // Entry 0 of the table is the first group's title, which makes its first child entry 1.
    EXPECT_EQ(Text(&dlg, CDlgBless::kWish), kBlessingWishes[1]);
}

TEST_F(RoomDialogTest, ProfileAsksTheSignatureOfEachPlayerShown)
{
    RoomPlayer first;
    first.numberid = 10002;
    first.areaid = 7;
    std::strcpy(first.base.nickname, "棋手二");
    first.value.coin3 = 15000;
    first.value.charm = 12;
    CDlgPlayerInfo dlg(&first, &client, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgPlayerInfo::IDD, nullptr));
    dlg.SetPlayer(&first);
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kNumberid), "10002");
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kBeans), "15000");
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kCharm), "12");
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kSignature), "正在获取玩家个性签名...");
    auto sent = Sent();
    // The player is given to the constructor and again to SetPlayer, yet only one request may go
    // out.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 25201);
    // Three numbers of four bytes and an empty text of one byte: 13 bytes in all, with the areaid
    // ahead of the numberid.
    EXPECT_EQ(sent[0].body, WireBytes().I32(7).I32(10002).I32(1).Text("").bytes);

    // Another player's text, or one with the ids in the wrong order, is not this player's.
    EXPECT_FALSE(dlg.SetSignature(7, 10003, "别人的签名"));
    EXPECT_FALSE(dlg.SetSignature(10002, 7, "别人的签名"));
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kSignature), "正在获取玩家个性签名...");
    EXPECT_TRUE(dlg.SetSignature(7, 10002, "今天也要开心"));
    // The text and the result arrive separately; a result of 0 after the text must leave it
    // standing.
    dlg.OnResult(0);
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kSignature), "今天也要开心");
    // Answered: a second text for the same request is nobody's answer.
    EXPECT_FALSE(dlg.SetSignature(7, 10002, "再来一次"));
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kSignature), "今天也要开心");
    // A failure replaces whatever the field shows, even a signature already received.
    dlg.OnResult(98052);
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kSignature),
              "系统繁忙，暂时不能为您获取该用户的个人资料，错误代码 = 98052，请稍后再试");

    RoomPlayer second = first;
    second.numberid = 10003;
    std::strcpy(second.base.nickname, "另一位");
    // Changing the player drops the old text, puts the waiting text back and sends a new request.
    // From here on only an answer with the second player's ids is accepted.
    dlg.SetPlayer(&second);
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kNickname), "另一位");
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kSignature), "正在获取玩家个性签名...");
    EXPECT_EQ(Sent().size(), 1u);
    // The first profile's answer, late, does not go to the second player.
    EXPECT_FALSE(dlg.SetSignature(7, 10002, "今天也要开心"));
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kSignature), "正在获取玩家个性签名...");
    EXPECT_TRUE(dlg.SetSignature(7, 10003, "第二位的签名"));
    EXPECT_EQ(Text(&dlg, CDlgPlayerInfo::kSignature), "第二位的签名");

    // 关闭 has the id of IDOK: its click hides the profile.
    dlg.ShowWindow(SW_SHOW);
    dlg.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    EXPECT_FALSE(dlg.IsWindowVisible());
}

TEST(FlowerExchangeOptions, ParsedUpToThreeOfFourFields)
{
    // The second entry has three fields and is skipped without using up a place. 欢乐豆, 蓝钻 and 金
    // fill the three places, and 银 is left out although it is well formed.
    const auto options = ParseExchangeOptions("欢乐豆:1:1:800,坏:1:2,蓝钻:2:10:1,金:3:1:1,银:4:1:1");
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].name, "欢乐豆");
    EXPECT_EQ(options[1].name, "蓝钻");
    EXPECT_EQ(options[1].kind, 2);
    EXPECT_EQ(options[1].flowersPerUnit, 10);
    EXPECT_EQ(options[1].amountPerUnit, 1);
    EXPECT_EQ(options[2].name, "金");
    // An empty text gives no options, not one with an empty name.
    EXPECT_TRUE(ParseExchangeOptions("").empty());
}

// Whole units only, and nothing for a count or rate that would trade none or a negative number.
TEST(FlowerExchangeOptions, FlowersUsed)
{
    const FlowerExchangeOption diamond{"蓝钻", 2, 10, 1};
    const FlowerExchangeOption beans{"欢乐豆", 1, 1, 800};
    // A rate of 0 flowers per unit must give 0 and never reach a division.
    const FlowerExchangeOption free{"空", 3, 0, 0};
    struct Case {
        // A reference, so the options above have to outlive the table of cases.
        const FlowerExchangeOption& option;
        int32_t n, flowers, used;
    };
    // With 10 flowers per unit, 25 make 2 whole units and use 20, and 5 make none. 101 is more
    // than the 100 held and gives 0 instead of being cut down to 100.
    const Case cases[] = {
        {diamond, 25, 100, 20}, {diamond, 5, 100, 0},
        {diamond, 101, 100, 0}, {diamond, -10, 100, 0},
        {beans, 5, 5, 5},       {beans, 0, 5, 0},
        {free, 5, 5, 0},        {beans, 2000000000, 2000000000, 2000000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlowersUsed(c.option, c.n, c.flowers), c.used) << c.option.name << " " << c.n;
    // 25 / 10 is 2 whole units of 1 each; the 5 flowers left over earn nothing.
    EXPECT_EQ(AmountFor(diamond, 25), 2);
    // 2000000000 * 800 does not fit in 32 bits, so the amount has to be computed in 64.
    EXPECT_EQ(AmountFor(beans, 2000000000), 1600000000000LL);
}

class FlowerTest : public RoomDialogTest {
protected:
    void SetUp() override
    {
        RoomDialogTest::SetUp();
        RoomPlayer self = g_localPlayer.GetSelf();
        self.value.flowers = 30;
        g_localPlayer.SetSelf(self);
        // Flowers and offers are in place before a test creates its dialog, which shows them
        // without a further call.
        g_localPlayer.SetExchangeText("欢乐豆:1:1:800,蓝钻:2:10:1");
    }
    void TearDown() override
    {
        // The offers are global. GoogleTest runs TearDown even after a failed ASSERT in the body,
        // so they are removed in any case.
        g_localPlayer.SetExchangeText("");
        RoomDialogTest::TearDown();
    }
};

TEST_F(FlowerTest, RowsRatesAndTheExchangeSent)
{
    CDlgFlower dlg(&client, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgFlower::IDD, nullptr));
    ASSERT_TRUE(dlg.IsSkinLoaded());
    dlg.ShowWindow(SW_SHOW);
    EXPECT_EQ(Text(&dlg, CDlgFlower::kFirstRate), "兑换比例：1 鲜花 = 800 欢乐豆");
    EXPECT_EQ(Text(&dlg, CDlgFlower::kFirstRate + 1), "兑换比例：10 鲜花 = 1 蓝钻");
    // There are three rows but two offers, so the third row stays hidden.
    EXPECT_FALSE(dlg.GetDlgItem(CDlgFlower::kFirstRate + 2)->IsWindowVisible());
    EXPECT_EQ(Text(&dlg, CDlgFlower::kFirstCount), "30");
    EXPECT_EQ(Text(&dlg, CDlgFlower::kFlowers), "30");

    dlg.CheckDlgButton(CDlgFlower::kFirstRadio, BST_UNCHECKED);
    dlg.CheckDlgButton(CDlgFlower::kFirstRadio + 1, BST_CHECKED);
    // The row's box holds 0: the count typed takes its place.
    dlg.GetDlgItem(CDlgFlower::kFirstCount + 1)->SetFocus();
    // Takes away any selection, so the typing alone would not overwrite the 0; it is the box that
    // has to replace it.
    static_cast<CEdit*>(dlg.GetDlgItem(CDlgFlower::kFirstCount + 1))->SetSel(-1, -1);
    TypeDigits(dlg.GetDlgItem(CDlgFlower::kFirstCount + 1), "25");
    EXPECT_EQ(Text(&dlg, CDlgFlower::kFirstCount + 1), "25");
    EXPECT_EQ(Text(&dlg, CDlgFlower::kFirstAmount + 1), "鲜花兑换为2蓝钻");
    dlg.GetDlgItem(IDOK)->SendMessage(BM_CLICK);  // 兑换: its id is IDOK's
    // 25 were typed, but the question names the 20 that two whole units use up. The message sent
    // later carries 20 as well.
    EXPECT_EQ(BoxText(dlg.GetMessageDlg()), "您决定将 20 鲜花 兑换为 2 蓝钻 吗？");
    // The click only asks. The exchange goes out once the box's answer comes back with the id of
    // this question.
    dlg.OnMessageResult(1, CDlgFlower::kConfirmExchange);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 28205);
    // areaid, numberid, two empty texts, kind 5, the flowers used, the option's kind, 0.
    EXPECT_EQ(sent[0].body, WireBytes().I32(7).I32(10001).Text("").Text("").I32(5).I32(20).I32(2).I32(0).bytes);

    // 5 flowers are less than one unit of 10, and the 40 tried next are more than the 30 held.
    // Both get the same refusal and send nothing.
    Type(&dlg, CDlgFlower::kFirstCount + 1, "5");
    dlg.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    EXPECT_EQ(BoxText(dlg.GetMessageDlg()), "请输入正确的数量");
    Type(&dlg, CDlgFlower::kFirstCount + 1, "40");
    dlg.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    EXPECT_EQ(BoxText(dlg.GetMessageDlg()), "请输入正确的数量");
    EXPECT_TRUE(Sent().empty());

    RoomPlayer self = g_localPlayer.GetSelf();
    // The new totals are stored before the answer arrives: on success the dialog takes its figures
    // from the local player and does not work them out from the exchange.
    self.value.flowers = 10;
    self.value.coin3 = 999;
    g_localPlayer.SetSelf(self);
    dlg.OnResult(0);
    EXPECT_EQ(BoxText(dlg.GetMessageDlg()), "兑换成功");
    EXPECT_EQ(Text(&dlg, CDlgFlower::kFlowers), "10");
    EXPECT_EQ(Text(&dlg, CDlgFlower::kBeans), "999");
    dlg.OnResult(98031);
    EXPECT_EQ(BoxText(dlg.GetMessageDlg()), "赠送出现异常，错误代码 = 98031，更多的信息，请与客服联系");
}

TEST_F(RoomDialogTest, FlowerWithoutOfferSaysSo)
{
    g_localPlayer.SetExchangeText("");
    CDlgFlower dlg(&client, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgFlower::IDD, nullptr));
    // Without offers the dialog still opens, but there is nothing to pick and the exchange button
    // cannot be pressed.
    EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(CDlgFlower::kFirstRadio)->IsWindowVisible());
}

}  // namespace
