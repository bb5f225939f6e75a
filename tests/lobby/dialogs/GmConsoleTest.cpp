// The game-master consoles: output texts (TZ=UTC), the same-IP order, each button's command record,
// the answer filter and the boxes shown only after a delivery has returned.
#include "RoomDialogFixture.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "common/protocol/GmRecords.h"
#include "lobby/dialogs/DlgGM1.h"
#include "lobby/dialogs/DlgGM2.h"
#include "lobby/dialogs/GmText.h"
#include "lobby/rooms/PublicRoom.h"
#include "platform/win/Button.h"
#include "platform/win/ComboBox.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Checks the game masters' text formatters and same-IP list directly, then drives the user and
// server consoles through window messages. A click goes in as WM_COMMAND, may put a question that
// the fixture's answers reply to, and leaves a record on the fake link, which Sent() hands over
// and empties and Decode reads back. Answers come in as messages carrying a pointer to a record,
// and the texts of the boxes gather in boxes. Both lists carry over within a test, so what an
// earlier step left must be taken out or cleared before the next check.
RoomPlayer Player(int32_t numberid, int32_t areaid, const char* nickname, int32_t tableid = -1, int32_t seat = -1)
{
    RoomPlayer p;
    p.numberid = numberid;
    p.areaid = areaid;
    std::strcpy(p.base.nickname, nickname);
    p.game.tableid = tableid;
    p.game.seat = seat;
    return p;
}

// A multi-line box keeps its lines apart with "\n" alone.
std::string Lines(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Reads a captured packet back through the protocol's own deserializer, so the tests compare
// fields and not bytes. The check of the packet id is non-fatal: a wrong id fails the test, yet
// decoding still goes on.
GmCommandRecord Decode(const FakeIndirConnect::Sent& sent)
{
    EXPECT_EQ(sent.id, 29001);
    GmCommandRecord record;
    CBinaryStream stream;
    stream.Attach(sent.body.data(), sent.body.size());
    Deserialize29001(stream, record);
    return record;
}

// Builds a server's answer from zeroed memory, so areaid and operand2 stay 0. The default number
// is the user console's target, which makes an answer count as the current target's unless a test
// names another player.
GmCommandRecord Answer(int32_t code, int32_t result, int32_t numberid = 10002, int32_t operand1 = 0,
                       const char* text = "")
{
    GmCommandRecord answer;
    std::memset(&answer, 0, sizeof answer);
    answer.code = code;
    answer.result = result;
    answer.numberid = numberid;
    answer.operand1 = operand1;
    std::strcpy(answer.text, text);
    return answer;
}

// The formatters print local time, so each test here runs in UTC and afterwards gives the process
// back its former zone, for the tests that follow in the same run.
class GmTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // Copied before setenv below, since changing the environment may invalidate the pointer
        // getenv returned.
        m_tz = tz ? tz : "";
        // Kept apart from the text because an unset TZ and an empty one differ: unset means the
        // system's zone, so TearDown has to remove the variable and not set it to "".
        m_hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // Makes the C library read TZ again; localtime_r is not bound to do so by itself.
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_tz;
    bool m_hadTz = false;
};

TEST_F(GmTextTest, PlayerDataLinesInTheirOrder)
{
    RoomPlayer p = Player(10002, 7, "棋手二", 3, 1);
    std::strcpy(p.base.account, "player2");
    p.base.sex = 0;
    p.base.avatar = 8;
    p.base.clientavatar = 5;
    p.base.identity = 2;
    p.base.memberleftdays = 30;
    p.base.memberdays = 100;
    p.base.seniorleftdays = -1;
    // Distinct values make a swapped field visible: 33, 55 and 66 print as the three money
    // amounts, 11 and 22 as experience and play time. The fourth value and those from the seventh
    // on have no place in the text.
    p.value = PlayerValue{11, 22, 33, 44, 55, 66, 77, 88, 99, 10};
    p.game.score = 5;
    p.game.wins = 6;
    p.game.losses = 7;
    p.game.draws = 8;
    p.game.status = 2;
    p.game.gameexperience = 9;
    p.game.gameduration = 10;
    p.game.ext1 = 1;
    p.game.ext2 = 2;
    p.game.ext3 = 3;
    EXPECT_EQ(FormatGmPlayer(p),
              "数字账号：10002 登录账号：player2\n"
              "昵称：棋手二 身份：2(会员)\n"
              "性别：0, 头像 大厅:8 客户端:5\n"
              "会员剩余天数：30 成为会员天数：100\n"
              "高级会员剩余天数：-1 成为高级会员天数：0\n"
              "\n"
              "金币：33 欢乐豆：55 银行：66\n"
              "经验：11 游戏时长：22\n\n"
              "游戏积分：5 胜：6，负：7，和：8\n"
              "状态：2，桌号：3，位置：1\n"
              "游戏经验：9，时长：10 扩展：1 / 2 / 3\n"
              "\n");
    p.base.memberleftdays = -1;  // a lapsed membership shows as level -1 without a name
    EXPECT_NE(FormatGmPlayer(p).find("身份：-1()\n"), std::string::npos);
    // With zero days left the stored level and its name show unchanged; only the -1 above replaced
    // level 2.
    p.base.identity = 8;
    p.base.memberleftdays = 0;
    EXPECT_NE(FormatGmPlayer(p).find("身份：8(网管)\n"), std::string::npos);
}

TEST_F(GmTextTest, IdentityLinesUnmasked)
{
    IdentityInfo r{};
    std::strcpy(r.legalname, "张三");
    std::strcpy(r.idcard, "11010519491231002X");
    std::strcpy(r.mobile, "13812345678");
    std::strcpy(r.qq, "123456");
    std::strcpy(r.email, "a@b.cn");
    EXPECT_EQ(FormatGmIdentity(r),
              "真实姓名：张三 身份证号：11010519491231002X\n"
              "手机号：13812345678 qq号：123456 email：a@b.cn\n\n");
}

TEST_F(GmTextTest, LoginAndMoneyRecords)
{
    GmRecordList list{};
    list.count = 2;
    // The first two numbers are times in seconds: 86400 + 3661 is one day, one hour, one minute
    // and one second after the epoch. The third is the address, its first octet in the top byte.
    list.entries[0] = {0, 86400 + 3661, 0x7F000001, "大厅"};
    // This address has its top bit set and so is negative as int32_t; its first octet must still
    // print as 192.
    list.entries[1] = {1700000000, 1700000600, static_cast<int32_t>(0xC0A80102u), "游戏"};
    EXPECT_EQ(FormatGmLoginRecords(list),
              "1970-01-01 00:00:00 1970-01-02 01:01:01 127.0.0.1 大厅\r\n"
              "2023-11-14 22:13:20 2023-11-14 22:23:20 192.168.1.2 游戏\r\n");
    // The list's value picks the kind of record, and the same three numbers now mean amount, kind
    // code and time. Under 34, code 81 is money going out and 80 money coming in.
    list.value = 34;
    list.entries[0] = {5000, 81, 0, "转给玩家"};
    list.entries[1] = {700, 80, 60, "收到"};
    EXPECT_EQ(FormatGmMoneyRecords(list),
              "(转出) 1970-01-01 00:00:00 5000 转给玩家\r\n"
              "(转入) 1970-01-01 00:01:00 700 收到\r\n");
    list.value = 35;
    list.count = 4;
    list.entries[0] = {1, 51, 0, "a"};
    list.entries[1] = {2, 90, 0, "b"};
    list.entries[2] = {3, 151, 0, "c"};
    list.entries[3] = {4, 7, 0, "d"};
    EXPECT_EQ(FormatGmMoneyRecords(list),
              "(大厅实物卡) 1970-01-01 00:00:00 1 a\r\n"
              "(网上充值) 1970-01-01 00:00:00 2 b\r\n"
              "(网上实物卡) 1970-01-01 00:00:00 3 c\r\n"
              "(新手卡) 1970-01-01 00:00:00 4 d\r\n");
    // A value other than 34 or 35 gives no text, although four filled entries are still in the
    // list.
    list.value = 36;
    EXPECT_EQ(FormatGmMoneyRecords(list), "");
    list.value = 34;
    // A negative count is taken as an empty list, so no entry is read.
    list.count = -1;
    EXPECT_EQ(FormatGmMoneyRecords(list), "");
}

// Three players behind one address, two behind another, one with no address and one who left.
TEST(SameIpList, MostSharedAddressFirstThenHigherTable)
{
    std::map<uint64_t, RoomPlayer> room;
    const RoomPlayer players[] = {Player(1, 7, "一", 3, 0), Player(2, 7, "二"),       Player(3, 7, "三", 5, 1),
                                  Player(4, 7, "四", 1, 0), Player(5, 7, "五", 2, 1), Player(6, 7, "六", 9, 0)};
    for (const RoomPlayer& p : players)
        room[PlayerKey(p.numberid, p.areaid)] = p;
    GmOnlineList list{};
    const int32_t a = 0x0A000001, b = 0x0A000002;
    // Rows of number, area id and address, deliberately out of order. Number 99 is not in the
    // room, and player 6 has address 0.
    const int32_t entries[][3] = {{4, 7, b}, {1, 7, a}, {6, 7, 0}, {2, 7, a}, {99, 7, a}, {5, 7, b}, {3, 7, a}};
    list.count = static_cast<int32_t>(std::size(entries));
    // Copies the rows as raw memory, which relies on list.entries having the same layout of three
    // int32_t to a row.
    std::memcpy(list.entries, entries, sizeof entries);

    const std::vector<SameIpEntry> sorted = BuildSameIpList(room, list);
    std::vector<int32_t> order;
    for (const SameIpEntry& e : sorted)
        order.push_back(e.numberid);
    // Address a is shared by three players in the room, at tables 5, 3 and none: 3, 1, 2. Address
    // b has two, at tables 2 and 1: 5, 4. Player 6 comes last despite the highest table, 9, since
    // a missing address ranks below any shared one.
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 2, 5, 4, 6}));
    // Number 99 has this address too but is not counted, being absent from the room; otherwise
    // this would be 4.
    EXPECT_EQ(sorted[0].sameIpCount, 3);
    EXPECT_EQ(sorted[5].sameIpCount, -1);
    EXPECT_EQ(FormatSameIpList({sorted[0], sorted[2]}),
              "(3@7) 三 - 第5桌:1 10.0.0.1 \r\n"
              "(2@7) 二 - 10.0.0.1 \r\n");

    GmOnlineList outside{};
    outside.count = 1;
    outside.entries[0][0] = 42;
    EXPECT_TRUE(BuildSameIpList(room, outside).empty());
}

// Opens a user console on player 10002, seated at table 3, with the signed-in player 10001 as game
// master. Tests change target and present to play a player who moves or leaves while the console
// is open.
class GmUserConsoleTest : public RoomDialogTest {
protected:
    void SetUp() override
    {
        RoomDialogTest::SetUp();
        target = Player(10002, 7, "棋手二", 3, 1);
        // The console finds players only through this lookup, by number and area id together; null
        // means the player is not in the room.
        console = std::make_unique<CDlgGM1>(&client, 42, [this](int32_t numberid, int32_t areaid) -> const RoomPlayer* {
            return present && numberid == target.numberid && areaid == target.areaid ? &target : nullptr;
        });
        ASSERT_TRUE(console->Create(CDlgGM1::IDD, nullptr));
        console->ShowWindow(SW_SHOW);
        console->SetTargetPlayer(&target);
        // Choosing the target has already sent its three queries; they are thrown away so that
        // each test counts only its own records.
        Sent();
    }

    // Notifies the dialog directly, without pressing the control, so a tick box keeps its state.
    // The send is synchronous: the handler and its questions are done when this returns.
    void Click(int id) { console->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Takes the one record sent since the last look. When nothing was sent the count check fails
    // and an empty record comes back, so the caller's field checks run without reading past the
    // end.
    GmCommandRecord Only()
    {
        const auto sent = Sent();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? GmCommandRecord{} : Decode(sent[0]);
    }
    // Delivers an answer as the lobby core does, then lets the posted boxes show.
    void Deliver(const GmCommandRecord& answer)
    {
        GmCommandRecord copy = answer;
        console->SendMessage(LobbyMessage::kGmCommandResult, 0, reinterpret_cast<LPARAM>(&copy));
        PumpFor(50);
    }

    // Declared before console, so it is destroyed after it: the console's lookup returns a pointer
    // to this player and reads present.
    RoomPlayer target;
    bool present = true;
    std::unique_ptr<CDlgGM1> console;
};

TEST_F(GmUserConsoleTest, ChoosingATargetAsksItsAddressIdentityAndSignature)
{
    RoomPlayer other = Player(10005, 9, "路人");
    console->SetTargetPlayer(&other);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    constexpr int32_t kCodes[] = {31, 37, 38};
    // The order counts too. A request goes out with result -1, where answers carry 0 or an error
    // code, and these queries leave the area id at 0 although the player's is 9.
    for (size_t i = 0; i < 3; ++i) {
        const GmCommandRecord r = Decode(sent[i]);
        EXPECT_EQ(r.code, kCodes[i]);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.numberid, 10005);
        EXPECT_EQ(r.areaid, 0);
    }
    EXPECT_EQ(Text(console.get(), CDlgGM1::kTarget), "10005");
    EXPECT_EQ(Text(console.get(), CDlgGM1::kNickname), "路人");
}

// Each button's record: code, operands, area id and text, after its confirmation.
TEST_F(GmUserConsoleTest, EachCommandSendsItsRecord)
{
    auto* questions = static_cast<CComboBox*>(console->GetDlgItem(CDlgGM1::kQuestion));
    auto* times = static_cast<CComboBox*>(console->GetDlgItem(CDlgGM1::kBanTime));
    struct Case {
        int button;
        std::function<void()> setUp;
        int32_t code, operand1, operand2, areaid;
        std::string text;
    };
    // The rows run in order on one console, and what a row types or ticks stays for the next: the
    // reason typed for the dissolve is also the kick's, and the second ban reuses the first one's.
    // Only the login reset carries an area id, 7 for the target as found and 0 for 10009, a number
    // the lookup does not know.
    const Case cases[] = {
        {CDlgGM1::kResetLogin, [] {}, 1, 0, 0, 7, ""},
        {CDlgGM1::kResetLogin, [&] { Type(console.get(), CDlgGM1::kTarget, "10009"); }, 1, 0, 0, 0, ""},
        {CDlgGM1::kResetBank, [] {}, 2, 0, 0, 0, ""},
        {CDlgGM1::kClearMac, [] {}, 3, 0, 0, 0, ""},
        {CDlgGM1::kResetQuestion,
         [&] {
             questions->SetCurSel(0);
             Type(console.get(), CDlgGM1::kAnswer, "老王");
         },
         4, 0, 0, 0, "老王"},
        {CDlgGM1::kResetQuestion, [&] { questions->SetCurSel(6); }, 4, 6, 0, 0, "老王"},
        {CDlgGM1::kRename, [&] { Type(console.get(), CDlgGM1::kNickname, "新名字"); }, 5, 0, 0, 0, "新名字"},
        {CDlgGM1::kChatRefresh, [] {}, 6, 0, 0, 0, ""},
        {CDlgGM1::kChatApply,
         [&] {
             // The ticked boxes add up to one operand: 8 for the lobby chat and 1 for the prop
             // chat give 9.
             console->CheckDlgButton(CDlgGM1::kLobbyChat, BST_CHECKED);
             console->CheckDlgButton(CDlgGM1::kPropChat, BST_CHECKED);
         },
         7, 9, 0, 0, ""},
        {CDlgGM1::kGameRefresh, [] {}, 12, 0, 0, 0, ""},
        {CDlgGM1::kGameApply, [&] { console->CheckDlgButton(CDlgGM1::kNoGame, BST_CHECKED); }, 13, 2, 0, 0, ""},
        {CDlgGM1::kDissolve, [&] { Type(console.get(), CDlgGM1::kReason, "作弊"); }, 10, 3, 0, 0, "作弊"},
        {CDlgGM1::kKick, [] {}, 11, 0, 0, 0, "作弊"},
        {CDlgGM1::kBan,
         [&] {
             // The chosen ban time goes out as two operands: choice 5 as 1 and 30, choice 9 in the
             // next row as 2 and 0.
             times->SetCurSel(5);
             Type(console.get(), CDlgGM1::kBanReason, "外挂");
         },
         21, 1, 30, 0, "外挂"},
        {CDlgGM1::kBan, [&] { times->SetCurSel(9); }, 21, 2, 0, 0, "外挂"},
        {CDlgGM1::kWarn, [&] { Type(console.get(), CDlgGM1::kWarning, "请文明游戏"); }, 20, 0, 0, 0, "请文明游戏"},
        {CDlgGM1::kLoginQuery, [] {}, 33, 0, 0, 0, ""},
        {CDlgGM1::kTransferQuery, [] {}, 34, 0, 0, 0, ""},
        {CDlgGM1::kRechargeQuery, [] {}, 35, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Typed again for each row because an earlier one leaves 10009 in the box, and before
        // setUp, which may type over it.
        Type(console.get(), CDlgGM1::kTarget, "10002");
        c.setUp();
        Click(c.button);
        const GmCommandRecord r = Only();
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.operand1, c.operand1);
        EXPECT_EQ(r.operand2, c.operand2);
        EXPECT_EQ(r.areaid, c.areaid);
        EXPECT_EQ(std::string(r.text), c.text);
    }
    // Stands outside the table because one click sends three records, where Only() accepts exactly
    // one. Its button then stays disabled until an answer comes.
    Click(CDlgGM1::kPlayerQuery);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(Decode(sent[0]).code, 32);
    EXPECT_EQ(Decode(sent[0]).operand1, 42);  // the room's game id
    EXPECT_EQ(Decode(sent[1]).code, 37);
    EXPECT_EQ(Decode(sent[2]).code, 38);
    EXPECT_FALSE(console->GetDlgItem(CDlgGM1::kPlayerQuery)->IsWindowEnabled());
}

TEST_F(GmUserConsoleTest, RefusedInputSendsNothing)
{
    for (const char* typed : {"0", "", "abc"}) {
        Type(console.get(), CDlgGM1::kTarget, typed);
        boxes.clear();
        Click(CDlgGM1::kResetBank);
        Click(CDlgGM1::kLoginQuery);
        EXPECT_EQ(boxes, (std::vector<std::string>{"输入正确的numberid", "输入正确的numberid"})) << typed;
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(Text(console.get(), CDlgGM1::kLoginPane), "正在查询....");  // the pane switched first
        // The query button must stay usable after a refusal: nothing was sent, so no answer would
        // come to enable it again.
        EXPECT_TRUE(console->GetDlgItem(CDlgGM1::kLoginQuery)->IsWindowEnabled());
    }
    Type(console.get(), CDlgGM1::kTarget, "10002");
    // Three ways to stop short of sending: the target has no table, then is not in the room at
    // all, then the question is answered with Cancel.
    target.game.tableid = -1;
    Type(console.get(), CDlgGM1::kReason, "作弊");
    boxes.clear();
    Click(CDlgGM1::kDissolve);
    present = false;
    Click(CDlgGM1::kDissolve);
    answers = {IDCANCEL};
    Click(CDlgGM1::kResetLogin);
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"玩家目前不在座位上，无法解散", "没有可操作的目标用户",
                                        "您决定将数字id = 10002的玩家登录密码重置为580247吗？"}));
    EXPECT_TRUE(Sent().empty());
}

// The command is the one the question named: the target's record may change while the question
// is open, and a number too long for 32 bits is not some other player's.
TEST_F(GmUserConsoleTest, TheCommandSentIsTheOneConfirmed)
{
    Type(console.get(), CDlgGM1::kTarget, "10002");
    Type(console.get(), CDlgGM1::kReason, "作弊");
    // Moves the player to table 5 while the question is open, then says OK. A console that read
    // the table again after the box would send 5 and not the 3 it had named.
    SetMessageBoxOverride([this](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        target.game.tableid = 5;  // the player moved to another table meanwhile
        return IDOK;
    });
    Click(CDlgGM1::kDissolve);
    EXPECT_EQ(boxes, (std::vector<std::string>{"您决定以“作弊”理由解散第3桌游戏吗？"}));
    EXPECT_EQ(Only().operand1, 3);

    boxes.clear();
    // This is 2^32 + 1, which cut to 32 bits would be player 1. It is held at the largest int32_t
    // instead, and the question and the record both show that number.
    Type(console.get(), CDlgGM1::kTarget, "4294967297");
    Click(CDlgGM1::kResetBank);
    EXPECT_EQ(boxes, (std::vector<std::string>{"您决定将数字id = 2147483647的玩家银行密码重置为580247吗？"}));
    EXPECT_EQ(Only().numberid, INT32_MAX);
}

TEST_F(GmUserConsoleTest, ActingOnOneselfSendsNothing)
{
    Type(console.get(), CDlgGM1::kTarget, "10001");  // the signed-in player
    Type(console.get(), CDlgGM1::kReason, "测试");
    Click(CDlgGM1::kKick);
    // The first kick, with no scripted answers, passes both questions and ends in the refusal:
    // three boxes. The second is cancelled at its second question: two. The ban is refused at
    // once: one, which makes the six below.
    answers = {IDOK, IDCANCEL};
    Click(CDlgGM1::kKick);
    Click(CDlgGM1::kBan);
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[2], "好吧，事到如今，只好告诉你，我没有做自己踢自己的功能");
    EXPECT_EQ(boxes[4], "您想好了啊，踢了就进不来了，您还是要踢吗？");
    EXPECT_EQ(boxes[5], "不允许自己封自己？ 太变态了");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GmUserConsoleTest, AnswerFilterTakesEachAwaitedAnswerOnce)
{
    Click(CDlgGM1::kChatApply);
    Sent();
    boxes.clear();
    Deliver(Answer(13, 0));  // never sent
    Deliver(Answer(7, 0));
    // The first answer used up the wait that the click began, so this repeat is dropped and only
    // one box shows.
    Deliver(Answer(7, 0));
    EXPECT_EQ(boxes, (std::vector<std::string>{"修改玩家聊天状态成功。"}));

    // The address (31), then the machine address it makes awaited (36).
    Deliver(Answer(36, 0, 10002, 0, "00-11-22-33-44-55"));
    // Came too early: 36 is awaited only once 31 has been answered. The wait for 31 dates from the
    // choice of the target in SetUp.
    EXPECT_EQ(Text(console.get(), CDlgGM1::kMachine), "");
    Deliver(Answer(31, 0, 10002, 0, "10.1.2.3"));
    Deliver(Answer(36, 0, 10002, 0, "00-11-22-33-44-55"));
    EXPECT_EQ(Text(console.get(), CDlgGM1::kAddress), "10.1.2.3");
    EXPECT_EQ(Text(console.get(), CDlgGM1::kMachine), "00-11-22-33-44-55");

    Click(CDlgGM1::kChatRefresh);
    // The operand is a set of bits, 8 for the lobby chat and 2 for the private chat, and the other
    // two boxes stay clear.
    Deliver(Answer(6, 0, 10002, 8 + 2));
    EXPECT_TRUE(console->IsDlgButtonChecked(CDlgGM1::kLobbyChat));
    EXPECT_FALSE(console->IsDlgButtonChecked(CDlgGM1::kGameChat));
    EXPECT_TRUE(console->IsDlgButtonChecked(CDlgGM1::kPrivateChat));
    EXPECT_FALSE(console->IsDlgButtonChecked(CDlgGM1::kPropChat));

    boxes.clear();
    Click(CDlgGM1::kPlayerQuery);
    // Code 105001 has a text of its own that names the player, while other failures, such as 98052
    // below, show the bare code. Either way the query is over and its button is enabled.
    Deliver(Answer(32, 105001, 10002));
    EXPECT_EQ(boxes, (std::vector<std::string>{"执行操作的用户 10002 不存在，请仔细核对后，再进行操作"}));
    EXPECT_TRUE(console->GetDlgItem(CDlgGM1::kPlayerQuery)->IsWindowEnabled());
    // A refusal of another kind frees its query button too, and says so.
    Click(CDlgGM1::kLoginQuery);
    Deliver(Answer(33, 98052));
    EXPECT_EQ(boxes.back(), "执行操作失败，错误代码 = 98052");
    EXPECT_TRUE(console->GetDlgItem(CDlgGM1::kLoginQuery)->IsWindowEnabled());
}

// Another target is chosen before the first one's addresses come: those must not show beside the
// new target, nor use up the codes its own answers need.
TEST_F(GmUserConsoleTest, AddressesShownAreTheCurrentTargets)
{
    // Fills both address fields first, so that the checks after the change of target show them
    // being emptied.
    Deliver(Answer(31, 0, 10002, 0, "10.0.0.2"));
    Deliver(Answer(36, 0, 10002, 0, "AA-AA-AA-AA-AA-02"));
    RoomPlayer other = Player(10005, 9, "路人");
    console->SetTargetPlayer(&other);
    Sent();
    EXPECT_EQ(Text(console.get(), CDlgGM1::kAddress), "");
    EXPECT_EQ(Text(console.get(), CDlgGM1::kMachine), "");

    // Back and away again: the queries for 10002 are now unanswered while 10005 is the target.
    console->SetTargetPlayer(&target);
    console->SetTargetPlayer(&other);
    boxes.clear();
    Deliver(Answer(31, 0, 10002, 0, "10.0.0.2"));
    // Even a failure for the former target raises no box. Had it or the answer before it ended the
    // wait for 31, the address of 10005 below would be dropped.
    Deliver(Answer(31, 105001, 10002));
    EXPECT_EQ(Text(console.get(), CDlgGM1::kAddress), "");
    Deliver(Answer(31, 0, 10005, 0, "10.0.0.5"));
    // Now 36 is awaited, but for 10005; the number in the answer has to match as well as the code.
    Deliver(Answer(36, 0, 10002, 0, "AA-AA-AA-AA-AA-02"));
    EXPECT_EQ(Text(console.get(), CDlgGM1::kMachine), "");
    Deliver(Answer(36, 0, 10005, 0, "BB-BB-BB-BB-BB-05"));
    EXPECT_EQ(Text(console.get(), CDlgGM1::kAddress), "10.0.0.5");
    EXPECT_EQ(Text(console.get(), CDlgGM1::kMachine), "BB-BB-BB-BB-BB-05");
    EXPECT_TRUE(boxes.empty());
}

// Ticking a switch box is no command: it needs no target and sends nothing.
TEST_F(GmUserConsoleTest, SwitchBoxesNeedNoTarget)
{
    Type(console.get(), CDlgGM1::kTarget, "");
    boxes.clear();
    for (int id : {CDlgGM1::kLobbyChat, CDlgGM1::kGameChat, CDlgGM1::kPrivateChat, CDlgGM1::kPropChat, CDlgGM1::kNoGame,
                   CDlgGM1::kNoLookOn}) {
        // BM_CLICK goes to the box itself, which changes its tick and notifies the dialog, whereas
        // Click would send the notification alone.
        console->GetDlgItem(id)->SendMessage(BM_CLICK);
        EXPECT_TRUE(console->IsDlgButtonChecked(id)) << id;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Sent().empty());
    Click(CDlgGM1::kChatRefresh);  // the switch buttons still want one
    EXPECT_EQ(boxes, (std::vector<std::string>{"输入正确的numberid"}));
}

// The box of an answer waits until the delivery, which holds the link's thread, has returned.
TEST_F(GmUserConsoleTest, AnswerBoxComesAfterTheDelivery)
{
    Click(CDlgGM1::kResetBank);
    GmCommandRecord answer = Answer(2, 0);
    boxes.clear();
    // Sent without Deliver, which would pump messages: right after the return no box may have
    // shown, and only the pumping below brings it up.
    console->SendMessage(LobbyMessage::kGmCommandResult, 0, reinterpret_cast<LPARAM>(&answer));
    EXPECT_TRUE(boxes.empty());
    PumpUntil([&] { return !boxes.empty(); });
    EXPECT_EQ(boxes, (std::vector<std::string>{"重置银行密码成功。"}));
}

TEST_F(GmUserConsoleTest, QueryAnswersFillTheirPanes)
{
    Click(CDlgGM1::kTransferQuery);
    GmRecordList list{};
    list.value = 34;
    list.count = 1;
    list.entries[0] = {100, 81, 0, "x"};
    console->SendMessage(LobbyMessage::kGmMoneyRecords, 0, reinterpret_cast<LPARAM>(&list));
    // The formatter ends its lines with "\r\n" and the box keeps "\n", so the expected text goes
    // through Lines first.
    EXPECT_EQ(Text(console.get(), CDlgGM1::kTransferPane), Lines(FormatGmMoneyRecords(list)));
    EXPECT_TRUE(console->GetDlgItem(CDlgGM1::kTransferQuery)->IsWindowEnabled());
    EXPECT_TRUE(console->GetDlgItem(CDlgGM1::kTransferPane)->IsWindowVisible());

    Click(CDlgGM1::kPlayerQuery);
    GmPlayerData data{};
    data.player = Player(10002, 7, "棋手二");
    console->SendMessage(LobbyMessage::kGmPlayerData, 0, reinterpret_cast<LPARAM>(&data));
    IdentityInfo identity{};
    std::strcpy(identity.legalname, "张三");
    console->ShowIdentity(identity);
    console->AppendOutput("今天也要开心");
    // The pane already held the target's data from SetUp, so the query starts it afresh. Identity
    // and output are then added behind the player's data, and AppendOutput supplies the line end
    // itself.
    EXPECT_EQ(Text(console.get(), CDlgGM1::kPlayerPane),
              FormatGmPlayer(data.player) + FormatGmIdentity(identity) + "今天也要开心\n");
    EXPECT_TRUE(console->GetDlgItem(CDlgGM1::kPlayerPane)->IsWindowVisible());
    EXPECT_FALSE(console->GetDlgItem(CDlgGM1::kTransferPane)->IsWindowVisible());
}

// A flood of answers while the console shows keeps the pane's newest lines within its bound.
// The player pane holds what a game master works through (fifty answers of a kilobyte, every one);
// answers without end leave it bounded, holding the newest whole lines.
TEST_F(GmUserConsoleTest, ThePlayerPaneHoldsEveryAnswerAGameMasterReadsAndAFloodLeavesItBounded)
{
    const std::string filler(1000, 'x');
    const auto line = [&](int i) { return "answer " + std::to_string(i) + filler + "\n"; };
    // Taken before any output is added, because the answers come after this text and the
    // comparison covers the whole pane.
    const std::string player = Lines(Text(console.get(), CDlgGM1::kPlayerPane));  // the target's data
    for (int i = 0; i < 50; ++i)
        console->AppendOutput(("answer " + std::to_string(i) + filler).c_str());
    std::string pane = Lines(Text(console.get(), CDlgGM1::kPlayerPane));
    std::string all = player;
    for (int i = 0; i < 50; ++i)
        all += line(i);
    EXPECT_EQ(pane.size(), all.size());
    // Compared as a bool so that a failure does not print two texts of some fifty kilobytes each.
    EXPECT_TRUE(pane == all) << "answers lost";

    // With these the answers come to over 200,000 bytes, enough to make the pane drop its oldest
    // lines.
    for (int i = 50; i < 200; ++i)
        console->AppendOutput(("answer " + std::to_string(i) + filler).c_str());
    pane = Lines(Text(console.get(), CDlgGM1::kPlayerPane));
    EXPECT_LE(pane.size(), CDlgGM1::kMaxPaneBytes);
    EXPECT_GT(pane.size(), CDlgGM1::kKeptPaneBytes / 2);
    // The last answer must close the pane: its final occurrence starts exactly its own length
    // before the end.
    EXPECT_EQ(pane.rfind(line(199)), pane.size() - line(199).size());
    // Searching backwards from position 0 can match only at the start, so the cut must have fallen
    // on the beginning of an answer.
    EXPECT_EQ(pane.rfind("answer ", 0), 0u) << "whole lines only";
}

TEST_F(RoomDialogTest, ServerConsoleCommandsNameTheGameMaster)
{
    CDlgGM2 console(&client);
    ASSERT_TRUE(console.Create(CDlgGM2::IDD, nullptr));
    console.ShowWindow(SW_SHOW);
    const auto click = [&](int id) { console.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    console.CheckDlgButton(CDlgGM2::kPropChat, BST_CHECKED);  // 8 here, 1 in the user console
    console.CheckDlgButton(CDlgGM2::kNoLookOn, BST_CHECKED);
    Type(&console, CDlgGM2::kRoomNotice, "今晚八点比赛");
    // The third reply cancels the world notice, which is why seven clicks leave six records.
    answers = {IDOK, IDOK, IDCANCEL, IDOK};
    for (int id :
         std::initializer_list<int>{CDlgGM2::kSameIp, CDlgGM2::kChatRefresh, CDlgGM2::kChatApply, CDlgGM2::kGameRefresh,
                                    CDlgGM2::kGameApply, CDlgGM2::kWorldPublish, CDlgGM2::kRoomPublish})
        click(id);
    EXPECT_EQ(Text(&console, CDlgGM2::kPane), "正在查询，请稍候.....");
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 6u);
    // Pairs of code and first operand. The 8 is the ticked prop chat and the 2 the ticked look-on
    // switch; the commands without switches carry 0.
    const int32_t codes[][2] = {{51, 0}, {52, 0}, {53, 8}, {54, 0}, {55, 2}, {56, 0}};
    for (size_t i = 0; i < sent.size(); ++i) {
        const GmCommandRecord r = Decode(sent[i]);
        EXPECT_EQ(r.code, codes[i][0]);
        EXPECT_EQ(r.operand1, codes[i][1]);
        // These commands have no target player, so they carry the number and area id of the
        // signed-in game master.
        EXPECT_EQ(r.numberid, 10001);
        EXPECT_EQ(r.areaid, 7);
    }
    EXPECT_EQ(std::string(Decode(sent[5]).text), "今晚八点比赛");

    // The bits run differently here than in the user console: 1 is the lobby chat and 4 the
    // private chat. The prop chat ticked earlier is cleared, as an answer sets the switches anew.
    GmCommandRecord refresh = Answer(52, 0, 10001, 1 + 4);
    console.SendMessage(LobbyMessage::kGmCommandResult, 0, reinterpret_cast<LPARAM>(&refresh));
    EXPECT_TRUE(console.IsDlgButtonChecked(CDlgGM2::kLobbyChat));
    EXPECT_TRUE(console.IsDlgButtonChecked(CDlgGM2::kPrivateChat));
    EXPECT_FALSE(console.IsDlgButtonChecked(CDlgGM2::kPropChat));
    // The notice stays in its box until the server confirms it; this success empties it.
    GmCommandRecord published = Answer(56, 0, 10001);
    console.SendMessage(LobbyMessage::kGmCommandResult, 0, reinterpret_cast<LPARAM>(&published));
    EXPECT_EQ(Text(&console, CDlgGM2::kRoomNotice), "");

    std::map<uint64_t, RoomPlayer> room;
    room[PlayerKey(10002, 7)] = Player(10002, 7, "棋手二", 4, 0);
    GmOnlineList list{};
    list.count = 1;
    list.entries[0][0] = 10002;
    list.entries[0][1] = 7;
    list.entries[0][2] = 0x7F000001;
    // Both pointers are to locals, which is enough because the send returns only after the console
    // has handled the list.
    console.SendMessage(LobbyMessage::kGmList, reinterpret_cast<WPARAM>(&room), reinterpret_cast<LPARAM>(&list));
    EXPECT_EQ(Text(&console, CDlgGM2::kPane), "(10002@7) 棋手二 - 第4桌:0 127.0.0.1 \n");
}

}  // namespace
